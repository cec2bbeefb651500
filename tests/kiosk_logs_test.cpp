// The Logs page: listing punches by ID or department, clearing, printing, and the grid document.
#include "tests/support/kiosk_fixture.h"

#include "store/db.h"


#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/html/htmprint.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/printdlg.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Midnight on that day of March 2024, a leap year, which gives the leap day case below its 29
// February.
wxDateTime march(int day)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Mar, 2024);
}

/// The platform's print dialog, answered with Cancel.
class ExpectPrintDialogCancelled : public wxExpectModalBase<wxPrintDialogBase, ExpectPrintDialogCancelled>
{
protected:
    // Works on wxPrintDialogBase, so the same answer serves whichever dialog class the platform
    // uses.
    int OnInvoked(wxPrintDialogBase*) const override { return wxID_CANCEL; }
};

// Fills the store with two separate sets of punches, because the page reads two tables: a search
// by ID lists the history in logs_time_io, a search by department the open records in time_io. The
// tests set the search controls, click a button, wait for the store's answer and then compare the
// whole grid, so a row from the wrong table or employee shows up at once.
class LogsPage : public KioskTest
{
protected:
    void seed() override
    {
        addEmployee("E1", "Ann Lee", "Sales");
        addEmployee("E2", "Bob Cruz", "Sales");
        // The rows of E1 cover the edges of a search over 1 to 3 March: a shift just before it,
        // one inside, one that crosses midnight and so has different dates in and out, and one
        // with no end yet. The row of E2 must stay out of every list for E1.
        const std::vector<std::vector<std::string>> history = {
            {"E1", "2024-02-29", "08:00:00", "2024-02-29", "16:00:00", ""},
            {"E1", "2024-03-01", "08:00:00", "2024-03-01", "17:00:00", "late"},
            {"E1", "2024-03-02", "22:00:00", "2024-03-03", "06:00:00", ""},
            {"E1", "2024-03-03", "08:00:00", "", "", ""},
            {"E2", "2024-03-01", "09:00:00", "2024-03-01", "18:00:00", ""},
        };
        for (const auto& row : history)
            sql("insert into logs_time_io values (?, ?, ?, ?, ?, ?)", row);

        // Open records of the kitchen; the last one lies outside March's first three days.
        for (const auto& k : kitchen) {
            // The employee comes first, since the update changes only a record that already
            // exists.
            addEmployee(k[0], k[1], "Kitchen");
            sql("update time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ?, remarks = ? where id = ?",
                {k[2], k[3], k[4], k[5], k[6], k[0]});
        }
        // Falls inside the dates searched, yet no list for E1 below contains it: a search by ID
        // must not take rows from time_io.
        sql("update time_io set date_in = '2024-03-02', time_in = '07:00:00' where id = 'E1'");
    }

