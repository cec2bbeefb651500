#include "dialogs/adminpass.h"

#include "store/db.h"
#include "store/store_conf.h"

#include <wx/textdlg.h>

AdminPassword askAdminPassword(wxWindow* parent, const wxString& message, const wxString& caption)
{
    wxPasswordEntryDialog prompt(parent, message, caption, "", wxTextEntryDialogStyle);
    if (prompt.ShowModal() != wxID_OK)
        return AdminPassword::cancelled;

    // A fresh store object, so the answer depends on nothing a caller read before.
    SQLiteDB db(store::programStore());
    if (db.isAdminPWValid(prompt.GetValue().utf8_string()))
        return AdminPassword::accepted;
    return db.resultCode != 0 ? AdminPassword::storeUnreadable : AdminPassword::wrong;
}
