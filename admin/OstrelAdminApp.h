#pragma once

#include <wx/app.h>

#include <memory>

namespace store {
class IdleConnection;
}

/// The administration console program: the main window behind the administrator password.
class OstrelAdminFrmApp : public wxApp
{
public:
    OstrelAdminFrmApp();
    ~OstrelAdminFrmApp() override;

    bool OnInit() override;
    int OnExit() override;

private:
    std::unique_ptr<store::IdleConnection> idleStore; // keeps every statement's own connection cheap
};