    // id, name, date in, time in, date out, time out, remarks
    const std::vector<std::vector<std::string>> kitchen = {
        {"K1", "Cy", "2024-03-01", "08:00:00", "2024-03-01", "16:00:00", ""},
        {"K2", "Di", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00", "sick"},
        {"K3", "Ed", "2024-03-02", "08:00:00", "2024-03-02", "16:00:00", ""},
        {"K4", "Flo", "2024-03-02", "22:00:00", "2024-03-03", "06:00:00", ""},
        {"K5", "Gus", "2024-03-03", "08:00:00", "", "", ""},
        {"K6", "Hal", "2024-03-03", "20:00:00", "2024-03-04", "04:00:00", ""},
        {"K7", "Ida", "2024-03-01", "07:00:00", "2024-03-01", "15:00:00", ""},
        {"K8", "Jo", "2024-04-01", "08:00:00", "2024-04-01", "16:00:00", ""},
    };

    /// The department form of a kitchen row as the grid shows it: no ID.
    Rows kitchenRows(std::initializer_list<int> numbers) const
    {
        Rows rows;
        for (int n : numbers) {
            // Numbers count from 1 to match the IDs, so 1 is K1. The department is not part of the
            // stored row and is put in between the name and the dates; kitchenRows({1}) starts "",
            // "Cy", "Kitchen", "2024-03-01".
            const auto& k = kitchen[n - 1];
            rows.push_back({"", k[1], "Kitchen", k[2], k[3], k[4], k[5], k[6]});
        }
        return rows;
    }

    // Selecting an entry from code raises no event in wxWidgets, so the event is sent by hand;
    // without it the page would not react to the new choice.
    void searchBy(const wxString& item)
    {
        ASSERT_TRUE(frame->logsSearchByChoice->SetStringSelection(item));
        sendCommand(frame->logsSearchByChoice, wxEVT_CHOICE);
    }

    // dateColumn is the radio box index: 0 compares the range with Date In, 1 with Date Out.
    void setRange(const wxDateTime& from, const wxDateTime& to, int dateColumn)
    {
        frame->logsFromDate->SetValue(from);
        frame->logsToDate->SetValue(to);
        frame->logsDateRadioBox->SetSelection(dateColumn);
    }

    void view(const wxString& id)
    {
        frame->logsIDField->ChangeValue(id);
        click(frame->logsViewButton);
        // The store answers after the click has returned, so the grid must not be read before
        // this. A failed ASSERT in a helper leaves only the helper; the test that called it goes
        // on.
        ASSERT_TRUE(storeAnswered());
    }

    // Reads every cell, the blank ones included. A grid with nothing listed still has one row, so
    // it compares equal to emptyRows(1) and not to an empty list.
    Rows gridRows() const
    {
        Rows rows(frame->logsGrid->GetNumberRows());
        for (int r = 0; r < frame->logsGrid->GetNumberRows(); ++r)
            for (int c = 0; c < frame->logsGrid->GetNumberCols(); ++c)
                rows[r].push_back(text(frame->logsGrid->GetCellValue(r, c)));
        return rows;
    }

    // Eight is the number of columns of the logs grid.
    static Rows emptyRows(int n) { return Rows(n, std::vector<std::string>(8)); }

    // Minimum and maximum equal the size, which pins the grid: a search gives it the same 537 by
    // 185 whether it lists one row or seven.
    void expectListSize()
    {
        EXPECT_EQ(frame->logsGrid->GetSize(), wxSize(537, 185));
        EXPECT_EQ(frame->logsGrid->GetMinSize(), wxSize(537, 185));
        EXPECT_EQ(frame->logsGrid->GetMaxSize(), wxSize(537, 185));
    }
};

TEST_F(LogsPage, ViewByIDListsTheEmployeesPunchesOverEitherDateColumn)
{
    const std::vector<std::string> late = {"E1", "Ann Lee", "Sales", "2024-03-01", "08:00:00",
                                           "2024-03-01", "17:00:00", "late"};
    const std::vector<std::string> night = {"E1", "Ann Lee", "Sales", "2024-03-02", "22:00:00",
                                            "2024-03-03", "06:00:00", ""};
    const std::vector<std::string> open = {"E1", "Ann Lee", "Sales", "2024-03-03", "08:00:00", "", "", ""};
    const std::vector<std::string> leap = {"E1", "Ann Lee", "Sales", "2024-02-29", "08:00:00",
                                           "2024-02-29", "16:00:00", ""};
    struct Case
    {
        const char* what;
        int dateColumn;
        wxDateTime from, to;
        Rows expected;
    };
    // Both ends of the range count. The night shift starts on the 2nd and ends on the 3rd, so a
    // search of the 3rd alone finds it by date out, while by date in it finds the open shift. That
    // one has no date out and is missing from both date out lists.
    const Case cases[] = {
        {"date in, three days", 0, march(1), march(3), {late, night, open}},
        {"date out, three days", 1, march(1), march(3), {late, night}},
        {"date in, last day only", 0, march(3), march(3), {open}},
        {"date out, last day only", 1, march(3), march(3), {night}},
        {"date in, a leap day", 0, wxDateTime(29, wxDateTime::Feb, 2024), wxDateTime(29, wxDateTime::Feb, 2024),
         {leap}},
    };
    // All cases run in the same window, so each search must also replace the rows of the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRange(c.from, c.to, c.dateColumn);
        view("E1");
        EXPECT_EQ(gridRows(), c.expected);
        // The count has to agree with the rows listed, as it tells a real row from the blank one.
        EXPECT_EQ(frame->logsRowCount, static_cast<int>(c.expected.size()));
        expectListSize();
    }
}

