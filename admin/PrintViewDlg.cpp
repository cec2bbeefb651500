/*
 * Shows a computed payroll as a table and sends it to the printer, to one CSV or HTML file, or to
 * one HTML statement per employee. The rows arrive as the flat list payRows, and refreshPrintList
 * copies them into the grid and enlarges the window to suit. Printing and HTML output are handed
 * the grid, while the CSV is written from payRows itself, so the two have to hold the same run.
 * Each print or save makes a new PrintData that replaces the one before. Resizing works from the
 * control positions recorded at the end of CreateGUIControls.
 */
#include "admin/PrintViewDlg.h"

#include "admin/admintext.h"
#include "dialogs/filequestion.h"
#include "domain/CSV.h"
#include "domain/paystatement.h"
#include "ui/gridrows.h"
#include "ui/messages.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace {

// The order of the two filters matters: Single Save takes index 0 as CSV and any other index as
// HTML.
const char* const singleSaveWildcard = "CSV files(*.csv)|*.csv|HTML files(*.html)|*.html";
const char* const multiSaveWildcard = "HTML files(*.html)|*.html";
constexpr long saveStyle = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
// Cells in one payroll row. The grid's columns, the cutting of payRows into rows and the width of
// the CSV all depend on it, so it changes only together with the labels and with whatever fills
// payRows.
const int payColumns = 11;

}

wxBEGIN_EVENT_TABLE(PrintViewDlg, wxDialog)
    EVT_CLOSE(PrintViewDlg::PrintViewDlgClose)
    EVT_SIZE(PrintViewDlg::PrintViewDlgSize)
    EVT_BUTTON(ID_PRINTVIEWSAVEMULTIBUTTON, PrintViewDlg::printViewSaveMultiButtonClick)
    EVT_BUTTON(ID_PRINTVIEWCLOSEBUTTON, PrintViewDlg::printViewCloseButtonClick)
    EVT_BUTTON(ID_PRINTVIEWSAVESINGLEBUTTON, PrintViewDlg::printViewSaveSingleButtonClick)
    EVT_BUTTON(ID_PRINTVIEWBUTTON, PrintViewDlg::printViewButtonClick)
wxEND_EVENT_TABLE()

PrintViewDlg::PrintViewDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                           const wxSize& size, long style)
    // The table of a large payroll needs more room than the starting size gives it.
    : wxDialog(parent, id, title, position, size, style | wxRESIZE_BORDER | wxMAXIMIZE_BOX)
{
    // Comes first because the labels below need the grid and its columns to exist.
    CreateGUIControls();
    const wxString labels[payColumns] = {"ID",     "Name",        "Dept",        "Days",        "Hours",    "OT Hrs",
                                         "Holiday Hrs", "OT Pay", "Regular Pay", "Holiday Pay", "Total Pay"};
    for (int c = 0; c < payColumns; ++c)
        printViewGrid->SetColLabelValue(c, labels[c]);
    // An edited cell would reach the printer and the HTML files but not the CSV, which is written
    // from payRows.
    printViewGrid->EnableEditing(false);
}

PrintViewDlg::~PrintViewDlg() = default;

void PrintViewDlg::CreateGUIControls()
{
    SetTitle("Print/Export");
    SetIcon(wxNullIcon);
    // Replaces the size handed to the constructor, because the controls below are placed by fixed
    // pixel positions made for this one; Center() then replaces the position too.
    SetSize(8, 8, 480, 330);
    Center();

    printViewSaveMultiButton = new wxButton(this, ID_PRINTVIEWSAVEMULTIBUTTON, "Multi Save", wxPoint(103, 265),
                                            wxSize(75, 25), 0, wxDefaultValidator, "printViewSaveMultiButton");
    printViewCloseButton = new wxButton(this, ID_PRINTVIEWCLOSEBUTTON, "Close", wxPoint(385, 265), wxSize(75, 25), 0,
                                        wxDefaultValidator, "printViewCloseButton");
    // The trailing space is part of the button's fixed text; keep it.
    printViewSaveSingleButton = new wxButton(this, ID_PRINTVIEWSAVESINGLEBUTTON, "Single Save ", wxPoint(14, 265),
                                             wxSize(75, 25), 0, wxDefaultValidator, "printViewSaveSingleButton");
    printViewButton = new wxButton(this, ID_PRINTVIEWBUTTON, "Print", wxPoint(193, 265), wxSize(75, 25), 0,
                                   wxDefaultValidator, "printViewButton");
    printViewGrid = new wxGrid(this, ID_PRINTVIEWGRID, wxPoint(12, 22), wxSize(447, 229), wxWANTS_CHARS,
                               "printViewGrid");
    printViewGrid->SetDefaultColSize(50);
    printViewGrid->SetDefaultRowSize(25);
    printViewGrid->SetRowLabelSize(50);
    printViewGrid->SetColLabelSize(25);
    printViewGrid->CreateGrid(1, payColumns, wxGrid::wxGridSelectCells);

    // Recorded only after every control stands in its place, since all later layout is an offset
    // from these values.
    startClient_ = GetClientSize();
    gridStart_ = printViewGrid->GetRect();
    const std::vector<wxWindow*> buttons{printViewSaveSingleButton, printViewSaveMultiButton, printViewButton,
                                         printViewCloseButton};
    for (wxWindow* button : buttons)
        buttonStarts_.emplace_back(button, button->GetPosition());
    // The starting size is also the smallest, so dragging the window cannot push the buttons up
    // over the table.
    SetMinSize(GetSize());
}

