/*
 * Runs the dialog that replaces the administrator password. OK checks the old password against the
 * store, then that both new entries agree, then that they are not empty; a failed check goes to
 * refuse, which keeps the dialog open before anything is saved. Once the store has been asked to
 * save, its result code picks the message and the dialog closes. OK, Cancel and the window's close
 * button all end in closeDialog, which serves modal and modeless use.
 */
#include "admin/setAdminPWDlg.h"

#include "admin/admintext.h"
#include "ui/messages.h"
#include "ui/fitlabels.h"
#include "store/db.h"
#include "store/store_conf.h"

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(setAdminPWDlg, wxDialog)
    EVT_CLOSE(setAdminPWDlg::setAdminPWDlgClose)
    EVT_BUTTON(ID_SETPWOKBUTTON, setAdminPWDlg::setPWOKButtonClick)
    EVT_BUTTON(ID_SETPWCANCELBUTTON, setAdminPWDlg::setPWCancelButtonClick)
wxEND_EVENT_TABLE()

setAdminPWDlg::setAdminPWDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                             const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style, "dialog")
{
    CreateGUIControls();
    setPWOldField->SetFocus();
    // CreateGUIControls makes the confirm field first and the old one third, so the tab order is
    // rebuilt here as a chain: old, new, confirm, OK, Cancel. Each call puts a control behind one
    // that already has its place.
    setPWNewField->MoveAfterInTabOrder(setPWOldField);
    setPWConfirmField->MoveAfterInTabOrder(setPWNewField);
    setPWOKButton->MoveAfterInTabOrder(setPWConfirmField);
    setPWCancelButton->MoveAfterInTabOrder(setPWOKButton);
}

setAdminPWDlg::~setAdminPWDlg() = default;

void setAdminPWDlg::CreateGUIControls()
{
    // This size, the title and the centring replace what the constructor was given.
    SetSize(8, 8, 320, 185);
    SetTitle("Set Admin Password");
    Center();
    SetIcon(wxNullIcon);

    setPWConfirmField = new wxTextCtrl(this, ID_SETPWCONFIRMFIELD, "", wxPoint(109, 77), wxSize(180, 21),
                                       wxTE_PASSWORD, wxDefaultValidator, "setPWConfirmField");
    setPWNewField = new wxTextCtrl(this, ID_SETPWNEWFIELD, "", wxPoint(109, 47), wxSize(180, 21), wxTE_PASSWORD,
                                   wxDefaultValidator, "setPWNewField");
    setPWOldField = new wxTextCtrl(this, ID_SETPWOLDFIELD, "", wxPoint(109, 17), wxSize(180, 21), wxTE_PASSWORD,
                                   wxDefaultValidator, "setPWOldField");
    setPWCancelButton = new wxButton(this, ID_SETPWCANCELBUTTON, "Cancel", wxPoint(215, 115), wxSize(75, 25), 0,
                                     wxDefaultValidator, "setPWCancelButton");
    setPWOKButton = new wxButton(this, ID_SETPWOKBUTTON, "OK", wxPoint(129, 115), wxSize(75, 25), 0,
                                 wxDefaultValidator, "setPWOKButton");
    // Enter in any of the three fields presses OK.
    setPWOKButton->SetDefault();
    setPWConfirmLabel = new wxStaticText(this, ID_SETPWCONFIRMLABEL, "Confirm Password:", wxPoint(8, 78),
                                         wxSize(91, 17), wxALIGN_RIGHT, "setPWConfirmLabel");
    setPWNewLabel = new wxStaticText(this, ID_SETPWNEWLABEL, "New Password:", wxPoint(20, 49), wxSize(78, 17),
                                     wxALIGN_RIGHT, "setPWNewLabel");
    setPWOldLabel = new wxStaticText(this, ID_SETPWOLDLABEL, "Old Password:", wxPoint(26, 17), wxSize(72, 17),
                                     wxALIGN_RIGHT, "setPWOldLabel");
    fitLabels(this);
    // Created after fitLabels has run, so that call does not see it. wxST_NO_AUTORESIZE keeps its
    // size when refuse sets a text.
    setPWMessageLabel = new wxStaticText(this, ID_SETPWMESSAGELABEL, "", wxPoint(8, 147), wxSize(296, 17),
                                         wxST_NO_AUTORESIZE, "setPWMessageLabel");
    setPWMessageLabel->SetForegroundColour(*wxRED);
    setPWMessageLabel->Hide();
}

void setAdminPWDlg::closeDialog(int code)
{
    // EndModal may be called only while ShowModal is running. Destroy deletes a modeless dialog,
    // which must therefore have been created with new.
    if (IsModal())
        EndModal(code);
    else
        Destroy();
}

void setAdminPWDlg::refuse(const wxString& text, wxTextCtrl* field)
{
    setPWMessageLabel->SetLabel(text);
    setPWMessageLabel->Show();
    // The dialog grows from its starting size only as far as the message needs.
    const int bottom = setPWMessageLabel->GetRect().GetBottom() + 8;
    // With the label at y 147 and 17 high, GetBottom gives 163 and bottom is 171. A client area
    // shorter than that grows to it, so a second refusal adds no more height.
    if (GetClientSize().y < bottom)
        SetClientSize(GetClientSize().x, bottom);
    field->SetFocus();
    field->SelectAll();
}

void setAdminPWDlg::setPWOKButtonClick(wxCommandEvent&)
{
    SQLiteDB db(store::programStore());
    const bool oldValid = db.isAdminPWValid(setPWOldField->GetValue().utf8_string());
    const wxString newPassword = setPWConfirmField->GetValue();
    // A wrong old password takes the focus even when the new entries differ too.
    if (!oldValid || setPWNewField->GetValue() != newPassword) {
        // "Invaild" is the message's fixed text, typo included; keep it as it is.
        refuse("Invaild Password or Passwords do not match", oldValid ? setPWNewField : setPWOldField);
        return;
    }
    // Both new entries are equal by now, so testing one covers both.
    if (newPassword.empty()) {
        // The store refuses it too; the dialog says why in words rather than by an error code.
        refuse("An empty password is not allowed.", setPWNewField);
        return;
    }
    db.setAdminPW(newPassword.utf8_string());
    if (db.resultCode != 0)
        showError(this, wxString::FromUTF8(
                            admintext::notDoneMessage("The administrator password was not changed", db.resultCode)));
    else
        wxMessageBox("The administrator password was changed.", "Info", wxOK | wxICON_INFORMATION, this);
    // Comes after the message boxes because they use this dialog as their parent.
    closeDialog(wxID_OK);
}

void setAdminPWDlg::setPWCancelButtonClick(wxCommandEvent&)
{
    closeDialog(wxID_CANCEL);
}

void setAdminPWDlg::setAdminPWDlgClose(wxCloseEvent&)
{
    closeDialog(wxID_CANCEL);
}
