// The File menu with real files in the test's folder: the three imports, the export and the holidays.
#include "tests/support/admin_fixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps each "\r\n" and "\n" exactly as a test spells it. An existing file is emptied
// first. Tests pass bare names here but give the dialogs path(name), so the working directory has
// to be the folder of dir_.
void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

/// What the command wrote to standard output; a test failure reported meanwhile is passed on to be seen.
std::string takeStdout()
{
    // This also ends the capture. Google Test allows one stdout capture at a time, so each
    // CaptureStdout() must be paired with one call of this before the next capture starts.
    const std::string out = testing::internal::GetCapturedStdout();
    // HasFailure() covers the whole test so far, so after a first failure the later captures of
    // that test are echoed as well.
    if (::testing::Test::HasFailure())
        std::cerr << out;
    return out;
}

// A file that cannot be opened reads as "", just like an empty one, so a comparison with real
// content also proves that the file exists.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}

// Each test starts from the same small store: two employees, one finished shift in the history and
// one holiday. The tests compare against exactly these rows, so a change in seed() changes many
// expected lists.
class FileMenu : public AdminTest
{
protected:
    void seed() override
    {
        // addEmployee also leaves an empty time_io row for the ID. The export test counts on it
        // when it expects 1001 with five empty values.
        addEmployee("1001", "Ann", "Sales");
        addEmployee("1002", "Bob", "Stores");
        sql("insert into logs_time_io values ('1001', '2026-03-02', '08:00:00', '2026-03-02', '16:00:00', '')");
        sql("insert into holi (name, date1) values ('New Year', '01-01')");
    }

    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    /// Chooses a file for an import command that takes all of it, which ends with summary; the standard
    /// output it wrote comes back.
    std::string importFile(int command, const std::string& file, const std::string& summary)
    {
        // The capture must start before the command runs, because the command writes while the
        // menu call is still busy.
        testing::internal::CaptureStdout();
        wxTEST_DIALOG(menu(command), ExpectFile(frame->csvOpenDialog, path(file)), expectInfo(frame, summary));
        return takeStdout();
    }

    // One column is selected, so the flat list from sql() has one entry per employee. The order is
    // that of text, not of numbers.
    std::vector<std::string> ids() { return sql("select id from staff order by id"); }
};

