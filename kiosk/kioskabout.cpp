/*
 * Supplies the kiosk's About details from one shared constant object.
 */
#include "kiosk/kioskabout.h"

#include "dialogs/aboutDlg.h"

#include "pictures/aboutDlg_XPM.xpm"
#include "pictures/aboutStaticBitmap_XPM.xpm"

const AboutProgram& kioskAbout()
{
    // Static, so the returned reference stays valid after the call.
    static const AboutProgram kiosk{"Ostrel Version 1.03", 131, aboutStaticBitmap_XPM, aboutDlg_XPM};
    return kiosk;
}
