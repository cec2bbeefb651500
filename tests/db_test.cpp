/*
 * Drives the time clock's store through SQLiteDB and the lower-level Connection, Statement and
 * Transaction, then reads the tables back with separate queries to compare what was shown with
 * what was stored. Tests on EngineTest fixtures run once per engine from the instantiations at the
 * end, while those on FileStoreTest use a SQLite file, since they depend on its hooks, permissions
 * or companion files. A punch moves through three tables: the open record in time_io, a row added
 * to logs_time_io and, for a late scan, a row in late_punches. Results come back as one flat
 * vector of cells, so many checks work by cell counts and offsets.
 */
#include "store/connection.h"
#include "store/db.h"
#include "store/engines/engine.h"
#include "store/failure.h"
#include "tests/support/local_zone.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif
#endif

namespace {

using Cells = std::vector<std::string>;

// A stamp from localStampIn is a pair, date first and time second, and its argument is an offset
// in seconds from now. Offset 0 gives the present local date, the form in which punches are
// stored.
std::string today()
{
    return localStampIn(0)[0];
}

// Gives four cells in the same order as dateIn, timeIn, dateOut and timeOut of SQLiteDB, so the
// two can be compared as whole vectors. An employee without an open record gives an empty vector,
// not four empty cells.
Cells openRecord(const std::string& id)
{
    return sql("select date_in, time_in, date_out, time_out from time_io where id = ?", {id});
}

// Gives five cells for each history row, oldest insertion first, so row n starts at cell 5 * n and
// a size of 10 means two rows. Tests count punches by this size.
Cells history(const std::string& id)
{
    return sql("select date_in, time_in, date_out, time_out, remarks from logs_time_io where id = ? order by rowid",
               {id});
}

// ---------------------------------------------------------------- exe

using ExeTest = EngineTest;

TEST_P(ExeTest, QueryFillsTheGridRowAfterRowAndOtherStatementsEmptyIt)
{
    addEmployee("1", "Ann", "Sales");
    addEmployee("2", "Ben", "Stores");

    SQLiteDB db(currentStore());
    // The grid has no row boundaries: two rows of three columns arrive as six cells, and a reader
    // must know the column count to find a row.
    EXPECT_EQ(db.exe("select id, name, dept from staff order by id"), 0);
    EXPECT_EQ(db.results, (Cells{"1", "Ann", "Sales", "2", "Ben", "Stores"}));

    EXPECT_EQ(db.exe("select id, name, dept from staff where id = 'none'"), 0);
    EXPECT_TRUE(db.results.empty());

    // Fills the grid first, because the emptiness checked after the update would prove nothing on
    // a grid that was already empty. The same is done before the failing statement below.
    db.exe("select id from staff");
    EXPECT_EQ(db.exe("update staff set name = 'Anne' where id = '1'"), 0);
    EXPECT_TRUE(db.results.empty()) << "a refreshing non-query leaves the grid empty";

    db.exe("select id from staff");
    EXPECT_NE(db.exe("select * from no_such_table"), 0);
    EXPECT_TRUE(db.results.empty()) << "a failed refreshing statement leaves the grid empty";
    EXPECT_EQ(db.resultCode, SQLITE_ERROR);
}

// The second argument of exe decides whether the grid is refreshed. With false, the return code
// and resultCode still report the statement, but results must stay as the earlier query left them.
TEST_P(ExeTest, WithoutRefreshTheGridStaysWhateverTheStatementDoes)
{
    addEmployee("1", "Ann", "Sales");
    SQLiteDB db(currentStore());
    db.exe("select id, name, dept from staff");
    const Cells before = db.results;

    const struct { const char* what; const char* statement; int code; } cases[] = {
        {"an update", "update staff set dept = 'Stores'", SQLITE_OK},
        {"a query with rows", "select * from time_io", SQLITE_OK},
        {"a failing statement", "select * from no_such_table", SQLITE_ERROR},
    };
    // The cases share one object, so a grid changed by an earlier statement would also show up in
    // the later ones. The query on time_io does have a row to deliver, the one addEmployee made,
    // and that row must not reach the grid.
    for (const auto& c : cases) {
        EXPECT_EQ(db.exe(c.statement, false), c.code) << c.what;
        EXPECT_EQ(db.results, before) << c.what;
        EXPECT_EQ(db.resultCode, c.code) << c.what;
    }
    EXPECT_EQ(sql("select dept from staff"), Cells{"Stores"}) << "the update without refresh still ran";
}

TEST_P(ExeTest, BoundValuesAreDataNeverSql)
{
    // The quote and bracket would close a text literal if the value were pasted into the
    // statement, and the rest would then drop the table. Bound, it is stored and found again
    // character for character.
    const std::string hostile = "x'); drop table staff; --";
    SQLiteDB db(currentStore());
    EXPECT_EQ(db.exe("insert into staff values (?, ?, ?)", {hostile, "O'Brien", "R&D \"Labs\""}), 0);
    EXPECT_EQ(db.exe("select id, name, dept from staff where id = ?", {hostile}), 0);
    EXPECT_EQ(db.results, (Cells{hostile, "O'Brien", "R&D \"Labs\""}));
    // This query matches nobody and runs without refresh, so the three cells of the query before
    // it must still be there.
    EXPECT_EQ(db.exe("select name from staff where id = ?", false, {"nobody"}), 0);
    EXPECT_EQ(db.results.size(), 3u);
}

// A NULL cell must still take its place in the flat grid. Were it skipped, this row would shrink
// from six cells to three and later cells would be read under the wrong column.
TEST_P(ExeTest, NullCellsArriveAsEmptyTextAndKeepTheRowShape)
{
    sql("insert into time_io values ('7', NULL, '08:00:00', NULL, NULL, 'late')");
    SQLiteDB db(currentStore());
    db.exe("select id, date_in, time_in, date_out, time_out, remarks from time_io");
    EXPECT_EQ(db.results, (Cells{"7", "", "08:00:00", "", "", "late"}));
}

// Runs look-ups, settings, punches and an insert against a folder with no store in it. Reads fall
// back to harmless values, level 0 and a refused password, and the open failure stays visible in
// resultCode.
TEST(ExeMissingStore, AMissingStoreIsNeverMadeAndEveryOperationFails)
{
    TempDir dir;
    SQLiteDB db(currentStore());
    // The operations below report their failed opens on stderr, so the stream is captured to keep
    // the test output readable. The text itself is checked in the next test.
    testing::internal::CaptureStderr();
    db.getStaffInfo("1");
    EXPECT_TRUE(db.results.empty());
    EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN) << "an unreadable store, not an unknown ID";
    EXPECT_EQ(db.getSysPolicyLevel(), 0);
    EXPECT_FALSE(db.isAdminPWValid(""));
    db.updateTimeDate("1");
    EXPECT_EQ(db.punchStatus, 0);
    db.lookUpAndPunch("1");
    EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN);
    db.addStaff("1", "Stores", "Ann");
    EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN);
    testing::internal::GetCapturedStderr();
    // Looks for the store and the companion files SQLite can put beside it: write-ahead log,
    // shared memory and rollback journal. The empty suffix stands for the store file itself.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(std::string("staff.db") + suffix)) << suffix;
}

// A failed open follows the same grid rule as a failed statement: without refresh the grid is
// kept, with refresh it is emptied. The trace must be one line with a fixed beginning.
TEST(ExeMissingStore, OpenFailureIsTracedAndRunsNothing)
{
    TempDir dir;
    SQLiteDB db("no-such-folder/staff.db");
    db.results = {"kept"};

    testing::internal::CaptureStderr();
    const int rc = db.exe("select 1", false);
    const std::string traced = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, SQLITE_CANTOPEN);
    EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN);
    EXPECT_EQ(db.results, Cells{"kept"});
    // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
    // text starts with this prefix.
    EXPECT_EQ(traced.rfind("Can't open database: ", 0), 0u) << traced;
    EXPECT_EQ(traced.back(), '\n');

    testing::internal::CaptureStderr();
    db.exe("select 1");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(db.results.empty());
}