// Runs each import with files of the wrong layout first and the right one last. A refused file
// must change nothing, so all cases can share one store.
TEST_F(FileMenu, EachImportTakesOnlyItsOwnLayout)
{
    writeFile("staff.csv", "\"1003\",\"Cy\",\"Ops\"\r\n\"1004\",\"Di\",\"Ops\"\r\n");
    writeFile("ids.csv", "1001\n1002\n");
    writeFile("holidays.csv", "Labour Day,05-01\nXmas,12-25\n");
    writeFile("blank_lines.csv", "\n\n");
    writeFile("empty.csv", "");

    struct Case
    {
        const char* file;
        int command;
        const char* summary; // null: refused as "Wrong File Type"
        const char* trace;   // what Import List and Mass Delete write after the path
    };
    // The order matters. The refused cases come first, then the staff list adds 1003 and 1004, and
    // ids.csv deletes 1001 and 1002 at the very end. In the trace the number after the colon is 0
    // for three values a line, 1 for one, 2 for two and -1 for a file without values.
    const Case cases[] = {
        {"ids.csv", OstrelAdminFrm::ID_MNU_IMPORTLIST, nullptr, "csv1:1"},
        {"holidays.csv", OstrelAdminFrm::ID_MNU_IMPORTLIST, nullptr, "csv1:2"},
        {"blank_lines.csv", OstrelAdminFrm::ID_MNU_IMPORTLIST, nullptr, "csv1:-1"},
        {"empty.csv", OstrelAdminFrm::ID_MNU_IMPORTLIST, nullptr, "csv1:-1"},
        {"staff.csv", OstrelAdminFrm::ID_MNU_MASSDELETE, nullptr, "csv:0"},
        {"holidays.csv", OstrelAdminFrm::ID_MNU_MASSDELETE, nullptr, "csv:2"},
        {"staff.csv", OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST, nullptr, ""},
        {"ids.csv", OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST, nullptr, ""},
        {"staff.csv", OstrelAdminFrm::ID_MNU_IMPORTLIST, "2 employees were imported.", "csv1:0"},
        {"holidays.csv", OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST, "2 holidays were imported.", ""},
        {"ids.csv", OstrelAdminFrm::ID_MNU_MASSDELETE, "2 employees were deleted.", "csv:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " by menu item " + std::to_string(c.command));
        // Taken anew for each case, since the accepted cases change the tables for those after
        // them.
        const auto staffBefore = sql("select * from staff order by id");
        const auto holidaysBefore = sql("select name, date1 from holi order by name");
        testing::internal::CaptureStdout();
        if (c.summary) {
            wxTEST_DIALOG(menu(c.command), ExpectFile(frame->csvOpenDialog, path(c.file)), expectInfo(frame, c.summary));
        } else {
            wxTEST_DIALOG(menu(c.command), ExpectFile(frame->csvOpenDialog, path(c.file)),
                          expectError(frame, "Wrong File Type"));
        }
        const std::string out = takeStdout();
        // The path comes first and the layout last; the reader's per-line trace lies between them.
        if (c.command == OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST) {
            // The holiday import is the one of the three that must not print the path.
            EXPECT_EQ(out.find(path(c.file)), std::string::npos) << out;
        } else {
            // rfind() with position 0 can match at index 0 alone, so this is a test for "starts
            // with". The line break after the path belongs to the expected text.
            EXPECT_EQ(out.rfind(path(c.file) + "\n", 0), 0u) << out;
            const std::string trace = c.trace;
            // Compares the tail of the output. With the trace "csv1:0" that is the last 6
            // characters. std::min keeps the unsigned subtraction from wrapping around when the
            // output is shorter than the trace; the whole output is then compared and the check
            // simply fails.
            EXPECT_EQ(out.substr(out.size() - std::min(out.size(), trace.size())), trace) << out;
            // Fatal on purpose: the index in the next check would fall below zero if the output
            // held nothing but the trace.
            ASSERT_GT(out.size(), trace.size());
            EXPECT_EQ(out[out.size() - trace.size() - 1], '\n') << "the layout starts a line of its own: " << out;
        }
        if (!c.summary) {
            // A refused file must leave the staff and the holidays exactly as they were, not half
            // imported.
            EXPECT_EQ(sql("select * from staff order by id"), staffBefore);
            EXPECT_EQ(sql("select name, date1 from holi order by name"), holidaysBefore);
        }
    }
    // The accepted ones, in order: two added, two holidays added, the first two deleted.
    EXPECT_EQ(ids(), (std::vector<std::string>{"1003", "1004"}));
    // sql() returns the cells row after row, so every two entries are one holiday.
    EXPECT_EQ(sql("select name, date1 from holi order by date1"),
              (std::vector<std::string>{"New Year", "01-01", "Labour Day", "05-01", "Xmas", "12-25"}));
    EXPECT_EQ(sql("select count(*) from logs_time_io where id = '1001'"), std::vector<std::string>{"1"})
        << "Mass Delete keeps the history";
    // Deleting an employee removes the current time record too, while the row in logs_time_io
    // stays.
    EXPECT_TRUE(sql("select * from time_io where id in ('1001', '1002')").empty());
}

TEST_F(FileMenu, RowsOfTheWrongShapeAreRefusedByLineAndTheOthersImport)
{
    // A short row among three-value rows once shifted every later row into the wrong columns.
    writeFile("ragged.csv", "R1,Ann,Stores\nR2,Ben\nR3,Cy,Ops\n,Nobody,Ops\nR5,Di,Ops,Extra\nR6,Ed,\nR7,Flo,\"Ops\n");
    testing::internal::CaptureStdout();
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_IMPORTLIST), ExpectFile(frame->csvOpenDialog, path("ragged.csv")),
                  expectError(frame, "3 employees were imported.\n"
                                     "4 of 7 employees were not imported: line 2 (R2), line 4, line 5 (R5), line 7 "
                                     "(R7).\n"
                                     "A line with a quote that is never closed is not taken.\n"
                                     "A line of a staff list holds exactly three values: ID, name and department.\n"
                                     "A line whose ID is empty is not taken."));
    // Just the start is compared, because the reader's trace of the lines follows the path.
    EXPECT_EQ(takeStdout().substr(0, path("ragged.csv").size()), path("ragged.csv"));
    EXPECT_EQ(sql("select * from staff where id not in ('1001', '1002') order by id"),
              (std::vector<std::string>{"R1", "Ann", "Stores", "R3", "Cy", "Ops", "R6", "Ed", ""}));
    // A time record is created for the accepted employees and for none of the refused lines.
    EXPECT_EQ(sql("select id from time_io where id not in ('1001', '1002') order by id"),
              (std::vector<std::string>{"R1", "R3", "R6"}));

    // A staff list with a blank last line is still a staff list, not a list of IDs.
    writeFile("staff_blank_end.csv", "1001,Ann,Sales\n1002,Bob,Stores\n\n");
    testing::internal::CaptureStdout();
    // If the blank line decided the layout, the first values would be taken as IDs and 1001 and
    // 1002 would be deleted.
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_MASSDELETE), ExpectFile(frame->csvOpenDialog, path("staff_blank_end.csv")),
                  expectError(frame, "Wrong File Type"));
    takeStdout();
    EXPECT_EQ(sql("select count(*) from staff where id in ('1001', '1002')"), std::vector<std::string>{"2"});

    // An empty ID in an ID list is named; the other IDs go.
    writeFile("ids.csv", "R1\n\"\"\nR3\n");
    testing::internal::CaptureStdout();
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_MASSDELETE), ExpectFile(frame->csvOpenDialog, path("ids.csv")),
                  expectError(frame, "2 employees were deleted.\n1 of 3 employees was not deleted: line 2.\n"
                                     "A line whose ID is empty is not taken."));
    takeStdout();
    // R6 is left over from the first import of this test, since ids.csv does not list it.
    EXPECT_EQ(ids(), (std::vector<std::string>{"1001", "1002", "R6"}));
}

