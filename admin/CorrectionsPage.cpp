/*
 * Shows one of three lists in a grid, turns a picked row into editable fields, and sends
 * corrections, additions and removals of shifts to the store. showList reads the chosen list and
 * passes its rows to fillGrid, which keeps them in cells_ next to the grid. corrGridSelectCell
 * finds the picked shift in cells_ and remembers its ID and sign-in, which Correct and Remove then
 * use to name it. Correct, Add and Remove all end in changed, which either shows the problem or
 * forgets the pick and reads the list again. Printing works from the grid, exporting from cells_.
 */
#include "admin/CorrectionsPage.h"

#include "domain/CSV.h"
#include "domain/printheading.h"
#include "domain/shiftcheck.h"
#include "dialogs/filequestion.h"
#include "store/db.h"
#include "store/store_conf.h"
#include "ui/framepieces.h"
#include "ui/gridhtml.h"
#include "ui/gridrows.h"
#include "ui/htmlprint.h"
#include "ui/messages.h"
#include "ui/storetext.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The numbers run on from 1200 in the order written, so ID_CORRLISTCHOICE is 1203. The event table
// finds a control by the number it was created with, so a control and its table entry must name
// the same constant.
enum
{
    ID_CORRPAGE = 1200,
    ID_CORRPANEL,
    ID_CORRLISTBOX,
    ID_CORRLISTCHOICE,
    ID_CORRFROMLABEL,
    ID_CORRFROMDATE,
    ID_CORRTOLABEL,
    ID_CORRTODATE,
    ID_CORRHOURSLABEL,
    ID_CORRHOURSFIELD,
    ID_CORRSHOWBUTTON,
    ID_CORRPRINTBUTTON,
    ID_CORREXPORTBUTTON,
    ID_CORRGRID,
    ID_CORRSHIFTBOX,
    ID_CORRIDLABEL,
    ID_CORRIDFIELD,
    ID_CORRINLABEL,
    ID_CORRINFIELD,
    ID_CORROUTLABEL,
    ID_CORROUTFIELD,
    ID_CORRREASONLABEL,
    ID_CORRREASONFIELD,
    ID_CORRCORRECTBUTTON,
    ID_CORRADDBUTTON,
    ID_CORRREMOVEBUTTON,
};

/// The lists' names, column labels and printed titles, in the order of CorrectionsPage::List.
struct ListShape
{
    const char* name;
    std::vector<const char*> labels; // one per cell of the store's rows
};

// The enum's number is the index: exceptions is 0, whoIsIn 1 and changeLog 2. A new list needs its
// entry at the same position here, in the enum and in the strings of corrListChoice. The table is
// built once and lives until the program ends, so the returned reference stays good.
const ListShape& shapeOf(CorrectionsPage::List list)
{
    static const ListShape shapes[] = {
        {"Exceptions", {"ID", "Name", "Date In", "Time In", "Date Out", "Time Out", "Why Listed"}},
        {"Who Is In", {"ID", "Name", "Department", "Date In", "Time In"}},
        {"Change Log",
         {"Changed", "ID", "Old Date In", "Old Time In", "Old Date Out", "Old Time Out", "New Date In", "New Time In",
          "New Date Out", "New Time Out", "Reason"}},
    };
    return shapes[static_cast<int>(list)];
}

// Gives the day as YYYY-MM-DD; any time of day in the picker's value is dropped.
std::string pickerDate(const wxDatePickerCtrl& picker)
{
    return toStore(picker.GetValue().FormatISODate());
}

/// A stamp field: empty for none, nothing when the text is no stamp.
std::optional<shifts::Stamp> fieldStamp(const wxTextCtrl& field)
{
    // Blanks are stripped first, so a field holding only spaces counts as empty. Callers must keep
    // the two results apart: an empty Stamp means nothing was typed, while no value means the text
    // could not be read and is refused as badStamp.
    const std::string text = toStore(field.GetValue().Strip(wxString::both));
    if (text.empty())
        return shifts::Stamp{};
    return shifts::parseStamp(text);
}

}