// Constructing the object just records the name and sets the fields to empty values. Other tests
// depend on this when they set punchStatus or install a hook before the first operation opens the
// store.
TEST(Construction, StartsEmpty)
{
    SQLiteDB db("staff.db");
    EXPECT_EQ(db.dbName, "staff.db");
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_EQ(db.punchStatus, 0);
    EXPECT_FALSE(db.calPayOTHoli);
    EXPECT_TRUE(db.calPayDept.empty() && db.calPayRounding.empty());
    EXPECT_TRUE(db.results.empty());
    EXPECT_TRUE(db.dateIn.empty() && db.timeIn.empty() && db.dateOut.empty() && db.timeOut.empty());
    EXPECT_FALSE(std::filesystem::exists("staff.db")) << "construction opens nothing";
}

// ---------------------------------------------------------------- failures in the store's words

// Windows and tools choose their texts from these kinds, whichever engine gave the code.
TEST(FailureKinds, EachEngineReadsItsCodesAsTheStoresOwnWords)
{
    using F = store::Failure;
    // One result code with the kind expected for a file store and for a server store. The two
    // differ in just the last case of the table.
    struct Case
    {
        int code;
        F onFile;
        F onServer;
    };
    const Case cases[] = {
        {SQLITE_OK, F::none, F::none},
        {SQLITE_CONSTRAINT_PRIMARYKEY, F::duplicate, F::duplicate},
        {SQLITE_BUSY_SNAPSHOT, F::busy, F::busy},
        {SQLITE_LOCKED, F::busy, F::busy},
        {SQLITE_READONLY_DBMOVED, F::readOnly, F::readOnly},
        {SQLITE_NOTFOUND, F::notFound, F::notFound},
        {SQLITE_CANTOPEN, F::unavailable, F::unavailable},
        {SQLITE_NOTADB, F::notAStore, F::notAStore},
        {SQLITE_IOERR_WRITE, F::diskError, F::diskError},
        {SQLITE_FULL, F::full, F::full},
        {SQLITE_CORRUPT, F::damaged, F::damaged},
        {SQLITE_AUTH, F::denied, F::denied},
        {SQLITE_NOMEM, F::noMemory, F::noMemory},
        {SQLITE_ERROR, F::cannotRun, F::cannotRun},
        {SQLITE_MISMATCH, F::badValue, F::badValue},
        // Only a server connection can lose a COMMIT's answer; where that is not known it still cannot open.
        {store::engine::commitUnanswered, F::unavailable, F::maybeDone},
    };
    // The store's name selects the engine: a plain path is a file, a postgresql URI a server.
    // Extended SQLite codes must fall back on their primary code, which is the low byte:
    // SQLITE_CONSTRAINT_PRIMARYKEY is 1555, and 1555 - 6 * 256 = 19, SQLITE_CONSTRAINT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(store::failureOf("staff.db", c.code), c.onFile);
        EXPECT_EQ(store::failureOf("postgresql:///staff?host=/tmp", c.code), c.onServer);
    }
}

// Failure kinds are read from the object after the operation. An update that matches no row is no
// SQL error, so updateStaff has to report the missing employee itself for notFound to appear here.
TEST_P(ExeTest, AnIdTakenTwiceIsToldAsADuplicateAndAMissingRowAsNotFound)
{
    SQLiteDB db(currentStore());
    db.addStaff("1", "Sales", "Ann");
    ASSERT_EQ(db.failure(), store::Failure::none);
    db.addStaff("1", "Sales", "Ann again");
    EXPECT_EQ(db.failure(), store::Failure::duplicate);
    db.updateStaff("2", "Bob", "Sales", "7");
    EXPECT_EQ(db.failure(), store::Failure::notFound);
}

// ---------------------------------------------------------------- statement and transaction guards

using GuardTest = EngineTest;

// Collects the first column from wherever the statement stands to its end. A statement that has
// already been stepped therefore gives only its remaining rows, which the next test uses.
std::vector<std::string> stepAll(store::Statement& statement)
{
    std::vector<std::string> cells;
    while (statement.step())
        cells.emplace_back(statement.text(0));
    return cells;
}

// The outer statement stops on A, the same text is then run to its end twice, through another
// Statement and through run, and the outer one must still go on with B and C. Any reuse of
// prepared statements keyed by text has to respect a statement in use.
TEST_P(GuardTest, TwoStatementsOfTheSameTextStepIndependently)
{
    for (const char* id : {"A", "B", "C"})
        addEmployee(id, id, "Shop");
    store::Connection connection(currentStore());
    const std::string everyone = "select id from staff order by id";
    store::Statement outer(connection, everyone);
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(outer.text(0), "A");
    {
        // The same text while the first is half way: it must not take over the first one's place.
        store::Statement inner(connection, everyone);
        EXPECT_EQ(stepAll(inner), (std::vector<std::string>{"A", "B", "C"}));
        std::vector<std::string> viaRun;
        EXPECT_EQ(connection.run(everyone, {}, &viaRun), 0);
        EXPECT_EQ(viaRun, (std::vector<std::string>{"A", "B", "C"}));
    }
    EXPECT_EQ(stepAll(outer), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(outer.code(), 0);
}

TEST_P(GuardTest, AStatementLeftHalfWayStartsAfreshWithoutItsValues)
{
    for (const char* id : {"A", "B"})
        addEmployee(id, id, "Shop");
    store::Connection connection(currentStore());
    // An unbound parameter is NULL, so without a value the condition holds for both rows. If the
    // value B from the first use were still bound, the second run would give B alone, which makes
    // a leak visible in the result.
    const std::string byId = "select id from staff where id >= ?1 or ?1 is null order by id";
    {
        store::Statement first(connection, byId);
        first.bind(1, "B");
        ASSERT_TRUE(first.step());
    }
    std::vector<std::string> rows;
    EXPECT_EQ(connection.run(byId, {}, &rows), 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"A", "B"})) << "the earlier value or place leaked into this run";

    // A statement left half way keeps no read open: the next one sees what another program wrote since.
    {
        store::Statement half(connection, "select id from staff");
        ASSERT_TRUE(half.step());
    }
    // The insert goes through a second connection. The first one then has to count 3, its A and B
    // plus this C; with a read still open from the abandoned statement it would keep the older
    // view and count 2.
    store::Connection other(currentStore());
    ASSERT_EQ(other.run("insert into staff values ('C', 'C', 'Shop')"), 0);
    rows.clear();
    EXPECT_EQ(connection.run("select count(*) from staff", {}, &rows), 0);
    EXPECT_EQ(rows, std::vector<std::string>{"3"});
}

