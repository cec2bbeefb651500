// The holidays dialog on a real store: listing, Add Date, Update and Delete on the cell cursor's row.
#include "tests/support/admin_fixture.h"

#include "admin/HolidayViewDlg.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <fstream>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The message for a holiday whose name and date are both in the list already, as the Add Date
// button shows it.
const char* const duplicate = "Duplicate holiday. Please check the holiday name/date.";

// Gives each test an empty store in a folder of its own. The dialog is not opened in SetUp(), so a
// test can first fill or spoil the store that the dialog reads.
class HolidayDialog : public ::testing::Test
{
protected:
    void SetUp() override { makeStore(); }

    void TearDown() override
    {
        // A test that did not get as far as open() has no dialog. Destroy() on a top-level window
        // just schedules the deletion, so the events are pumped afterwards, while the folder still
        // exists.
        if (dlg)
            dlg->Destroy();
        pumpEvents();
    }

    // Shown without a modal loop, so the test goes on running and can press the buttons itself.
    // Holidays must be seeded before this call to be in the list.
    void open()
    {
        dlg = new HolidayViewDlg(nullptr, 1, "");
        dlg->Show();
        pumpEvents();
    }

    void seed(const Rows& holidays)
    {
        // The values are bound to the placeholders, so a name may hold quotes or other special
        // characters.
        for (const auto& h : holidays)
            sql("insert into holi (name, date1) values (?, ?)", h);
    }

    // Reads what the grid displays, including the single empty row of an empty list, so the result
    // is not empty even when the store is.
    Rows shown() const
    {
        Rows rows;
        for (int r = 0; r < dlg->holiHoliListGrid->GetNumberRows(); ++r)
            rows.push_back({text(dlg->holiHoliListGrid->GetCellValue(r, 0)),
                            text(dlg->holiHoliListGrid->GetCellValue(r, 1))});
        return rows;
    }

    static Rows stored()
    {
        const std::vector<std::string> cells = sql("select name, date1 from holi order by rowid");
        Rows rows;
        // The cells come as name, date, name, date. Testing i + 1 keeps the loop within bounds,
        // also for an empty list.
        for (size_t i = 0; i + 1 < cells.size(); i += 2)
            rows.push_back({cells[i], cells[i + 1]});
        return rows;
    }

    // Fills both input fields as a user would. The year is part of the date control's value but is
    // not stored, which the tests use to try one day in different years.
    void pick(const std::string& name, int day, wxDateTime::Month month, int year)
    {
        dlg->holiNameField->SetValue(wxString::FromUTF8(name));
        dlg->holiAddDate->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), month, year));
    }

    /// The table and rowCount agree with the store: one row per holiday, or one empty row.
    void expectListShowsStore()
    {
        const Rows inStore = stored();
        // rowCount counts holidays and not grid rows: for an empty store it is 0 while the grid
        // still has one row.
        EXPECT_EQ(dlg->rowCount, static_cast<int>(inStore.size()));
        EXPECT_EQ(shown(), inStore.empty() ? Rows({{"", ""}}) : inStore);
    }

    TempDir dir_;
    HolidayViewDlg* dlg = nullptr;
};

