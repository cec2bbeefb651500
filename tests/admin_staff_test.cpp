// The Search and Add Staff pages on a real store: the searches, the results table, Update, Delete, Add.
#include "tests/support/admin_fixture.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

#include <vector>

// Drives the staff search and add pages through their real controls and checks the outcome both on
// screen and in the store. Every test starts from the three seeded employees, fills fields, clicks
// a button or sends keys, then reads the grid, the row count or the tables through sql(). The ID
// field does double duty: it is what a search looks for and the key that Update and Delete act on,
// so a test that needs another key sets it after the search.
class StaffPages : public AdminTest
{
protected:
    // Three different states matter to the tests: Ann has only a sign-in, Bob has a full shift
    // over midnight, and Cy keeps a blank record. Ann and Bob share a department, so a date range
    // can pick one, both or neither of them. Changing an employee, department or date here changes
    // the expected rows further down.
    void seed() override
    {
        addEmployee("1001", "Ann", "Sales");
        addEmployee("1002", "Bob", "Sales");
        addEmployee("1003", "Cy", "Stores");
        // Ann's latest punch is a sign-in on 2 March, Bob's a full shift on 5 and 6 March.
        sql("update time_io set date_in = '2026-03-02', time_in = '08:00:00', remarks = 'r1' where id = '1001'");
        sql("update time_io set date_in = '2026-03-05', time_in = '22:00:00', date_out = '2026-03-06', "
            "time_out = '06:00:00' where id = '1002'");
        // This is the one history row, kept apart from the latest punch in time_io. The Update and
        // Delete tests count it to see what happens to history.
        sql("insert into logs_time_io values ('1001', '2026-03-02', '08:00:00', '', '', '')");
    }

    // Fills in every search control before clicking, so nothing left from an earlier search in the
    // same test can affect the result. The ID field still holds the given id afterwards, ready as
    // the key for Update or Delete.
    void search(const wxString& id, const wxString& dept, int dateChoice, const wxDateTime& from = wxDateTime::Today(),
                const wxDateTime& to = wxDateTime::Today())
    {
        frame->searchIDField->SetValue(id);
        frame->searchDeptField->SetValue(dept);
        frame->searchdateIORadioBox->SetSelection(dateChoice);
        frame->searchFromDate->SetValue(from);
        frame->searchToDate->SetValue(to);
        click(frame->searchButton);
    }

    /// The table as text, row by row.
    std::vector<std::vector<std::string>> table() const
    {
        // Blank rows are copied too, so a search that found nothing gives one row of eight empty
        // strings, not an empty vector.
        wxGrid* grid = frame->searchResultsGrid;
        std::vector<std::vector<std::string>> rows(grid->GetNumberRows());
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            for (int c = 0; c < grid->GetNumberCols(); ++c)
                rows[r].push_back(text(grid->GetCellValue(r, c)));
        return rows;
    }

    // Days count within March 2026, the month of the seeded punches, so day(5) is Bob's date in.
    static wxDateTime day(int d) { return wxDateTime(wxDateTime::wxDateTime_t(d), wxDateTime::Mar, 2026); }

    // These are positions in the date radio box, passed straight to SetSelection. They must keep
    // the order of its buttons, which the layout test checks by label.
    enum { dateIn = 0, dateOut = 1, none = 2 };
};