// Enter in the hours field runs the same handler as Show; that works only because the field is
// created with wxTE_PROCESS_ENTER.
wxBEGIN_EVENT_TABLE(CorrectionsPage, wxPanel)
    EVT_CHOICE(ID_CORRLISTCHOICE, CorrectionsPage::corrListChoiceSelected)
    EVT_BUTTON(ID_CORRSHOWBUTTON, CorrectionsPage::corrShowButtonClick)
    EVT_TEXT_ENTER(ID_CORRHOURSFIELD, CorrectionsPage::corrShowButtonClick)
    EVT_BUTTON(ID_CORRPRINTBUTTON, CorrectionsPage::corrPrintButtonClick)
    EVT_BUTTON(ID_CORREXPORTBUTTON, CorrectionsPage::corrExportButtonClick)
    EVT_GRID_CMD_SELECT_CELL(ID_CORRGRID, CorrectionsPage::corrGridSelectCell)
    EVT_BUTTON(ID_CORRCORRECTBUTTON, CorrectionsPage::corrCorrectButtonClick)
    EVT_BUTTON(ID_CORRADDBUTTON, CorrectionsPage::corrAddButtonClick)
    EVT_BUTTON(ID_CORRREMOVEBUTTON, CorrectionsPage::corrRemoveButtonClick)
wxEND_EVENT_TABLE()

CorrectionsPage::CorrectionsPage(wxNotebook& notebook)
{
    // The page and its centred inner panel as the other pages have them; this is the inner panel.
    wxPanel* page = new wxPanel(&notebook, ID_CORRPAGE, wxPoint(4, 24), wxSize(792, 452), wxTAB_TRAVERSAL, "corrPage");
    notebook.AddPage(page, "Corrections", false);
    wxGridSizer* sizer = new wxGridSizer(1, 1, 0, 0);
    page->SetSizer(sizer);
    page->SetAutoLayout(true);
    // The base class was default-constructed, since its parent page did not exist yet; the window
    // itself is made here. This must come before the sizer takes the panel and before
    // CreateGUIControls, which makes child windows of it.
    Create(page, ID_CORRPANEL, wxPoint(5, 5), wxSize(785, 425), wxNO_BORDER | wxTAB_TRAVERSAL, "corrPanel");
    sizer->Add(this, 0, wxALIGN_CENTER | wxALL, 5);
    CreateGUIControls();
    // Gives the grid its column labels with no rows, and leaves Export disabled. The store is not
    // read until the administrator presses Show or chooses a list.
    fillGrid(List::exceptions, {});
}

// Defined here and not in the header, because the unique_ptr member can delete an HtmlPrinter only
// where that class is fully declared.
CorrectionsPage::~CorrectionsPage() = default;

