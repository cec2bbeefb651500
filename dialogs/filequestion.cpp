/*
 * Asks for a file through a dialog that lives for one call, and can put a check box into it. The
 * hook fills the box from a local flag and writes the answer back there; askForFile passes it on
 * to the caller after OK.
 */
#include "dialogs/filequestion.h"

#include "store/connection.h"

#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>

namespace {

/// The header row question beside the file name, where the file is chosen.
class HeaderRowHook : public wxFileDialogCustomizeHook
{
public:
    explicit HeaderRowHook(bool& chosen) : chosen_(chosen) {}

    void AddCustomControls(wxFileDialogCustomize& customizer) override
    {
        box_ = customizer.AddCheckBox("Write the column names as a first row (CSV)");
        box_->SetValue(chosen_);
    }

    void TransferDataFromCustomControls() override
    {
        if (box_)
            chosen_ = box_->GetValue();
    }

private:
    bool& chosen_;
    wxFileDialogCheckBox* box_ = nullptr;
};

}

FileAnswer askForFile(wxWindow* parent, wxFileDialog*& shown, const wxString& wildcard, long style, bool* headerRow)
{
    FileAnswer answer;
    // Declared before the dialog and so destroyed after it: the pause lasts until the dialog is
    // gone.
    store::ConnectionPause pause;
    wxFileDialog dialog(parent, "Choose a file", "", "", wildcard, style);
    // A copy, so that a cancelled dialog leaves the caller's value as it was.
    bool chosen = headerRow && *headerRow;
    HeaderRowHook hook(chosen);
    if (headerRow)
        dialog.SetCustomizeHook(hook);
    shown = &dialog;
    answer.answer = dialog.ShowModal();
    answer.path = dialog.GetPath();
    answer.filterIndex = dialog.GetFilterIndex();
    shown = nullptr;
    if (headerRow && answer.answer == wxID_OK)
        *headerRow = chosen;
    return answer;
}
