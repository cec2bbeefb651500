#include "kiosk/OstrelApp.h"

#include "kiosk/OstrelFrm.h"
#include "ui/fitlabels.h"
#include "dialogs/storechoice.h"
#include "lockdown/osctrl.h"
#include "store/store_conf.h"
#include "store/store_zone.h"

#include <wx/log.h>
#include <wx/weakref.h>

#include <iostream>

wxIMPLEMENT_APP(OstrelFrmApp);

OstrelFrmApp::OstrelFrmApp() = default;

OstrelFrmApp::~OstrelFrmApp() = default;

bool OstrelFrmApp::OnInit()
{
    useCompactChoices();
    if (!chooseProgramStore())
        return false;
    // Said once, where whoever sets up the PC looks: punches follow the store's zone, not this machine's.
    if (const std::string notice = store::zoneNotice(store::settleZone(store::programStore())); !notice.empty())
        std::cerr << notice << std::endl;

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
    // The desktop goes back at once, before the worker's pass in progress (a store read) has ended; again
    // after it, in case that pass applied the level just before it saw the stop.
    osControls->stopApplying();
    for (int round = 0; round < 2; ++round) {
        osControls->enableTaskbar(true);
        osControls->enableDesktop(true);
        osControls->enableTaskmanager(true);
        if (round == 0 && lockdownRunning)
            osControls->Delete();
    }
    wxApp::OnExit();
    return 0;
}