TEST_F(StaffPages, PageControlsSitWhereTheyBelong)
{
    const long right = wxALIGN_RIGHT;
    expectControls(frame->searchPanel,
                   {
                       {nullptr, 1043, "", {0, 1}, {640, 409}},
                       {nullptr, 1060, "Search Fields", {7, 19}, {601, 113}},
                       {nullptr, 1061, "Results", {7, 147}, {601, 209}},
                       {frame->searchIDField, 1062, "", {79, 43}, {121, 21}},
                       {frame->searchDeptField, 1063, "", {287, 43}, {121, 21}},
                       {frame->searchIDLabel, 1064, "ID:", {55, 43}, {18, 17}, right},
                       {frame->searchDeptLabel, 1065, "Department:", {215, 43}, {62, 17}, right},
                       {frame->searchFromDate, 1066, nullptr, {79, 99}, {145, 21}},
                       {frame->searchFromLabel, 1067, "From Date:", {15, 99}, {56, 17}, right},
                       {frame->searchToLabel, 1068, "To Date:", {231, 99}, {46, 17}, right},
                       {frame->searchToDate, 1069, nullptr, {287, 99}, {145, 21}},
                       {frame->searchdateIORadioBox, 1070, "Date In/Out", {439, 35}, {153, 89}},
                       {frame->searchResultsGrid, 1071, nullptr, {15, 163}, wxDefaultSize},
                       {frame->searchUpdateButton, 1072, "&Update", {7, 379}, {75, 25}},
                       {frame->searchDeleteButton, 1073, "&Delete", {87, 379}, {75, 25}},
                       {frame->searchButton, 1074, "&Search", {447, 379}, {75, 25}},
                       {frame->searchClearButton, 1075, "&Clear", {535, 379}, {75, 25}},
                   });
    const wxRadioBox* radio = frame->searchdateIORadioBox;
    // The count is asserted first because asking for the label of a button that does not exist
    // would be an error in itself.
    ASSERT_EQ(radio->GetCount(), 3u);
    EXPECT_EQ(text(radio->GetString(0)), "Date In");
    EXPECT_EQ(text(radio->GetString(1)), "Date Out");
    EXPECT_EQ(text(radio->GetString(2)), "None");
    EXPECT_EQ(radio->GetColumnCount(), 1u);
    EXPECT_EQ(frame->searchResultsGrid->GetSelectionMode(), wxGrid::wxGridSelectCells);

    expectControls(frame->addPanel,
                   {
                       {nullptr, 1050, "", {39, 51}, {529, 321}},
                       {nullptr, 1051, "Details", {55, 75}, {497, 185}},
                       {frame->addNameField, 1052, "", {150, 211}, {233, 21}},
                       {frame->addNameLabel, 1053, "Name:", {103, 211}, {35, 17}},
                       {frame->addIDField, 1054, "", {150, 115}, {121, 21}},
                       {frame->addDeptField, 1055, "", {150, 163}, {137, 21}},
                       {frame->addIDLabel, 1056, "ID:", {111, 115}, {18, 17}, right},
                       {frame->addDeptLabel, 1057, "Department:", {71, 163}, {62, 17}, right},
                       {frame->addStaffButton, 1058, "&Add Staff", {399, 331}, {75, 25}},
                       {frame->addClearButton, 1059, "&Clear", {479, 331}, {75, 25}},
                   });
}

TEST_F(StaffPages, EachSearchFetchesWhatItsFieldsAsk)
{
    using Rows = std::vector<std::vector<std::string>>;
    // A search without a match leaves one blank row in the grid. The rows alone therefore cannot
    // tell "nothing found" from a blank record, which is why each case checks searchRowCount as
    // well.
    const std::vector<std::string> empty(8, "");
    // The columns run ID, name, department, date in, time in, date out, time out, remarks. Only
    // searches by date fill the last five; searches by ID, or by department without dates, leave
    // them blank.
    const std::vector<std::string> annRecord = {"1001", "Ann", "Sales", "2026-03-02", "08:00:00", "", "", "r1"};
    const std::vector<std::string> bobRecord = {"1002", "Bob",        "Sales",    "2026-03-05",
                                                "22:00:00", "2026-03-06", "06:00:00", ""};
    struct Case
    {
        const char* what;
        const char* id;
        const char* dept;
        int choice;
        int from, to; // days of March 2026
        Rows rows;
        int count;
    };
    // The first case finds Cy although Cy is not in Sales and has no punch on 1 March, so the
    // other fields must be ignored once an ID is given. The range 2 to 5 has Ann exactly on its
    // first day and Bob exactly on its last. The final case covers both their dates but names no
    // department, and still finds nothing.
    const Case cases[] = {
        {"the ID wins over department and dates", "1003", "Sales", dateIn, 1, 1,
         {{"1003", "Cy", "Stores", "", "", "", "", ""}}, 1},
        {"an unknown ID", "1009", "", none, 1, 1, {empty}, 0},
        {"department without dates", "", "Sales", none, 1, 1,
         {{"1001", "Ann", "Sales", "", "", "", "", ""}, {"1002", "Bob", "Sales", "", "", "", "", ""}}, 2},
        {"department by date in", "", "Sales", dateIn, 1, 3, {annRecord}, 1},
        {"date in, both ends included", "", "Sales", dateIn, 2, 5, {annRecord, bobRecord}, 2},
        {"department by date out", "", "Sales", dateOut, 6, 6, {bobRecord}, 1},
        {"a range without latest punches", "", "Sales", dateIn, 10, 20, {empty}, 0},
        {"from after to", "", "Sales", dateIn, 5, 2, {empty}, 0},
        {"department names match exactly", "", "sales", none, 1, 1, {empty}, 0},
        {"nothing typed", "", "", dateIn, 1, 31, {empty}, 0},
    };
    // The cases share one window, so each also shows that the rows of the search before it are
    // gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search(c.id, c.dept, c.choice, day(c.from), day(c.to));
        EXPECT_EQ(table(), c.rows);
        EXPECT_EQ(frame->searchRowCount, c.count);
    }
}

