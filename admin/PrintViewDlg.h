#pragma once

#include "admin/printdata.h"
#include "ui/framepieces.h"

#include <wx/dialog.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxButton;
class wxFileDialog;
class wxGrid;

/// The payroll report: its rows in a table that prints, saves as one CSV or HTML file, or writes one
/// HTML pay statement per employee.
class PrintViewDlg : public wxDialog
{
public:
    PrintViewDlg(wxWindow* parent, wxWindowID id = 1, const wxString& title = "Print/Export",
                 const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = ownDialogStyle);
    virtual ~PrintViewDlg();

    /// Fills the table from payRows, eleven cells a row.
    void refreshPrintList();

    void PrintViewDlgClose(wxCloseEvent& event);
    void printViewSaveMultiButtonClick(wxCommandEvent& event);
    void printViewCloseButtonClick(wxCommandEvent& event);
    void printViewSaveSingleButtonClick(wxCommandEvent& event);
    void printViewButtonClick(wxCommandEvent& event);
    void PrintViewDlgSize(wxSizeEvent& event);

    wxFileDialog* saveFileDialog = nullptr; // only while it asks
    wxButton* printViewSaveMultiButton = nullptr;
    wxButton* printViewCloseButton = nullptr;
    wxButton* printViewSaveSingleButton = nullptr;
    wxButton* printViewButton = nullptr;
    wxGrid* printViewGrid = nullptr;

    std::vector<std::string> payRows;
    wxString regRate;
    wxString otRate;
    wxString otHoli;
    wxString period; // the report's From and To dates, printed at the top of every page
    bool csvHeader = false; // Single Save's CSV begins with the column names; its save question's check box
    std::unique_ptr<PrintData> printData;

    enum
    {
        ID_PRINTVIEWGRID = 1001,
        ID_PRINTVIEWBUTTON = 1002,
        ID_PRINTVIEWSAVESINGLEBUTTON = 1003,
        ID_PRINTVIEWCLOSEBUTTON = 1004,
        ID_PRINTVIEWSAVEMULTIBUTTON = 1005,
    };

private:
    /// Grows the window until the table shows every column (and row), or to the largest the screen holds.
    void fitToTable();
    void CreateGUIControls();

    // Where the table and buttons stand at the starting size; a larger window grows the table with it.
    wxSize startClient_;
    wxRect gridStart_;
    std::vector<std::pair<wxWindow*, wxPoint>> buttonStarts_;
    /// Shows an error box, caption "Error", over this dialog.
    /// Asks whether to replace an existing file, caption "WARNING"; true for Yes.
    bool confirmReplace(const wxString& path);
    /// Multi Save's file of every row beside the chosen path; false, after saying so, when a name is too long.
    bool statementFiles(const wxString& path, std::vector<wxString>& files);

    wxDECLARE_EVENT_TABLE();
};
