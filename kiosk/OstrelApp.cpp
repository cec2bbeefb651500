#include "kiosk/OstrelApp.h"

#include "kiosk/OstrelFrm.h"
#include "ui/fitlabels.h"
#include "dialogs/storechoice.h"
#include "lockdown/osctrl.h"

#include <wx/log.h>
#include <wx/weakref.h>

wxIMPLEMENT_APP(OstrelFrmApp);

OstrelFrmApp::OstrelFrmApp() = default;

OstrelFrmApp::~OstrelFrmApp() = default;

bool OstrelFrmApp::OnInit()
{
    useCompactChoices();
    if (!chooseProgramStore())
        return false;

    // The stored lock-down level applies before anything is shown.
    osControls = std::make_unique<OSControls>();

    OstrelFrm* frame = new OstrelFrm(nullptr);
    SetTopWindow(frame);
    frame->Show();

    // The weak reference goes empty with the window, so a late word from the lock-down finds nothing to hold.
    wxWeakRef<OstrelFrm> kiosk(frame);
    osControls->setFrontHolder([kiosk](bool held) {
        if (kiosk)
            kiosk->holdFront(held);
    });
    lockdownRunning = osControls->Create() == wxTHREAD_NO_ERROR && osControls->Run() == wxTHREAD_NO_ERROR;
    if (!lockdownRunning)
        wxLogError("The desktop lock-down could not be started.");
    return true;
}

int OstrelFrmApp::OnExit()
{
    // The worker must have ended before the desktop is given back, or its next pass would take it again.
    if (lockdownRunning)
        osControls->Delete();
    osControls->enableTaskbar(true);
    osControls->enableDesktop(true);
    osControls->enableTaskmanager(true);
    wxApp::OnExit();
    return 0;
}
