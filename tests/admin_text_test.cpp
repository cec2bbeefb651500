// The console's texts and decisions, without a window.
#include "admin/admintext.h"

#include "store/store_conf.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace admintext;

TEST(AdminText, TheIdWinsThenTheDepartmentWithTheDateChoice)
{
    struct Case
    {
        const char* id;
        const char* dept;
        const char* choice;
        SearchCase expected;
    };
    const Case cases[] = {
        {"1001", "Sales", "Date In", SearchCase::byId},
        {"1001", "", "None", SearchCase::byId},
        {" ", "", "None", SearchCase::byId}, // a blank is typed text: IDs are matched exactly
        {"", "Sales", "None", SearchCase::deptStaff},
        {"", "Sales", "Date In", SearchCase::deptDateIn},
        {"", "Sales", "Date Out", SearchCase::deptDateOut},
        {"", "", "Date In", SearchCase::none},
        {"", "", "None", SearchCase::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "|" + c.dept + "|" + c.choice);
        EXPECT_EQ(chooseSearch(c.id, c.dept, c.choice), c.expected);
    }
    EXPECT_EQ(cellsPerRow(SearchCase::deptStaff), 3u);
    EXPECT_EQ(cellsPerRow(SearchCase::byId), 3u);
    EXPECT_EQ(cellsPerRow(SearchCase::deptDateIn), 8u);
    EXPECT_EQ(cellsPerRow(SearchCase::deptDateOut), 8u);
}

TEST(AdminText, TheExportPathIsAPrefixForAllThreeFiles)
{
    struct Case
    {
        const char* prefix;
        const char* staff;
        const char* timeIO;
        const char* logs;
    };
    const Case cases[] = {
        {"C:\\data\\week1", "C:\\data\\week1_staff.csv", "C:\\data\\week1_timeIO.csv",
         "C:\\data\\week1_logs_timeIO.csv"},
        {"/home/a/week1.csv", "/home/a/week1.csv_staff.csv", "/home/a/week1.csv_timeIO.csv",
         "/home/a/week1.csv_logs_timeIO.csv"},
    };
    for (const Case& c : cases) {
        const auto files = exportFiles(c.prefix);
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(files[0].path, c.staff);
        EXPECT_EQ(files[1].path, c.timeIO);
        EXPECT_EQ(files[2].path, c.logs);
    }
    const auto files = exportFiles("x");
    EXPECT_EQ(files[0].table, SQLiteDB::Table::staff);
    EXPECT_EQ(files[1].table, SQLiteDB::Table::timeIO);
    EXPECT_EQ(files[2].table, SQLiteDB::Table::logsTimeIO);
}

TEST(AdminText, AFailedExportNamesEveryFileThatWentWrong)
{
    EXPECT_EQ(exportFailureMessage({}), "");
    const auto files = exportFiles("/out/week1");
    const std::string text = exportFailureMessage(
        {exportNotWritten(files[0].path), exportNotRead(files[2], SQLITE_BUSY)});
    EXPECT_EQ(text, "The export is not complete.\n"
                    "The file \"/out/week1_staff.csv\" could not be written.\n"
                    "The punch history could not be read (the database is busy with another program; try again "
                    "in a moment), so \"/out/week1_logs_timeIO.csv\" was not written.");
}

TEST(AdminText, StoreFailuresInPlainWords)
{
    EXPECT_EQ(storeFailureReason(0), "");
    // Extended codes read as their primary code.
    EXPECT_EQ(storeFailureReason(SQLITE_BUSY_SNAPSHOT), storeFailureReason(SQLITE_BUSY));
    EXPECT_EQ(storeFailureReason(SQLITE_IOERR_WRITE), "the disk could not be read or written");
    EXPECT_EQ(storeFailureReason(SQLITE_CANTOPEN), "the database \"staff.db\" cannot be opened");
    EXPECT_EQ(storeFailureReason(SQLITE_FULL), "the disk is full");
    EXPECT_EQ(storeFailureReason(SQLITE_READONLY_DBMOVED), "the database cannot be written to");
    EXPECT_EQ(storeFailureReason(SQLITE_MISMATCH),
              "the database does not keep that value (text that is not valid UTF-8 or holds a NUL byte, or a holiday "
              "date that is no real MM-DD)");
    EXPECT_EQ(storeFailureReason(SQLITE_SCHEMA), "the database reported error 17");
}