// The first failure of a statement must stay in code(), end the stepping loop and keep later steps
// from running. The same holds when the failure lies in the connection and not in the text.
TEST_P(GuardTest, FailuresAreKeptAndStopTheStatement)
{
    store::Connection connection(currentStore());
    struct Case
    {
        const char* what;
        std::string sql;
        int code;
    };
    // The insert that breaks the constraint brings both rows itself, so it fails on an empty
    // table: the second A collides with the first one in the same statement.
    const Case cases[] = {
        {"no such table", "select * from nowhere", SQLITE_ERROR},
        {"not SQL", "selec 1", SQLITE_ERROR},
        {"refused by a constraint", "insert into staff values ('A', 'x', 'y'), ('A', 'x', 'y')", SQLITE_CONSTRAINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store::Statement statement(connection, c.sql);
        // These statements have no parameters. Binding must neither hide a failure from preparing
        // the statement nor put a code of its own in place of the expected one.
        statement.bind(1, "ignored");
        while (statement.step()) {
        }
        EXPECT_EQ(statement.code(), c.code);
        EXPECT_FALSE(statement.step());
    }

    // A statement on a connection that did not open takes over that connection's code. Callers can
    // thus check the statement alone and still learn that the store was not reachable.
    store::Connection missing("no/such/folder/staff.db");
    store::Statement statement(missing, "select 1");
    EXPECT_NE(statement.code(), 0);
    EXPECT_EQ(statement.code(), missing.openCode());
    EXPECT_FALSE(statement.step());
}

TEST_P(GuardTest, AManyRowQueryGivesEveryRowOnceInOrderWhateverRunsBetweenItsRows)
{
    constexpr int count = 25000; // more than a server hands over in one piece
    // The recursive query counts from 1 to 25000 and inserts each number as an id, so in rowid
    // order the id of a row equals its position. The loop below can then detect a row that is
    // lost, doubled or out of order.
    sql("insert into logs_time_io (id, date_in) with recursive n(i) as (select 1 union all select i + 1 from n"
        " where i < " + std::to_string(count) + ") select cast(i as text), '2024-01-01' from n");
    store::Connection connection(currentStore());
    // The read transaction spans both passes and the statements in between, so all of them work
    // inside one view of the store.
    store::Transaction snapshot(connection, store::Transaction::Kind::read);
    store::Statement rows(connection, "select id, date_in from logs_time_io where date_in = ? order by rowid",
                          store::Statement::Rows::many);
    rows.bind(1, "2024-01-01");
    for (const int pass : {1, 2}) {
        SCOPED_TRACE(pass);
        int expected = 1;
        while (rows.step()) {
            ASSERT_EQ(rows.text(0), std::to_string(expected));
            ASSERT_EQ(rows.columnCount(), 2);
            // Runs another query on the same connection in the middle of the result, at rows 4999,
            // 9998, 14997, 19996 and 24995. The many-row statement has to keep its place although
            // the connection was used for something else.
            if (expected % 4999 == 0) {
                std::vector<std::string> cells;
                ASSERT_EQ(connection.run("select count(*) from staff", {}, &cells), 0);
            }
            ++expected;
        }
        EXPECT_EQ(rows.code(), 0);
        // expected names the next row, so after the last one it stands at 25001 and one less is
        // the number of rows seen. Without this check a result that ended early would pass.
        EXPECT_EQ(expected - 1, count);
        rows.reset(); // and again from the first row, with the same value
    }
}

TEST_P(GuardTest, AReadTransactionSeesOneSnapshotAndAWriteOneIsWholeOrNothing)
{
    store::Connection reader(currentStore());
    store::Connection writer(currentStore());
    // Counts through the reader, so the number shows what that connection may see at this moment
    // and not what the writer knows about its own uncommitted work.
    const auto staffCount = [&] {
        std::vector<std::string> rows;
        reader.run("select count(*) from staff", {}, &rows);
        return rows.at(0);
    };
    {
        store::Transaction snapshot(reader, store::Transaction::Kind::read);
        ASSERT_EQ(snapshot.beginCode(), 0);
        EXPECT_EQ(staffCount(), "0");
        EXPECT_EQ(writer.run("insert into staff values ('A', 'A', 'Shop')"), 0);
        EXPECT_EQ(staffCount(), "0") << "a read transaction must keep its snapshot";
    }
    // The read transaction ended with its scope, so the reader now sees the row that was committed
    // while the snapshot was held.
    EXPECT_EQ(staffCount(), "1");

    {
        // Transaction writes unless told otherwise, and this one goes out of scope without
        // commit(). Its destructor has to undo the insert of B, which leaves the count at 1.
        store::Transaction write(writer);
        ASSERT_EQ(write.beginCode(), 0);
        EXPECT_EQ(writer.run("insert into staff values ('B', 'B', 'Shop')"), 0);
        EXPECT_EQ(staffCount(), "1") << "nobody else sees a write before its commit";
        if (!onServer()) {
            // The write lock of a file is taken at the start: a second writer is turned away at once, not half way.
            store::Connection third(currentStore());
            // Without a waiting time the third connection reports the held lock at once. With one
            // it would wait for a lock that this same thread holds, and that wait could not
            // succeed.
            third.run("pragma busy_timeout = 0");
            store::Transaction refused(third);
            EXPECT_EQ(refused.beginCode(), SQLITE_BUSY);
        }
    }
    EXPECT_EQ(staffCount(), "1") << "a write transaction not committed leaves nothing";
}

// ---------------------------------------------------------------- staff look-up

TEST_P(ExeTest, StaffLookUpMatchesIdsExactly)
{
    addEmployee("7", "Ann", "Stores");
    addEmployee("A1", "Ben", "Sales");
    // IDs are text: a blank before or after, a leading zero or another letter case makes a
    // different ID. An empty entry finds nobody.
    const struct { const char* typed; bool found; } cases[] = {
        {"7", true}, {"7 ", false}, {" 7", false}, {"07", false},
        {"A1", true}, {"a1", false}, {"", false},
    };
    for (const auto& c : cases) {
        SQLiteDB db(currentStore());
        db.getStaffInfo(c.typed);
        EXPECT_EQ(db.results.size(), c.found ? 3u : 0u) << "'" << c.typed << "'";
        // Finding nobody is a success with an empty grid. This separates an unknown ID from a
        // store that could not be read, where the grid is empty too but resultCode is set.
        EXPECT_EQ(db.resultCode, 0);
    }
    SQLiteDB db(currentStore());
    db.getStaffInfo("7");
    EXPECT_EQ(db.results, (Cells{"7", "Ann", "Stores"}));
}

// ---------------------------------------------------------------- punches

using PunchTest = EngineTest;

// Each punch uses a new object, so the choice between signing in and signing out can come from the
// stored open record alone. The record goes from empty to open, to closed, and to open again;
// punchStatus is 1 for a sign-in and 2 for a sign-out.
TEST_P(PunchTest, ShiftsAlternateSignInAndSignOutWithTheirHistoryRows)
{
    addEmployee("7", "Ann", "Stores");
    const std::string day = today();

    SQLiteDB first(currentStore());
    first.updateTimeDate("7");
    EXPECT_EQ(first.punchStatus, 1);
    EXPECT_EQ(first.dateIn, day);
    // A time has the form HH:MM:SS, which is eight characters.
    EXPECT_EQ(first.timeIn.size(), 8u);
    EXPECT_TRUE(first.dateOut.empty() && first.timeOut.empty());
    EXPECT_EQ(openRecord("7"), (Cells{day, first.timeIn, "", ""}));
    EXPECT_EQ(history("7"), (Cells{day, first.timeIn, "", "", ""}));

    SQLiteDB second(currentStore());
    second.updateTimeDate("7");
    EXPECT_EQ(second.punchStatus, 2);
    EXPECT_EQ(second.dateIn, day);
    EXPECT_EQ(second.timeIn, first.timeIn);
    EXPECT_EQ(second.dateOut, day);
    EXPECT_FALSE(second.timeOut.empty());
    const Cells afterSignOut = history("7");
    // A sign-out adds a second history row with both stamps and does not complete the first one.
    // Two rows of five cells make 10, and the second begins at cell 5.
    ASSERT_EQ(afterSignOut.size(), 10u);
    EXPECT_EQ(Cells(afterSignOut.begin() + 5, afterSignOut.end()),
              (Cells{day, first.timeIn, day, second.timeOut, ""}));

    SQLiteDB third(currentStore());
    third.updateTimeDate("7");
    EXPECT_EQ(third.punchStatus, 1);
    EXPECT_TRUE(third.dateOut.empty() && third.timeOut.empty());
    EXPECT_EQ(openRecord("7"), (Cells{day, third.timeIn, "", ""}));
    // The third punch brings the history to 15 cells. The first ten must equal those read after
    // the sign-out: history is added to, and earlier rows are not rewritten.
    const Cells afterThird = history("7");
    ASSERT_EQ(afterThird.size(), 15u);
    EXPECT_EQ(Cells(afterThird.begin(), afterThird.begin() + 10), afterSignOut) << "earlier rows unchanged";
}

TEST_P(PunchTest, SignOutCarriesTheSignInOfAnotherDay)
{
    addEmployee("7", "Ann", "Stores");
    // Opens the record on a fixed earlier date. The sign-out has to take date and time of the
    // sign-in from the record, so that the history row shows a shift across days.
    sql("update time_io set date_in = '2026-12-14', time_in = '22:00:00' where id = '7'");
    SQLiteDB db(currentStore());
    db.updateTimeDate("7");
    EXPECT_EQ(db.punchStatus, 2);
    EXPECT_EQ(history("7"), (Cells{"2026-12-14", "22:00:00", today(), db.timeOut, ""}));
}

// A punch is defined for an empty, an open or a closed record. Other mixtures of filled and empty
// cells give no direction, so the stored cells are loaded and shown but neither table is changed.
TEST_P(PunchTest, IrregularOrMissingOpenRecordWritesNothing)
{
    const struct { const char* what; Cells record; } irregular[] = {
        {"date in without time in", {"2026-12-14", "", "", ""}},
        {"time in without date in", {"", "08:00:00", "", ""}},
        {"out without in", {"", "", "2026-12-14", "17:00:00"}},
        {"date out without time out", {"2026-12-14", "08:00:00", "2026-12-14", ""}},
    };
    for (const auto& c : irregular) {
        // Replaces the open record through SQL, since normal punches do not lead to these
        // mixtures. The five values after the ID are the four stamps and an empty remark.
        sql("delete from time_io");
        sql("insert into time_io values ('7', ?, ?, ?, ?, '')", c.record);
        SQLiteDB db(currentStore());
        db.punchStatus = 2; // what an earlier punch on this object left
        db.updateTimeDate("7");
        // An irregular record leaves punchStatus as it was. Starting from 2 shows this, because a
        // reset to 0 would otherwise go unnoticed.
        EXPECT_EQ(db.punchStatus, 2) << c.what;
        EXPECT_EQ((Cells{db.dateIn, db.timeIn, db.dateOut, db.timeOut}), c.record) << c.what;
        EXPECT_EQ(openRecord("7"), c.record) << c.what;
        EXPECT_TRUE(history("7").empty()) << c.what;
    }

    // The staff row is inserted directly because addEmployee would also make an open record. On a
    // new object the status then stays at its initial 0 and the four stamps stay empty.
    sql("insert into staff values ('8', 'Ben', 'Sales')"); // no open record
    SQLiteDB db(currentStore());
    db.updateTimeDate("8");
    EXPECT_EQ(db.punchStatus, 0);
    EXPECT_TRUE(db.dateIn.empty() && db.timeIn.empty() && db.dateOut.empty() && db.timeOut.empty());
    EXPECT_TRUE(history("8").empty());
}

// Holds lookUpAndPunch to the two-step sequence it combines. For each state of the store both ways
// are run on stores of their own, and the fields of the object and the contents of both tables
// must come out equal.
TEST_P(PunchTest, LookUpAndPunchLeavesWhatGetStaffInfoThenUpdateTimeDateLeave)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& file)> setUp; // on a store with employee 7 (Empty open record)
        const char* id;
    };
    const Case cases[] = {
        {"empty record", [](const std::string&) {}, "7"},
        {"open record", [](const std::string& f) { sql("update time_io set date_in = '2026-12-14', time_in = '08:00:00'", {}, f); }, "7"},
        {"closed record",
         [](const std::string& f) {
             sql("update time_io set date_in = '2026-12-14', time_in = '08:00:00', date_out = '2026-12-14', "
                 "time_out = '16:00:00'", {}, f);
         },
         "7"},
        {"irregular record", [](const std::string& f) { sql("update time_io set time_in = '08:00:00'", {}, f); }, "7"},
        {"no open record", [](const std::string& f) { sql("delete from time_io", {}, f); }, "7"},
        {"unknown ID", [](const std::string&) {}, "8"},
        {"history cannot be written", [](const std::string& f) { sql("drop table logs_time_io", {}, f); }, "7"},
        {"store without tables", [](const std::string& f) { sql("drop table staff", {}, f); }, "7"},
    };
    // The clock moves between the two runs: a time the punch wrote reads the same as any other it wrote.
    const auto stamped = [](Cells cells) {
        // Today's date and clock times become placeholders, except for the two times the cases put
        // in themselves. Keeping 08:00:00 and 16:00:00 readable lets the comparison still tell a
        // carried-over stamp from a newly written one.
        for (auto& cell : cells) {
            if (cell == today())
                cell = "<today>";
            else if (cell.size() == 8 && cell[2] == ':' && cell[5] == ':' && cell != "08:00:00" && cell != "16:00:00")
                cell = "<now>";
        }
        return cells;
    };
    // Builds a store under the given name, puts it into the case's state, punches in one call or
    // in two, and returns everything a caller could observe. Separate files keep the first run
    // from changing the starting state of the second.
    const auto leftBy = [&](const std::string& name, const Case& c, bool oneCall) {
        const std::string file = anotherStore(name);
        makeStore(file);
        sql("insert into staff values ('7', 'Ann', 'Stores')", {}, file);
        sql("insert into time_io values ('7', '', '', '', '', '')", {}, file);
        c.setUp(file);
        SQLiteDB db(file);
        db.punchStatus = 2; // what an earlier punch on this object left
        if (oneCall) {
            db.lookUpAndPunch(c.id);
        } else {
            db.getStaffInfo(c.id);
            // A known ID gives the three cells id, name and department. With fewer, the look-up
            // failed or found nobody, and the sequence stops without a punch.
            if (db.results.size() >= 3)
                db.updateTimeDate(c.id);
        }
        // The tables are read through another object so that results, resultCode and punchStatus
        // of the punching one stay as the punch left them. Where the history table was dropped,
        // this read fails alike in both runs and adds no cells.
        SQLiteDB after(file);
        after.exe("select id, date_in, time_in, date_out, time_out, remarks from time_io");
        Cells store = after.results;
        after.exe("select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid");
        store.insert(store.end(), after.results.begin(), after.results.end());
        return std::make_tuple(db.results, db.resultCode, db.punchStatus,
                               stamped({db.dateIn, db.timeIn, db.dateOut, db.timeOut}), stamped(store));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(leftBy(std::string("one-") + c.what + ".db", c, true),
                  leftBy(std::string("two-") + c.what + ".db", c, false));
    }
}

