#include "dialogs/adminpass.h"

#include "store/db.h"
#include "store/store_conf.h"

#include <wx/textdlg.h>

AdminPassword askAdminPassword(wxWindow* parent, const wxString& message, const wxString& caption)
{
    std::string typed;
    if (!promptAdminPassword(parent, message, caption, typed))
        return AdminPassword::cancelled;
    return checkAdminPassword(store::programStore(), typed);
}

bool promptAdminPassword(wxWindow* parent, const wxString& message, const wxString& caption, std::string& typed)
{
    wxPasswordEntryDialog prompt(parent, message, caption, "", wxTextEntryDialogStyle);
#ifdef __WXMSW__
    // Return in the field presses OK, also where the system's dialog manager leaves it to the field (Wine).
    prompt.Bind(wxEVT_CHAR_HOOK, [&prompt](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers()) {
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(prompt.FindWindow(wxID_OK));
            prompt.ProcessWindowEvent(ok);
            return;
        }
        event.Skip();
    });
#endif
    if (prompt.ShowModal() != wxID_OK)
        return false;
    typed = prompt.GetValue().utf8_string();
    return true;
}

AdminPassword checkAdminPassword(const std::string& storeName, const std::string& typed)
{
    // A fresh store object, so the answer depends on nothing a caller read before.
    SQLiteDB db(storeName);
    if (db.isAdminPWValid(typed))
        return AdminPassword::accepted;
    return db.resultCode != 0 ? AdminPassword::storeUnreadable : AdminPassword::wrong;
}