// A shift the console corrected lists with its corrected stamps and a * in Remarks.
TEST_F(LogsPage, ACorrectedShiftIsMarkedInRemarks)
{
    SQLiteDB db(storeFileName);
    // The second argument is the date and time in of the row seeded for E2. With {} as the third,
    // the time in stays 09:00:00; the fourth moves the end from 18:00:00 to 17:30:00. The reason
    // given does not appear in the grid, only the mark does.
    ASSERT_EQ(db.correctShift("E2", {"2024-03-01", "09:00:00"}, {}, {"2024-03-01", "17:30:00"}, "left at 17:30"),
              shifts::Problem::none);
    setRange(march(1), march(3), 0);
    view("E2");
    EXPECT_EQ(gridRows(), (Rows{{"E2", "Bob Cruz", "Sales", "2024-03-01", "09:00:00", "2024-03-01", "17:30:00", "*"}}));
}

TEST_F(LogsPage, ViewByDepartmentListsOpenRecordsWithoutIDsAndIgnoresTheIDField)
{
    struct Case
    {
        const char* what;
        int dateColumn;
        Rows expected;
    };
    // K8 lies in April and is in neither list. By date out, K5 drops out because it has not ended,
    // and K6 because it ends on 4 March.
    const Case cases[] = {
        {"date in", 0, kitchenRows({1, 2, 3, 4, 5, 6, 7})},
        {"date out", 1, kitchenRows({1, 2, 3, 4, 7})},
    };
    // E1 has punches of its own in this range, so an ID that still had an effect would change the
    // rows. The text must also survive both searches, as the last check shows.
    frame->logsIDField->ChangeValue("E1");
    searchBy("Kitchen");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRange(march(1), march(3), c.dateColumn);
        click(frame->logsViewButton);
        ASSERT_TRUE(storeAnswered());
        EXPECT_EQ(gridRows(), c.expected);
        expectListSize();
    }
    EXPECT_EQ(text(frame->logsIDField->GetValue()), "E1");
}

TEST_F(LogsPage, GridHoldsExactlyTheRowsOfTheLastSearch)
{
    setRange(march(1), march(3), 0);
    // Captures across all four searches, so the single message expected at the end also proves
    // that the searches with results say nothing.
    LogCapture log;

    view("E1");
    EXPECT_EQ(frame->logsGrid->GetNumberRows(), 3);
    EXPECT_EQ(frame->logsRowCount, 3);

    // No such employee: the grid shrinks from three rows to one blank row, while logsRowCount goes
    // to 0. Code that needs to know whether something is listed must use the count and not the
    // number of grid rows.
    view("E7");
    EXPECT_EQ(gridRows(), emptyRows(1));
    EXPECT_EQ(frame->logsRowCount, 0);

    searchBy("Kitchen");
    click(frame->logsViewButton);
    ASSERT_TRUE(storeAnswered());
    EXPECT_EQ(frame->logsGrid->GetNumberRows(), 7);
    EXPECT_EQ(frame->logsRowCount, 7);

    // The department chosen above would otherwise still apply, and the ID would be ignored.
    searchBy("ID");
    view("E1");
    EXPECT_EQ(frame->logsGrid->GetNumberRows(), 3);
    // Column 3 is Date In. The third row is checked because the seven kitchen rows were there
    // before, and one of them could have been left in its place.
    EXPECT_EQ(gridRows()[2][3], "2024-03-03");

    EXPECT_EQ(log.texts(wxLOG_Message), std::vector<std::string>{"No Logs Found."});
}

TEST_F(LogsPage, StaffRowMissingStillListsThePunches)
{
    // Name and department come from staff, the punches from the history. A missing staff row may
    // blank those two cells but must not drop the punch.
    sql("delete from staff where id = 'E1'");
    setRange(march(3), march(3), 0);
    view("E1");
    EXPECT_EQ(gridRows(), (Rows{{"E1", "", "", "2024-03-03", "08:00:00", "", "", ""}}));
}