TEST_F(StaffPages, TenRowsThenTwoLeaveExactlyTwo)
{
    // The IDs run from 200 to 209, in a department of their own, so they never mix with the seeded
    // staff.
    for (int i = 0; i < 10; ++i)
        addEmployee("20" + std::to_string(i), "Worker " + std::to_string(i), "Big");
    search("", "Big", none);
    EXPECT_EQ(frame->searchResultsGrid->GetNumberRows(), 10);
    EXPECT_EQ(frame->searchRowCount, 10);

    // Going from ten rows to two needs the eight spare rows removed, not just blanked. Bob in row
    // 1 shows that the remaining rows were refilled.
    search("", "Sales", none);
    EXPECT_EQ(frame->searchResultsGrid->GetNumberRows(), 2);
    EXPECT_EQ(table()[1][1], "Bob");

    search("", "", none);
    EXPECT_EQ(frame->searchResultsGrid->GetNumberRows(), 1);
    EXPECT_EQ(frame->searchRowCount, 0);
    EXPECT_EQ(table()[0], std::vector<std::string>(8, ""));
}

TEST_F(StaffPages, RecordCellsAreReadOnlyAndTheLastRowsMarksStayAfterClear)
{
    // The range covers both punches, so the grid gets two full records, whose marks are checked
    // cell by cell.
    search("", "Sales", dateIn, day(1), day(31));
    wxGrid* grid = frame->searchResultsGrid;
    ASSERT_EQ(grid->GetNumberRows(), 2);
    // Columns 0 to 2 (ID, name, department) stay editable because Update reads them from the grid.
    // Columns 3 to 7 show the punch and are locked.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(grid->IsReadOnly(r, c), c >= 3) << r << "," << c;

    click(frame->searchClearButton);
    EXPECT_EQ(grid->GetNumberRows(), 1);
    EXPECT_EQ(frame->searchRowCount, 0);
    EXPECT_EQ(table()[0], std::vector<std::string>(8, ""));
    EXPECT_EQ(text(frame->searchIDField->GetValue()), "");
    EXPECT_EQ(text(frame->searchDeptField->GetValue()), "");
    EXPECT_EQ(text(frame->searchdateIORadioBox->GetStringSelection()), "None");
    // Chosen by the program, "None" raises no event: the dates stay as they were.
    EXPECT_TRUE(frame->searchFromDate->IsEnabled());
    EXPECT_TRUE(frame->searchFromDate->GetValue().IsSameDate(day(1)));
    // Minimum and maximum equal to the current size pin the grid, so a layout pass cannot stretch
    // or shrink it as the number of rows changes.
    EXPECT_EQ(grid->GetMinSize(), grid->GetSize());
    EXPECT_EQ(grid->GetMaxSize(), grid->GetSize());
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(grid->IsReadOnly(0, c), c >= 3) << "after clear, column " << c;

    // Row 0 outlived the clear and keeps its locked columns. Row 1 was removed and made anew, and
    // a staff search sets no marks, so its column 3 is editable below.
    search("", "Sales", none);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(grid->IsReadOnly(0, c), c >= 3) << "after a staff search, column " << c;
    EXPECT_FALSE(grid->IsReadOnly(1, 3));
    EXPECT_EQ(grid->GetSize(), wxSize(576, 185));
}

