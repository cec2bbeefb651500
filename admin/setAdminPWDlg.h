#pragma once

#include "ui/framepieces.h"

#include <wx/dialog.h>

class wxButton;
class wxStaticText;
class wxTextCtrl;

/// Changes the administrator password: the old one, then the new one twice.
class setAdminPWDlg : public wxDialog
{
public:
    setAdminPWDlg(wxWindow* parent, wxWindowID id = 1, const wxString& title = "Set Admin Password",
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = ownDialogStyle);
    virtual ~setAdminPWDlg();

    void setAdminPWDlgClose(wxCloseEvent& event);
    void setPWOKButtonClick(wxCommandEvent& event);
    void setPWCancelButtonClick(wxCommandEvent& event);

    wxTextCtrl* setPWConfirmField = nullptr;
    wxTextCtrl* setPWNewField = nullptr;
    wxTextCtrl* setPWOldField = nullptr;
    wxButton* setPWCancelButton = nullptr;
    wxButton* setPWOKButton = nullptr;
    wxStaticText* setPWConfirmLabel = nullptr;
    wxStaticText* setPWNewLabel = nullptr;
    wxStaticText* setPWOldLabel = nullptr;
    /// Why OK did not change the password, shown in the dialog so that nothing need be typed again.
    wxStaticText* setPWMessageLabel = nullptr;

    enum
    {
        ID_SETPWOLDLABEL = 1001,
        ID_SETPWNEWLABEL = 1002,
        ID_SETPWCONFIRMLABEL = 1003,
        ID_SETPWOKBUTTON = 1004,
        ID_SETPWCANCELBUTTON = 1005,
        ID_SETPWOLDFIELD = 1006,
        ID_SETPWNEWFIELD = 1007,
        ID_SETPWCONFIRMFIELD = 1008,
        ID_SETPWMESSAGELABEL = 1009,
    };

private:
    void CreateGUIControls();
    /// Ends the dialog: ends the modal loop when shown modally, else destroys the window.
    void closeDialog(int code);
    /// Says in the dialog why nothing was changed, puts the keys in field with its text selected, and stays open.
    void refuse(const wxString& text, wxTextCtrl* field);

    wxDECLARE_EVENT_TABLE();
};