TEST_F(FileMenu, HolidayDatesMustBeRealMonthDays)
{
    // Two of the six dates pass. 02-29 is taken because no year is stored that could rule it out.
    // 02-30 and 13-45 are no dates, 2026-12-24 carries a year, and 4-5 lacks the leading zeros.
    writeFile("holidays.csv", "Leap Day,02-29\nNo Such Day,02-30\nNowhere,13-45\nXmas Eve,2026-12-24\n"
                              "Labour Day,05-01\nOdd,4-5\n");
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST),
                  ExpectFile(frame->csvOpenDialog, path("holidays.csv")),
                  expectError(frame, "2 holidays were imported.\n"
                                     "4 of 6 holidays were not imported: line 2 (No Such Day), line 3 (Nowhere), "
                                     "line 4 (Xmas Eve), line 6 (Odd).\n"
                                     "A holiday date is a real month and day written MM-DD, such as 12-25 or 02-29."));
    // Dates of two digits each sort as text in calendar order, so 02-29 comes before 05-01.
    EXPECT_EQ(sql("select name, date1 from holi order by date1"),
              (std::vector<std::string>{"New Year", "01-01", "Leap Day", "02-29", "Labour Day", "05-01"}));
}

TEST_F(FileMenu, LinesWithTextThatIsNotUtf8OrHoldsANulAreRefusedByLine)
{
    // Such text imported once blocked a copy of the whole store to a server later.
    const std::string rule = "A line whose text is not valid UTF-8 or holds a NUL byte is not taken (save the file as "
                             "UTF-8).";
    // The length 47 is given because a plain literal would end at the NUL in "Bo\0b". The three
    // lines are 14, 15 and 18 bytes long, so the number must be counted again when the text
    // changes. The literal is split before "2004" because its digits would otherwise be read as
    // part of the \xfe escape.
    writeFile("staff.csv", std::string("2001,Caf\xe9,Bar\n2002,Bo\0b,Yard\n2003,J\xc3\xbcrgen,Yard\n", 47)
                               + "\xff\xfe" "2004,Ann,Yard\n");
    testing::internal::CaptureStdout();
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_IMPORTLIST), ExpectFile(frame->csvOpenDialog, path("staff.csv")),
                  expectError(frame, wxString::FromUTF8("1 employee was imported.\n"
                                                        "3 of 4 employees were not imported: line 1 (2001), line 2 "
                                                        "(2002), line 4 (\xef\xbf\xbd\xef\xbf\xbd" "2004).\n"
                                                        + rule)));
    takeStdout();
    EXPECT_EQ(sql("select * from staff where id not in ('1001', '1002') order by id"),
              (std::vector<std::string>{"2003", "J\xc3\xbcrgen", "Yard"}));

    // 43 is 11 + 17 + 15 bytes for the three lines, and it carries the text past the NUL in the
    // last one.
    writeFile("holidays.csv", std::string("F\xeate,07-14\nBoxing Day,12-26\nNew\0Year,01-01\n", 43));
    // Here the bad bytes are in the value that names the line. The invalid byte and the NUL are
    // both shown as U+FFFD, so the message is not cut off at the NUL.
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST), ExpectFile(frame->csvOpenDialog, path("holidays.csv")),
                  expectError(frame, wxString::FromUTF8("1 holiday was imported.\n"
                                                        "2 of 3 holidays were not imported: line 1 (F\xef\xbf\xbdte), "
                                                        "line 3 (New\xef\xbf\xbdYear).\n" + rule)));
    EXPECT_EQ(sql("select name, date1 from holi order by id"),
              (std::vector<std::string>{"New Year", "01-01", "Boxing Day", "12-26"}));
}

