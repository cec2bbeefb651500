/*
 * Lets the administrator see, add, change and delete the payroll's holidays, each a name with a
 * month and day. Every command opens the store, acts on the name field and date picker or on the
 * row under the grid's cursor, reports a failure, and ends by calling refreshHolidayList to read
 * the table again. Rows are named to the store by the name and day they show, not by a key, so the
 * grid's two columns are also the input of Update and Delete. A command that has already shown an
 * error tells the refresh, so that one store failure does not bring up two boxes.
 */
#include "admin/HolidayViewDlg.h"

#include "admin/admintext.h"
#include "ui/fitlabels.h"
#include "ui/framepieces.h"
#include "ui/gridrows.h"
#include "ui/messages.h"
#include "ui/storetext.h"
#include "store/db.h"
#include "store/store_conf.h"


#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

namespace {

/// The holiday as the administrator sees it, for messages.
std::string holidayText(const std::string& name, const std::string& date)
{
    return "The holiday \"" + name + "\" (" + date + ")";
}

}

wxBEGIN_EVENT_TABLE(HolidayViewDlg, wxDialog)
    EVT_BUTTON(ID_HOLIUPDATEBUTTON, HolidayViewDlg::holiUpdateButtonClick)
    EVT_GRID_CMD_RANGE_SELECTED(ID_HOLIHOLILISTGRID, HolidayViewDlg::holiHoliListGridRangeSelect)
    EVT_BUTTON(ID_HOLIDELETEBUTTON, HolidayViewDlg::holiDeleteButtonClick)
    EVT_BUTTON(ID_HOLICLOSEBUTTON, HolidayViewDlg::holiCloseButtonClick)
    EVT_BUTTON(ID_HOLIADDDATEBUTTON, HolidayViewDlg::holiAddDateButtonClick)
wxEND_EVENT_TABLE()

HolidayViewDlg::HolidayViewDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style)
{
    // The controls must exist before anything below touches them. The table is filled before the
    // sizing further down, so that the automatic widths are taken from the names actually loaded.
    CreateGUIControls();
    rowCount = 0;
    holiAddDate->SetValue(wxDateTime::Now());
    refreshHolidayList();

    wxGrid* grid = holiHoliListGrid;
    grid->SetColLabelValue(0, "Name");
    grid->SetColLabelValue(1, "Date (mm-dd)");
    grid->EnableEditing(false);
    // The true applies the size to columns that already exist, wiping out earlier widths;
    // AutoSizeColumns must therefore come after it.
    grid->SetDefaultColSize(60, true);
    grid->SetDefaultRowSize(25, true);
    grid->SetRowLabelSize(25);
    grid->SetColLabelSize(50);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    // The table keeps the size it was made with inside its panel and scrolls when the list is longer.
    fixSize(*grid, grid->GetSize());
    grid->AutoSizeColumns(false);
    grid->AutoSizeRows(true);
    grid->AdjustScrollbars();
}

HolidayViewDlg::~HolidayViewDlg() = default;