void CorrectionsPage::CreateGUIControls()
{
    auto label = [&](wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size, const wxString& name) {
        return new wxStaticText(this, id, text, pos, size, wxALIGN_RIGHT, name);
    };
    auto field = [&](wxWindowID id, const wxPoint& pos, const wxSize& size, long style, const wxString& name) {
        return new wxTextCtrl(this, id, "", pos, size, style, wxDefaultValidator, name);
    };
    auto button = [&](wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                      const wxString& name) {
        return new wxButton(this, id, text, pos, size, 0, wxDefaultValidator, name);
    };

    new wxStaticBox(this, ID_CORRLISTBOX, "Lists", wxPoint(8, 4), wxSize(769, 58));
    // The strings stand in the order of the List enum, because shownList turns the selected
    // position straight back into a List.
    const wxString lists[] = {shapeOf(List::exceptions).name, shapeOf(List::whoIsIn).name,
                              shapeOf(List::changeLog).name};
    corrListChoice = new wxChoice(this, ID_CORRLISTCHOICE, wxPoint(18, 27), wxSize(110, 23), 3, lists, 0,
                                  wxDefaultValidator, "corrListChoice");
    corrListChoice->SetSelection(0);
    label(ID_CORRFROMLABEL, "From Date:", wxPoint(130, 30), wxSize(62, 17), "corrFromLabel");
    corrFromDate = new wxDatePickerCtrl(this, ID_CORRFROMDATE, wxDateTime::Today() - wxDateSpan::Weeks(2),
                                        wxPoint(194, 27), wxSize(125, 23), wxDP_DROPDOWN | wxTAB_TRAVERSAL,
                                        wxDefaultValidator, "corrFromDate");
    label(ID_CORRTOLABEL, "To Date:", wxPoint(320, 30), wxSize(50, 17), "corrToLabel");
    corrToDate = new wxDatePickerCtrl(this, ID_CORRTODATE, wxDateTime::Today(), wxPoint(372, 27), wxSize(125, 23),
                                      wxDP_DROPDOWN | wxTAB_TRAVERSAL, wxDefaultValidator, "corrToDate");
    label(ID_CORRHOURSLABEL, "Longer Than (h):", wxPoint(498, 30), wxSize(90, 17), "corrHoursLabel");
    corrHoursField = field(ID_CORRHOURSFIELD, wxPoint(590, 27), wxSize(40, 23), wxTE_PROCESS_ENTER, "corrHoursField");
    corrHoursField->SetValue(shifts::defaultThresholdHours);
    corrShowButton = button(ID_CORRSHOWBUTTON, "&Show", wxPoint(636, 26), wxSize(60, 25), "corrShowButton");
    corrPrintButton = button(ID_CORRPRINTBUTTON, "&Print", wxPoint(700, 26), wxSize(70, 25), "corrPrintButton");

    corrGrid = new wxGrid(this, ID_CORRGRID, wxPoint(8, 68), wxSize(769, 220), wxWANTS_CHARS, "corrGrid");
    corrGrid->CreateGrid(0, 7, wxGrid::wxGridSelectRows);
    // Cells are for picking only; a change goes through the fields below, so that it carries a
    // reason and passes the store's checks.
    corrGrid->EnableEditing(false);
    corrGrid->SetRowLabelSize(30);
    corrGrid->SetColLabelSize(22);
    corrGrid->SetDefaultRowSize(20);
    fixSize(*corrGrid, wxSize(769, 220));

    new wxStaticBox(this, ID_CORRSHIFTBOX, "Shift", wxPoint(8, 294), wxSize(769, 124));
    label(ID_CORRIDLABEL, "Staff ID:", wxPoint(16, 318), wxSize(60, 17), "corrIDLabel");
    corrIDField = field(ID_CORRIDFIELD, wxPoint(80, 315), wxSize(110, 23), 0, "corrIDField");
    label(ID_CORRINLABEL, "Sign-in:", wxPoint(196, 318), wxSize(50, 17), "corrInLabel");
    corrInField = field(ID_CORRINFIELD, wxPoint(250, 315), wxSize(150, 23), 0, "corrInField");
    corrInField->SetHint("YYYY-MM-DD HH:MM:SS");
    label(ID_CORROUTLABEL, "Sign-out:", wxPoint(406, 318), wxSize(54, 17), "corrOutLabel");
    corrOutField = field(ID_CORROUTFIELD, wxPoint(464, 315), wxSize(150, 23), 0, "corrOutField");
    corrOutField->SetHint("YYYY-MM-DD HH:MM:SS");
    label(ID_CORRREASONLABEL, "Reason:", wxPoint(16, 350), wxSize(60, 17), "corrReasonLabel");
    corrReasonField = field(ID_CORRREASONFIELD, wxPoint(80, 347), wxSize(534, 23), 0, "corrReasonField");
    corrCorrectButton = button(ID_CORRCORRECTBUTTON, "&Correct", wxPoint(80, 381), wxSize(100, 25), "corrCorrectButton");
    corrAddButton = button(ID_CORRADDBUTTON, "&Add Shift", wxPoint(186, 381), wxSize(100, 25), "corrAddButton");
    corrRemoveButton = button(ID_CORRREMOVEBUTTON, "&Remove Shift", wxPoint(292, 381), wxSize(100, 25),
                              "corrRemoveButton");
    corrExportButton = button(ID_CORREXPORTBUTTON, "&Export CSV", wxPoint(636, 381), wxSize(134, 25),
                              "corrExportButton");
}

// With nothing selected wxChoice answers -1, which becomes 0 here and so means the exceptions
// list.
CorrectionsPage::List CorrectionsPage::shownList() const
{
    return static_cast<List>(std::max(0, corrListChoice->GetSelection()));
}

