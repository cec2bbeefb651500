// A kiosk's own database role on a server store: everything a kiosk does works, and nothing else does.
#include "store/connection.h"
#include "store/db.h"
#include "store/kiosk_role.h"
#include "tests/support/local_zone.h"
#include "tests/support/temp_store.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// SetUp stores it through the owner. The tests then expect the kiosk to accept exactly this text
// and the owner to find it still valid after the refused changes.
const char* const password = "open sesame";

/// A store on the shared test server made by its owner, and a role of this test's own for the kiosks.
class KioskRole : public ::testing::Test
{
protected:
    // The role has to exist before a test grants it rights, and the store before its rows. The
    // role gets a login but no rights on the store here: each test calls grant() or
    // grantAsEarlierVersion() itself, because some look at a role without them first.
    void SetUp() override
    {
        TestServer& server = TestServer::shared();
        // This is a connection URI that names the owner as its user; the other URIs of the fixture
        // are made from it.
        owner_ = server.newDatabase();
        // The process number keeps test programs that run at the same time from dropping each
        // other's role, since they share one server.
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

    // The database goes first: PostgreSQL refuses to drop a role that still holds privileges on
    // objects in some database, and those grants vanish with the database.
    void TearDown() override
    {
        TestServer& server = TestServer::shared();
        server.dropDatabase(owner_);
        server.admin("DROP ROLE IF EXISTS " + role_);
    }

    // The assertion inside ends this helper and not the test that called it; a failed grant still
    // marks the test as failed, and its later lines then run without the rights.
    void grant()
    {
        std::string error;
        ASSERT_EQ(store::grantKioskRole(owner_, role_, error), SQLITE_OK) << error;
    }

    /// The rights an earlier version gave a kiosk's role, on a store as that version made it.
    void grantAsEarlierVersion()
    {
        // Quoted as an SQL identifier, because a role name cannot be passed as a bound parameter
        // in GRANT or CREATE POLICY.
        const std::string r = "\"" + role_ + "\"";
        // The role's number in the server's catalogue becomes part of the policy's name below.
        const auto oid = sql("select oid from pg_roles where rolname = ?", {role_}, owner_);
        ASSERT_EQ(oid.size(), 1u);
        store::Connection owner(owner_);
        // Row security with no policy would hide every row from the role, so the permissive policy
        // lets all rows through, and the restrictive one is then combined with it by AND. An
        // update of the policy level leaves a row whose key is 'syspolicy' and passes; an update
        // of the password's value leaves a row with key 'adminpw' and is refused. The column
        // grants on time_io and config keep the role from changing an id or a key at all.
        ASSERT_EQ(owner.runScript("drop table late_punches; drop function kiosk_punch(text, boolean, text, text, text),"
                                  " kiosk_password_setting(), kiosk_password_matches(text), kiosk_set_policy(text),"
                                  " store_instants(text, text, text);\n"
                                  "REVOKE ALL ON staff, time_io, logs_time_io, holi, config, temp FROM " + r + ";\n"
                                  "GRANT SELECT ON staff, time_io, logs_time_io, holi, config TO " + r + ";\n"
                                  "GRANT UPDATE (date_in, time_in, date_out, time_out) ON time_io TO " + r + ";\n"
                                  "GRANT INSERT ON logs_time_io TO " + r + ";\n"
                                  "GRANT UPDATE (value) ON config TO " + r + ";\n"
                                  "ALTER TABLE config ENABLE ROW LEVEL SECURITY;\n"
                                  "CREATE POLICY every_role ON config USING (true) WITH CHECK (true);\n"
                                  "CREATE POLICY kiosk_" + oid[0] + " ON config AS RESTRICTIVE FOR UPDATE TO " + r
                                  + " USING (true) WITH CHECK (key = 'syspolicy');\n"),
                  SQLITE_OK)
            << owner.errorMessage();
    }

    /// Everything the store holds but the open records' dates and times, which a kiosk writes, and the
    /// policy level, which it stores: a refused change must leave all of it as it was.
    std::vector<std::string> guarded()
    {
        // The cells of all queries go into one flat list, so that two states of the store compare
        // with a single ==. It is read as the owner, because the kiosk's role does not see every
        // setting.
        std::vector<std::string> all;
        for (const char* query : {"select id, name, dept from staff order by id",
                                  "select id from time_io order by id",
                                  "select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid",
                                  "select name, date1 from holi order by id",
                                  "select id, key, value from config where key <> 'syspolicy' order by id"}) {
            const auto rows = sql(query, {}, owner_);
            all.insert(all.end(), rows.begin(), rows.end());
            // The mark shows where each query's cells end; without it a cell lost from the end of
            // one table and gained at the start of the next would compare equal.
            all.push_back("|");
        }
        return all;
    }

    // The same store is reached in two ways: the tests prepare and inspect it through owner_, and
    // try the rights out through kiosk_.
    std::string owner_;
    std::string kiosk_;
    std::string role_;
};

TEST_F(KioskRole, TheKioskRolePunchesListsChecksThePasswordAndStoresThePolicyLevel)
{
    grant();
    SQLiteDB kiosk(kiosk_);
    // E1 has no punch yet, so this one is a sign-in, which punchStatus reports as 1; a sign-out is
    // 2.
    kiosk.lookUpAndPunch("E1");
    ASSERT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(kiosk.punchStatus, 1);
    // This call follows the sign-in within moments and must still punch: status 2 and a second
    // history row are expected.
    kiosk.updateTimeDate("E1");
    ASSERT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(kiosk.punchStatus, 2);
    EXPECT_EQ(sql("select count(*) from logs_time_io where id = 'E1'", {}, owner_), std::vector<std::string>{"2"});

    // The range is wide enough to hold both punches whatever the server's date is, also when the
    // test runs over midnight.
    kiosk.getLogsTimeDate("E1", "2000-01-01", "2999-12-31", 0);
    EXPECT_EQ(kiosk.resultCode, 0);
    // The results are flat, six cells to a history row, so two punches give 12.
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
    // A separate connection of the owner reads the level back, which shows that it reached the
    // store and is not just remembered by the kiosk's object.
    EXPECT_EQ(SQLiteDB(owner_).getSysPolicyLevel(), 5);
    EXPECT_EQ(kiosk.getSysPolicyLevel(), 5);
}

TEST_F(KioskRole, TheKioskRoleCannotChangeHistoryStaffHolidaysOrThePassword)
{
    grant();
    const std::vector<std::string> before = guarded();
    SQLiteDB kiosk(kiosk_);
    // The punch gives E1 a history row, so the cases that change or delete history have something
    // to hit.
    kiosk.lookUpAndPunch("E1"); // history to be changed
    ASSERT_EQ(kiosk.resultCode, 0);
    const std::vector<std::string> punched = guarded();
    // This proves that guarded() notices a change of the history. If it did not, the comparisons
    // in the loop would pass whatever a case did.
    ASSERT_NE(punched, before);

    struct Case
    {
        const char* what;
        std::function<void(SQLiteDB&)> change;
    };
    // Some cases go through the program's own methods and some through plain SQL, so the refusal
    // must come from the role's rights and not from a check in one of the methods.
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
        // A new connection for each case starts with its own result code and no transaction left
        // over from the refusal before.
        SQLiteDB db(kiosk_);
        c.change(db);
        // The server's refusal for want of rights has to arrive as SQLite's code for it; another
        // error, such as a misspelt column, would not pass.
        EXPECT_EQ(db.resultCode, SQLITE_AUTH);
        // A method may run several statements, so the code alone is not enough: nothing done
        // before the refused statement may remain.
        EXPECT_EQ(guarded(), punched);
    }
    // The owner's check shows that the cases aimed at the password left it usable, beyond the
    // unchanged text that guarded() compares.
    EXPECT_TRUE(SQLiteDB(owner_).isAdminPWValid(password));
}