// Places the controls from their recorded starting positions, not from their present ones, so
// repeated resizing cannot make them drift. With a client area 100 wider and 50 taller than at the
// start, the 447 by 229 table becomes 547 by 279, Multi Save moves down by 50, and Close moves
// down by 50 and right by 100.
void PrintViewDlg::PrintViewDlgSize(wxSizeEvent& event)
{
    event.Skip();
    // Size events can arrive while the constructor is still creating controls, when there is no
    // grid to resize and no starting position to work from.
    if (buttonStarts_.empty())
        return;
    const wxSize grow = GetClientSize() - startClient_;
    printViewGrid->SetSize(gridStart_.x, gridStart_.y, gridStart_.width + grow.x, gridStart_.height + grow.y);
    // The buttons keep to the bottom edge; Close, alone on the right, keeps to the right edge.
    for (const auto& [button, start] : buttonStarts_)
        button->Move(start.x + (button == printViewCloseButton ? grow.x : 0), start.y + grow.y);
}

void PrintViewDlg::refreshPrintList()
{
    // Whole rows only: leftover cells that do not make up eleven are not shown. The cell at row 2,
    // column 3 is payRows[2 * 11 + 3], the element at index 25.
    const size_t rows = payRows.size() / payColumns;
    fillGrid(*printViewGrid, static_cast<int>(rows), payColumns, [&](int row, int column) {
        return wxString::FromUTF8(payRows[static_cast<size_t>(row) * payColumns + static_cast<size_t>(column)]);
    });
    // The columns take their final widths before fitToTable adds them up.
    printViewGrid->AutoSizeColumns(true);
    printViewGrid->AdjustScrollbars();
    fitToTable();
}

void PrintViewDlg::fitToTable()
{
    // Room for a scroll bar either way, so the last column is never cut by one.
    const int scrollBar = 20;
    int width = printViewGrid->GetRowLabelSize() + scrollBar;
    for (int c = 0; c < printViewGrid->GetNumberCols(); ++c)
        width += printViewGrid->GetColSize(c);
    int height = printViewGrid->GetColLabelSize() + scrollBar;
    for (int r = 0; r < printViewGrid->GetNumberRows(); ++r)
        height += printViewGrid->GetRowSize(r);
    // Only what the starting table rectangle lacks is asked for: a table needing 700 pixels asks
    // for 700 - 447 = 253 more, and one that fits asks for none.
    const wxSize grow(std::max(0, width - gridStart_.width), std::max(0, height - gridStart_.height));
    wxSize wanted = GetSize() + grow;
    const wxRect screen = wxDisplay(this).GetClientArea();
    // The screen limit is applied before the minimum, so on a screen smaller than the starting
    // size the minimum wins.
    wanted.DecTo(screen.GetSize());
    wanted.IncTo(GetMinSize());
    if (wanted != GetSize()) {
        SetSize(wanted);
        Centre();
    }
}

bool PrintViewDlg::confirmReplace(const wxString& path)
{
    // Replacing loses the file that is there: a stray Enter keeps it.
    return askNoByDefault(this, path + " already exists.\nDo you want to replace it?");
}