void HolidayViewDlg::CreateGUIControls()
{
    // This replaces whatever title the caller passed to the constructor, even an empty one.
    SetTitle("View Holidays");
    SetIcon(wxNullIcon);
    SetSize(8, 8, 371, 375);
    Center();

    holiAddDate = new wxDatePickerCtrl(this, ID_HOLIADDDATE, wxDateTime::Today(), wxPoint(100, 50), wxSize(145, 21),
                                       wxDP_DROPDOWN, wxDefaultValidator, "holiAddDate");
    holiDateLabel = new wxStaticText(this, ID_HOLIDATELABEL, "Holiday Date:", wxPoint(25, 50), wxSize(68, 17),
                                     wxALIGN_RIGHT, "holiDateLabel");
    holiAddDateButton = new wxButton(this, ID_HOLIADDDATEBUTTON, "Add Date", wxPoint(261, 50), wxSize(75, 21), 0,
                                     wxDefaultValidator, "holiAddDateButton");
    holiListBox = new wxStaticBox(this, ID_HOLILISTBOX, "View Holidays", wxPoint(15, 79), wxSize(343, 229));
    // "Hoilday" is the label's fixed text, typo included; keep it as it is.
    holiNameLabel = new wxStaticText(this, ID_HOLINAMELABEL, "Hoilday Name:", wxPoint(20, 15), wxSize(73, 17),
                                     wxALIGN_RIGHT, "holiNameLabel");
    holiNameField = new wxTextCtrl(this, ID_HOLINAMEFIELD, "", wxPoint(100, 15), wxSize(121, 21), 0,
                                   wxDefaultValidator, "holiNameField");
    holiCloseButton = new wxButton(this, ID_HOLICLOSEBUTTON, "Close", wxPoint(266, 313), wxSize(75, 25), 0,
                                   wxDefaultValidator, "holiCloseButton");
    holiDeleteButton = new wxButton(this, ID_HOLIDELETEBUTTON, "Delete", wxPoint(16, 313), wxSize(75, 25), 0,
                                    wxDefaultValidator, "holiDeleteButton");
    // The grid is a child of this panel, so its position is counted from the panel's corner. Its
    // events still reach the dialog's event table, because grid events travel up through the
    // parents.
    holiGridPanel = new wxPanel(this, ID_HOLIGRIDPANEL, wxPoint(28, 96), wxSize(315, 198),
                                wxNO_BORDER | wxTAB_TRAVERSAL);
    holiHoliListGrid = new wxGrid(holiGridPanel, ID_HOLIHOLILISTGRID, wxPoint(3, 6), wxSize(300, 188),
                                  wxWANTS_CHARS, "holiHoliListGrid");
    holiHoliListGrid->SetDefaultColSize(50);
    holiHoliListGrid->SetDefaultRowSize(25);
    holiHoliListGrid->SetRowLabelSize(50);
    holiHoliListGrid->SetColLabelSize(25);
    // The grid starts with one row and selects by cell; the constructor switches it to whole rows
    // later.
    holiHoliListGrid->CreateGrid(1, 2, wxGrid::wxGridSelectCells);
    holiUpdateButton = new wxButton(this, ID_HOLIUPDATEBUTTON, "Update", wxPoint(98, 313), wxSize(75, 25), 0,
                                    wxDefaultValidator, "holiUpdateButton");
    fitLabels(this);
}

wxString HolidayViewDlg::pickedDay() const
{
    // The ISO date is YYYY-MM-DD, and five characters from position 5 are the month and day:
    // 2024-12-25 gives 12-25.
    return holiAddDate->GetValue().FormatISODate().Mid(5, 5);
}

void HolidayViewDlg::refreshHolidayList(bool failureSaid)
{
    // Uses an SQLiteDB of its own, so the result code of the caller's object is not disturbed by
    // this read.
    SQLiteDB db(store::programStore());
    db.getHolidayDates();

    wxGrid* grid = holiHoliListGrid;
    // Between BeginBatch and EndBatch the grid does not repaint, so the emptied table does not
    // flicker. The error box comes after EndBatch, when the grid can be drawn again behind it.
    grid->BeginBatch();
    emptyGrid(*grid);
    // Each row is the holiday's key, name and day; the list shows the name and the day.
    rowCount = static_cast<int>(db.results.size() / 3);
    // Three cells make a row and the first, the key, is skipped: row 2, column 1 is cell 3 * 2 + 1
    // + 1 = 8, the day of the third holiday.
    fillGrid(*grid, rowCount, 2, [&](int row, int column) { return fromStore(db.results[3 * row + 1 + column]); });
    grid->EndBatch();
    // An empty list would say there are no holidays, and the payroll pays none.
    if (db.resultCode != 0 && !failureSaid)
        showError(this, fromStore(admintext::notDoneMessage("The holiday list could not be read", db.resultCode)));
}

