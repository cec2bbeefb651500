#pragma once

#include <wx/defs.h>
#include <wx/string.h>

class wxFileDialog;
class wxWindow;

/// What a person answered in a file dialog.
struct FileAnswer
{
    int answer = wxID_CANCEL;
    wxString path;
    int filterIndex = 0;
};

/// Asks "Choose a file" with a file dialog made for this one question and destroyed right after it. A
/// file dialog left alive keeps watching its folder and, from threads of its own, reads the files there
/// whenever they change, the store's among them; on POSIX that drops the locks the engine holds on the
/// store. So no store connection is open in this process while it is shown, and none stays shown.
/// While it is shown, shown points at it.
/// With headerRow, the dialog also holds a check box "Write the column names as a first row" set from it and
/// read back into it when the person answers.
FileAnswer askForFile(wxWindow* parent, wxFileDialog*& shown, const wxString& wildcard, long style,
                      bool* headerRow = nullptr);