TEST_F(StaffPages, NoneSwitchesTheDatesOffAndAnyOtherChoiceOn)
{
    // "None" comes before each of the other two choices, so both enabling steps start from
    // disabled dates and cannot pass just because the dates were already on.
    const std::pair<int, bool> picks[] = {{none, false}, {dateOut, true}, {none, false}, {dateIn, true}};
    for (const auto& [choice, enabled] : picks) {
        frame->searchdateIORadioBox->SetSelection(choice);
        // SetSelection raises no event, so the event is sent by hand to run the handler as a
        // user's click would.
        sendCommand(frame->searchdateIORadioBox, wxEVT_RADIOBOX);
        EXPECT_EQ(frame->searchFromDate->IsEnabled(), enabled) << choice;
        EXPECT_EQ(frame->searchToDate->IsEnabled(), enabled) << choice;
    }
}

TEST_F(StaffPages, UpdateWritesRowZeroUnderTheKeyInTheIdField)
{
    // The search leaves 1001 in the ID field. That is the old key; the new ID is whatever cell (0,
    // 0) holds when Update is clicked.
    search("1001", "", none);
    wxGrid* grid = frame->searchResultsGrid;
    grid->SetCellValue(0, 0, "1010");
    grid->SetCellValue(0, 1, "Ann Lee");
    grid->SetCellValue(0, 2, "Stores");
    click(frame->searchUpdateButton);

    EXPECT_EQ(sql("select * from staff where id = '1010'"), (std::vector<std::string>{"1010", "Ann Lee", "Stores"}));
    EXPECT_TRUE(sql("select * from staff where id = '1001'").empty());
    // The record and the history follow the new ID, so the employee can still punch and be paid.
    EXPECT_EQ(sql("select date_in from time_io where id = '1010'"), std::vector<std::string>{"2026-03-02"});
    EXPECT_EQ(sql("select count(*) from logs_time_io where id = '1010'"), std::vector<std::string>{"1"});
    EXPECT_EQ(text(grid->GetCellValue(0, 0)), "1010") << "the table is not searched again";
}

TEST_F(StaffPages, UpdateTakesACellStillBeingEdited)
{
    search("1001", "", none);
    wxGrid* grid = frame->searchResultsGrid;
    // EnableCellEditControl opens the editor on the cell under the grid cursor, so the cursor has
    // to be placed first.
    grid->SetGridCursor(0, 1);
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlShown());
    wxGridCellEditor* cellEditor = grid->GetCellEditor(0, 1);
    wxTextCtrl* editor = dynamic_cast<wxTextCtrl*>(cellEditor->GetControl());
    // GetCellEditor hands out a counted reference that the caller must release. The grid keeps its
    // own, so the text control taken from the editor stays valid after this.
    cellEditor->DecRef();
    ASSERT_NE(editor, nullptr);
    // The new text is now only in the open editor; the cell behind it still holds "Ann". Update
    // has to commit the edit before it reads the row, or the old name would be written back.
    editor->SetValue("Annie");
    click(frame->searchUpdateButton);
    EXPECT_EQ(sql("select name from staff where id = '1001'"), std::vector<std::string>{"Annie"});
}