void PrintViewDlg::PrintViewDlgClose(wxCloseEvent&)
{
    // EndModal is valid only while the dialog runs modally. Neither branch destroys the dialog, so
    // its owner can still read its fields afterwards.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void PrintViewDlg::printViewCloseButtonClick(wxCommandEvent&)
{
    // Goes through the close event, so the button and the title bar end the dialog the same way.
    Close();
}

void PrintViewDlg::printViewButtonClick(wxCommandEvent&)
{
    printData = std::make_unique<PrintData>("", printViewGrid);
    printData->period = period;
    printData->printMe();
}

void PrintViewDlg::printViewSaveSingleButtonClick(wxCommandEvent&)
{
    // The chosen filter alone decides the format, whatever extension was typed: "may" under the
    // CSV filter becomes "may.csv", while "may.txt" keeps its name and still receives CSV.
    const FileAnswer chosen = askForFile(this, saveFileDialog, singleSaveWildcard, saveStyle, &csvHeader);
    wxString path = chosen.path;
    const bool csv = chosen.filterIndex == 0;
    printData = std::make_unique<PrintData>("", printViewGrid);
    if (path.empty() || chosen.answer == wxID_CANCEL)
        return;

    // GTK does not add the filter's extension; the file dialog asked only about the name as typed.
    if (wxFileName(path).GetExt().empty()) {
        path += csv ? ".csv" : ".html";
        if (wxFileExists(path) && !confirmReplace(path))
            return;
    }
    std::vector<std::string> cells;
    if (csvHeader)
        cells = CSV::headerRow(payColumns);
    cells.insert(cells.end(), payRows.begin(), payRows.end());
    const bool written = csv ? CSV().write(path.utf8_string(), cells, payColumns) : printData->writeHTML(path);
    if (!written)
        showError(this, wxString::FromUTF8(admintext::exportNotWritten(path.utf8_string())));
}

bool PrintViewDlg::statementFiles(const wxString& path, std::vector<wxString>& files)
{
    // Every name is checked first, so that a name the folder cannot take stops the run before any file is written.
    const std::string base = paystatement::statementBase(path.utf8_string());
    const size_t limit = paystatement::fileNameLimit(wxFileName(path).GetPath().utf8_string());
    std::vector<wxString> tooLong;
    for (int r = 0; r < printViewGrid->GetNumberRows(); ++r) {
        // Column 0 is the employee's ID, which tells the statement files of one run apart.
        const wxString id = printViewGrid->GetCellValue(r, 0);
        const std::string file = paystatement::statementFileName(base, id.utf8_string());
        if (paystatement::fileNameBytes(file) > limit)
            tooLong.push_back(id);
        // A name that is too long is added as well, so files[r] stays the file of grid row r. The
        // list is appended to, so the caller passes an empty one.
        files.push_back(wxString::FromUTF8(file));
    }
    if (tooLong.empty())
        return true;
    showError(this, statementNamesTooLong(tooLong, limit));
    return false;
}

void PrintViewDlg::printViewSaveMultiButtonClick(wxCommandEvent&)
{
    const FileAnswer chosen = askForFile(this, saveFileDialog, multiSaveWildcard, saveStyle);
    const wxString& path = chosen.path;
    if (chosen.answer == wxID_CANCEL || path.empty())
        return;

    printData = std::make_unique<PrintData>("", printViewGrid);
    // The statements need the rates, which Single Save does not pass on; they are set before the
    // first statement is written.
    printData->regRate = regRate;
    printData->otRate = otRate;
    printData->otHoli = otHoli;

    std::vector<wxString> files;
    if (!statementFiles(path, files))
        return;

    std::vector<wxString> failed;
    for (int r = 0; r < printViewGrid->GetNumberRows(); ++r) {
        const wxString& file = files[static_cast<size_t>(r)];
        // The first try does not replace an existing file. When it returns false, writeFailed
        // tells a failed write from a file that is already there, and only the latter leads to the
        // question.
        if (printData->writeHTML(file, r, false))
            continue;
        if (!printData->writeFailed && confirmReplace(file))
            printData->writeHTML(file, r, true);
        // Checked after both tries, so it catches a failed first write as well as a failed
        // replacement. Answering No keeps the old file and is not counted as a failure, and one
        // failed statement does not stop the rest.
        if (printData->writeFailed)
            failed.push_back(file);
    }
    if (!failed.empty())
        showError(this, statementsNotWritten(failed));
}