TEST_F(FileMenu, APartlyRefusedImportSaysHowManyAndWhich)
{
    writeFile("mixed.csv", "1001,Ann Again,Sales\n1003,Cy,Ops\n1002,Bob Again,Stores\n1004,Di,Ops\n");
    testing::internal::CaptureStdout();
    // These rows have the right shape and are turned down because of what the store already holds,
    // so the message names them by ID and not by line.
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_IMPORTLIST), ExpectFile(frame->csvOpenDialog, path("mixed.csv")),
                  expectError(frame, "2 employees were imported.\n2 of 4 employees were not imported: 1001, 1002.\nAn ID that is already in "
                                     "the staff list is not added again."));
    takeStdout();
    EXPECT_EQ(ids(), (std::vector<std::string>{"1001", "1002", "1003", "1004"}));
    // The existing employee keeps the stored name; "Ann Again" from the file must not replace it.
    EXPECT_EQ(sql("select name from staff where id = '1001'"), std::vector<std::string>{"Ann"});

    writeFile("gone.csv", "1003\n1009\n");
    testing::internal::CaptureStdout();
    // 1003 was added by the import above and can go. 1009 does not exist, which must not stop the
    // deletion of the other.
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_MASSDELETE), ExpectFile(frame->csvOpenDialog, path("gone.csv")),
                  expectError(frame, "1 employee was deleted.\n1 of 2 employees was not deleted: 1009.\nAn ID that no employee has cannot "
                                     "be deleted."));
    takeStdout();
    EXPECT_EQ(ids(), (std::vector<std::string>{"1001", "1002", "1004"}));

    // A row of one value among pairs is named and left out; the duplicate is named after it.
    writeFile("holi.csv", "New Year,01-01\nXmas,12-25\nLeft over\nEaster,04-05\n");
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST), ExpectFile(frame->csvOpenDialog, path("holi.csv")),
                  expectError(frame, "2 holidays were imported.\n2 of 4 holidays were not imported: line 3 (Left over), New Year.\n"
                                     "A line of a holiday list holds exactly two values: name and date.\n"
                                     "A holiday whose name and date are already in the list is not added again."));
    // The id order is the order of insertion, so Xmas before Easter shows that the file's order
    // was kept.
    EXPECT_EQ(sql("select name, date1 from holi order by id"),
              (std::vector<std::string>{"New Year", "01-01", "Xmas", "12-25", "Easter", "04-05"}));
}