TEST_F(LogsPage, HintsAreInformationMessages)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::string message;
        Rows gridAfter;
    };
    // The order matters, as every case starts from the window and store the one before left.
    // Searching without an ID blanks the three listed rows but keeps them, hence emptyRows(3). The
    // dropped table stays dropped, so the last case may not need it, and the one blank row it
    // expects is left from the failed search.
    const Case cases[] = {
        {"view by ID without an ID",
         [this] {
             view("E1"); // three rows listed first
             view("");
         },
         "Please enter your ID No.", emptyRows(3)},
        {"view finds nothing", [this] { view("E9"); }, "No Logs Found.", emptyRows(1)},
        {"store cannot be read",
         [this] {
             sql("drop table logs_time_io");
             view("E1");
         },
         "No Logs Found.", emptyRows(1)},
        {"print by ID without an ID",
         [this] {
             frame->logsIDField->ChangeValue("");
             click(frame->logsPrintButton);
         },
         "Please enter your ID No. or select a department.", emptyRows(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRange(march(1), march(3), 0);
        // Starts before the action and ends with the case, so each case sees its own messages and
        // must cause exactly one.
        LogCapture log;
        c.act();
        EXPECT_EQ(log.texts(wxLOG_Message), std::vector<std::string>{c.message});
        EXPECT_EQ(gridRows(), c.gridAfter);
        // The printer is made only once there is something to print; a hint must come before that
        // step.
        EXPECT_FALSE(frame->logsPrinter);
    }
}

TEST_F(LogsPage, ChoosingADepartmentDisablesTheIDFieldAndKeepsItsText)
{
    std::vector<std::string> items;
    for (const wxString& item : frame->logsSearchByChoice->GetStrings())
        items.push_back(text(item));
    // "ID" comes first, then the departments in alphabetical order, each once although Kitchen has
    // eight employees.
    EXPECT_EQ(items, (std::vector<std::string>{"ID", "Kitchen", "Sales"}));

    frame->logsIDField->ChangeValue("E1");
    searchBy("Sales");
    EXPECT_FALSE(frame->logsIDField->IsEnabled());
    EXPECT_EQ(text(frame->logsIDField->GetValue()), "E1");
    // Going back to "ID" must give the field back with its text, so a look at a department doesn't
    // cost the user the ID already typed.
    searchBy("ID");
    EXPECT_TRUE(frame->logsIDField->IsEnabled());
    EXPECT_EQ(text(frame->logsIDField->GetValue()), "E1");
}

TEST_F(LogsPage, DepartmentsAreReadWhenTheWindowOpensAndEachTimeThePageIsShown)
{
    addEmployee("N1", "Nat", "Night");
    // The list was read when the window opened, before this employee was added.
    EXPECT_EQ(frame->logsSearchByChoice->FindString("Night"), wxNOT_FOUND);

    frame->Destroy();
    // Destroy doesn't delete the frame at once, so the test waits for it to go before it opens the
    // next one.
    ASSERT_TRUE(windowGone());
    openWindow();
    // Index 2 follows from the sorted list: ID, Kitchen, Night, Sales.
    EXPECT_EQ(frame->logsSearchByChoice->FindString("Night"), 2);

    // The console adds a department and moves the kitchen while the kiosk runs.
    frame->mainNotebook->SetSelection(1);
    pumpEvents();
    ASSERT_TRUE(frame->logsSearchByChoice->SetStringSelection("Sales"));
    sendCommand(frame->logsSearchByChoice, wxEVT_CHOICE);
    addEmployee("B1", "Bea", "Bakery");
    // Leaves Kitchen without staff, so it must vanish from the list; departments exist only
    // through the employees in them.
    sql("update staff set dept = 'Sales' where dept = 'Kitchen'");
    // The page is read again when it is shown, so the test has to leave it first; selecting the
    // page already open would change nothing.
    frame->mainNotebook->SetSelection(0);
    frame->mainNotebook->SetSelection(1);
    pumpEvents();
    std::vector<std::string> entries;
    for (const wxString& entry : frame->logsSearchByChoice->GetStrings())
        entries.push_back(text(entry));
    EXPECT_EQ(entries, (std::vector<std::string>{"ID", "Bakery", "Night", "Sales"}));
    EXPECT_EQ(text(frame->logsSearchByChoice->GetStringSelection()), "Sales") << "the chosen entry stays";
    // Refilling the list must not reset the page to a search by ID: Sales is still chosen, so the
    // field stays disabled.
    EXPECT_FALSE(frame->logsIDField->IsEnabled());
}

TEST_F(LogsPage, ClearEmptiesIDAndGridButKeepsTheSearchSettings)
{
    setRange(march(1), march(3), 1);
    searchBy("Kitchen");
    click(frame->logsViewButton);
    ASSERT_TRUE(storeAnswered());
    // Five of the eight kitchen shifts end within the range: K1 to K4 and K7. The grid has to hold
    // rows here, or clearing it would prove nothing.
    ASSERT_EQ(frame->logsGrid->GetNumberRows(), 5);
    // Set after the search, while the chosen department keeps the field disabled; Clear must empty
    // it all the same.
    frame->logsIDField->ChangeValue("E1");

    click(frame->logsClearButton);

    EXPECT_EQ(gridRows(), emptyRows(1));
    EXPECT_EQ(frame->logsRowCount, 0);
    EXPECT_EQ(text(frame->logsIDField->GetValue()), "");
    EXPECT_EQ(text(frame->logsSearchByChoice->GetStringSelection()), "Kitchen");
    EXPECT_EQ(frame->logsDateRadioBox->GetSelection(), 1);
    EXPECT_EQ(frame->logsFromDate->GetValue(), march(1));
    EXPECT_EQ(frame->logsToDate->GetValue(), march(3));
    // Back to the size that just shows the one row, fixed there.
    EXPECT_EQ(frame->logsGrid->GetSize(), frame->logsGrid->GetBestSize());
    EXPECT_EQ(frame->logsGrid->GetMinSize(), frame->logsGrid->GetSize());
    EXPECT_EQ(frame->logsGrid->GetMaxSize(), frame->logsGrid->GetSize());
}

TEST_F(LogsPage, PrintShowsThePrintDialogAndCancelPrintsNothing)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
    };
    // The first case prints a department that was never viewed: the rows to print need not be in
    // the grid, and asking for them must not put them there.
    const Case cases[] = {
        {"a department chosen, nothing listed yet", [this] { searchBy("Sales"); }},
        {"an ID listed",
         [this] {
             setRange(march(1), march(3), 0);
             view("E1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const Rows listed = gridRows();
        LogCapture log;
        // Answers the modal dialog while the click is still being handled, and fails if none
        // appears. Without it the test would hang in the dialog.
        wxTEST_DIALOG(click(frame->logsPrintButton), ExpectPrintDialogCancelled());
        // The printer stays after a cancel, so its name can still be read here.
        ASSERT_TRUE(frame->logsPrinter);
        EXPECT_EQ(text(frame->logsPrinter->GetName()), "Ostrel");
        EXPECT_EQ(gridRows(), listed);
        EXPECT_TRUE(log.texts(wxLOG_Error).empty());
        // Puts the choice back for the next case, whose view("E1") would otherwise search the
        // department Sales.
        searchBy("ID");
    }
}

TEST_F(LogsPage, GridDocumentIsShadedEscapedAndFilled)
{
    // A grid of its own shows that BuildHTML works from the grid it is given and not from the
    // page's list. The panel owns it and deletes it.
    wxGrid* grid = new wxGrid(frame->logsPanel, wxID_ANY);
    grid->CreateGrid(3, 3);
    const char* labels[] = {"ID", "", "A&B"};
    const char* cells[3][3] = {
        {"E1", "", "<b>x</b>"},
        {"\"q\"", "Tom & Jerry", ""},
        {"", "", "z>y"},
    };
    for (int c = 0; c < 3; ++c) {
        grid->SetColLabelValue(c, labels[c]);
        for (int r = 0; r < 3; ++r)
            grid->SetCellValue(r, c, wxString::FromUTF8(cells[r][c]));
    }

    // Text already in the string must be replaced: the expected document starts at its first
    // character.
    wxString html = "left over";
    EXPECT_TRUE(frame->BuildHTML(html, grid));
    // Blank labels and cells both become &nbsp, and markup is escaped in labels as well as cells.
    // Rows one and three are shaded, the second is not.
    EXPECT_EQ(text(html),
              "<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<center>\n<table border=\"0\" width=\"100%\">\n"
              "<tr bgcolor=\"#C0C0C0\">\n"
              "<th align=\"center\" valign=\"bottom\">ID</th>\n"
              "<th align=\"center\" valign=\"bottom\">&nbsp</th>\n"
              "<th align=\"center\" valign=\"bottom\">A&amp;B</th>\n"
              "</tr>\n"
              "<tr bgcolor=\"#D2D2D2\">\n"
              "<td align=\"center\" valign=\"center\">E1</td>\n"
              "<td align=\"center\" valign=\"center\">&nbsp</td>\n"
              "<td align=\"center\" valign=\"center\">&lt;b&gt;x&lt;/b&gt;</td>\n"
              "</tr>\n"
              "<tr>\n"
              "<td align=\"center\" valign=\"center\">&quot;q&quot;</td>\n"
              "<td align=\"center\" valign=\"center\">Tom &amp; Jerry</td>\n"
              "<td align=\"center\" valign=\"center\">&nbsp</td>\n"
              "</tr>\n"
              "<tr bgcolor=\"#D2D2D2\">\n"
              "<td align=\"center\" valign=\"center\">&nbsp</td>\n"
              "<td align=\"center\" valign=\"center\">&nbsp</td>\n"
              "<td align=\"center\" valign=\"center\">z&gt;y</td>\n"
              "</tr>\n"
              "</table>\n</center>\n</body>\n</html>\n");
}

TEST_F(LogsPage, ListedNamesReachTheDocumentAsText)
{
    // Markup in the name, an ampersand in the department and a letter outside ASCII: all three
    // pass through the store and the grid before they reach the document.
    sql("update staff set name = ?, dept = ? where id = 'E1'", {"<i>Ann</i> \"Zoë\"", "R&D"});
    setRange(march(3), march(3), 0);
    view("E1");

    wxString html;
    frame->BuildHTML(html, frame->logsGrid);
    const std::string doc = text(html);
    // The > before the text and the closing tag after it tie the match to one whole cell, so text
    // escaped twice or cut short would not be found.
    EXPECT_NE(doc.find(">&lt;i&gt;Ann&lt;/i&gt; &quot;Zoë&quot;</td>"), std::string::npos) << doc;
    EXPECT_NE(doc.find(">R&amp;D</td>"), std::string::npos) << doc;
    EXPECT_EQ(doc.find("<i>"), std::string::npos);
}

// Leaves out the punches of LogsPage: these tests look only at the window as it opens.
class LogsLayout : public KioskTest
{
};

TEST_F(LogsLayout, ControlsHaveTheirIdentifiersPlacesAndTabOrder)
{
    struct Control
    {
        wxWindow* window;
        int id;
        const char* label;
        wxPoint position;
        wxSize size;
    };
    // A null label and an empty size mean that the loop below doesn't check them. The grid has no
    // size here because it starts at its best size, which the next test compares.
    const Control controls[] = {
        {frame->logsFrameBox, 1100, "", {5, 5}, {570, 400}},
        {frame->logsSearchBox, 1117, "Search", {14, 19}, {553, 121}},
        {frame->logsIDField, 1118, nullptr, {88, 68}, {121, 21}},
        {frame->logsIDLabel, 1119, "ID:", {62, 68}, {18, 17}},
        {frame->logsFromDate, 1121, nullptr, {88, 105}, {145, 21}},
        {frame->logsToDate, 1122, nullptr, {319, 105}, {145, 21}},
        {frame->logsResultsBox, 1123, "Results", {15, 147}, {553, 209}},
        {frame->logsGrid, 1124, nullptr, {23, 163}, {}},
        {frame->logsPrintButton, 1125, "&Print", {15, 363}, {75, 25}},
        {frame->logsViewButton, 1126, "&View", {415, 363}, {75, 25}},
        {frame->logsClearButton, 1127, "&Clear", {495, 363}, {75, 25}},
        {frame->logsDateRadioBox, 1130, "Date In/Out", {320, 36}, {145, 41}},
        {frame->logsFromStaticText, 1131, "From Date:", {24, 105}, {56, 17}},
        {frame->logsToStaticText, 1132, "To Date:", {266, 105}, {46, 17}},
        {frame->logsSearchByChoice, 1200, nullptr, {88, 36}, {121, 21}},
        {frame->logsSearchByLabel, 1201, "Search By:", {24, 38}, {56, 17}},
    };
    for (const Control& c : controls) {
        ASSERT_NE(c.window, nullptr);
        SCOPED_TRACE(text(c.window->GetName()));
        // Positions are relative to the parent, so the expected ones hold only while every control
        // sits directly on the panel.
        EXPECT_EQ(c.window->GetParent(), frame->logsPanel);
        EXPECT_EQ(c.window->GetId(), c.id);
        if (c.label) {
            EXPECT_EQ(text(c.window->GetLabel()), c.label);
        }
        EXPECT_EQ(c.window->GetPosition(), c.position);
        if (c.size != wxSize()) {
            EXPECT_EQ(c.window->GetSize(), c.size);
        }
        EXPECT_EQ(c.window->GetFont().GetPointSize(), 8);
        EXPECT_EQ(c.window->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    }
    EXPECT_EQ(frame->logsPage->GetId(), 1072);
    EXPECT_EQ(frame->logsPanel->GetId(), 1096);
    EXPECT_EQ(frame->logsPanel->GetSize(), wxSize(600, 421));
    EXPECT_TRUE(frame->logsIDLabel->HasFlag(wxALIGN_RIGHT));
    EXPECT_TRUE(frame->logsGrid->HasFlag(wxWANTS_CHARS));
    EXPECT_TRUE(frame->logsFromDate->HasFlag(wxDP_DROPDOWN));

    // wxWidgets moves the focus through the children of a panel in their order, so creating a
    // control earlier or later changes the tab order. The search choice comes last although it
    // stands near the top.
    const std::vector<wxWindow*> tabOrder = {frame->logsIDField,     frame->logsDateRadioBox, frame->logsFromDate,
                                             frame->logsToDate,      frame->logsPrintButton,  frame->logsViewButton,
                                             frame->logsClearButton, frame->logsGrid,         frame->logsSearchByChoice};
    std::vector<wxWindow*> stops;
    // Labels and boxes are children too but take no part in the order, so they are passed over. A
    // control missing from the panel makes the lists differ in length and fails the comparison.
    for (wxWindow* child : frame->logsPanel->GetChildren())
        if (std::find(tabOrder.begin(), tabOrder.end(), child) != tabOrder.end())
            stops.push_back(child);
    EXPECT_EQ(stops, tabOrder);
}

TEST_F(LogsLayout, StartsWithALabelledEmptyGridTodayAndSearchByID)
{
    wxGrid* grid = frame->logsGrid;
    ASSERT_EQ(grid->GetNumberCols(), 8);
    // The one row is blank and not a result, which is why logsRowCount below is 0.
    EXPECT_EQ(grid->GetNumberRows(), 1);
    const char* labels[] = {"ID", "Name", "Dept", "Date In", "Time In", "Date Out", "Time Out", "Remarks"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(text(grid->GetColLabelValue(c)), labels[c]);
    EXPECT_FALSE(grid->IsEditable());
    EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectCells);
    EXPECT_EQ(grid->GetDefaultRowSize(), 25);
    EXPECT_EQ(grid->GetDefaultColSize(), 50);
    EXPECT_EQ(grid->GetRowLabelSize(), 50);
    EXPECT_EQ(grid->GetColLabelSize(), 25);
    // The same pinned best size that Clear returns to, so a cleared page looks like a new one.
    EXPECT_EQ(grid->GetSize(), grid->GetBestSize());
    EXPECT_EQ(grid->GetMinSize(), grid->GetSize());
    EXPECT_EQ(grid->GetMaxSize(), grid->GetSize());
    EXPECT_EQ(frame->logsRowCount, 0);
    EXPECT_FALSE(frame->logsPrinter);

    EXPECT_EQ(frame->logsFromDate->GetValue(), wxDateTime::Today());
    EXPECT_EQ(frame->logsToDate->GetValue(), wxDateTime::Today());
    // Entry 0 is "ID", which is why the ID field must start enabled.
    EXPECT_EQ(frame->logsSearchByChoice->GetSelection(), 0);
    EXPECT_TRUE(frame->logsIDField->IsEnabled());
    // Has to hold before the labels are read, since both indexes below depend on it.
    ASSERT_EQ(frame->logsDateRadioBox->GetCount(), 2u);
    EXPECT_EQ(text(frame->logsDateRadioBox->GetString(0)), "Date In");
    EXPECT_EQ(text(frame->logsDateRadioBox->GetString(1)), "Date Out");
    EXPECT_EQ(frame->logsDateRadioBox->GetSelection(), 0);
    // One row sets the two choices side by side.
    EXPECT_EQ(frame->logsDateRadioBox->GetRowCount(), 1u);
}

}
