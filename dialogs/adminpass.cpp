#include "dialogs/adminpass.h"

#include "store/db.h"
#include "store/store_conf.h"

#include <wx/textdlg.h>

AdminPassword askAdminPassword(wxWindow* parent, const wxString& message, const wxString& caption)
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
        return AdminPassword::cancelled;

    // A fresh store object, so the answer depends on nothing a caller read before.
    SQLiteDB db(store::programStore());
    if (db.isAdminPWValid(prompt.GetValue().utf8_string()))
        return AdminPassword::accepted;
    return db.resultCode != 0 ? AdminPassword::storeUnreadable : AdminPassword::wrong;
}
