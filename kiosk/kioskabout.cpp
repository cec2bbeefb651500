#include "kioskabout.h"

#include "aboutDlg.h"

#include "aboutDlg_XPM.xpm"
#include "aboutStaticBitmap_XPM.xpm"

const AboutProgram& kioskAbout()
{
    static const AboutProgram kiosk{"Ostrel Version 1.03", 131, aboutStaticBitmap_XPM, aboutDlg_XPM};
    return kiosk;
}