TEST_F(StaffPages, UpdateThatTheStoreRefusesIsReported)
{
    struct Case
    {
        const char* what;
        const char* key;
        const char* newId;
        // A null message means that no box may appear for the case.
        const char* message;
    };
    const Case cases[] = {
        {"the new ID is another employee's", "1001", "1002",
         "Staff ID 1001 was not updated: the ID 1002 belongs to another employee."},
        // A key that names nobody changes nothing and, like Delete of such an ID, says nothing.
        {"the key names nobody", "1009", "1001", nullptr},
        {"no key", "", "1001", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Searching again puts Ann's stored values back in row 0, undoing the cell edits of the
        // case before.
        search("1001", "", none);
        frame->searchResultsGrid->SetCellValue(0, 0, c.newId);
        frame->searchResultsGrid->SetCellValue(0, 1, "Changed");
        // The key is set only now because search() writes the ID field itself.
        frame->searchIDField->SetValue(c.key);
        if (c.message) {
            wxTEST_DIALOG(click(frame->searchUpdateButton), expectError(frame, c.message));
        } else {
            click(frame->searchUpdateButton); // the harness fails the test on any box
        }
        // sql() returns the values as one flat list, row after row, so six strings stand for three
        // employees. "Changed" must not turn up under any ID, not even in the case where only the
        // ID clashes.
        EXPECT_EQ(sql("select id, name from staff order by id"),
                  (std::vector<std::string>{"1001", "Ann", "1002", "Bob", "1003", "Cy"}));
    }
}

TEST_F(StaffPages, UpdateRefusesTextWithANulAndWritesNothing)
{
    search("1001", "", none);
    // A cell holds any text a program puts there; a NUL would cut the name short in the store.
    frame->searchResultsGrid->SetCellValue(0, 1, wxString(L"Ann\0Lee", 7));
    wxTEST_DIALOG(click(frame->searchUpdateButton),
                  expectError(frame, "Staff ID 1001 was not updated: the name holds a NUL byte. The database keeps "
                                     "only text of valid UTF-8 without NUL bytes."));
    EXPECT_EQ(sql("select id, name from staff order by id"),
              (std::vector<std::string>{"1001", "Ann", "1002", "Bob", "1003", "Cy"}));
}

TEST_F(StaffPages, DeleteTakesTheIdFieldAndKeepsTheHistory)
{
    search("1001", "", none);
    click(frame->searchDeleteButton);
    EXPECT_TRUE(sql("select * from staff where id = '1001'").empty());
    EXPECT_TRUE(sql("select * from time_io where id = '1001'").empty());
    EXPECT_EQ(sql("select count(*) from logs_time_io where id = '1001'"), std::vector<std::string>{"1"});
    EXPECT_EQ(text(frame->searchResultsGrid->GetCellValue(0, 1)), "Ann") << "shown until the next search";

    // An ID that is not in the list deletes nothing and says nothing.
    frame->searchIDField->SetValue("1009");
    click(frame->searchDeleteButton);
    // Three seeded employees less Ann leave two. Ann's row is still on screen, but the second
    // click goes by the ID field.
    EXPECT_EQ(sql("select count(*) from staff"), std::vector<std::string>{"2"});
}

TEST_F(StaffPages, AddStaffStoresTheFieldsAndReportsADuplicate)
{
    frame->addIDField->SetValue("1004");
    // The comma checks that a name with punctuation is stored whole.
    frame->addNameField->SetValue("Dee, Jr.");
    frame->addDeptField->SetValue("Stores");
    click(frame->addStaffButton);
    EXPECT_EQ(sql("select * from staff where id = '1004'"), (std::vector<std::string>{"1004", "Dee, Jr.", "Stores"}));
    // Adding an employee also creates a blank latest-punch record, the row that later punches and
    // date searches rely on.
    EXPECT_EQ(sql("select * from time_io where id = '1004'"), (std::vector<std::string>{"1004", "", "", "", "", ""}));
    EXPECT_EQ(text(frame->addIDField->GetValue()), "1004") << "the fields keep their text";

    // Only the name changes, so the second click repeats the ID 1004. The first name and the
    // single time_io row below show that the refused add altered neither table.
    frame->addNameField->SetValue("Someone Else");
    wxTEST_DIALOG(click(frame->addStaffButton),
                  expectError(frame, "Staff ID 1004 was not added: that ID is already in the staff list."));
    EXPECT_EQ(sql("select name from staff where id = '1004'"), std::vector<std::string>{"Dee, Jr."});
    EXPECT_EQ(sql("select count(*) from time_io where id = '1004'"), std::vector<std::string>{"1"});

    click(frame->addClearButton);
    for (wxTextCtrl* field : {frame->addIDField, frame->addDeptField, frame->addNameField})
        EXPECT_TRUE(field->GetValue().empty());
}

TEST_F(StaffPages, AddStaffOnAStoreThatFailsSaysWhy)
{
    // The staff table is still there, so only the second half of the add, the blank punch record,
    // can fail. The employee must then be absent from staff too: an add is stored whole or not at
    // all.
    sql("drop table time_io");
    frame->addIDField->SetValue("1004");
    std::string shown;
    wxTEST_DIALOG(click(frame->addStaffButton), expectErrorWith(frame, "Staff ID 1004 was not added: ", &shown));
    // A failure of the store must not be reported as a duplicate ID, which would send the user
    // looking for the wrong cause.
    EXPECT_EQ(shown.find("already"), std::string::npos) << shown;
    EXPECT_TRUE(sql("select * from staff where id = '1004'").empty());
}

TEST_F(StaffPages, ASearchTheStoreCannotAnswerIsAFailureNotAnEmptyTable)
{
    // A successful search first sets the count to 1, so the 0 after the first failed search shows
    // that the old result was dropped.
    search("1001", "", none);
    ASSERT_EQ(frame->searchRowCount, 1);
    // The store moved away under the console, as with a server that went away.
    std::filesystem::rename(storeFileName, "staff.db.away");
    struct Case
    {
        const char* id;
        const char* dept;
        int dateChoice;
    };
    // One case for each kind of search: by ID, by department, and by department with dates.
    for (const Case& c : {Case{"1001", "", none}, Case{"", "Sales", none}, Case{"", "Sales", dateIn}}) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.dept + "/" + std::to_string(c.dateChoice));
        std::string shown;
        wxTEST_DIALOG(search(c.id, c.dept, c.dateChoice, day(1), day(9)),
                      expectErrorWith(frame, "The search was not done: ", &shown));
        EXPECT_NE(shown.find("cannot be opened"), std::string::npos) << shown;
        EXPECT_EQ(frame->searchRowCount, 0);
    }
    // The file must be back under its own name before the next search, which uses the same window
    // without a restart.
    std::filesystem::rename("staff.db.away", storeFileName);
    search("1001", "", none);
    EXPECT_EQ(table()[0][1], "Ann") << "the next search after the store is back finds the employee";
}

