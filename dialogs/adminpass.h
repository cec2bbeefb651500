#pragma once

#include <wx/string.h>

#include <string>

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

/// The prompt alone: false when cancelled, else typed holds the text as the store keeps text.
bool promptAdminPassword(wxWindow* parent, const wxString& message, const wxString& caption, std::string& typed);

/// The check alone, against the named store; it touches no window, so it may run on any thread.
AdminPassword checkAdminPassword(const std::string& storeName, const std::string& typed);
