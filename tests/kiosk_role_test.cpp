// A kiosk's own database role on a server store: everything a kiosk does works, and nothing else does.
#include "store/connection.h"
#include "store/db.h"
#include "store/kiosk_role.h"
#include "tests/support/temp_store.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const password = "open sesame";

/// A store on the shared test server made by its owner, and a role of this test's own for the kiosks.
class KioskRole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestServer& server = TestServer::shared();
        owner_ = server.newDatabase();
        role_ = "kiosk_" + std::to_string(::getpid());
        // Roles belong to the whole server, which the run's other test programs share.
        ASSERT_TRUE(server.admin("DROP ROLE IF EXISTS " + role_ + "; CREATE ROLE " + role_ + " LOGIN"));
        makeStore(owner_);
        SQLiteDB db(owner_);
        db.setAdminPW(password);
        db.addStaff("E1", "Sales", "Ann Lee");
        db.addStaff("E2", "Sales", "Bob Cruz");
        db.insertHolidayDate("New Year", "01-01");
        ASSERT_EQ(db.resultCode, 0);
        kiosk_ = owner_.substr(0, owner_.find("&user=")) + "&user=" + role_;
    }

    void TearDown() override
    {
        TestServer& server = TestServer::shared();
        server.dropDatabase(owner_);
        server.admin("DROP ROLE IF EXISTS " + role_);
    }

    void grant()
    {
        std::string error;
        ASSERT_EQ(store::grantKioskRole(owner_, role_, error), SQLITE_OK) << error;
    }

    /// Everything the store holds but the open records' dates and times, which a kiosk writes, and the
    /// policy level, which it stores: a refused change must leave all of it as it was.
    std::vector<std::string> guarded()
    {
        std::vector<std::string> all;
        for (const char* query : {"select id, name, dept from staff order by id",
                                  "select id from time_io order by id",
                                  "select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid",
                                  "select name, date1 from holi order by id",
                                  "select id, key, value from config where key <> 'syspolicy' order by id"}) {
            const auto rows = sql(query, {}, owner_);
            all.insert(all.end(), rows.begin(), rows.end());
            all.push_back("|");
        }
        return all;
    }

    std::string owner_;
    std::string kiosk_;
    std::string role_;
};

TEST_F(KioskRole, TheKioskRolePunchesListsChecksThePasswordAndStoresThePolicyLevel)
{
    grant();
    SQLiteDB kiosk(kiosk_);
    kiosk.lookUpAndPunch("E1");
    ASSERT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(kiosk.punchStatus, 1);
    kiosk.updateTimeDate("E1");
    ASSERT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(kiosk.punchStatus, 2);
    EXPECT_EQ(sql("select count(*) from logs_time_io where id = 'E1'", {}, owner_), std::vector<std::string>{"2"});

    kiosk.getLogsTimeDate("E1", "2000-01-01", "2999-12-31", 0);
    EXPECT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(kiosk.results.size(), 6u * 2) << "the sign-in and the sign-out";
    kiosk.getLogsTimeDate("", "2000-01-01", "2999-12-31", 0, "Sales");
    EXPECT_EQ(kiosk.resultCode, 0);
    kiosk.getDeptList();
    EXPECT_EQ(kiosk.results, std::vector<std::string>{"Sales"});
    kiosk.getHolidayDates();
    EXPECT_EQ(kiosk.resultCode, 0);
    EXPECT_TRUE(kiosk.isAdminPWValid(password));
    EXPECT_FALSE(kiosk.isAdminPWValid("guess"));

    kiosk.setSysPolicyLevel("5");
    EXPECT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(SQLiteDB(owner_).getSysPolicyLevel(), 5);
    EXPECT_EQ(kiosk.getSysPolicyLevel(), 5);
}