TEST_F(FileMenu, AnImportThatTheStoreCannotTakeAtAllSaysWhy)
{
    writeFile("staff.csv", "1003,Cy,Ops\n1004,Di,Ops\n");
    // Another program holds the store's write lock for longer than a statement waits.
    sqlite3* other = nullptr;
    // A second connection to the same file. SQLite treats it like one from another program, though
    // it lives in this process.
    ASSERT_EQ(sqlite3_open("staff.db", &other), SQLITE_OK);
    // An exclusive transaction keeps other connections from writing until it ends. Nothing is
    // changed in it, so the rollback further down leaves the store as seeded.
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    testing::internal::CaptureStdout();
    // When no row could be stored, one sentence gives the total and the cause instead of a list of
    // refused IDs.
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_IMPORTLIST), ExpectFile(frame->csvOpenDialog, path("staff.csv")),
                  expectError(frame, "None of the 2 employees were imported: the database is busy with another "
                                     "program; try again in a moment."));
    takeStdout();
    // The lock has to be released before ids(), which reads the store through another connection
    // and would find it busy.
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(ids(), (std::vector<std::string>{"1001", "1002"}));
}

TEST_F(FileMenu, CancelledFileDialogsDoNothing)
{
    for (int command : {OstrelAdminFrm::ID_MNU_IMPORTLIST, OstrelAdminFrm::ID_MNU_MASSDELETE,
                        OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST}) {
        testing::internal::CaptureStdout();
        // No second dialog is expected, so a message after Cancel would fail the test.
        wxTEST_DIALOG(menu(command), ExpectFile(frame->csvOpenDialog, "", wxID_CANCEL));
        takeStdout();
    }
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_EXPORTLIST), ExpectFile(frame->exportSaveDialog, "", wxID_CANCEL));
    EXPECT_EQ(ids(), (std::vector<std::string>{"1001", "1002"}));
    // This is the name an export would use if it ran with the empty path of the cancelled dialog:
    // "" + "_staff.csv".
    EXPECT_FALSE(fs::exists("_staff.csv"));
}

TEST_F(FileMenu, ExportWritesThreeFilesByPrefixAndTheStaffFileImportsAgain)
{
    // Bob gets an open sign-in, so the time_io file shows a row with values beside Ann's empty
    // one.
    sql("update time_io set date_in = '2026-03-02', time_in = '08:00:00' where id = '1002'");
    fs::create_directory("out");
    writeFile("out/week1_staff.csv", "old content that is replaced");
    // The path has no extension because the export appends its own endings, as in
    // out/week1_staff.csv.
    const std::string prefix = path("out/week1");
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_EXPORTLIST), ExpectFile(frame->exportSaveDialog, prefix));

    // Every value is quoted, each row ends in CR LF including the last, and nothing is left of the
    // old content. There is no header row, as exportHeader has not been set.
    EXPECT_EQ(readFile(prefix + "_staff.csv"), "\"1001\",\"Ann\",\"Sales\"\r\n\"1002\",\"Bob\",\"Stores\"\r\n");
    EXPECT_EQ(readFile(prefix + "_timeIO.csv"), "\"1001\",\"\",\"\",\"\",\"\",\"\"\r\n"
                                                "\"1002\",\"2026-03-02\",\"08:00:00\",\"\",\"\",\"\"\r\n");
    EXPECT_EQ(readFile(prefix + "_logs_timeIO.csv"),
              "\"1001\",\"2026-03-02\",\"08:00:00\",\"2026-03-02\",\"16:00:00\",\"\"\r\n");

    // Both tables are emptied so that the import starts afresh. With the staff still there, 1001
    // and 1002 would be refused as already present.
    sql("delete from staff");
    sql("delete from time_io");
    importFile(OstrelAdminFrm::ID_MNU_IMPORTLIST, "out/week1_staff.csv", "2 employees were imported.");
    EXPECT_EQ(sql("select * from staff order by id"),
              (std::vector<std::string>{"1001", "Ann", "Sales", "1002", "Bob", "Stores"}));
}