void CorrectionsPage::fillGrid(List list, const std::vector<std::string>& cells)
{
    // The cells are kept as the store gave them, because picking and exporting read them from
    // here. Their layout follows the labels of the same list, so the two must change together.
    cells_ = cells;
    // Removing and adding rows can move the grid's cursor and raise select events. While this flag
    // is set corrGridSelectCell ignores them, so a refill does not overwrite the fields. It has to
    // be cleared again on the way out.
    filling_ = true;
    const ListShape& shape = shapeOf(list);
    const int columns = static_cast<int>(shape.labels.size());
    corrGrid->ClearGrid();
    if (corrGrid->GetNumberRows() > 0)
        corrGrid->DeleteRows(0, corrGrid->GetNumberRows());
    // The lists differ in width: going from the change log's 11 columns to the 5 of Who Is In
    // deletes 6 from column 5 on, and going back appends 6.
    if (corrGrid->GetNumberCols() > columns)
        corrGrid->DeleteCols(columns, corrGrid->GetNumberCols() - columns);
    else if (corrGrid->GetNumberCols() < columns)
        corrGrid->AppendCols(columns - corrGrid->GetNumberCols());
    for (int c = 0; c < columns; ++c)
        corrGrid->SetColLabelValue(c, shape.labels[c]);
    // The cells lie row after row in one flat vector: 14 cells in 7 columns make 2 rows, and row
    // 1, column 2 is cell 9. The leading :: below is needed, since this method's own name hides
    // the free function that fills the grid.
    const int rows = static_cast<int>(cells.size() / columns);
    ::fillGrid(*corrGrid, rows, columns,
               [&](int r, int c) { return fromStore(cells[static_cast<size_t>(r * columns + c)]); });
    corrGrid->AutoSizeColumns(false);
    filling_ = false;
    // Each fill sets the button anew, so it is enabled just while the grid is laid out as the
    // change log.
    corrExportButton->Enable(list == List::changeLog);
}

bool CorrectionsPage::showList()
{
    const List list = shownList();
    SQLiteDB db(store::programStore());
    const std::string from = pickerDate(*corrFromDate);
    const std::string to = pickerDate(*corrToDate);
    bool read = true;
    switch (list) {
    case List::exceptions: {
        // Only the exceptions list uses the hours field, so a bad number there does not stop the
        // other two lists from being shown.
        const auto threshold = shifts::thresholdSeconds(toStore(corrHoursField->GetValue().Strip(wxString::both)));
        if (!threshold) {
            showError(this, "Longer Than takes a number of hours above 0, like 12 or 10.5.");
            return false;
        }
        // getExceptions returns its success directly; the other two queries leave it in
        // resultCode, where 0 means success. Both kinds end up in the one flag tested below.
        read = db.getExceptions(from, to, *threshold);
        break;
    }
    case List::whoIsIn:
        db.getWhoIsIn();
        read = db.resultCode == 0;
        break;
    case List::changeLog:
        db.getCorrections(from, to);
        read = db.resultCode == 0;
        break;
    }
    if (!read) {
        // The grid is emptied before the error box, so rows from an earlier read are not taken for
        // the answer to this one. cells_ is emptied with it, so no old row can be picked.
        fillGrid(list, {});
        showError(this, "The store could not be read; the list is not shown.");
        return false;
    }
    fillGrid(list, db.results);
    return true;
}

void CorrectionsPage::corrShowButtonClick(wxCommandEvent&)
{
    showList();
}

void CorrectionsPage::corrListChoiceSelected(wxCommandEvent&)
{
    showList();
}

void CorrectionsPage::corrGridSelectCell(wxGridEvent& event)
{
    // The event is passed on in every case, so the grid still handles its own cursor move.
    event.Skip();
    if (filling_)
        return;
    // Only the lists of shifts name one: its employee and sign-in go into the fields to be corrected.
    const List list = shownList();
    const size_t columns = shapeOf(list).labels.size();
    // The row number is turned into a position in cells_: in the exceptions list row 1 starts at
    // cell 7. The test below also turns away a row that has no full set of cells behind it, such
    // as when the list is empty.
    const size_t at = static_cast<size_t>(event.GetRow()) * columns;
    if (list == List::changeLog || at + columns > cells_.size())
        return;
    pickedId_ = cells_[at];
    // Date In is column 2 in the exceptions and column 3 in Who Is In, with Time In right after
    // it. For row 1 of the exceptions that gives cells 9 and 10, joined by a blank into one stamp.
    const size_t in = list == List::exceptions ? 2 : 3;
    pickedIn_ = cells_[at + in] + " " + cells_[at + in + 1];
    corrIDField->SetValue(fromStore(pickedId_));
    corrInField->SetValue(fromStore(pickedIn_));
    // Columns 4 and 5 of the exceptions hold the sign-out; it is left blank when the shift has
    // none. Who Is In has no such columns, so its sign-out is always blank and waits to be typed.
    corrOutField->SetValue(list == List::exceptions && !cells_[at + 4].empty()
                               ? fromStore(cells_[at + 4] + " " + cells_[at + 5])
                               : wxString());
}