// Only lookUpAndPunch treats a quick second scan as a repeat, and updateTimeDate does not. Each
// case is therefore run through both, on a new store, with a separate expectation for each.
TEST_P(PunchTest, TheKiosksScanWithinAMinuteOfTheLastPunchShowsItAgainAndWritesNothing)
{
    // Stamps are local clock times: hours away from UTC, a stamp read as UTC would be no repeat at all.
    LocalZone zone("XXX-5");
    // A date and a time this many seconds before now by the store's clock (after it, when negative).
    const auto ago = [](std::optional<int> seconds) -> Cells {
        if (!seconds)
            return {"", ""};
        // localStampIn counts forward from now, hence the minus: 10 seconds ago is an offset of
        // -10, and -120 seconds ago is a stamp two minutes ahead.
        return localStampIn(-*seconds);
    };
    struct Case
    {
        const char* what;
        std::optional<int> signedIn, signedOut; // seconds ago; none: empty
        int status;
        bool repeat; // nothing written, the stored punch shown again
    };
    const int shift = 8 * 3600;
    // The last stamp decides. An age of 59 seconds repeats and 61 does not, which brackets the
    // limit of a minute without depending on the exact second. A stamp ahead of the clock has a
    // negative age and counts as no repeat, so setting the clock back cannot block punching.
    const Case cases[] = {
        {"never punched", {}, {}, 1, false},
        {"signed in this second", 0, {}, 1, true},
        {"signed in 10 s ago", 10, {}, 1, true},
        {"signed in 59 s ago", 59, {}, 1, true},
        {"signed in 61 s ago", 61, {}, 2, false},
        {"signed in yesterday", 86400, {}, 2, false},
        {"signed out 5 s ago", shift, 5, 2, true},
        {"signed out 59 s ago", shift, 59, 2, true},
        {"signed out 61 s ago", shift, 61, 1, false},
        {"the sign-out is the last punch, even before a recent sign-in", 10, 120, 1, false},
        {"sign-in stamped after now: the clock was set back", -120, {}, 2, false},
        {"sign-out stamped after now", shift, -120, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The punch alone keeps the plain state machine: open signs out, anything else signs in.
        const int alone = c.signedIn && !c.signedOut ? 2 : 1;
        for (const bool kiosk : {true, false}) {
            // The previous round may have written to the store. Starting from a new one means that
            // the history size below counts this punch alone.
            removeStore();
            makeStore();
            addEmployee("7", "Ann", "Stores");
            Cells record = ago(c.signedIn);
            const Cells out = ago(c.signedOut);
            record.insert(record.end(), out.begin(), out.end());
            sql("update time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ?", record);

            SQLiteDB db(currentStore());
            if (kiosk)
                db.lookUpAndPunch("7");
            else
                db.updateTimeDate("7");

            EXPECT_EQ(db.resultCode, 0);
            EXPECT_EQ(db.punchRepeated, kiosk && c.repeat) << "the kiosk says when nothing new was recorded";
            const Cells stored = openRecord("7");
            EXPECT_EQ((Cells{db.dateIn, db.timeIn, db.dateOut, db.timeOut}), stored) << "shows what is stored";
            // A repeat still has to fill the display as a punch does, with the staff data, the
            // status and the stored stamps, while the record and the history stay untouched.
            if (kiosk && c.repeat) {
                EXPECT_EQ(db.results, (Cells{"7", "Ann", "Stores"}));
                EXPECT_EQ(db.punchStatus, c.status);
                EXPECT_EQ(stored, record);
                EXPECT_TRUE(history("7").empty());
            } else {
                EXPECT_EQ(db.punchStatus, kiosk ? c.status : alone) << (kiosk ? "kiosk" : "punch alone");
                EXPECT_NE(stored, record);
                EXPECT_EQ(history("7").size(), 5u);
            }
        }
    }
}

// ---------------------------------------------------------------- late punches

/// A scan time that many seconds before now by this process's clock, as an entrance's journal keeps it.
std::string scanAgo(long long seconds)
{
    const Cells stamp = localStampIn(-seconds);
    // Joins the stamp to the form YYYY-MM-DD HH:MM:SS. Tests split it again at fixed places:
    // characters 0 to 9 are the date, and the time starts at 11.
    return stamp[0] + " " + stamp[1];
}

// Gives five cells for each late punch, ordered by punch ID. Scan date and time are joined to the
// form scanAgo returns, so a stored scan can be compared with the text that was sent.
Cells latePunches()
{
    return sql("select punch_id, id, scan_date || ' ' || scan_time, kind, status from late_punches order by punch_id");
}

// Sends a sign-in and a sign-out under their own punch IDs, sends both again, and then checks how
// lateness is shown. The punch ID is what makes a resend recognisable, since time and employee
// alone are not passed as its identity.
TEST_P(PunchTest, LatePunchesAreAppliedAtTheirScanTimeOnceAndShownAsLate)
{
    LocalZone zone("XXX-5");
    addEmployee("7", "Ann", "Stores");
    const std::string in = scanAgo(3 * 3600);
    const std::string out = scanAgo(2 * 3600);

    SQLiteDB db(currentStore());
    db.lookUpAndPunchLate("7", in, "k1-0001");
    ASSERT_EQ(db.resultCode, 0);
    EXPECT_EQ(db.results, (Cells{"7", "Ann", "Stores"}));
    EXPECT_EQ(db.punchStatus, 1);
    EXPECT_EQ((Cells{db.dateIn + " " + db.timeIn, db.dateOut, db.timeOut}), (Cells{in, "", ""}));
    db.lookUpAndPunchLate("7", out, "k1-0002");
    ASSERT_EQ(db.resultCode, 0);
    EXPECT_EQ(db.punchStatus, 2);
    EXPECT_EQ((Cells{db.dateIn + " " + db.timeIn, db.dateOut + " " + db.timeOut}), (Cells{in, out}));
    // Two rows of five cells, stamped with the scan times of three and two hours ago and not with
    // the time of arrival. The remark cells stay empty, so lateness has to be added when the rows
    // are read.
    const Cells stored = history("7");
    EXPECT_EQ(stored, (Cells{in.substr(0, 10), in.substr(11), "", "", "", in.substr(0, 10), in.substr(11),
                             out.substr(0, 10), out.substr(11), ""}))
        << "the history's own columns keep nothing but the stamps";

    // A resend, as after a lost answer: nothing new, and the punch's own result again.
    for (const auto& [punchId, status, shown] : {std::make_tuple("k1-0001", 1, Cells{in, ""}),
                                                 std::make_tuple("k1-0002", 2, Cells{in, out})}) {
        SCOPED_TRACE(punchId);
        SQLiteDB again(currentStore());
        // By now the open record is closed. Resending the first ID must still give status 1 and a
        // sign-in without a sign-out, the result that punch had, and not the present state of the
        // record.
        again.lookUpAndPunchLate("7", punchId == std::string("k1-0001") ? in : out, punchId);
        EXPECT_EQ(again.resultCode, 0);
        EXPECT_EQ(again.punchStatus, status);
        EXPECT_EQ((Cells{again.dateIn + " " + again.timeIn, again.dateOut.empty() ? "" : again.dateOut + " " + again.timeOut}),
                  shown);
    }
    EXPECT_EQ(history("7"), stored);
    // The fourth cell says what the scan did and the fifth is the status, 1 or 2, that a resend
    // reports again. Two entries after four calls show that the resends added none.
    EXPECT_EQ(latePunches(), (Cells{"k1-0001", "7", in, "in", "1", "k1-0002", "7", out, "out", "2"}));

    // The Logs page and the console's department view say which stamps came late; a live punch stays plain.
    SQLiteDB live(currentStore());
    // The late punches left a closed record, so this live punch signs in and adds a third history
    // row, one without a late mark.
    live.updateTimeDate("7");
    ASSERT_EQ(live.punchStatus, 1);
    SQLiteDB logs(currentStore());
    logs.getLogsTimeDate("7", "2000-01-01", "2999-12-31", 0);
    // The log view gives six cells for a row, so three rows make 18 and the remarks stand at 5, 11
    // and 17. The second row has both marks because it repeats the late sign-in beside the late
    // sign-out.
    ASSERT_EQ(logs.results.size(), 18u);
    EXPECT_EQ((Cells{logs.results[5], logs.results[11], logs.results[17]}),
              (Cells{"late in", "late in, late out", ""}));
    // Puts the late stamps back into the open record together with a remark. The views for a
    // department must recognise the stamps as late and add their mark after the existing remark,
    // separated by a semicolon.
    sql("update time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ?, remarks = 'sick'",
        {in.substr(0, 10), in.substr(11), out.substr(0, 10), out.substr(11)});
    logs.getLogsTimeDate("", "2000-01-01", "2999-12-31", 0, "Stores");
    EXPECT_EQ(logs.results, (Cells{"Ann", "Stores", in.substr(0, 10), in.substr(11), out.substr(0, 10),
                                   out.substr(11), "sick; late in, late out"}));
    logs.getDeptOpenRecords("Stores", "2000-01-01", "2999-12-31", 1);
    ASSERT_EQ(logs.results.size(), 8u);
    EXPECT_EQ(logs.results[7], "sick; late in, late out");
}

// A refused late punch reports SQLITE_MISMATCH and changes none of the three tables. Nothing is
// kept under its punch ID either.
TEST_P(PunchTest, ALatePunchOutsideTheLastThreeDaysOrOfNoTimeIsRefusedWhole)
{
    LocalZone zone("XXX-5");
    addEmployee("7", "Ann", "Stores");
    struct Case
    {
        const char* what;
        std::string scan;
        const char* punchId;
    };
    // The bounds are tested two minutes to either side, which leaves room for the time the test
    // itself takes. 72 hours are 259200 seconds: a scan 259320 seconds old is refused here, and
    // one 259080 seconds old is accepted below. The short shape is a valid scan with its seconds
    // cut off.
    const Case cases[] = {
        {"in the future", scanAgo(-120), "p1"},
        {"older than 72 hours", scanAgo(72 * 3600 + 120), "p2"},
        {"no date", "2026-02-30 08:00:00", "p3"},
        {"another shape", scanAgo(60).substr(0, 16), "p4"},
        {"no punch id", scanAgo(60), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SQLiteDB db(currentStore());
        db.lookUpAndPunchLate("7", c.scan, c.punchId);
        EXPECT_EQ(db.resultCode, SQLITE_MISMATCH);
        EXPECT_EQ(openRecord("7"), (Cells{"", "", "", ""}));
        EXPECT_TRUE(history("7").empty());
        EXPECT_TRUE(latePunches().empty());
    }
    SQLiteDB db(currentStore());
    db.lookUpAndPunchLate("7", scanAgo(72 * 3600 - 120), "p5");
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_EQ(db.punchStatus, 1) << "just inside the three days";
    // An unknown employee is no error, just as in a plain look-up, but nothing is noted for the
    // scan. The five cells that follow are the single row of p5.
    db.lookUpAndPunchLate("8", scanAgo(60), "p6");
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_TRUE(db.results.empty()) << "nobody has that ID";
    EXPECT_EQ(latePunches().size(), 5u);
}

// The direction is decided by comparing the scan time with the stored stamps, not with the present
// time. Each scan here is 600 seconds old, so a stamp with a larger number lies before it and one
// with a smaller number after it.
TEST_P(PunchTest, ALatePunchSignsInOrOutByTheRecordItMeetsAndItsScanTime)
{
    LocalZone zone("XXX-5");
    struct Case
    {
        const char* what;
        std::optional<int> signedIn, signedOut; // seconds ago; none: empty
        int scan;                               // seconds ago
        const char* kind;
        int status;
    };
    // For the double scan, 640 - 600 leaves 40 seconds, which is under a minute and therefore a
    // repeat; 661 - 600 leaves 61, which signs out. A stamp 300 seconds old is later than the
    // scan, and the late punch must not overwrite it.
    const Case cases[] = {
        {"never punched", {}, {}, 600, "in", 1},
        {"signed in before the scan", 3600, {}, 600, "out", 2},
        {"signed out before the scan", 7200, 3600, 600, "in", 1},
        {"signed in 40 s before the scan: a double scan", 640, {}, 600, "repeat", 1},
        {"signed out 59 s before the scan", 7200, 659, 600, "repeat", 2},
        {"signed in 61 s before the scan", 661, {}, 600, "out", 2},
        {"signed in after the scan, at another entrance", 300, {}, 600, "after", 0},
        {"signed out after the scan", 7200, 300, 600, "after", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeStore();
        makeStore();
        addEmployee("7", "Ann", "Stores");
        const auto ago = [](std::optional<int> seconds) { return seconds ? localStampIn(-*seconds) : Cells{"", ""}; };
        Cells record = ago(c.signedIn);
        const Cells out = ago(c.signedOut);
        record.insert(record.end(), out.begin(), out.end());
        sql("update time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ?", record);

        SQLiteDB db(currentStore());
        db.lookUpAndPunchLate("7", scanAgo(c.scan), "p");
        ASSERT_EQ(db.resultCode, 0);
        EXPECT_EQ(db.punchStatus, c.status);
        // Only in and out change the open record and add a history row. Both consequences are tied
        // to this one flag, so a punch that did just one of the two would fail.
        const bool written = c.kind == std::string("in") || c.kind == std::string("out");
        EXPECT_EQ(history("7").size(), written ? 5u : 0u);
        EXPECT_EQ(openRecord("7") == record, !written);
        EXPECT_EQ((Cells{db.dateIn, db.timeIn, db.dateOut, db.timeOut}), openRecord("7")) << "shows what is stored";
        // The scan is noted under its punch ID even when it was a repeat or came after a newer
        // stamp. Cell 3 is its kind.
        const Cells kept = latePunches();
        ASSERT_EQ(kept.size(), 5u);
        EXPECT_EQ(kept[3], c.kind);
    }
}

// The open record and the history row belong to one transaction. With inserts into the history
// refused, the change to the record has to disappear too, and status 0 tells the caller that
// nothing was punched.
TEST_P(PunchTest, FailedHistoryWriteLeavesNoHalfPunch)
{
    addEmployee("7", "Ann", "Stores");
    refuseInserts("logs_time_io", "7");

    SQLiteDB db(currentStore());
    db.updateTimeDate("7");
    EXPECT_EQ(db.punchStatus, 0);
    EXPECT_NE(db.resultCode, 0);
    EXPECT_EQ(openRecord("7"), (Cells{"", "", "", ""})) << "the open record update was rolled back";
    EXPECT_TRUE(history("7").empty());
}

// A punch that meets a lock has to wait for it and then run once, not give up and not record
// twice. Each case uses its own employee, because the store is kept between them and one history
// row is expected for each.
TEST_P(PunchTest, PunchWaitsForAnotherWritersLockAndIsRecordedOnce)
{
    struct Case
    {
        const char* what;
        const char* id;
        void (SQLiteDB::*punch)(std::string);
    };
    const Case cases[] = {
        {"punch alone", "7", &SQLiteDB::updateTimeDate},
        {"the kiosk's look-up and punch", "8", &SQLiteDB::lookUpAndPunch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        addEmployee(c.id, "Ann", "Stores");
        // Tells the main thread that the lock is really held. Without it the punch could run
        // before the other thread has begun its transaction, and the test would pass without any
        // waiting.
        std::atomic<bool> locked{false};
        const std::string store = currentStore();
        std::thread console([&] {
            // A file's write lock holds the whole store; a server's, the employee's open record.
            store::Connection other(store);
            store::Transaction transaction(other);
            // The statement changes nothing that matters, but as a write to this employee's row it
            // takes the row lock on a server, where beginning a transaction alone would not be
            // enough.
            other.run("update time_io set remarks = '' where id = ?", {c.id});
            locked = true;
            // Holds the lock for a second, so that the punch started meanwhile meets it and has to
            // wait for the commit.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            transaction.commit();
        });
        while (!locked)
            std::this_thread::yield();

        SQLiteDB db(currentStore());
        (db.*c.punch)(c.id);
        console.join();

        EXPECT_EQ(db.resultCode, 0);
        EXPECT_EQ(db.punchStatus, 1);
        EXPECT_EQ(history(c.id).size(), 5u) << "exactly one history row";
        EXPECT_EQ(openRecord(c.id)[0], today());
    }
}

// Makes a second kiosk punch the same ID just after the first one's commit, before it returns.
class PunchRightAfterCommit
{
public:
    // sqlite3_auto_extension registers a function that SQLite calls for every connection opened in
    // this process from now on. The object must therefore exist before the punch opens its
    // connection, which SQLiteDB does inside the operation and not in its constructor.
    explicit PunchRightAfterCommit(std::string id)
    {
        id_ = std::move(id);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&PunchRightAfterCommit::onOpen));
    }
    ~PunchRightAfterCommit()
    {
        // The registration is process-wide and would outlive this object, so it has to be
        // cancelled here or connections of later tests would be traced as well.
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&PunchRightAfterCommit::onOpen));
    }
    // Stays 0 until the second punch has run, so a value of 2 also proves that the hook was
    // reached.
    static int secondStatus() { return status_; }

private:
    static int onOpen(sqlite3* db, const char**, const void*)
    {
        // The profile event reports a statement when it has finished, which for a COMMIT is after
        // its changes became visible to others. The last argument, the context for the callback,
        // is null; the callback works from the static members.
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &PunchRightAfterCommit::statementDone, nullptr);
        return SQLITE_OK;
    }
    // Called as each statement finishes; after a COMMIT the lock is free for the other kiosk.
    static int statementDone(unsigned, void*, void* statement, void*)
    {
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!fired_ && text != nullptr && std::string(text) == "COMMIT") {
            // Has to be set before the second punch. That punch opens a traced connection too, and
            // its own COMMIT would otherwise start a third punch, and so on without end.
            fired_ = true;
            SQLiteDB other(currentStore());
            other.updateTimeDate(id_);
            status_ = other.punchStatus;
        }
        return 0;
    }
    // Static because SQLite calls plain functions that have no object. fired_ is not reset, so the
    // second punch happens once in a process, whatever number of objects is made.
    static inline std::string id_;
    static inline bool fired_ = false;
    static inline int status_ = 0;
};

