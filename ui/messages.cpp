/*
 * Shows modal wxWidgets message boxes for errors and yes/no questions.
 */
#include "ui/messages.h"

#include <wx/msgdlg.h>

void showError(wxWindow* parent, const wxString& text)
{
    wxMessageBox(text, "Error", wxOK | wxICON_ERROR, parent);
}

bool askNoByDefault(wxWindow* parent, const wxString& text)
{
    // Any result other than wxYES counts as No.
    return wxMessageBox(text, "WARNING", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, parent) == wxYES;
}