TEST_F(KioskRole, TheKioskRoleCannotChangeHistoryStaffHolidaysOrThePassword)
{
    grant();
    const std::vector<std::string> before = guarded();
    SQLiteDB kiosk(kiosk_);
    kiosk.lookUpAndPunch("E1"); // history to be changed
    ASSERT_EQ(kiosk.resultCode, 0);
    const std::vector<std::string> punched = guarded();
    ASSERT_NE(punched, before);

    struct Case
    {
        const char* what;
        std::function<void(SQLiteDB&)> change;
    };
    const Case cases[] = {
        {"clear the history", [](SQLiteDB& db) { db.deleteLogs(); }},
        {"change a history row", [](SQLiteDB& db) { db.exe("update logs_time_io set date_in = '2000-01-01'"); }},
        {"delete a history row", [](SQLiteDB& db) { db.exe("delete from logs_time_io where id = 'E1'"); }},
        {"delete an employee with the history", [](SQLiteDB& db) { db.deleteStaff("E2", true); }},
        {"add an employee", [](SQLiteDB& db) { db.addStaff("E9", "Sales", "Eve"); }},
        {"correct an employee's ID", [](SQLiteDB& db) { db.updateStaff("E7", "Ann Lee", "Sales", "E1"); }},
        {"rename an employee", [](SQLiteDB& db) { db.exe("update staff set name = 'X' where id = 'E1'"); }},
        {"move an open record to another ID", [](SQLiteDB& db) { db.exe("update time_io set id = 'E7' where id = 'E1'"); }},
        {"delete an open record", [](SQLiteDB& db) { db.exe("delete from time_io where id = 'E2'"); }},
        {"add a holiday", [](SQLiteDB& db) { db.insertHolidayDate("Boxing Day", "12-26"); }},
        {"delete the holidays", [](SQLiteDB& db) { db.deleteAllHoliDates(); }},
        {"set the password", [](SQLiteDB& db) { db.setAdminPW("mine now"); }},
        {"empty the password", [](SQLiteDB& db) { db.exe("update config set value = '' where key = 'adminpw'"); }},
        {"rename the password's key", [](SQLiteDB& db) { db.exe("update config set key = 'x' where key = 'adminpw'"); }},
        {"remove the settings", [](SQLiteDB& db) { db.exe("delete from config"); }},
        {"add a setting", [](SQLiteDB& db) { db.exe("insert into config (id, key, value) values (3, 'adminpw', '')"); }},
        {"drop the history", [](SQLiteDB& db) { db.exe("drop table logs_time_io"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SQLiteDB db(kiosk_);
        c.change(db);
        EXPECT_EQ(db.resultCode, SQLITE_AUTH);
        EXPECT_EQ(guarded(), punched);
    }
    EXPECT_TRUE(SQLiteDB(owner_).isAdminPWValid(password));
}

// Corrections are the console's: a kiosk that could make them could rewrite anyone's hours.
TEST_F(KioskRole, TheKioskRoleCanCorrectNoPunch)
{
    grant();
    sql("insert into logs_time_io values ('E1', '2026-03-02', '08:00:00', '', '', '')", {}, owner_);
    sql("update time_io set date_in = '2026-03-02', time_in = '08:00:00' where id = 'E1'", {}, owner_);
    sql("insert into logs_time_io values ('E2', '2026-03-02', '09:00:00', '2026-03-02', '17:00:00', '')", {}, owner_);
    const std::vector<std::string> before = guarded();
    const auto records = [&] { return sql("select id, date_in, time_in, date_out, time_out from time_io order by id", {}, owner_); };
    const std::vector<std::string> openBefore = records();

    using shifts::Stamp;
    struct Case
    {
        const char* what;
        std::function<shifts::Problem(SQLiteDB&)> change;
    };
    const Case cases[] = {
        {"sign out", [](SQLiteDB& db) { return db.signOut("E1", {"2026-03-02", "17:00:00"}, "x"); }},
        {"correct", [](SQLiteDB& db) { return db.correctShift("E2", {"2026-03-02", "09:00:00"}, {}, {"2026-03-02", "20:00:00"}, "x"); }},
        {"add", [](SQLiteDB& db) { return db.addShift("E2", {"2026-03-01", "09:00:00"}, {"2026-03-01", "17:00:00"}, "x"); }},
        {"remove", [](SQLiteDB& db) { return db.removeShift("E2", {"2026-03-02", "09:00:00"}, "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SQLiteDB kiosk(kiosk_);
        EXPECT_EQ(c.change(kiosk), shifts::Problem::storeFailed);
        EXPECT_EQ(guarded(), before);
        EXPECT_EQ(records(), openBefore);
    }
    EXPECT_EQ(sql("select count(*) from corrections", {}, owner_), std::vector<std::string>{"0"});
}

TEST_F(KioskRole, AGrantRefusesARoleNoGrantLimitsAndASecondGrantChangesNothing)
{
    struct Case
    {
        const char* what;
        std::string role;
        const char* reason;
    };
    ASSERT_TRUE(TestServer::shared().admin("DROP ROLE IF EXISTS " + role_ + "_admin; CREATE ROLE " + role_
                                           + "_admin LOGIN IN ROLE postgres"));
    const Case cases[] = {
        {"a role that is not there", role_ + "_none", "there is no role"},
        {"a superuser", "postgres", "is a superuser"},
        {"a member of the owner's role", role_ + "_admin", "owns the store's tables or has their owner's rights"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(store::grantKioskRole(owner_, c.role, error), SQLITE_MISUSE);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    TestServer::shared().admin("DROP ROLE " + role_ + "_admin");

    std::string error;
    EXPECT_EQ(store::grantKioskRole("staff.db", role_, error), SQLITE_MISUSE);

    grant();
    grant();
    SQLiteDB kiosk(kiosk_);
    kiosk.lookUpAndPunch("E2");
    EXPECT_EQ(kiosk.resultCode, 0);
    kiosk.setAdminPW("mine now");
    EXPECT_EQ(kiosk.resultCode, SQLITE_AUTH);
}

}