TEST_F(FileMenu, ExportWithTheHeaderRowChosenNamesTheColumnsAndImportsAgain)
{
    fs::create_directory("out");
    const std::string prefix = path("out/week1");
    // The check box beside the save question starts from, and keeps, the console's choice.
    frame->exportHeader = true;
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_EXPORTLIST), ExpectFile(frame->exportSaveDialog, prefix));
    EXPECT_TRUE(frame->exportHeader);

    EXPECT_EQ(readFile(prefix + "_staff.csv"),
              "\"ID\",\"Name\",\"Dept\"\r\n\"1001\",\"Ann\",\"Sales\"\r\n\"1002\",\"Bob\",\"Stores\"\r\n");
    // Both time files share these six columns, so one string serves for both checks.
    const std::string recordHeader = "\"ID\",\"Date In\",\"Time In\",\"Date Out\",\"Time Out\",\"Remarks\"\r\n";
    EXPECT_EQ(readFile(prefix + "_timeIO.csv").substr(0, recordHeader.size()), recordHeader);
    EXPECT_EQ(readFile(prefix + "_logs_timeIO.csv"),
              recordHeader + "\"1001\",\"2026-03-02\",\"08:00:00\",\"2026-03-02\",\"16:00:00\",\"\"\r\n");

    sql("delete from staff");
    sql("delete from time_io");
    // The header line is reported as skipped and is not counted: three lines in the file, two
    // employees.
    importFile(OstrelAdminFrm::ID_MNU_IMPORTLIST, "out/week1_staff.csv",
               "2 employees were imported.\nLine 1 names the columns; it was skipped.");
    EXPECT_EQ(ids(), (std::vector<std::string>{"1001", "1002"}));
}

TEST_F(FileMenu, ASpreadsheetsStaffListGoesInWithoutItsMarkHeaderAndBlankLines)
{
    // As a spreadsheet saves it: a byte order mark, a header row, CR LF, an empty row at the end.
    writeFile("sheet.csv", "\xEF\xBB\xBF" "Employee ID,Name,Department\r\n2001,Gil,Ops\r\n\r\n2002,Hal,Ops\r\n\r\n");
    // The mark must not stick to the first value, or the header would not be recognised. The two
    // empty rows are passed over without a word and are not counted as refused.
    EXPECT_EQ(importFile(OstrelAdminFrm::ID_MNU_IMPORTLIST, "sheet.csv",
                         "2 employees were imported.\nLine 1 names the columns; it was skipped.")
                  .substr(0, path("sheet.csv").size()),
              path("sheet.csv"));
    EXPECT_EQ(ids(), (std::vector<std::string>{"1001", "1002", "2001", "2002"}));

    // A quote never closed costs its own line only, and the summary names it.
    writeFile("quote.csv", "ID,Name,Dept\n2003,\"Ivy,Ops\n2004,Jo,Ops\n2005,\"Kai, Jr\",Ops\n");
    testing::internal::CaptureStdout();
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_IMPORTLIST), ExpectFile(frame->csvOpenDialog, path("quote.csv")),
                  expectError(frame, "2 employees were imported.\nLine 1 names the columns; it was skipped.\n"
                                     "1 of 3 employees was not imported: line 2 (2003).\n"
                                     "A line with a quote that is never closed is not taken."));
    takeStdout();
    EXPECT_EQ(sql("select id, name from staff where id > '2002' order by id"),
              (std::vector<std::string>{"2004", "Jo", "2005", "Kai, Jr"}));

    // A holiday list names its columns in words of its own.
    writeFile("holidays.csv", "Holiday,MM-DD\nMay Day,05-01\n");
    importFile(OstrelAdminFrm::ID_MNU_IMPORTHOLIDAYSLIST, "holidays.csv",
               "1 holiday was imported.\nLine 1 names the columns; it was skipped.");
    EXPECT_EQ(sql("select name from holi order by date1"), (std::vector<std::string>{"New Year", "May Day"}));
}