TEST(AdminText, StaffRefusalsSayWhatWasNotDoneAndWhy)
{
    struct Case
    {
        std::string got;
        const char* expected;
    };
    const Case cases[] = {
        {addStaffRefusal("1001", SQLITE_CONSTRAINT_PRIMARYKEY),
         "Staff ID 1001 was not added: that ID is already in the staff list."},
        {addStaffRefusal("1001", SQLITE_FULL), "Staff ID 1001 was not added: the disk is full."},
        {updateStaffRefusal("1001", "1002", SQLITE_CONSTRAINT),
         "Staff ID 1001 was not updated: the ID 1002 belongs to another employee."},
        // A key that names nobody is a no-op that stays silent, like a Delete of such an ID.
        {updateStaffRefusal("7", "1002", SQLITE_NOTFOUND), ""},
        {updateStaffRefusal("", "1002", SQLITE_NOTFOUND), ""},
        {updateStaffRefusal("1001", "1001", SQLITE_OK), ""},
        {updateStaffRefusal("", "1002", SQLITE_FULL), "Nothing was updated: the disk is full."},
        {updateStaffRefusal("1001", "1001", SQLITE_BUSY),
         "Staff ID 1001 was not updated: the database is busy with another program; try again in a moment."},
        {notDoneMessage("The punch history was not cleared", SQLITE_READONLY),
         "The punch history was not cleared: the database cannot be written to."},
        {staffTimeResetMessage("1001"), "Staff ID:1001 Time Resetted"},
        {staffNotValidMessage("9 9"), "Staff ID:9 9 is not valid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(AdminText, TheGateNamesTheFolderTheStoreWasLookedFor)
{
    const std::string text = unreadableStoreMessage("/srv/ostrel");
    EXPECT_EQ(text.rfind("The database \"staff.db\" cannot be opened.", 0), 0u) << text;
    EXPECT_NE(text.find("\"/srv/ostrel\""), std::string::npos) << text;
    EXPECT_EQ(text.find("Incorrect Password"), std::string::npos);
}

TEST(AdminText, OnAServerTheMessagesNameItWithoutItsPassword)
{
    store::useProgramStore("postgresql://console:Sesame42@db.example/ostrel?sslmode=require");
    const std::string reason = storeFailureReason(SQLITE_CANTOPEN);
    const std::string gate = unreadableStoreMessage("/srv/ostrel");
    store::useProgramStore("staff.db");
    EXPECT_EQ(reason, "the database \"postgresql://console@db.example/ostrel?sslmode=require\" cannot be opened");
    EXPECT_EQ(gate, "The database \"postgresql://console@db.example/ostrel?sslmode=require\" cannot be opened.\n"
                    "It is named in the file \"/srv/ostrel/store.conf\".");
    // A role that may not do something (the kiosk's, used for the console) is told apart from a broken store.
    EXPECT_EQ(storeFailureReason(SQLITE_AUTH), "the database does not allow this user to do it");
}

TEST(AdminText, ListRefusalsCountAndNameTheFirstFew)
{
    struct Case
    {
        const char* what;
        MassCommand command;
        std::vector<std::string> refused;
        size_t total;
        int resultCode;
        const char* expected;
    };
    const Case cases[] = {
        {"all done", MassCommand::importStaff, {}, 4, 0, ""},
        {"one staff", MassCommand::importStaff, {"1001"}, 3, 0,
         "1 of 3 employees was not imported: 1001.\nAn ID that is already in the staff list is not added again."},
        {"two unknown IDs", MassCommand::deleteStaff, {"7", "8"}, 2, 0,
         "2 of 2 employees were not deleted: 7, 8.\nAn ID that no employee has cannot be deleted."},
        {"holiday", MassCommand::importHolidays, {"New Year"}, 1, 0,
         "1 of 1 holiday was not imported: New Year.\nA holiday whose name and date are already in the list is "
         "not added again."},
        {"more than five", MassCommand::importStaff, {"1", "2", "3", "4", "5", "6", "7"}, 9, 0,
         "7 of 9 employees were not imported: 1, 2, 3, 4, 5 and 2 more.\nAn ID that is already in the staff list "
         "is not added again."},
        {"whole list failed", MassCommand::deleteStaff, {"7", "8", "9"}, 3, SQLITE_BUSY,
         "None of the 3 employees were deleted: the database is busy with another program; try again in a "
         "moment."},
        {"failed after the first pieces", MassCommand::importStaff, {"8", "9"}, 9, SQLITE_BUSY,
         "2 of 9 employees were not imported: the database is busy with another program; try again in a moment. "
         "The other 7 were."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(massRefusalMessage(c.command, c.refused, c.total, c.resultCode), c.expected);
    }
}

TEST(AdminText, ListRowsOfTheWrongShapeAreSetAsideAndTheRestKeptInOrder)
{
    using Record = CSV::Record;
    struct Case
    {
        const char* what;
        MassCommand command;
        std::vector<Record> records;
        std::vector<std::string> cells;
        std::vector<BadRow> bad;
    };
    const Case cases[] = {
        {"staff with a short, a long, an empty-ID and an unclosed row", MassCommand::importStaff,
         {{1, {"R1", "Ann", "Stores"}},
          {2, {"R2", "Ben"}},
          {3, {"R3", "Cy", "Ops", "x"}},
          {4, {"", "Di", "Ops"}},
          {5, {"R5", "Ed", ""}},
          {7, {"R7", "Flo", "Ops\n"}, true}},
         {"R1", "Ann", "Stores", "R5", "Ed", ""},
         {{2, "R2", RowFault::fieldCount},
          {3, "R3", RowFault::fieldCount},
          {4, "", RowFault::emptyId},
          {7, "R7", RowFault::unclosedQuote}}},
        {"IDs", MassCommand::deleteStaff,
         {{1, {"1001"}}, {2, {""}}, {3, {"1002", "Bob", "Stores"}}, {4, {" "}}},
         {"1001", " "},
         {{2, "", RowFault::emptyId}, {3, "1002", RowFault::fieldCount}}},
        {"holidays", MassCommand::importHolidays,
         {{1, {"Leap", "02-29"}},
          {2, {"Bad", "02-30"}},
          {3, {"Worse", "13-45"}},
          {4, {"Dated", "2026-12-24"}},
          {5, {"", "12-25"}},
          {6, {"Left over"}}},
         {"Leap", "02-29", "", "12-25"},
         {{2, "Bad", RowFault::notAMonthDay},
          {3, "Worse", RowFault::notAMonthDay},
          {4, "Dated", RowFault::notAMonthDay},
          {6, "Left over", RowFault::fieldCount}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListRows rows = sortRows(c.command, c.records);
        EXPECT_EQ(rows.cells, c.cells);
        EXPECT_EQ(rows.items, c.cells.size() / valuesPerRow(c.command));
        ASSERT_EQ(rows.bad.size(), c.bad.size());
        for (size_t i = 0; i < c.bad.size(); ++i) {
            EXPECT_EQ(rows.bad[i].line, c.bad[i].line) << i;
            EXPECT_EQ(rows.bad[i].first, c.bad[i].first) << i;
            EXPECT_EQ(rows.bad[i].fault, c.bad[i].fault) << i;
        }
    }
}

TEST(AdminText, RefusedRowsAreNamedByLineBeforeWhatTheStoreRefused)
{
    struct Case
    {
        const char* what;
        MassCommand command;
        std::vector<BadRow> bad;
        std::vector<std::string> refused;
        size_t total;
        int resultCode;
        const char* expected;
    };
    const std::string longName = "Zo\xc3\xab Abcdefghijklmn\xc3\xa6rst"; // a two-byte letter straddles the cut
    const Case cases[] = {
        {"a short staff row", MassCommand::importStaff, {{4, "R2", RowFault::fieldCount}}, {}, 5, 0,
         "1 of 5 employees was not imported: line 4 (R2).\n"
         "A line of a staff list holds exactly three values: ID, name and department."},
        {"file faults and a duplicate", MassCommand::importStaff,
         {{2, "", RowFault::emptyId}, {9, "R9", RowFault::unclosedQuote}}, {"1001"}, 6, 0,
         "3 of 6 employees were not imported: line 2, line 9 (R9), 1001.\n"
         "A line with a quote that is never closed is not taken.\n"
         "A line whose ID is empty is not taken.\n"
         "An ID that is already in the staff list is not added again."},
        {"an ID list row", MassCommand::deleteStaff, {{1, "1003", RowFault::fieldCount}}, {"1009"}, 2, 0,
         "2 of 2 employees were not deleted: line 1 (1003), 1009.\n"
         "A line of an ID list holds exactly one value, the ID.\n"
         "An ID that no employee has cannot be deleted."},
        {"holiday dates", MassCommand::importHolidays,
         {{1, "Bad", RowFault::notAMonthDay}, {2, "Worse", RowFault::notAMonthDay}, {3, "x", RowFault::fieldCount}},
         {}, 4, 0,
         "3 of 4 holidays were not imported: line 1 (Bad), line 2 (Worse), line 3 (x).\n"
         "A line of a holiday list holds exactly two values: name and date.\n"
         "A holiday date is a real month and day written MM-DD, such as 12-25 or 02-29."},
        {"a long first value is cut between characters", MassCommand::importStaff,
         {{3, longName, RowFault::fieldCount}, {4, "two\nlines", RowFault::fieldCount, 5}}, {}, 4, 0,
         "2 of 4 employees were not imported: line 3 (Zo\xc3\xab Abcdefghijklmn...), lines 4 to 5 (two).\n"
         "A line of a staff list holds exactly three values: ID, name and department."},
        {"more than five in all", MassCommand::importStaff,
         {{1, "a", RowFault::fieldCount}, {2, "b", RowFault::fieldCount}}, {"1", "2", "3", "4"}, 9, 0,
         "6 of 9 employees were not imported: line 1 (a), line 2 (b), 1, 2, 3 and 1 more.\n"
         "A line of a staff list holds exactly three values: ID, name and department.\n"
         "An ID that is already in the staff list is not added again."},
        {"the store failed the rest", MassCommand::importStaff, {{1, "a", RowFault::fieldCount}}, {"7", "8"}, 3,
         SQLITE_BUSY,
         "None of the 3 employees were imported: the database is busy with another program; try again in a "
         "moment."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(massRefusalMessage(c.command, c.refused, c.total, c.resultCode, c.bad), c.expected);
    }
}

TEST(AdminText, AFirstLineThatNamesTheColumnsIsSkippedAndSaidSo)
{
    using Record = CSV::Record;
    struct Case
    {
        const char* what;
        MassCommand command;
        std::vector<Record> records;
        size_t headerLine;
        size_t items;
    };
    const Case cases[] = {
        {"a spreadsheet's staff header", MassCommand::importStaff,
         {{1, {"Employee ID", "Name", "Department"}}, {2, {"1003", "Cy", "Ops"}}}, 1, 1},
        {"case and blanks do not matter", MassCommand::importStaff,
         {{1, {" staff id ", "FULL NAME", "dept"}}, {2, {"1003", "Cy", "Ops"}}}, 1, 1},
        {"the export's own header", MassCommand::importStaff,
         {{1, CSV::headerRow(CSV::staffColumns)}, {2, {"1003", "Cy", "Ops"}}}, 1, 1},
        {"after blank lines it is still the first record", MassCommand::importStaff,
         {{3, {"ID", "Name", "Dept"}}, {4, {"1003", "Cy", "Ops"}}}, 3, 1},
        {"a name that is no column name is data", MassCommand::importStaff,
         {{1, {"ID", "Name", "Stores"}}, {2, {"1003", "Cy", "Ops"}}}, 0, 2},
        {"only the first line may be a header", MassCommand::importStaff,
         {{1, {"1003", "Cy", "Ops"}}, {2, {"ID", "Name", "Dept"}}}, 0, 2},
        {"an ID list", MassCommand::deleteStaff, {{1, {"EmpID"}}, {2, {"1001"}}}, 1, 1},
        {"a holiday list", MassCommand::importHolidays, {{1, {"Holiday Name", "mm-dd"}}, {2, {"Xmas", "12-25"}}}, 1, 1},
        {"a holiday list's date column", MassCommand::importHolidays, {{1, {"Name", "Day"}}, {2, {"Xmas", "12-25"}}},
         0, 1},
        {"a staff header is no holiday header", MassCommand::importHolidays, {{1, {"ID", "Name"}}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListRows rows = sortRows(c.command, c.records);
        EXPECT_EQ(rows.headerLine, c.headerLine);
        EXPECT_EQ(rows.items, c.items);
    }
}

TEST(AdminText, TheKindOfListIsThatOfItsLastSoundLine)
{
    using Record = CSV::Record;
    struct Case
    {
        const char* what;
        std::vector<Record> records;
        int layout;
    };
    const Case cases[] = {
        {"staff", {{1, {"1", "a", "b"}}, {2, {"2", "c", "d"}}}, CSV::staffLayout},
        {"a line with a quote never closed does not count", {{1, {"1", "a", "b"}}, {2, {"2\n"}, true}},
         CSV::staffLayout},
        {"four values keep the kind before", {{1, {"a", "05-01"}}, {2, {"1", "2", "3", "4"}}}, CSV::holidayLayout},
        {"IDs", {{1, {"1001"}}}, CSV::idLayout},
        {"nothing", {}, CSV::noLayout},
        {"only a spoilt line", {{1, {"x", "y"}, true}}, CSV::noLayout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listLayout(c.records), c.layout);
    }
}

TEST(AdminText, EveryListCommandEndsWithWhatItDid)
{
    struct Case
    {
        MassCommand command;
        size_t done;
        size_t headerLine;
        std::string refusal;
        const char* expected;
    };
    const Case cases[] = {
        {MassCommand::importStaff, 4, 0, "", "4 employees were imported."},
        {MassCommand::importStaff, 1, 1, "", "1 employee was imported.\nLine 1 names the columns; it was skipped."},
        {MassCommand::deleteStaff, 2, 0, "", "2 employees were deleted."},
        {MassCommand::importHolidays, 0, 2, "", "0 holidays were imported.\nLine 2 names the columns; it was skipped."},
        {MassCommand::importStaff, 2, 1, "1 of 3 employees was not imported: line 3 (x).",
         "2 employees were imported.\nLine 1 names the columns; it was skipped.\n"
         "1 of 3 employees was not imported: line 3 (x)."},
        {MassCommand::importStaff, 0, 0, "None of the 2 employees were imported: the disk is full.",
         "None of the 2 employees were imported: the disk is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(massSummary(c.command, c.done, c.headerLine, c.refusal), c.expected);
    }
}

TEST(AdminText, APayFieldIsANumberWithAPointOrAnUnambiguousComma)
{
    struct Case
    {
        const char* typed;
        bool localeComma;
        std::optional<std::string> taken;
    };
    const Case cases[] = {
        {"15.50", false, "15.50"},
        {" 12 ", false, " 12 "},
        {"15,50", false, "15.50"},
        {"15,5", false, "15.5"},
        {",5", false, ".5"},
        {"1,500", false, std::nullopt}, // fifteen hundred in one place, one and a half in another
        {"1,500", true, "1.500"},
        {"1,500.25", false, std::nullopt},
        {"1,5,0", true, std::nullopt},
        {"15;50", false, std::nullopt},
        {"", false, std::nullopt},
        {"abc", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.localeComma ? " with a decimal comma locale" : ""));
        EXPECT_EQ(payNumber(c.typed, c.localeComma), c.taken);
    }
    EXPECT_EQ(notANumberMessage("OT Pay / Hour", "abc"),
              "The payroll was not computed: \"OT Pay / Hour\" is not a number (\"abc\"). Type it with a decimal "
              "point, such as 15.50.");
}