TEST_F(HolidayDialog, OpensWithItsControlsAndTheStoredHolidays)
{
    seed({{"New Year", "01-01"}, {"Christmas", "12-25"}});
    open();
    EXPECT_EQ(text(dlg->GetTitle()), "View Holidays");
    EXPECT_EQ(dlg->GetSize(), wxSize(371, 375));
    EXPECT_TRUE(dlg->holiAddDate->GetValue().IsSameDate(wxDateTime::Today()));
    // Each entry gives the control, its id, its text, position and size, and for some the
    // alignment. The entry without a window, 1005, has no member in the dialog to point to.
    const PageControl controls[] = {
        {dlg->holiAddDate, 1001, nullptr, {100, 50}, {145, 21}},
        {dlg->holiDateLabel, 1003, "Holiday Date:", {25, 50}, {68, 17}, wxALIGN_RIGHT},
        {dlg->holiAddDateButton, 1004, "Add Date", {261, 50}, {75, 21}},
        {nullptr, 1005, "View Holidays", {15, 79}, {343, 229}},
        {dlg->holiNameLabel, 1006, "Hoilday Name:", {20, 15}, {73, 17}, wxALIGN_RIGHT},
        {dlg->holiNameField, 1007, "", {100, 15}, {121, 21}},
        {dlg->holiCloseButton, 1009, "Close", {266, 313}, {75, 25}},
        {dlg->holiDeleteButton, 1010, "Delete", {16, 313}, {75, 25}},
        {dlg->holiGridPanel, 1023, nullptr, {28, 96}, {315, 198}},
        {dlg->holiUpdateButton, 1025, "Update", {98, 313}, {75, 25}},
    };
    expectControls(dlg, std::vector<PageControl>(std::begin(controls), std::end(controls)));
    wxGrid* grid = dlg->holiHoliListGrid;
    // The grid sits in the panel, so its position of (3, 6) is relative to that panel and not to
    // the dialog.
    EXPECT_EQ(grid->GetParent(), dlg->holiGridPanel);
    EXPECT_EQ(grid->GetId(), 1024);
    EXPECT_EQ(grid->GetPosition(), wxPoint(3, 6));
    EXPECT_EQ(grid->GetSize(), wxSize(300, 188));
    EXPECT_EQ(text(grid->GetColLabelValue(0)), "Name");
    EXPECT_EQ(text(grid->GetColLabelValue(1)), "Date (mm-dd)");
    EXPECT_FALSE(grid->IsEditable());
    EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectRows);
    EXPECT_EQ(grid->GetRowLabelSize(), 25);
    EXPECT_EQ(grid->GetColLabelSize(), 50);
    EXPECT_EQ(grid->GetMinSize(), grid->GetSize());
    EXPECT_EQ(grid->GetMaxSize(), grid->GetSize());
    expectListShowsStore();
    EXPECT_EQ(dlg->rowCount, 2);
}