// The problem comes as an int, so the header needs no declaration of shifts::Problem. On a refusal
// the fields and the pick stay as they are, and the administrator can mend the entry and press
// again. The result tells whether the change was made, even if reading the list again then fails.
bool CorrectionsPage::changed(int problem)
{
    const auto p = static_cast<shifts::Problem>(problem);
    if (p != shifts::Problem::none) {
        showError(this, fromStore(shifts::problemText(p)));
        return false;
    }
    // The change may have moved or removed the picked shift, so its old sign-in must not name a
    // shift in the next press.
    pickedId_.clear();
    pickedIn_.clear();
    corrReasonField->Clear();
    showList();
    return true;
}

void CorrectionsPage::corrCorrectButtonClick(wxCommandEvent&)
{
    const std::string id = toStore(corrIDField->GetValue());
    const auto in = fieldStamp(*corrInField);
    const auto out = fieldStamp(*corrOutField);
    // The sign-out may be empty but the sign-in may not, since it is what names the shift.
    if (!in || !out || in->empty()) {
        changed(static_cast<int>(shifts::Problem::badStamp));
        return;
    }
    // A shift picked from a list is named by its sign-in as stored; a typed one by the sign-in typed.
    const bool picked = !pickedId_.empty() && id == pickedId_;
    const shifts::Stamp key = picked ? *shifts::parseStamp(pickedIn_) : *in;
    // An empty stamp stands for an unchanged sign-in. If the picked shift began at 09:00:00 and
    // the field now says 08:30:00, the key is 09:00:00 and the new sign-in 08:30:00. For a typed
    // shift the key is the typed sign-in itself, so only a picked shift can have its sign-in
    // moved.
    const shifts::Stamp newIn = *in == key ? shifts::Stamp{} : *in;
    SQLiteDB db(store::programStore());
    changed(static_cast<int>(db.correctShift(id, key, newIn, *out, toStore(corrReasonField->GetValue()))));
}

void CorrectionsPage::corrAddButtonClick(wxCommandEvent&)
{
    const auto in = fieldStamp(*corrInField);
    const auto out = fieldStamp(*corrOutField);
    SQLiteDB db(store::programStore());
    // Only unreadable text is refused here; an empty sign-in or sign-out goes on to addShift,
    // whose answer changed then shows.
    changed(static_cast<int>(!in || !out ? shifts::Problem::badStamp
                                         : db.addShift(toStore(corrIDField->GetValue()), *in, *out,
                                                       toStore(corrReasonField->GetValue()))));
}

void CorrectionsPage::corrRemoveButtonClick(wxCommandEvent&)
{
    const std::string id = toStore(corrIDField->GetValue());
    const bool picked = !pickedId_.empty() && id == pickedId_;
    // For a picked shift the stored sign-in is used and the field is not read, so an edit made
    // there does not change which shift is removed.
    const auto in = picked ? shifts::parseStamp(pickedIn_) : fieldStamp(*corrInField);
    if (!in || in->empty()) {
        changed(static_cast<int>(shifts::Problem::badStamp));
        return;
    }
    if (!askNoByDefault(this, "Remove this shift from the history and the payroll?"))
        return;
    SQLiteDB db(store::programStore());
    changed(static_cast<int>(db.removeShift(id, *in, toStore(corrReasonField->GetValue()))));
}

void CorrectionsPage::corrPrintButtonClick(wxCommandEvent&)
{
    const List list = shownList();
    // An existing printer is used again, while the heading below is set for every print because
    // list and dates may have changed.
    if (!printer)
        printer = std::make_unique<HtmlPrinter>("Ostrel Printing", nullptr);
    // Who is in is a roll call of this moment; the other lists are of the dates chosen.
    const std::string period =
        list == List::whoIsIn
            ? "as of " + toStore(wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S"))
            : printheading::dateRange(pickerDate(*corrFromDate), pickerDate(*corrToDate));
    printer->SetHeading(shapeOf(list).name, fromStore(period));
    printer->PrintText(gridDocument(*corrGrid));
}

bool CorrectionsPage::exportChangeLog(const wxString& path)
{
    // Writes the cells as the store gave them, not the grid's text, so it relies on the change log
    // being the list last filled in; corrExportButtonClick checks that first.
    if (!CSV().write(toStore(path), cells_, SQLiteDB::correctionColumns)) {
        showError(this, "The change log could not be written to\n" + path);
        return false;
    }
    return true;
}

void CorrectionsPage::corrExportButtonClick(wxCommandEvent&)
{
    if (shownList() != List::changeLog)
        return;
    // The shared question keeps the store closed while a file dialog reads the folder.
    const FileAnswer file = askForFile(this, exportDialog, "*.csv", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (file.answer == wxID_OK)
        exportChangeLog(file.path);
}