// Keys as a person types them: into the field that has the focus, ended with Enter.
TEST_F(StaffPages, EnterInTheSearchIdFieldSearches)
{
    // Simulated keys go to whichever window has the system focus, not to a chosen control. The
    // window is raised, the field focused, and events are pumped for a moment so that the focus
    // has settled before typing.
    frame->Raise();
    frame->searchIDField->SetFocus();
    pumpEvents(std::chrono::milliseconds(200));
    wxUIActionSimulator keys;
    keys.Text("1002");
    keys.Char(WXK_RETURN);
    // The keys arrive through the event queue some time after Char returns, so the result is
    // waited for instead of being checked at once.
    EXPECT_TRUE(waitUntil([&] { return frame->searchRowCount == 1; }));
    EXPECT_EQ(table()[0], (std::vector<std::string>{"1002", "Bob", "Sales", "", "", "", "", ""}));
}

TEST_F(StaffPages, EnterInEachAddStaffFieldAdds)
{
    // The Add Staff fields are on the notebook's second page and can take the focus only while
    // that page is shown.
    frame->mainNotebook->SetSelection(1);
    frame->Raise();
    const struct
    {
        wxTextCtrl* typedInto;
        const char* id;
    } cases[] = {{frame->addIDField, "2001"}, {frame->addDeptField, "2002"}, {frame->addNameField, "2003"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        frame->addIDField->SetValue(c.id);
        frame->addDeptField->SetValue("Stores");
        frame->addNameField->SetValue("New");
        c.typedInto->SetFocus();
        // With the caret at the end, the typed x is appended: the first case stores the ID
        // "2001x", the second the department "Storesx", the third the name "Newx".
        c.typedInto->SetInsertionPointEnd();
        pumpEvents(std::chrono::milliseconds(200));
        // The count before typing is the baseline: the wait below ends as soon as Enter has
        // changed it.
        const std::string before = sql("select count(*) from staff")[0];
        wxUIActionSimulator keys;
        keys.Text("x");
        keys.Char(WXK_RETURN);
        EXPECT_TRUE(waitUntil([&] { return sql("select count(*) from staff")[0] != before; }));
        // The expected values are read back from the fields, since one of them now ends in the
        // typed x. The stored row must match them in the order ID, name, department.
        const std::string id = text(frame->addIDField->GetValue());
        const std::string dept = text(frame->addDeptField->GetValue());
        const std::string name = text(frame->addNameField->GetValue());
        EXPECT_EQ(sql("select * from staff where id = ?", {id}), (std::vector<std::string>{id, name, dept}));
        EXPECT_EQ(text(c.typedInto->GetValue()).back(), 'x') << "the keys went into the field";
    }
    // Three seeded employees and one from each of the three fields make six, so no Enter added
    // twice.
    EXPECT_EQ(sql("select count(*) from staff"), std::vector<std::string>{"6"});
}
