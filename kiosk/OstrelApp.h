#pragma once

#include <wx/app.h>

#include <memory>

class OSControls;

/// The kiosk program: locks the desktop down, shows the punch window, gives the desktop back on exit.
class OstrelFrmApp : public wxApp
{
public:
    OstrelFrmApp();
    ~OstrelFrmApp() override;

    bool OnInit() override;
    int OnExit() override;

private:
    std::unique_ptr<OSControls> osControls;
    bool lockdownRunning = false; // only a thread that was started can be asked to stop
};