// Corrections are the console's: a kiosk that could make them could rewrite anyone's hours.
TEST_F(KioskRole, TheKioskRoleCanCorrectNoPunch)
{
    grant();
    // The rows give each correction a real target: E1 is signed in since 08:00, in the history and
    // in the open record, and E2 has a finished shift from 09:00 to 17:00. A refusal then cannot
    // come from a missing shift.
    sql("insert into logs_time_io values ('E1', '2026-03-02', '08:00:00', '', '', '')", {}, owner_);
    sql("update time_io set date_in = '2026-03-02', time_in = '08:00:00' where id = 'E1'", {}, owner_);
    sql("insert into logs_time_io values ('E2', '2026-03-02', '09:00:00', '2026-03-02', '17:00:00', '')", {}, owner_);
    const std::vector<std::string> before = guarded();
    // guarded() leaves out the dates and times of the open records, so these are compared on their
    // own.
    const auto records = [&] { return sql("select id, date_in, time_in, date_out, time_out from time_io order by id", {}, owner_); };
    const std::vector<std::string> openBefore = records();

    using shifts::Stamp;
    struct Case
    {
        const char* what;
        std::function<shifts::Problem(SQLiteDB&)> change;
    };
    // Each change fits the rows above: E1 signs out at 17:00 after 08:00, E2's end moves from
    // 17:00 to 20:00, the added shift lies on the day before, and the removed one exists.
    const Case cases[] = {
        {"sign out", [](SQLiteDB& db) { return db.signOut("E1", {"2026-03-02", "17:00:00"}, "x"); }},
        {"correct", [](SQLiteDB& db) { return db.correctShift("E2", {"2026-03-02", "09:00:00"}, {}, {"2026-03-02", "20:00:00"}, "x"); }},
        {"add", [](SQLiteDB& db) { return db.addShift("E2", {"2026-03-01", "09:00:00"}, {"2026-03-01", "17:00:00"}, "x"); }},
        {"remove", [](SQLiteDB& db) { return db.removeShift("E2", {"2026-03-02", "09:00:00"}, "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SQLiteDB kiosk(kiosk_);
        // A problem with the shift itself would give another answer; storeFailed says that the
        // store turned the change down.
        EXPECT_EQ(c.change(kiosk), shifts::Problem::storeFailed);
        EXPECT_EQ(guarded(), before);
        EXPECT_EQ(records(), openBefore);
    }
    // The record of a correction must not stay behind either when the correction is refused.
    EXPECT_EQ(sql("select count(*) from corrections", {}, owner_), std::vector<std::string>{"0"});
}

/// What a person holding a kiosk PC's credentials types into a database client: each must be refused.
struct Forgery
{
    // Shown with a failure by SCOPED_TRACE, since the SQL alone does not say what it was meant to
    // achieve.
    const char* what;
    std::string sql;
};

std::vector<Forgery> forgeries()
{
    // Three tests run this list, and the upgrade test takes entry 0 by its index, so the month of
    // history must stay first. In PostgreSQL a row lock by FOR UPDATE or FOR SHARE needs a right
    // to change the table as well as to read it, which is why the two "hold" entries are refused
    // to a role that may read. Temporary objects are open to everybody by default, so their
    // refusal shows that the grant has closed that too.
    return {
        {"add a month of history", "insert into logs_time_io values ('E1', '2024-01-01', '00:00:00', '2024-01-31',"
                                   " '23:59:59', '')"},
        {"move another employee's sign-in", "update time_io set date_in = '2000-01-01' where id = 'E2'"},
        {"sign oneself out at will", "update time_io set date_out = '2999-01-01', time_out = '23:59:59' where id = 'E1'"},
        {"hold every open record", "select id from time_io for update"},
        {"hold the history", "select id from logs_time_io for share"},
        {"lock the open records out", "begin; lock table time_io in exclusive mode; commit"},
        {"set the policy level directly", "update config set value = '1' where key = 'syspolicy'"},
        {"keep a late punch as applied", "insert into late_punches (punch_id, id) values ('x', 'E1')"},
        {"make a temporary table", "create temporary table kept (x int)"},
        {"make a temporary function", "create function pg_temp.now() returns timestamptz language sql as"
                                      " 'select timestamptz ''2000-01-01'''"},
        {"make a table in the store's schema", "create table public.staff2 (id text)"},
        {"make a schema", "create schema mine"},
        {"call the store's helper", "select * from store_instants('2024-01-01', '08:00:00', 'UTC')"},
    };
}

TEST_F(KioskRole, EveryForgeryOfTheKioskRoleIsRefusedAndTheStoreStaysAsItWas)
{
    grant();
    SQLiteDB(kiosk_).lookUpAndPunch("E1");
    const std::vector<std::string> before = guarded();
    // Taken after E1's sign-in, so that the later comparison covers a record in use as well as
    // E2's empty one.
    const auto openRecords = sql("select id, date_in, time_in, date_out, time_out from time_io order by id", {}, owner_);
    for (const Forgery& f : forgeries()) {
        SCOPED_TRACE(f.what);
        // Each statement gets a session of its own: the one that begins a transaction leaves it
        // failed, and anything run after it there would be refused for that reason.
        store::Connection kiosk(kiosk_);
        // The login has to work first, so that the refusal below belongs to the statement.
        ASSERT_TRUE(kiosk.isOpen()) << kiosk.errorMessage();
        EXPECT_EQ(kiosk.runScript(f.sql), SQLITE_AUTH) << kiosk.errorMessage();
    }
    EXPECT_EQ(guarded(), before);
    EXPECT_EQ(sql("select id, date_in, time_in, date_out, time_out from time_io order by id", {}, owner_), openRecords);

    // The hash is neither in the settings the role reads nor in what the password functions give.
    const std::string hash = sql("select value from config where key = 'adminpw'", {}, owner_).at(0);
    // The hash above was read by the owner; this connection looks for it with the kiosk's rights.
    store::Connection kiosk(kiosk_);
    std::vector<std::string> seen;
    ASSERT_EQ(kiosk.run("select id, key, value from config order by id", {}, &seen), SQLITE_OK);
    // The query succeeds and the password's row is simply absent: the role is shown fewer rows
    // instead of an error.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "adminpw"), 0);
    ASSERT_EQ(kiosk.run("select * from late_punches"), SQLITE_OK) << "the late punches are read like the history";
    ASSERT_EQ(kiosk.run("select kiosk_password_setting(), kiosk_password_matches('')", {}, &seen), SQLITE_OK);
    for (const std::string& cell : seen)
        EXPECT_NE(cell, hash);
    // The last two cells are the two columns of the last query. A stored hash ends in
    // "$salt$hash", so cutting it at its last '$' leaves the algorithm, the parameters and the
    // salt, which is what a kiosk needs to compute a hash itself.
    EXPECT_EQ(seen.at(seen.size() - 2), hash.substr(0, hash.rfind('$'))) << "the salt and parameters alone";
    // PostgreSQL writes false as "f": the function answers whether the hash matched and gives
    // nothing else.
    EXPECT_EQ(seen.back(), "f");
}

TEST_F(KioskRole, TheKioskRoleCannotHoldPunchesLongerThanItsTimeouts)
{
    grant();
    struct Case
    {
        const char* what;
        std::vector<std::string> statements; // the last one holds, or the session then waits idle
    };
    // An uncommitted punch locks the employee's record, so another entrance has to wait for it.
    // The first two cases keep a statement running, the other two leave a transaction open with no
    // statement, which a limit on statements alone would not end.
    const Case cases[] = {
        {"a punch and a long sleep in one statement", {"select kiosk_punch('E1', false, '', '', ''), pg_sleep(60)"}},
        {"a punch, then a long sleep", {"BEGIN", "select kiosk_punch('E1', false, '', '', '')", "select pg_sleep(60)"}},
        {"a punch, then nothing", {"BEGIN", "select kiosk_punch('E1', false, '', '', '')"}},
        // The role's own defaults are only defaults: the next punch elsewhere ends such a session.
        {"the timeouts set aside, a punch, then nothing",
         {"SET statement_timeout = 0", "SET idle_in_transaction_session_timeout = 0", "BEGIN",
          "select kiosk_punch('E1', false, '', '', '')"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with E1 signed out and an empty history, so that the entrance's punch
        // below must be a sign-in and the only row.
        sql("update time_io set date_in = '', time_in = '', date_out = '', time_out = ''", {}, owner_);
        sql("delete from logs_time_io", {}, owner_);
        // The time runs from before the connection opens, so it covers the whole hold.
        const auto start = std::chrono::steady_clock::now();
        {
            // The connection stays open to the end of the block. If it closed earlier, the
            // client's leaving would end the transaction and the server's limits would go
            // untested.
            store::Connection kiosk(kiosk_);
            for (const std::string& statement : c.statements)
                kiosk.run(statement);
            // Another entrance's punch of the same employee gets through once the server has ended the session.
            SQLiteDB entrance(owner_);
            // A punch that meets the lock may fail before the session has been ended, so it is
            // tried again until it is stored, or until 60 seconds after the start.
            do
                entrance.updateTimeDate("E1");
            while (entrance.resultCode != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60));
            EXPECT_EQ(entrance.resultCode, 0);
            // Had the held punch been committed, E1 would be signed in already and this one would
            // be a sign-out, status 2.
            EXPECT_EQ(entrance.punchStatus, 1) << "the held punch was never stored";
        }
        const auto held = std::chrono::steady_clock::now() - start;
        // At worst a statement runs for its full limit and the session then idles for its own; ten
        // seconds are left for the server to act and the punch to be tried again.
        EXPECT_LT(held, std::chrono::seconds(store::kioskStatementSeconds + store::kioskHoldSeconds + 10));
        EXPECT_EQ(sql("select count(*) from logs_time_io", {}, owner_), std::vector<std::string>{"1"});
    }
}

TEST_F(KioskRole, AnEarlierVersionsKioskRoleIsUpgradedToTheFunctionsAlone)
{
    grantAsEarlierVersion();
    // This one connection lives through the upgrade and punches again after it, so the new rights
    // must work for a kiosk that never reconnected.
    SQLiteDB kiosk(kiosk_);
    kiosk.lookUpAndPunch("E1");
    ASSERT_EQ(kiosk.resultCode, 0) << "the earlier version's kiosk works on";
    EXPECT_EQ(kiosk.punchStatus, 1);
    kiosk.lookUpAndPunchLate("E2", "2000-01-01 08:00:00", "p1");
    EXPECT_NE(kiosk.resultCode, 0) << "no late punch without the store's own function";
    {
        // The forgery has to succeed here, or its refusal after the grant would prove nothing. Its
        // row is deleted at once, so that the later baseline holds real punches alone.
        store::Connection forger(kiosk_);
        ASSERT_EQ(forger.runScript(forgeries()[0].sql), SQLITE_OK) << "what the earlier rights let through";
        sql("delete from logs_time_io where date_in = '2024-01-01'", {}, owner_);
    }

    grant();
    const std::vector<std::string> before = guarded();
    for (const Forgery& f : forgeries()) {
        SCOPED_TRACE(f.what);
        store::Connection forger(kiosk_);
        EXPECT_EQ(forger.runScript(f.sql), SQLITE_AUTH) << forger.errorMessage();
    }
    EXPECT_EQ(guarded(), before);
    kiosk.updateTimeDate("E1");
    EXPECT_EQ(kiosk.resultCode, 0);
    // E1's sign-in from before the upgrade is still open, so this punch closes it.
    EXPECT_EQ(kiosk.punchStatus, 2);
    EXPECT_TRUE(kiosk.isAdminPWValid(password));
    kiosk.setSysPolicyLevel("3");
    EXPECT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(SQLiteDB(owner_).getSysPolicyLevel(), 3);
}

TEST_F(KioskRole, AStoreWithoutAZoneKeepsTheFirstKiosksZoneNameAndEveryPunchIsWrittenInIt)
{
    grant();
    // Date and time are joined as "2026-03-02 08:00:00". With this fixed width the order of the
    // texts is the order of the times, so the checks below can compare strings. An unknown
    // employee gives an empty text.
    const auto stampOf = [&](const std::string& id) {
        const auto r = sql("select date_in || ' ' || time_in from time_io where id = ?", {id}, owner_);
        return r.empty() ? std::string() : r[0];
    };
    const auto now = [] {
        const auto s = localStampIn(0);
        return s[0] + " " + s[1];
    };
    {
        LocalZone tokyo("Asia/Tokyo");
        // The stamp must lie between two readings of the local clock, which works because both are
        // taken in the zone the punch is written in.
        const std::string before = now();
        SQLiteDB(kiosk_).lookUpAndPunch("E1");
        EXPECT_GE(stampOf("E1"), before);
        EXPECT_LE(stampOf("E1"), now());
    }
    EXPECT_EQ(sql("select value from config where key = 'timezone'", {}, owner_), std::vector<std::string>{"Asia/Tokyo"});
    {
        // Another entrance's own zone, nine hours away, changes nothing: the store's zone is kept.
        LocalZone elsewhere("UTC");
        // Written in UTC, this stamp would read nine hours earlier than E1's, 09:00 after 18:00
        // for instance, and the comparison with E1's stamp below would fail.
        SQLiteDB(kiosk_).lookUpAndPunch("E2");
    }
    // The clock is read in Tokyo's zone again, since the stamps are compared with now() as text.
    LocalZone tokyo("Asia/Tokyo");
    EXPECT_LE(stampOf("E2"), now());
    EXPECT_GE(stampOf("E2"), stampOf("E1"));
    EXPECT_EQ(sql("select value from config where key = 'timezone'", {}, owner_), std::vector<std::string>{"Asia/Tokyo"});
}

TEST_F(KioskRole, AnOwnerWithoutCreateroleGrantsTheRoleAndIsToldWhatOnlyTheAdministratorCanSet)
{
    // As a workplace's server has it: the store's owner an ordinary role that owns its database.
    TestServer& server = TestServer::shared();
    const std::string owner = "owner_" + std::to_string(::getpid());
    ASSERT_TRUE(server.admin("DROP ROLE IF EXISTS " + owner + "; CREATE ROLE " + owner + " LOGIN"));
    const std::string uri = server.newDatabase();
    const std::string database = uri.substr(uri.find(":///") + 4, uri.find('?') - uri.find(":///") - 4);
    ASSERT_TRUE(server.admin("ALTER DATABASE " + database + " OWNER TO " + owner));
    const auto as = [&](const std::string& role) { return uri.substr(0, uri.find("&user=")) + "&user=" + role; };
    // Made under the ordinary owner's login, so that the tables belong to that role and not to the
    // server's administrator.
    makeStore(as(owner));
    SQLiteDB(as(owner)).addStaff("E1", "Sales", "Ann Lee");

    std::string error;
    std::vector<std::string> notes;
    // What the owner may not do himself is no error: the grant succeeds and the rest comes back as
    // notes.
    ASSERT_EQ(store::grantKioskRole(as(owner), role_, error, &notes), SQLITE_OK) << error;
    ASSERT_FALSE(notes.empty());
    // The note must hold the statement itself, with the role and the database filled in, so that
    // the administrator can run it as it stands.
    EXPECT_NE(notes[0].find("ALTER ROLE \"" + role_ + "\" IN DATABASE \"" + database + "\" SET statement_timeout"),
              std::string::npos)
        << notes[0];
    // The refusals must not depend on the settings left to the administrator, so the whole list
    // runs without them.
    for (const Forgery& f : forgeries()) {
        SCOPED_TRACE(f.what);
        store::Connection forger(as(role_));
        EXPECT_EQ(forger.runScript(f.sql), SQLITE_AUTH) << forger.errorMessage();
    }
    SQLiteDB kiosk(as(role_));
    kiosk.lookUpAndPunch("E1");
    EXPECT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(kiosk.punchStatus, 1);
    EXPECT_EQ(sql("select proowner::regrole::text from pg_proc where proname = 'kiosk_punch'", {}, uri),
              std::vector<std::string>{owner});
    // The order matters: a role that owns a database cannot be dropped, and role_ has rights in
    // this one too, which TearDown's DROP ROLE would stumble over.
    server.dropDatabase(uri);
    server.admin("DROP ROLE " + owner);
}

TEST(KioskRoleAlone, OtherDatabasesStayOpenToTheRoleUntilTheServersAdministratorClosesThem)
{
    // A server of its own: closing its databases to everybody must not touch the other tests' server.
    TestServer server;
    const std::string role = "kiosk_alone_" + std::to_string(::getpid());
    ASSERT_TRUE(server.admin("CREATE ROLE " + role + " LOGIN"));
    const std::string store = server.newDatabase();
    makeStore(store);
    const auto as = [&](const std::string& uri) { return uri.substr(0, uri.find("&user=")) + "&user=" + role; };

    std::string error;
    std::vector<std::string> notes;
    ASSERT_EQ(store::grantKioskRole(store, role, error, &notes), SQLITE_OK) << error;
    // The administrator made this store, so the timeouts need no note, and the one left is about
    // the other databases.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("\"postgres\""), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find("REVOKE CONNECT ON DATABASE"), std::string::npos) << notes[0];
    // PostgreSQL lets everybody connect to a new database by default, so the role can log in to
    // "postgres" without a grant of its own.
    EXPECT_TRUE(store::Connection(as(server.uri("postgres"))).isOpen()) << "what the note warns of";

    ASSERT_TRUE(server.admin("REVOKE CONNECT ON DATABASE postgres, template1 FROM PUBLIC"));
    // Emptied here, so that the check below sees what the second grant adds and nothing from the
    // first.
    notes.clear();
    ASSERT_EQ(store::grantKioskRole(store, role, error, &notes), SQLITE_OK) << error;
    // The text after << is evaluated only if the expectation fails, so at(0) is not reached with
    // an empty list.
    EXPECT_TRUE(notes.empty()) << notes.at(0);
    for (const char* other : {"postgres", "template1"}) {
        store::Connection refused(as(server.uri(other)));
        EXPECT_FALSE(refused.isOpen()) << other;
        // The reason is checked too, because a server that is down would also leave the connection
        // closed.
        EXPECT_NE(refused.errorMessage().find("permission denied"), std::string::npos) << refused.errorMessage();
    }
    // The role still has to reach its own store after the other databases are closed to it.
    store::Connection kiosk(as(store));
    EXPECT_TRUE(kiosk.isOpen()) << kiosk.errorMessage();
    server.dropDatabase(store);
}

TEST(KioskPassword, AHashMadeFromTheStoredSaltAndParametersIsTheStoredHash)
{
    // libsodium returns 0 when it is set up now, 1 when that was done already and -1 on failure,
    // so anything from 0 up will do.
    ASSERT_GE(sodium_init(), 0);
    char stored[crypto_pwhash_STRBYTES];
    // The 11 is the length of "open sesame". The function picks a random salt, so the hash differs
    // from run to run and the expectations are derived from it.
    ASSERT_EQ(crypto_pwhash_str(stored, "open sesame", 11, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    const std::string hash(stored);
    // Everything before the last '$' is what a kiosk gets from the store: algorithm, parameters
    // and salt without the hash.
    const std::string setting = hash.substr(0, hash.rfind('$'));
    EXPECT_EQ(store::passwordHashFor("open sesame", setting), hash);
    EXPECT_NE(store::passwordHashFor("open sesamE", setting), hash);
    // A setting that is empty, still carries its hash, lacks its salt or names another algorithm
    // has to give an empty text, never a hash made from part of it.
    const std::string bad[] = {"", hash, setting.substr(0, setting.rfind('$')), "$argon2id$v=19$m=1,t=1,p=1$c2FsdA",
                               "$scrypt$v=19$m=65536,t=2,p=1" + setting.substr(setting.rfind('$'))};
    for (const std::string& b : bad) {
        SCOPED_TRACE(b);
        EXPECT_EQ(store::passwordHashFor("open sesame", b), "");
    }
}

TEST_F(KioskRole, AGrantRefusesARoleNoGrantLimitsAndASecondGrantChangesNothing)
{
    struct Case
    {
        const char* what;
        std::string role;
        const char* reason;
    };
    // This second role is made here because TearDown knows role_ alone; it is dropped again after
    // the loop.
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
        // Each refusal is checked by its reason as well, since all three give the same code and
        // one could hide another.
        EXPECT_EQ(store::grantKioskRole(owner_, c.role, error), SQLITE_MISUSE);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    TestServer::shared().admin("DROP ROLE " + role_ + "_admin");

    std::string error;
    // A plain file name is not a server's URI, and a file store has no roles to grant anything to.
    EXPECT_EQ(store::grantKioskRole("staff.db", role_, error), SQLITE_MISUSE);

    grant();
    // The second grant meets the tables, functions and policies of the first and must neither fail
    // on them nor change what the role may do, as the punch and the refused password below show.
    grant();
    SQLiteDB kiosk(kiosk_);
    kiosk.lookUpAndPunch("E2");
    EXPECT_EQ(kiosk.resultCode, 0);
    kiosk.setAdminPW("mine now");
    EXPECT_EQ(kiosk.resultCode, SQLITE_AUTH);
}

}