void HolidayViewDlg::holiAddDateButtonClick(wxCommandEvent&)
{
    SQLiteDB db(store::programStore());
    const std::string name = toStore(holiNameField->GetValue());
    const std::string date = toStore(pickedDay());
    const std::string what = holidayText(name, date) + " was not added";

    // The cells are counted before the insert so that an insert which adds nothing without an
    // error can be noticed. With 4 holidays there are 12 cells; 15 afterwards means the row went
    // in, 12 still means it was a duplicate. If this first read fails, nothing is inserted.
    db.getHolidayDates();
    const size_t before = db.results.size();
    if (db.resultCode != 0) {
        showError(this, fromStore(admintext::notDoneMessage(what, db.resultCode)));
        refreshHolidayList(true);
        return;
    }
    db.insertHolidayDate(name, date);
    // Code and failure are saved now, because the next read overwrites them. Further down,
    // inserted speaks for the insert and db.resultCode for the second read.
    const int inserted = db.resultCode;
    const store::Failure insertFailure = db.failure();
    db.getHolidayDates();
    // A refused pair is a duplicate; any other failure is the store's, and said as such.
    if (insertFailure == store::Failure::duplicate
        || (inserted == 0 && db.resultCode == 0 && db.results.size() == before))
        wxMessageBox("Duplicate holiday. Please check the holiday name/date.", "Error", wxOK | wxICON_ERROR, this);
    else if (inserted != 0)
        showError(this, fromStore(admintext::notDoneMessage(what, inserted)));
    // If the insert failed, a box has been shown and the refresh keeps quiet. If the insert went
    // well but the second read failed, no box has appeared yet, and the refresh may still report
    // its own failure.
    refreshHolidayList(inserted != 0);
}

void HolidayViewDlg::holiUpdateButtonClick(wxCommandEvent&)
{
    SQLiteDB db(store::programStore());
    const std::string newDate = toStore(pickedDay());
    const std::string newName = toStore(holiNameField->GetValue());
    // The cursor row is -1 when the grid has no current cell; the old name and day are then empty
    // strings instead of a read outside the table.
    const int row = holiHoliListGrid->GetGridCursorRow();
    const std::string oldName = row < 0 ? "" : toStore(holiHoliListGrid->GetCellValue(row, 0));
    const std::string oldDate = row < 0 ? "" : toStore(holiHoliListGrid->GetCellValue(row, 1));

    // The first pair names the holiday to change and the second gives its new values. Both new
    // values come from the controls above the table, so to change only the day the name has to be
    // typed again.
    db.updateHolidayDate(oldName, oldDate, newName, newDate);
    if (db.resultCode != 0) {
        const std::string why = db.failure() == store::Failure::duplicate
                                    ? "the holiday list already has \"" + newName + "\" on " + newDate + "."
                                    : admintext::storeFailureReason(db.resultCode) + ".";
        showError(this, fromStore(holidayText(oldName, oldDate) + " was not changed: " + why));
    }
    refreshHolidayList(db.resultCode != 0);
}

void HolidayViewDlg::holiDeleteButtonClick(wxCommandEvent&)
{
    SQLiteDB db(store::programStore());
    const int row = holiHoliListGrid->GetGridCursorRow();
    const std::string name = row < 0 ? "" : toStore(holiHoliListGrid->GetCellValue(row, 0));
    const std::string date = row < 0 ? "" : toStore(holiHoliListGrid->GetCellValue(row, 1));

    // The day comes first here and the name second, the reverse of updateHolidayDate. Both are
    // strings, so the compiler would not notice a swap.
    db.deleteHolidayDate(date, name);
    if (db.resultCode != 0)
        showError(this, fromStore(admintext::notDoneMessage(holidayText(name, date) + " was not deleted", db.resultCode)));
    refreshHolidayList(db.resultCode != 0);
}

// Clearing the selection can raise this event again, but then with Selecting() false, so the
// handler does not call itself without end.
void HolidayViewDlg::holiHoliListGridRangeSelect(wxGridRangeSelectEvent& event)
{
    // No row stays highlighted: the cell cursor alone marks the row Update and Delete act on.
    if (event.Selecting())
        holiHoliListGrid->ClearSelection();
    event.Skip();
}

void HolidayViewDlg::holiCloseButtonClick(wxCommandEvent&)
{
    // For a dialog run by ShowModal this ends the modal loop and does not delete the object, which
    // its creator may hold on the stack.
    Close();
}
