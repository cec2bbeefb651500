#pragma once

#include <wx/app.h>

/// The administration console program: the main window behind the administrator password.
class OstrelAdminFrmApp : public wxApp
{
public:
    OstrelAdminFrmApp();
    ~OstrelAdminFrmApp() override;

    bool OnInit() override;
    int OnExit() override;
};