using FileStoreTest = StoreTest;

TEST_F(FileStoreTest, EachPunchShowsWhatItWroteEvenWhenAnotherFollowsAtOnce)
{
    addEmployee("7", "Ann", "Stores");
    SQLiteDB db(currentStore());
    {
        // The inner scope limits the hook to this one punch. When updateTimeDate returns, the
        // other kiosk has already signed out in the same store.
        PunchRightAfterCommit other("7");
        db.updateTimeDate("7");
        ASSERT_EQ(PunchRightAfterCommit::secondStatus(), 2) << "the other kiosk signed out right after";
    }
    // The store now holds a closed record, yet the first object must show its own sign-in without
    // a sign-out. Reading the record again after the commit would show the other kiosk's stamps.
    // Ten history cells confirm that both punches were written.
    const Cells stored = openRecord("7");
    EXPECT_EQ(db.punchStatus, 1);
    EXPECT_EQ(db.dateIn, stored[0]);
    EXPECT_EQ(db.timeIn, stored[1]);
    EXPECT_EQ(db.dateOut, "") << "a sign-in is shown with an open record";
    EXPECT_EQ(db.timeOut, "");
    EXPECT_EQ(history("7").size(), 10u);
}

#ifdef __linux__
/// While alive, file permissions bind this thread as they bind any user, even when it runs as root.
class PermissionsBind
{
public:
    // Takes the capabilities that let root ignore file modes out of the thread's effective set. If
    // the present set cannot be read or the new one is refused, active_ stays false and the
    // destructor changes nothing.
    PermissionsBind()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Version 3 of the interface spreads the capabilities over two structures of 32 bits each,
        // hence the arrays of two. The zeroed pid in header_ means the calling thread.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~PermissionsBind()
    {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    // A copy would put the capabilities back when it is destroyed, while the original is still
    // meant to hold them down.
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// Between two punches of a running kiosk an administrator may move the store away and back, delete it,
// put an earlier copy in its place (by a rename or by copying over it), or make it read-only and then
// writable again. Nothing is open between punches, so every punch reported as recorded is in the store
// that the name gives afterwards, that store is whole, and no program makes a store or leaves files
// behind that keep one unwritable.
TEST_F(FileStoreTest, FileChangesBetweenPunchesLoseNoRecordedPunch)
{
    namespace fs = std::filesystem;
    // VACUUM INTO writes a complete copy into one file, including changes that still stand in the
    // write-ahead log. It refuses a target that already has content, which is why copy.db is
    // removed before each case.
    const auto copyStore = [](const std::string& from, const std::string& to) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(from.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, ("VACUUM INTO '" + to + "'").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    // As an administrator puts it right: the store file alone.
    const auto setWritable = [](bool on) {
        fs::permissions("staff.db", fs::perms::owner_write | fs::perms::group_write,
                        on ? fs::perm_options::add : fs::perm_options::remove);
    };
    // Lives outside the cases because one change creates it and the limit has to last beyond that
    // call, through the punches that follow. It is released at the start of the next case.
    std::unique_ptr<PermissionsBind> bind;
    // Describes one file change between three rounds of five punches. After moving the store away
    // and back, for example, the first and third rounds count and the second fails, so ten punches
    // must be found at the end.
    struct Case
    {
        const char* what;
        std::function<void()> change; // after the first punches
        std::function<void()> after;  // after the second punches
        bool secondRecorded;          // whether the punches in between are recorded
        bool firstKept;               // whether the first punches stay in the store under the name
        bool storeAtEnd;
    };
    const Case cases[] = {
        {"moved away and back", [] { fs::rename("staff.db", "away.db"); }, [] { fs::rename("away.db", "staff.db"); },
         false, true, true},
        {"deleted", [] { removeStore(); }, [] {}, false, false, false},
        {"replaced by an earlier copy with mv", [] { fs::rename("copy.db", "staff.db"); }, [] {}, true, false, true},
        {"replaced in place by cp of an earlier copy",
         [] { fs::copy_file("copy.db", "staff.db", fs::copy_options::overwrite_existing); }, [] {}, true, false,
         true},
        {"made read-only, then writable again",
         [&] {
             bind = std::make_unique<PermissionsBind>();
             setWritable(false);
         },
         [&] { setWritable(true); },
         false, true, true},
    };
    int nextId = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the store is removed and made again, so that this setup runs with the
        // thread's full rights.
        bind.reset();
        removeStore();
        removeStore("copy.db");
        makeStore();
        for (int i = 0; i < 30; ++i)
            addEmployee("E" + std::to_string(i), "Name " + std::to_string(i), "Stores");
        copyStore("staff.db", "copy.db");

        // Each punch is another employee's sign-in, so every recorded one leaves its own history row.
        std::vector<std::string> recorded;
        const auto punch = [&](bool expectRecorded) {
            for (int n = 0; n < 5; ++n) {
                // The counter runs on through the cases and wraps at 30. A case makes 15 punches,
                // so no employee punches twice in one store: the first case uses E0 to E14, the
                // second E15 to E29. A second scan would be a repeat and leave no history row.
                const std::string id = "E" + std::to_string(nextId++ % 30);
                SQLiteDB db(currentStore());
                db.lookUpAndPunch(id);
                // Both conditions are needed: code 0 with status 0 also occurs, for instance when
                // nobody has the ID.
                const bool wasRecorded = db.resultCode == 0 && db.punchStatus != 0;
                EXPECT_EQ(wasRecorded, expectRecorded) << id;
                if (wasRecorded)
                    recorded.push_back(id);
            }
        };
        punch(true);
        // Where the store is deleted or replaced by the copy made before the punches, the first
        // round goes with it, so those IDs are no longer expected.
        if (!c.firstKept)
            recorded.clear();
        c.change();
        punch(c.secondRecorded);
        if (!c.secondRecorded) {
            EXPECT_TRUE(!fs::exists("staff.db") || bind) << "a missing store is never made anew";
            EXPECT_FALSE(fs::exists("staff.db-wal") && !fs::exists("staff.db")) << "no companion files without a store";
        }
        c.after();
        punch(c.storeAtEnd);

        ASSERT_EQ(fs::exists("staff.db"), c.storeAtEnd);
        if (!c.storeAtEnd)
            continue;
        EXPECT_EQ(sql("pragma integrity_check"), (Cells{"ok"}));
        // std::includes needs both ranges sorted in the same order. The IDs are plain ASCII, for
        // which SQLite's default text order agrees with the order of std::string.
        std::vector<std::string> inHistory = sql("select id from logs_time_io order by id");
        std::sort(recorded.begin(), recorded.end());
        EXPECT_TRUE(std::includes(inHistory.begin(), inHistory.end(), recorded.begin(), recorded.end()))
            << "every punch reported as recorded is in the store";
        // Together with the inclusion above, equal sizes mean that the history holds exactly the
        // recorded punches. A punch that was reported as failed but written all the same would
        // make it longer.
        EXPECT_EQ(inHistory.size(), recorded.size()) << "and nothing else";
    }
}

// A check may read a store its user cannot write; where it may write, it leaves no WAL behind.
TEST_F(FileStoreTest, AReaderOpensAStoreItCannotWriteAndLeavesNoWalWhereItCan)
{
    namespace fs = std::filesystem;
    addEmployee("A", "A", "Shop");
    // Returns the count as text, or the code of the failure in the same string, so that a failed
    // query shows its code in the test's message.
    const auto staffRows = [](store::Connection& connection) {
        std::vector<std::string> rows;
        const int rc = connection.run("select count(*) from staff", {}, &rows);
        return rc == 0 ? rows.at(0) : "failed " + std::to_string(rc);
    };
    {
        // The scope closes this connection before the companion files are looked for. While it is
        // open they may well exist.
        store::Connection reader("staff.db", store::Connection::Open::readOnly);
        EXPECT_EQ(staffRows(reader), "1");
    }
    EXPECT_FALSE(fs::exists("staff.db-wal")) << "the last close folds the WAL into the file";
    EXPECT_FALSE(fs::exists("staff.db-shm"));

    fs::permissions("staff.db", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // From here to the end of the test the missing write permission holds even for root, who could
    // otherwise still write to the file.
    PermissionsBind bind;
    store::Connection writer("staff.db");
    EXPECT_EQ(writer.openCode(), SQLITE_READONLY) << "a program's connection refuses a store it cannot write";
    store::Connection reader("staff.db", store::Connection::Open::readOnly);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(staffRows(reader), "1");
    // The mode of the connection is enforced on statements as well: reading works, and an insert
    // through it must fail.
    EXPECT_NE(reader.run("insert into staff values ('B', 'B', 'Shop')"), 0);
    store::Connection missing("none.db", store::Connection::Open::readOnly);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(fs::exists("none.db")) << "a reader never makes a store";
}
#endif

// ---------------------------------------------------------------- settings

using SettingsTest = EngineTest;

// Compares what was typed with the stored value in both directions. The text in config must not
// contain the password, and a blank more, another letter case or a missing last character must be
// refused.
TEST_P(SettingsTest, PasswordIsCheckedExactlyAndNeverStoredAsTyped)
{
    SQLiteDB db(currentStore());
    db.setAdminPW("Secret-42");
    EXPECT_EQ(db.resultCode, 0);
    const std::string stored = sql("select value from config where key = 'adminpw'")[0];
    EXPECT_EQ(stored.find("Secret-42"), std::string::npos);
    // The string that libsodium makes for a password starts with the name of its algorithm and
    // carries its salt and cost settings, so config needs no further columns for them.
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;

    const struct { const char* typed; bool valid; } cases[] = {
        {"Secret-42", true}, {"Secret-42 ", false}, {" Secret-42", false},
        {"secret-42", false}, {"SECRET-42", false}, {"", false}, {"Secret-4", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLiteDB(currentStore()).isAdminPWValid(c.typed), c.valid) << "'" << c.typed << "'";

    db.setAdminPW("new one");
    EXPECT_TRUE(db.isAdminPWValid("new one"));
    EXPECT_FALSE(db.isAdminPWValid("Secret-42"));
    EXPECT_NE(sql("select value from config where key = 'adminpw'")[0], stored) << "a fresh salt each time";
}

// An empty password is turned down before anything is written, whether or not one was set earlier.
// The refusal has its own code, SQLITE_MISUSE, and leaves no old query result in the grid.
TEST_P(SettingsTest, AnEmptyPasswordIsRefusedAndTheStoredOneKept)
{
    const struct { const char* what; const char* statement; } stores[] = {
        {"a password set", "select 1"},
        {"no password yet", "update config set value = '' where key = 'adminpw'"},
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.what);
        SQLiteDB(currentStore()).setAdminPW("Secret-42");
        // The first statement changes nothing and keeps the password just set. The second blanks
        // it, as in a store where none was chosen yet.
        sql(store.statement);
        const Cells before = sql("select value from config where key = 'adminpw'");

        SQLiteDB db(currentStore());
        // Puts rows into the grid so that the refusal can be seen to empty it.
        db.exe("select * from config");
        ASSERT_FALSE(db.results.empty());
        db.setAdminPW("");
        EXPECT_EQ(db.resultCode, SQLITE_MISUSE);
        EXPECT_TRUE(db.results.empty());
        EXPECT_EQ(sql("select value from config where key = 'adminpw'"), before);
        EXPECT_FALSE(db.isAdminPWValid(""));
    }

    // A blank is a character like any other.
    SQLiteDB db(currentStore());
    db.setAdminPW(" ");
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_TRUE(db.isAdminPWValid(" "));
    EXPECT_FALSE(db.isAdminPWValid(""));
}

// What earlier versions stored for two empty fields in Set Admin Password: the empty entry opens nothing.
TEST_P(SettingsTest, AnEmptyPasswordStoredEarlierOpensNothing)
{
    char hash[crypto_pwhash_STRBYTES];
    // sodium_init returns 0 the first time, 1 when the library is already initialised and a
    // negative value on failure, so only the last is an error here.
    ASSERT_EQ(sodium_init() < 0, false);
    // This is a valid hash of the empty password, which a plain verification of an empty entry
    // would accept. The refusal must therefore depend on the entry being empty and not on the
    // stored value.
    ASSERT_EQ(crypto_pwhash_str(hash, "", 0, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE), 0);
    sql("update config set value = ? where key = 'adminpw'", {hash});
    EXPECT_FALSE(SQLiteDB(currentStore()).isAdminPWValid(""));
    EXPECT_FALSE(SQLiteDB(currentStore()).isAdminPWValid(" "));
}

TEST_P(SettingsTest, NoUsablePasswordRowAcceptsNothing)
{
    // The statements act one after the other on the same store, from no password through a plain
    // text value to a missing row. The text in the second case equals what is typed, so a simple
    // comparison instead of a hash check would wrongly accept it.
    const struct { const char* what; const char* statement; } cases[] = {
        {"new store without a password", "select 1"},
        {"a value that is not a hash", "update config set value = 'Secret-42' where key = 'adminpw'"},
        {"a row that is missing", "delete from config where key = 'adminpw'"},
    };
    for (const auto& c : cases) {
        sql(c.statement);
        EXPECT_FALSE(SQLiteDB(currentStore()).isAdminPWValid("Secret-42")) << c.what;
        EXPECT_FALSE(SQLiteDB(currentStore()).isAdminPWValid("")) << c.what;
    }
    SQLiteDB db(currentStore());
    // Setting a password updates the existing row. Here that row was deleted, so the call has
    // nothing to change.
    db.setAdminPW("x");
    EXPECT_TRUE(sql("select * from config where key = 'adminpw'").empty()) << "the row is never inserted";
}

// The level is stored as the text given and turned into a number on reading. Leading blanks and a
// sign are accepted, reading stops at the first other character, as in 3a, and text without
// leading digits counts as 0.
TEST_P(SettingsTest, PolicyLevelIsReadAsLeadingDecimalDigits)
{
    const struct { const char* stored; int level; } cases[] = {
        {"3", 3}, {"  3", 3}, {"3a", 3}, {"+5", 5}, {"-2", -2}, {"8", 8}, {"12", 12},
        {"", 0}, {"abc", 0}, {" x3", 0}, {"99999999999999999999", 2147483647},
    };
    for (const auto& c : cases) {
        SQLiteDB(currentStore()).setSysPolicyLevel(c.stored);
        EXPECT_EQ(sql("select value from config where key = 'syspolicy'")[0], c.stored);
        EXPECT_EQ(SQLiteDB(currentStore()).getSysPolicyLevel(), c.level) << "'" << c.stored << "'";
    }
    // Without the row the level reads as 0, and setting it does not bring the row back, the same
    // rule as for the password.
    sql("delete from config where key = 'syspolicy'");
    EXPECT_EQ(SQLiteDB(currentStore()).getSysPolicyLevel(), 0);
    SQLiteDB(currentStore()).setSysPolicyLevel("4");
    EXPECT_TRUE(sql("select * from config where key = 'syspolicy'").empty()) << "the row is never inserted";
}

TEST_P(SettingsTest, NewStoreStartsAtPolicyLevelOne)
{
    EXPECT_EQ(SQLiteDB(currentStore()).getSysPolicyLevel(), 1);
    // The journal mode is a setting of a SQLite file and has no counterpart on a server, so this
    // check is left out there.
    if (!onServer()) {
        EXPECT_EQ(sql("pragma journal_mode")[0], "wal");
    }
}

// Each of the four suites is run for the engines that bothEngines() gives, with engineName
// supplying the last part of the test name. A new suite built on EngineTest needs a line here too,
// since its TEST_P bodies do not run without one.
INSTANTIATE_TEST_SUITE_P(Engines, ExeTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, GuardTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, PunchTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, SettingsTest, bothEngines(), engineName);

}