TEST_F(HolidayDialog, AddDateStoresMonthAndDayAndRefusesADuplicateOnce)
{
    open();
    expectListShowsStore();
    struct Case
    {
        const char* what;
        const char* name;
        int day;
        wxDateTime::Month month;
        int year;
        bool duplicate;
        Rows after;
    };
    // The cases build on one another, and each "after" list is the whole store at that point. A
    // duplicate needs both name and date to match: Christmas on 12-25 is refused for 2031 because
    // 1999 stored it already, while Christmas on 12-26 is new.
    const Case cases[] = {
        {"any year", "Christmas", 25, wxDateTime::Dec, 1999, false, {{"Christmas", "12-25"}}},
        {"same day another year", "Christmas", 25, wxDateTime::Dec, 2031, true, {{"Christmas", "12-25"}}},
        {"same name, another day", "Christmas", 26, wxDateTime::Dec, 2024, false,
         {{"Christmas", "12-25"}, {"Christmas", "12-26"}}},
        {"another name, same day", "Boxing <Day>", 26, wxDateTime::Dec, 2024, false,
         {{"Christmas", "12-25"}, {"Christmas", "12-26"}, {"Boxing <Day>", "12-26"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pick(c.name, c.day, c.month, c.year);
        if (c.duplicate) {
            wxTEST_DIALOG(click(dlg->holiAddDateButton), expectError(dlg, duplicate));
        } else {
            click(dlg->holiAddDateButton);
        }
        EXPECT_EQ(stored(), c.after);
        expectListShowsStore();
        // The input stays in place after an addition as well as after a refusal, including the
        // year that is not stored.
        EXPECT_EQ(text(dlg->holiNameField->GetValue()), c.name);
        EXPECT_EQ(dlg->holiAddDate->GetValue().GetYear(), c.year);
    }
}

TEST_F(HolidayDialog, UpdateAndDeleteActOnTheCellCursorRow)
{
    seed({{"New Year", "01-01"}, {"Labour Day", "05-01"}, {"Christmas", "12-25"}});
    open();
    wxGrid* grid = dlg->holiHoliListGrid;

    // Row 1 is Labour Day. Update changes that row in place, so May Day keeps the middle position
    // in the store's order.
    grid->SetGridCursor(1, 0);
    pick("May Day", 2, wxDateTime::May, 2020);
    click(dlg->holiUpdateButton);
    EXPECT_EQ(stored(), (Rows{{"New Year", "01-01"}, {"May Day", "05-02"}, {"Christmas", "12-25"}}));
    expectListShowsStore();

    // Renaming onto another holiday is refused by the store, and said.
    grid->SetGridCursor(0, 1);
    // The cursor is now in column 1 of the first row, which shows that the row counts and not the
    // column.
    pick("Christmas", 25, wxDateTime::Dec, 2020);
    wxTEST_DIALOG(click(dlg->holiUpdateButton),
                  expectError(dlg, "The holiday \"New Year\" (01-01) was not changed: the holiday list already has "
                                   "\"Christmas\" on 12-25."));
    EXPECT_EQ(stored(), (Rows{{"New Year", "01-01"}, {"May Day", "05-02"}, {"Christmas", "12-25"}}));

    grid->SetGridCursor(2, 0);
    click(dlg->holiDeleteButton);
    EXPECT_EQ(stored(), (Rows{{"New Year", "01-01"}, {"May Day", "05-02"}}));
    expectListShowsStore();
    grid->SetGridCursor(0, 0);
    // The input fields still say Christmas, yet New Year in row 0 is the one deleted: Delete goes
    // by the cursor and not by the fields. May Day then moves up to row 0 and is deleted next.
    click(dlg->holiDeleteButton);
    grid->SetGridCursor(0, 0);
    click(dlg->holiDeleteButton);
    EXPECT_TRUE(stored().empty());
    expectListShowsStore();
    EXPECT_EQ(dlg->rowCount, 0);

    // The empty row matches no holiday: nothing changes, nothing is said.
    click(dlg->holiDeleteButton);
    // The fields still hold a complete holiday here, so this also shows that Update does not add
    // one when there is none to change.
    click(dlg->holiUpdateButton);
    EXPECT_TRUE(stored().empty());
}

TEST_F(HolidayDialog, ClickingARowLeavesNothingSelectedYetDeleteActsOnIt)
{
    seed({{"New Year", "01-01"}, {"Labour Day", "05-01"}, {"Christmas", "12-25"}});
    open();
    wxGrid* grid = dlg->holiHoliListGrid;
    // A simulated click goes to whatever window is on top at that point of the screen, so the
    // dialog is raised and given time to get there.
    dlg->Raise();
    pumpEvents(std::chrono::milliseconds(200));

    const wxRect cell = grid->CellToRect(1, 0);
    // CellToRect() counts from the inner grid window, without the row and column labels, so that
    // window has to convert the point. The offset of 5 pixels keeps the click off the cell's
    // border.
    const wxPoint onScreen = grid->GetGridWindow()->ClientToScreen(cell.GetPosition() + wxPoint(5, 5));
    wxUIActionSimulator sim;
    sim.MouseMove(onScreen);
    pumpEvents();
    sim.MouseClick();
    EXPECT_TRUE(waitUntil([&] { return grid->GetGridCursorRow() == 1; }));
    pumpEvents();
    EXPECT_FALSE(grid->IsSelection());
    EXPECT_TRUE(grid->GetSelectedRows().empty());

    // Selecting from code reports a selected range too; it is cleared the same way.
    grid->SelectRow(2);
    pumpEvents();
    EXPECT_FALSE(grid->IsSelection());

    // SelectRow(2) did not move the cell cursor, so Delete still takes row 1, Labour Day, and
    // leaves Christmas alone.
    click(dlg->holiDeleteButton);
    EXPECT_EQ(stored(), (Rows{{"New Year", "01-01"}, {"Christmas", "12-25"}}));
}

TEST_F(HolidayDialog, AStoreThatCannotBeReadIsNotCalledADuplicate)
{
    // The file is removed and written anew as plain text. An empty file would not do, as SQLite
    // accepts that as a new, empty database.
    std::filesystem::remove("staff.db");
    std::ofstream("staff.db") << "this is not a database, only text long enough to be looked at by the engine";
    // An empty list would pass for a year without holidays.
    wxTEST_DIALOG(open(), expectError(nullptr, "The holiday list could not be read: the database \"staff.db\" cannot "
                                               "be opened."));
    EXPECT_EQ(shown(), (Rows{{"", ""}}));
    EXPECT_EQ(dlg->rowCount, 0);
    pick("Christmas", 25, wxDateTime::Dec, 2024);
    // The add fails because of the file, so the message has to give that cause and name the
    // holiday that was not stored.
    wxTEST_DIALOG(click(dlg->holiAddDateButton),
                  expectError(dlg, "The holiday \"Christmas\" (12-25) was not added: the database \"staff.db\" cannot "
                                   "be opened."));
    EXPECT_EQ(shown(), (Rows{{"", ""}}));
}

TEST_F(HolidayDialog, CloseEndsTheDialog)
{
    open();
    click(dlg->holiCloseButton);
    // The dialog is hidden but not yet deleted, so the pointer can still be used here and in
    // TearDown().
    EXPECT_FALSE(dlg->IsShown());
}

}
