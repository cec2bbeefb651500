// The kiosk's own parts of the shared About dialog.
#include "aboutDlg.h"

#include "aboutDlg_XPM.xpm"
#include "aboutStaticBitmap_XPM.xpm"

const AboutProgram& aboutProgram()
{
    static const AboutProgram kiosk{"Ostrel Version 1.03", 131, aboutStaticBitmap_XPM, aboutDlg_XPM};
    return kiosk;
}
