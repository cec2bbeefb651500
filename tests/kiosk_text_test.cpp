// The kiosk's texts and decisions, without a window.
#include "kiosk/kiosktext.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace kiosktext;

namespace {

using Rows = std::vector<std::vector<std::string>>;

bool sameColour(const Rgb& a, const Rgb& b)
{
    return std::tie(a.red, a.green, a.blue) == std::tie(b.red, b.green, b.blue);
}

}

// Without a complete staff row the result code alone picks the text: zero means nobody matched,
// anything else that the store failed. With a row, punch status 1 reads as signed in and 2 as
// signed out, while 0, 3 or a refused write ends in "Punch Not Recorded".
TEST(KioskText, EnterShowsTheEmployeeAndTheStatusOfWhatTheStoreDid)
{
    const std::vector<std::string> ann = {"E1", "Ann Lee", "Sales"};
    struct Case
    {
        const char* what;
        std::vector<std::string> staffRow;
        int resultCode;
        int punchStatus;
        bool found;
        const char* text;
        Rgb colour;
        int points;
        // Not tied to the smaller size: "Staff Does Not Exist" has 26 points without being fitted,
        // while the other two failure texts have 26 points and are fitted.
        bool fitted;
    };
    const Case cases[] = {
        {"signed in", ann, 0, 1, true, "SIGNED IN", {0, 255, 0}, 32, false},
        {"signed out", ann, 0, 2, true, "SIGNED OUT", {0, 0, 255}, 32, false},
        {"found, nothing written", ann, 0, 0, true, "Punch Not Recorded", {255, 0, 0}, 26, true},
        {"found, write refused", ann, 5, 0, true, "Punch Not Recorded", {255, 0, 0}, 26, true},
        {"found, odd punch status", ann, 0, 3, true, "Punch Not Recorded", {255, 0, 0}, 26, true},
        {"nobody", {}, 0, 0, false, "Staff Does Not Exist", {255, 0, 0}, 26, false},
        {"store unreadable", {}, 14, 0, false, "Database Unavailable", {255, 0, 0}, 26, true},
        {"staff table missing", {}, 1, 0, false, "Database Unavailable", {255, 0, 0}, 26, true},
        // Without a staff row no punch status counts.
        {"nobody, stale status", {}, 0, 1, false, "Staff Does Not Exist", {255, 0, 0}, 26, false},
        {"short staff row", {"E1", "Ann Lee"}, 0, 1, false, "Staff Does Not Exist", {255, 0, 0}, 26, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Punch shown = punchOutcome(c.staffRow, c.resultCode, c.punchStatus);
        EXPECT_EQ(shown.found, c.found);
        // Name and department must be empty whenever nobody was found. That includes the two-cell
        // row, which does hold a name but no department, so it counts as no row at all.
        EXPECT_EQ(shown.name, c.found ? "Ann Lee" : "");
        EXPECT_EQ(shown.dept, c.found ? "Sales" : "");
        EXPECT_EQ(shown.status.text, c.text);
        EXPECT_TRUE(sameColour(shown.status.colour, c.colour));
        EXPECT_EQ(shown.status.points, c.points);
        EXPECT_EQ(shown.status.fitted, c.fitted);
    }
    EXPECT_TRUE(sameColour(signedInColour, {0, 255, 0}));
    EXPECT_TRUE(sameColour(signedOutColour, {0, 0, 255}));
    EXPECT_TRUE(sameColour(failureColour, {255, 0, 0}));
}

// The command picks the wording, but only when searchBy is exactly "ID" and the ID is empty. In
// every other case here the empty message means there is nothing to ask for.
TEST(KioskText, ViewAndPrintAskForAnIDOnlyWhenSearchingByAnEmptyID)
{
    struct Case
    {
        LogsCommand command;
        const char* searchBy;
        const char* id;
        const char* message;
    };
    const Case cases[] = {
        {LogsCommand::view, "ID", "", "Please enter your ID No."},
        {LogsCommand::print, "ID", "", "Please enter your ID No. or select a department."},
        {LogsCommand::view, "ID", "E1", ""},
        {LogsCommand::print, "ID", " ", ""}, // a blank is typed text: IDs are matched exactly
        {LogsCommand::view, "Kitchen", "", ""},
        {LogsCommand::print, "Kitchen", "", ""},
        {LogsCommand::view, "id", "", ""}, // a department may be called anything but "ID"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.searchBy) + "|" + c.id);
        EXPECT_EQ(missingIDMessage(c.command, c.searchBy, c.id), c.message);
    }
    EXPECT_TRUE(searchesByID("ID"));
    EXPECT_FALSE(searchesByID("Kitchen"));
    EXPECT_FALSE(searchesByID(""));
}

// logsRows cuts the flat cell list into rows and widens each to eight columns. By ID an entry has
// six cells, and name and department are put in after the ID from staffRow. By department an entry
// has seven cells that already hold both, so only a blank ID goes in front. Twelve cells by ID
// give two rows, as do fourteen by department.
TEST(KioskText, HistoryCellsBecomeRowsOfTheEightListColumns)
{
    const std::vector<std::string> byID = {
        "E1", "2024-03-01", "08:00:00", "2024-03-01", "17:00:00", "late",
        "E1", "2024-03-03", "08:00:00", "",           "",         "",
    };
    const std::vector<std::string> byDept = {
        "Cy", "Kitchen", "2024-03-01", "08:00:00", "2024-03-01", "16:00:00", "",
        "Di", "Kitchen", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00", "sick",
    };
    struct Case
    {
        const char* what;
        bool byID;
        std::vector<std::string> history;
        std::vector<std::string> staffRow;
        Rows expected;
    };
    // The shortened cases copy a range of the lists above: begin() to begin() + 7 is one whole
    // department row. A missing staff row blanks name and department but must not drop the
    // entries.
    const Case cases[] = {
        {"by ID",
         true,
         byID,
         {"E1", "Ann Lee", "Sales"},
         {{"E1", "Ann Lee", "Sales", "2024-03-01", "08:00:00", "2024-03-01", "17:00:00", "late"},
          {"E1", "Ann Lee", "Sales", "2024-03-03", "08:00:00", "", "", ""}}},
        {"by ID, staff row gone",
         true,
         byID,
         {},
         {{"E1", "", "", "2024-03-01", "08:00:00", "2024-03-01", "17:00:00", "late"},
          {"E1", "", "", "2024-03-03", "08:00:00", "", "", ""}}},
        {"by department, no IDs",
         false,
         byDept,
         {},
         {{"", "Cy", "Kitchen", "2024-03-01", "08:00:00", "2024-03-01", "16:00:00", ""},
          {"", "Di", "Kitchen", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00", "sick"}}},
        {"by department, a staff row is not used", false, {byDept.begin(), byDept.begin() + 7},
         {"E1", "Ann Lee", "Sales"},
         {{"", "Cy", "Kitchen", "2024-03-01", "08:00:00", "2024-03-01", "16:00:00", ""}}},
        {"nothing found", true, {}, {"E1", "Ann Lee", "Sales"}, {}},
        // Six department cells are less than one row; seven ID cells one row and a stray cell.
        {"part of a department row", false, {byDept.begin(), byDept.begin() + 6}, {}, {}},
        {"an ID row and a stray cell",
         true,
         {byID.begin(), byID.begin() + 7},
         {"E1", "Ann Lee", "Sales"},
         {{"E1", "Ann Lee", "Sales", "2024-03-01", "08:00:00", "2024-03-01", "17:00:00", "late"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(logsRows(c.byID, c.history, c.staffRow), c.expected);
    }
    // These widths must agree with the cell groups in byID and byDept, since they decide where one
    // row ends and the next begins.
    EXPECT_EQ(historyCellsPerRow(true), 6u);
    EXPECT_EQ(historyCellsPerRow(false), 7u);
}

// Each delay aims 15 ms past the next full second, so it is 1000 - msIntoSecond + 15: 515 at 500,
// and 16 at 999. A tick aimed at the exact turn could come slightly early and still read the old
// second. From 15 the delay is exactly 1000, so a clock that is on time keeps its rhythm.
TEST(KioskText, TheClockTicksJustAfterTheNextSecondTurns)
{
    struct Case
    {
        int msIntoSecond;
        int delay;
    };
    const Case cases[] = {{0, 1015}, {15, 1000}, {500, 515}, {985, 30}, {999, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msIntoSecond);
        EXPECT_EQ(nextClockTickMs(c.msIntoSecond), c.delay);
    }
}
