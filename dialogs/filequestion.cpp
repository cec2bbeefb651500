#include "dialogs/filequestion.h"

#include "store/connection.h"

#include <wx/filedlg.h>

FileAnswer askForFile(wxWindow* parent, wxFileDialog*& shown, const wxString& wildcard, long style)
{
    FileAnswer answer;
    store::ConnectionPause pause;
    wxFileDialog dialog(parent, "Choose a file", "", "", wildcard, style);
    shown = &dialog;
    answer.answer = dialog.ShowModal();
    answer.path = dialog.GetPath();
    answer.filterIndex = dialog.GetFilterIndex();
    shown = nullptr;
    return answer;
}
