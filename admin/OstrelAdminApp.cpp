#include "admin/OstrelAdminApp.h"

#include "admin/OstrelAdminFrm.h"
#include "ui/fitlabels.h"
#include "dialogs/storechoice.h"

wxIMPLEMENT_APP(OstrelAdminFrmApp);

OstrelAdminFrmApp::OstrelAdminFrmApp() = default;

OstrelAdminFrmApp::~OstrelAdminFrmApp() = default;

bool OstrelAdminFrmApp::OnInit()
{
    useCompactChoices();
    if (!chooseProgramStore())
        return false;

    OstrelAdminFrm* frame = new OstrelAdminFrm(nullptr);
    SetTopWindow(frame);
    // A refused password has already queued the window for deletion: it is never shown, and the
    // program ends when the event loop deletes it.
    if (!IsScheduledForDestruction(frame))
        frame->Show();
    return true;
}

int OstrelAdminFrmApp::OnExit()
{
    wxApp::OnExit();
    return 0;
}
