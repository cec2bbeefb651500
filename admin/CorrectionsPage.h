#pragma once

#include <wx/panel.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class HtmlPrinter;
class wxButton;
class wxChoice;
class wxDatePickerCtrl;
class wxFileDialog;
class wxGrid;
class wxGridEvent;
class wxNotebook;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

/// The console's Corrections page: forgotten sign-outs and other odd shifts, who is in now, and the log of
/// every correction; a shift picked from a list (or typed) is corrected, signed out, added or removed with
/// a reason. It is the inner panel of a notebook page of its own.
class CorrectionsPage : public wxPanel
{
public:
    /// Adds the page "Corrections" to the notebook.
    explicit CorrectionsPage(wxNotebook& notebook);
    ~CorrectionsPage() override;

    /// The lists the page shows, in the order of corrListChoice.
    enum class List { exceptions, whoIsIn, changeLog };

    void corrShowButtonClick(wxCommandEvent& event);
    void corrListChoiceSelected(wxCommandEvent& event);
    void corrGridSelectCell(wxGridEvent& event);
    void corrCorrectButtonClick(wxCommandEvent& event);
    void corrAddButtonClick(wxCommandEvent& event);
    void corrRemoveButtonClick(wxCommandEvent& event);
    void corrPrintButtonClick(wxCommandEvent& event);
    void corrExportButtonClick(wxCommandEvent& event);

    /// Shows the chosen list again; false (after an error box) when the store could not be read.
    bool showList();
    /// Writes the change log shown as CSV to path; false (after an error box) when it could not.
    bool exportChangeLog(const wxString& path);

    wxChoice* corrListChoice = nullptr;
    wxDatePickerCtrl* corrFromDate = nullptr;
    wxDatePickerCtrl* corrToDate = nullptr;
    wxTextCtrl* corrHoursField = nullptr;
    wxButton* corrShowButton = nullptr;
    wxButton* corrPrintButton = nullptr;
    wxButton* corrExportButton = nullptr;
    wxGrid* corrGrid = nullptr;
    wxTextCtrl* corrIDField = nullptr;
    wxTextCtrl* corrInField = nullptr;
    wxTextCtrl* corrOutField = nullptr;
    wxTextCtrl* corrReasonField = nullptr;
    wxButton* corrCorrectButton = nullptr;
    wxButton* corrAddButton = nullptr;
    wxButton* corrRemoveButton = nullptr;
    wxFileDialog* exportDialog = nullptr; // only while it asks
    /// Made on the first print and kept, with its printer settings; a test may set one up beforehand.
    std::unique_ptr<HtmlPrinter> printer;

private:
    void CreateGUIControls();
    List shownList() const;
    /// Puts rows of cells into the grid under the list's column labels.
    void fillGrid(List list, const std::vector<std::string>& cells);
    /// Refuses with an error box; true when the change was made (the list is then shown again).
    bool changed(int problem);

    std::vector<std::string> cells_;   // the rows the grid shows, as the store gave them
    std::string pickedId_;             // the employee of the shift picked from a list
    std::string pickedIn_;             // its sign-in as stored, which names it
    bool filling_ = false;             // the grid is being filled: its cursor moves pick no shift

    wxDECLARE_EVENT_TABLE();
};
