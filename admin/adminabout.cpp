#include "admin/adminabout.h"

#include "dialogs/aboutDlg.h"

#include "pictures/OstrelAdminAbout.xpm"

const AboutProgram& adminAbout()
{
    // The console's About dialog has no icon of its own.
    static const AboutProgram console{"Ostrel Admin Version 1.03", 163, aboutStaticBitmap_XPM, nullptr};
    return console;
}
