#pragma once

#include <wx/string.h>

class wxWindow;

/// What came of asking for the administrator password.
enum class AdminPassword
{
    accepted,
    cancelled,
    wrong,
    storeUnreadable
};

/// Asks for the administrator password in a modal prompt and checks it against the store.
/// Shows no message of its own: each program tells the person what the answer means.
AdminPassword askAdminPassword(wxWindow* parent, const wxString& message, const wxString& caption);