TEST_F(FileMenu, AnExportFileThatCannotBeWrittenIsNamed)
{
    fs::create_directory("out");
    // A folder where the staff file should go: no program can write that file, whoever runs it.
    fs::create_directory("out/week1_staff.csv");
    const std::string prefix = path("out/week1");
    // The message names the full path with its ending, so the user can tell which of the three
    // files is at fault.
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_EXPORTLIST), ExpectFile(frame->exportSaveDialog, prefix),
                  expectError(frame, "The export is not complete.\nThe file \"" + prefix
                                         + "_staff.csv\" could not be written."));
    EXPECT_TRUE(fs::exists(prefix + "_timeIO.csv")) << "the other files are still written";
    EXPECT_TRUE(fs::exists(prefix + "_logs_timeIO.csv"));
}

// The real save dialog, as a person uses it: the whole path typed into its name field, then Enter.
TEST_F(FileMenu, APathTypedIntoTheRealSaveDialogAndEnterExports)
{
    fs::create_directory("out");
    const std::string prefix = path("out/typed");
    {
        RealDialogs real;
        // A way out if Enter does not close the dialog, as the test would otherwise hang in it.
        // The ten seconds leave plenty of room for the keys, which are timed in steps of 800 ms.
        EscapeLater rescue(std::chrono::seconds(10));
        // Set up before the menu call, because that call does not return until the dialog is
        // answered. The path and Enter are separate steps so that the name field can take in the
        // text first.
        KeysLater keys({[&] { wxUIActionSimulator().Text(prefix.c_str()); },
                        [] { wxUIActionSimulator().Char(WXK_RETURN); }},
                       std::chrono::milliseconds(800));
        menu(OstrelAdminFrm::ID_MNU_EXPORTLIST);
        // If Escape was needed, the dialog was cancelled, and the file checks below would fail
        // without telling the reason.
        EXPECT_FALSE(rescue.pressed()) << "Enter did not answer the save dialog";
    }
    for (const char* ending : {"_staff.csv", "_timeIO.csv", "_logs_timeIO.csv"})
        EXPECT_TRUE(fs::exists(prefix + ending)) << ending;
    EXPECT_EQ(readFile(prefix + "_staff.csv"), "\"1001\",\"Ann\",\"Sales\"\r\n\"1002\",\"Bob\",\"Stores\"\r\n");
}

TEST_F(FileMenu, DeleteAllHolidaysOnlyAfterYes)
{
    // The last argument is the answer: false is No, and the one seeded holiday has to survive it.
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_DELETEALLHOLIDAYS),
                  expectWarning(frame, "DELETING ALL HOLIDAY DATES", false));
    EXPECT_EQ(sql("select count(*) from holi"), std::vector<std::string>{"1"});

    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_DELETEALLHOLIDAYS),
                  expectWarning(frame, "DELETING ALL HOLIDAY DATES", true));
    EXPECT_EQ(sql("select count(*) from holi"), std::vector<std::string>{"0"});

    sql("create trigger keep before delete on holi begin select raise(abort, 'kept'); end");
    // The trigger fires once for each deleted row. The table is empty by now, so without this row
    // the deletion would succeed and no error would appear.
    sql("insert into holi (name, date1) values ('Xmas', '12-25')");
    // Two dialogs in this order: the question is answered Yes, then the failure is reported. The
    // text ends at the colon, since the reason after it comes from the store.
    wxTEST_DIALOG(menu(OstrelAdminFrm::ID_MNU_DELETEALLHOLIDAYS),
                  expectWarning(frame, "DELETING ALL HOLIDAY DATES", true),
                  expectErrorWith(frame, "The holidays were not deleted: "));
    EXPECT_EQ(sql("select count(*) from holi"), std::vector<std::string>{"1"});
}
