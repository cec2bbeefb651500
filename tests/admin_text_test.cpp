// The console's texts and decisions, without a window.
#include "admin/admintext.h"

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
    EXPECT_NE(searchStatement(SearchCase::deptDateIn).find("time_io.date_in between ? and ?"), std::string::npos);
    EXPECT_NE(searchStatement(SearchCase::deptDateOut).find("time_io.date_out between ? and ?"), std::string::npos);
    EXPECT_EQ(searchStatement(SearchCase::none), "");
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
    EXPECT_EQ(files[0].statement, "select * from staff");
    EXPECT_EQ(files[0].columns, 3);
    EXPECT_EQ(files[1].statement, "select * from time_io");
    EXPECT_EQ(files[1].columns, 6);
    EXPECT_EQ(files[2].statement, "select * from logs_time_io");
    EXPECT_EQ(files[2].columns, 6);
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
    EXPECT_EQ(storeFailureReason(SQLITE_MISMATCH), "the database reported error 20");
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
