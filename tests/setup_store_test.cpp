/*
 * Runs the setup tool as a separate process against stores in the working directory and checks the
 * exit status, the messages and the files it leaves for backup, restore, check, copy and help.
 * SetupBackupTest builds a large store before each test, so that writers, kills and open
 * connections can overlap a run. The usual path is to read history() first, run the tool, then
 * compare the result with those rows, through expectSoundCopy() where a writer or a kill was
 * involved. The damage functions and makeSoundStore() give the broken and small stores for the
 * refusal and check tests.
 */
#include "store/db.h"
#include "tests/support/setup_tool_run.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace setuptool;

/// Every history row with its rowid, in rowid order.
std::vector<std::string> history(const std::string& file)
{
    // The result is flat, one string for each cell: the rowid and the six columns of logs_time_io
    // make seven strings per row. Tests divide by 7 to get rows, and compare a prefix of the
    // vector to show that older rows are untouched.
    return sql("select rowid, * from logs_time_io order by rowid", {}, file);
}

/// A store of 60 employees with 30,000 history rows, so a copy takes long enough to meet a writer.
class SetupBackupTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        std::string script = "begin;";
        for (int e = 0; e < 60; ++e) {
            const std::string id = std::to_string(1000 + e);
            script += "insert into staff values ('" + id + "', 'Name " + id + "', 'Dept');";
            script += "insert into time_io values ('" + id + "', '', '', '', '', '');";
        }
        // i runs from 0 to 29999, so 30,000 rows are spread evenly as 500 per employee: i = 0 goes
        // to 1000, i = 59 to 1059 and i = 60 to 1000 again.
        script += "with recursive n(i) as (select 0 union all select i + 1 from n where i < 29999)"
                  " insert into logs_time_io select 1000 + i % 60, '2024-01-01', '08:00:00', '2024-01-01',"
                  " '16:00:00', '' from n;";
        // Each open record as the last punch left it, so every record agrees with the history.
        script += "update time_io set date_in = '2024-01-01', time_in = '08:00:00', date_out = '2024-01-01',"
                  " time_out = '16:00:00';";
        script += "commit;";
        execScript("staff.db", script);
        // Every second employee punches once through the store's own code. That adds 30 history
        // rows, which is why the tests expect 30,030 and not 30,000.
        for (int e = 0; e < 60; e += 2)
            SQLiteDB("staff.db").updateTimeDate(std::to_string(1000 + e));
    }
};

/// The copy opens, passes the tool's check, holds the committed rows and shows every punch whole:
/// each employee's open record equals the last history row written for them.
void expectSoundCopy(const std::string& copy, const std::vector<std::string>& committed)
{
    const Outcome checked = runTool("check --db " + copy);
    EXPECT_EQ(checked.status, 0) << checked.err;
    const auto rows = history(copy);
    // std::equal reads as many cells from rows as committed holds, so a shorter copy must stop
    // here. A longer one is fine: punches may land between the reading of committed and the copy.
    ASSERT_GE(rows.size(), committed.size());
    EXPECT_TRUE(std::equal(committed.begin(), committed.end(), rows.begin()))
        << "the rows committed before the copy began are in it";
    // For each open record the inner select finds the newest history row of that employee by its
    // highest rowid; an id is returned when that row differs in a date or time. If the copy caught
    // a history row without its time_io update, or the reverse, the two disagree. An employee with
    // no history at all would be returned too, so the store needs at least one row for each.
    const auto torn = sql("select t.id from time_io t where not exists (select 1 from logs_time_io l"
                          " where l.rowid = (select max(rowid) from logs_time_io where id = t.id)"
                          " and l.date_in = t.date_in and l.time_in = t.time_in"
                          " and l.date_out = t.date_out and l.time_out = t.time_out)",
                          {}, copy);
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(torn.empty()) << "a punch is half in the copy, first " << torn.front();
}

TEST_F(SetupBackupTest, CopyWhileAnotherProcessHoldsAWriteTransactionLeavesItsRowsOut)
{
    const auto committed = history("staff.db");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open("staff.db", &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and keeps it through the backup. The pending
    // row and the changed open record belong to one punch, so a copy that took up either would
    // differ from committed or fail the torn-punch query.
    ASSERT_EQ(sqlite3_exec(writer,
                           "BEGIN IMMEDIATE;"
                           "insert into logs_time_io values ('1001', '2024-02-02', '09:00:00', '', '', '');"
                           "update time_io set date_in = '2024-02-02', time_in = '09:00:00' where id = '1001';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    const Outcome o = runTool("backup copy.db");
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    ASSERT_EQ(o.status, 0) << o.err;
    // 60 employees; 30,000 scripted rows plus 30 punches from SetUp. The writer's pending row
    // would have made it 30,031.
    EXPECT_EQ(o.out, "Copied staff.db to copy.db (60 employees, 30030 history rows).\n");
    EXPECT_EQ(history("copy.db"), committed) << "nothing of the open transaction is in the copy";
    expectSoundCopy("copy.db", committed);
    EXPECT_FALSE(std::filesystem::exists("copy.db-wal")) << "the copy is whole in its one file";
}

TEST_F(SetupBackupTest, CopyWhilePunchesAreWrittenHoldsEveryEarlierPunchAndNoHalfOne)
{
    std::atomic<bool> stop{false};
    std::atomic<int> punches{0};
    std::thread kiosk([&] {
        std::mt19937 random(7);
        SQLiteDB db("staff.db");
        while (!stop) {
            db.updateTimeDate(std::to_string(1000 + random() % 60));
            if (db.punchStatus != 0)
                ++punches;
        }
    });
    // The first copy starts only once the writer is demonstrably at work; without the wait all
    // three copies could be finished before the thread's first punch.
    while (punches < 20)
        std::this_thread::yield();

    for (const char* copy : {"copy1.db", "copy2.db", "copy3.db"}) {
        SCOPED_TRACE(copy);
        // Taken anew before each copy while the kiosk goes on writing. Rows added after this line
        // may or may not be in the copy, so expectSoundCopy() demands these as a prefix and
        // accepts more.
        const auto committed = history("staff.db");
        const Outcome o = runTool(std::string("backup ") + copy);
        ASSERT_EQ(o.status, 0) << o.err;
        expectSoundCopy(copy, committed);
    }
    stop = true;
    kiosk.join();
    std::cout << "[          ] " << punches << " punches were written while three copies were made\n";
}

TEST_F(SetupBackupTest, RefusalsNameTheReasonAndCreateNothing)
{
    std::ofstream("taken.db") << "precious";
    std::ofstream("empty.db");
    std::ofstream("notastore.db") << "precious";
    std::filesystem::create_directory("folder");
    const Refusal cases[] = {
        {"an existing copy", "backup taken.db", 1, "taken.db already exists; refusing to overwrite it"},
        {"an empty file where the copy goes", "backup empty.db", 1, "empty.db already exists; refusing to overwrite it"},
        {"a folder as the copy", "backup folder", 1, "folder is a folder; give the copy's file name"},
        {"a folder that does not exist", "backup no/such/copy.db", 1, "the folder no/such does not exist"},
        {"a store that does not exist", "backup --db none.db copy.db", 1, "none.db does not exist"},
        {"a file that is not a store", "backup --db notastore.db copy.db", 1, "notastore.db is not an Ostrel store"},
        {"no name for the copy", "backup", 2, "backup needs the name of the new copy"},
        {"two names for the copy", "backup a.db b.db", 2, "unknown argument 'b.db'"},
    };
    for (const auto& c : cases)
        expectRefusal(c);
    EXPECT_EQ(readFile("taken.db"), "precious");
}

/// Damage that the engine's structural check misses and the full check finds: an index that no longer
/// agrees with its table, as a store damaged by a WAL replayed into another file has.
void breakAnIndex(const std::string& file)
{
    // The schema table can be updated only with writable_schema on. The index entries keep the
    // date_in values they were built with while the definition now names time_in, so for a row
    // with '2024-01-01' and '08:00:00' the check looks for '08:00:00' and finds no such entry.
    execScript(file, "pragma writable_schema = on;"
                     " update sqlite_master set sql = 'CREATE INDEX logs_time_io_date_in ON logs_time_io (time_in)'"
                     " where name = 'logs_time_io_date_in'; pragma writable_schema = off");
}

/// Damage to the pages themselves: the history table's root page overwritten.
void breakAPage(const std::string& file)
{
    const auto found = sql("select rootpage from sqlite_master where name = 'logs_time_io'", {}, file);
    ASSERT_EQ(found.size(), 1u);
    const long pageSize = std::stol(sql("pragma page_size", {}, file).front());
    // With a WAL beside it, the engine could take the page from there and never see the bytes
    // written below.
    ASSERT_FALSE(std::filesystem::exists(file + "-wal"));
    // Opening for input and output together keeps the existing content; output alone would
    // truncate the file to nothing.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    // Pages are numbered from 1, so page n begins at (n - 1) * pageSize: page 5 of a store with
    // 4096-byte pages begins at byte 16384.
    out.seekp((std::stol(found.front()) - 1) * pageSize);
    out << std::string(static_cast<size_t>(pageSize), '\xff');
}

const struct Damage
{
    const char* what;
    void (*apply)(const std::string&);
} damages[] = {{"an index that disagrees with its table", breakAnIndex}, {"a page overwritten", breakAPage}};

TEST_F(SetupBackupTest, ACopyOfADamagedStoreFailsTheCheckAndGetsNoName)
{
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Each damage needs a sound store to start from, so the file is removed and the fixture's
        // SetUp() builds it again, also for the first entry, where that repeats work already done.
        std::filesystem::remove("staff.db");
        SetUp();
        // The copy is page for page, so a damaged store gives a damaged copy.
        damage.apply("staff.db");
        const Outcome o = runTool("backup copy.db");
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("the copy fails the integrity check ("), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("; nothing was created"), std::string::npos) << o.err;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_TRUE(entry.path().filename() == "staff.db" || entry.path().filename() == "staff.db-wal"
                        || entry.path().filename() == "staff.db-shm")
                << entry.path() << " was left behind";
    }
}

TEST_F(SetupBackupTest, RestorePutsTheBackupBackIntoTheSameFileWithItsOwnerAndMode)
{
    ASSERT_EQ(chmod("staff.db", 0660), 0);
    ASSERT_EQ(runTool("backup saved.db").status, 0);
    const auto saved = history("staff.db");
    for (int e = 0; e < 10; ++e)
        SQLiteDB("staff.db").updateTimeDate(std::to_string(1000 + e));
    SQLiteDB("staff.db").addStaff("2000", "Late", "Newcomer");
    struct stat before{};
    ASSERT_EQ(stat("staff.db", &before), 0);

    const Outcome o = runTool("restore saved.db");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Restored saved.db into staff.db (60 employees, 30030 history rows).\n");
    EXPECT_EQ(history("staff.db"), saved);
    EXPECT_TRUE(sql("select id from staff where id = '2000'", {}, "staff.db").empty());
    struct stat after{};
    ASSERT_EQ(stat("staff.db", &after), 0);
    // The same inode shows that the content was written into the existing file. A restore that
    // renamed a new file over it would leave programs that have the store open on the old one.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the store is the same file";
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_FALSE(std::filesystem::exists("staff.db-wal")) << "the file alone holds the store afterwards";
    EXPECT_EQ(runTool("check").status, 0);
}

TEST_F(SetupBackupTest, AConnectionOpenAcrossARestoreReadsTheBackupAfterIt)
{
    // What cp or mv over the file gets wrong: a program that has the store open while it is put back.
    ASSERT_EQ(runTool("backup saved.db").status, 0);
    const auto saved = history("staff.db");
    sqlite3* open = nullptr;
    ASSERT_EQ(sqlite3_open_v2("staff.db", &open, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // This row is in neither the backup nor saved, and writing it makes the connection read the
    // schema and pages that the restore then replaces beneath it.
    ASSERT_EQ(sqlite3_exec(open, "insert into logs_time_io values ('1001', '2025-01-01', '08:00:00', '', '', '')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    const Outcome o = runTool("restore saved.db");
    EXPECT_EQ(o.status, 0) << o.err;

    // The connection that stayed open sees the backup, and its next write lands in the restored store.
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(open, "select count(*) from logs_time_io", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), static_cast<int>(saved.size() / 7));
    sqlite3_finalize(count);
    ASSERT_EQ(sqlite3_exec(open, "insert into logs_time_io values ('1002', '2025-01-02', '09:00:00', '', '', '')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(open);
    EXPECT_EQ(runTool("check").status, 0);
    const auto now = history("staff.db");
    // Exactly one row more, so the row inserted before the restore is gone. Index saved.size() is
    // the new row's rowid and the next one its id.
    ASSERT_EQ(now.size(), saved.size() + 7);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), now.begin()));
    EXPECT_EQ(now[saved.size() + 1], "1002");
}

TEST_F(SetupBackupTest, RestoreRefusesABackupThatFailsTheCheckAndChangesNothing)
{
    ASSERT_EQ(runTool("backup good.db").status, 0);
    for (const Damage& damage : damages) {
        const std::string name = std::string("damaged") + (damage.apply == breakAnIndex ? "1" : "2") + ".db";
        std::filesystem::copy_file("good.db", name);
        damage.apply(name);
    }
    std::filesystem::copy_file("good.db", "notables.db");
    execScript("notables.db", "drop table holi");
    std::ofstream("notastore.db") << "precious, and long enough to be read as a database header by the engine....";
    std::filesystem::copy_file("good.db", "trigger.db");
    execScript("trigger.db", "create trigger wipe after insert on logs_time_io begin delete from staff; end");
    std::filesystem::copy_file("good.db", "smallpages.db");
    // The engine does not change the page size of a database in WAL mode, and applies a new size
    // only when VACUUM rebuilds the file; hence this order of the three statements.
    execScript("smallpages.db", "pragma journal_mode = delete; pragma page_size = 1024; vacuum");
    const std::string store = readFile("staff.db");
    // The message for the overwritten page stops after its prefix, as the engine's wording for it
    // is not fixed here. The trigger case is a store that is sound by structure and still refused.
    const Refusal cases[] = {
        {"an index that disagrees with its table", "restore damaged1.db", 1,
         "damaged1.db: integrity check: row 1 missing from index logs_time_io_date_in"},
        {"a page overwritten", "restore damaged2.db", 1, "damaged2.db: integrity check: "},
        {"a missing table", "restore notables.db", 1,
         "notables.db: the table holi is missing\nostrel-setup: notables.db fails the check (1 problem)"},
        {"no database", "restore notastore.db", 1, "notastore.db is not an Ostrel store"},
        {"a trigger that would run on every punch", "restore trigger.db", 1,
         "trigger.db: 1 trigger, which is not the store's own and would run on the programs' writes: wipe"},
        {"no file", "restore none.db", 1, "none.db does not exist"},
        {"pages of another size", "restore smallpages.db", 1,
         "cannot put the backup into staff.db: the backup's pages are of 1024 bytes and the store's of 4096"},
        {"the store itself", "restore staff.db", 1, "staff.db is the store itself; give a backup of it"},
        {"a missing store", "restore good.db --db gone.db", 1, "gone.db does not exist"},
        {"no backup named", "restore", 2, "restore needs the backup to put back (BACKUP)"},
    };
    for (const auto& c : cases) {
        expectRefusal(c);
        EXPECT_TRUE(readFile("staff.db") == store) << c.what << ": the store changed";
    }
    // A disagreeing index gives one finding for each of many rows, so the count is left open and
    // the plural is expected; the missing table above has the singular.
    const Outcome o = runTool("restore damaged1.db");
    EXPECT_NE(o.err.find("ostrel-setup: damaged1.db fails the check ("), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(" problems); nothing was restored\n"), std::string::npos) << o.err;
}

TEST_F(SetupBackupTest, TheCopyIsForTheOwnerAndTheGroupToReadOnly)
{
    // The mode is 0640 with the umask's bits taken out: 022 clears the group's and others' write
    // bits, which 0640 does not have, and 077 leaves 0600. An open umask of 000 must not widen it.
    const struct { mode_t umask; int mode; } cases[] = {{002, 0640}, {022, 0640}, {000, 0640}, {077, 0600}};
    for (const auto& c : cases) {
        const std::string copy = "copy" + std::to_string(c.umask) + ".db";
        // The tool inherits the umask of this process. It is put back straight after the run so
        // that no later file is made under the case's value.
        const mode_t saved = umask(c.umask);
        const Outcome o = runTool("backup " + copy);
        umask(saved);
        ASSERT_EQ(o.status, 0) << o.err;
        struct stat st{};
        ASSERT_EQ(stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.mode)) << "umask " << c.umask;
    }
}

TEST_F(SetupBackupTest, WhatKilledBackupsLeftTheNextBackupClears)
{
    // Each night's copy has a name of its own, so what a killed run left is never overwritten.
    const auto nightly = [](int night) { return "night" + std::to_string(night) + ".db"; };
    auto runTime = std::chrono::steady_clock::duration::max();
    for (int night : {100, 101}) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(runTool("backup " + nightly(night)).status, 0);
        runTime = std::min(runTime, std::chrono::steady_clock::now() - start);
    }
    // Reaching 30 percent past the measured time lets the kills cover the end of the run and the
    // moment after it.
    const auto spread = std::chrono::duration<double>(runTime) * 1.3;
    const auto hidden = [] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().filename().string()[0] == '.')
                names.push_back(entry.path().filename().string());
        return names;
    };

    const int kills = 20;
    int leftBehind = 0;
    for (int night = 0; night < kills; ++night) {
        const pid_t pid = startTool({"backup", nightly(night)});
        // Kill times fall in the middle of 20 equal slots. With a run of 100 ms the spread is 130
        // ms: night 0 is killed after 3.25 ms and night 19 after 126.75 ms.
        std::this_thread::sleep_for(spread * (night + 0.5) / kills);
        // A backup that has already ended stays a zombie until waitpid(), so its number still
        // belongs to it and the signal hits no other process.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        const auto left = hidden();
        leftBehind += !left.empty();
        // The next night's backup clears what this one left, whether or not it finished.
        const Outcome o = runTool("backup " + nightly(night) + "-next");
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(hidden(), std::vector<std::string>{}) << "after night " << night;
        if (std::filesystem::exists(nightly(night)))
            expectSoundCopy(nightly(night), {});
    }
    std::cout << "[          ] " << leftBehind << " of " << kills << " killed backups left a copy unfinished\n";
    // If each kill came before the file was made or after the run ended, the clearing would not
    // have been tested at all.
    EXPECT_GT(leftBehind, 0) << "no kill met a backup at work";
}

/// A small sound store: three employees, a finished shift, an open sign-in, a holiday.
void makeSoundStore(const std::string& file)
{
    makeStore(file);
    // Insertion order gives the history rows the rowids 1 to 3, which the broken-store scripts
    // address directly. A sign-in and the matching sign-out are two rows, the second repeating the
    // sign-in; 1003 has never punched and so has an open record with empty fields.
    execScript(file,
               "insert into staff values ('1001', 'Ann', 'Sales'), ('1002', 'Ben', 'Sales'), ('1003', 'Cy', 'Stores');"
               "insert into time_io values ('1001', '2025-03-03', '08:00:00', '2025-03-03', '16:00:00', ''),"
               " ('1002', '2025-03-03', '09:00:00', '', '', ''), ('1003', '', '', '', '', '');"
               "insert into logs_time_io values ('1001', '2025-03-03', '08:00:00', '', '', ''),"
               " ('1001', '2025-03-03', '08:00:00', '2025-03-03', '16:00:00', ''),"
               " ('1002', '2025-03-03', '09:00:00', '', '', '');"
               "insert into holi (name, date1) values ('New Year', '01-01');");
}

TEST(SetupCheck, EachBrokenRuleIsNamedAndFailsTheCheck)
{
    TempDir dir;
    // alone marks a script that breaks exactly one rule, for which the tool must report one
    // problem and no more. The index case has it false, since one bad index can yield findings for
    // several rows. The casts from hex literals store raw bytes as text, which the engine does not
    // validate. Of the two holidays only '13-45' is blamed: '02-29' is a real date in leap years.
    const struct { const char* what; const char* script; const char* message; bool alone; } cases[] = {
        {"an employee without an open record", "delete from time_io where id = '1002'",
         "1 employee has no open record in time_io: 1002", true},
        {"an open record without an employee", "delete from staff where id = '1003'",
         "1 open record in time_io has no employee: 1003", true},
        {"a sign-out without a sign-in",
         "insert into logs_time_io values ('1003', '', '', '2025-03-04', '17:00:00', '')",
         "1 history row in logs_time_io has a sign-out but no sign-in: 1003 out 2025-03-04 17:00:00", true},
        {"two open records of one employee",
         "create table t2 as select * from time_io; drop table time_io;"
         " create table time_io (id, date_in, time_in, date_out, time_out, remarks);"
         " insert into time_io select * from t2; drop table t2;"
         " insert into time_io values ('1001', '', '', '', '', '')",
         "1 employee has more than one open record in time_io: 1001 (2 records)", true},
        {"a missing setting", "delete from config where key = 'syspolicy'",
         "the setting 'syspolicy' is missing from config", true},
        {"a missing table", "drop table holi", "the table holi is missing", true},
        {"a trigger", "create trigger wipe after insert on logs_time_io begin delete from staff; end",
         "1 trigger, which is not the store's own and would run on the programs' writes: wipe", true},
        {"columns out of order",
         "create table s2 as select * from staff; drop table staff; create table staff (name, id, dept);"
         " insert into staff select name, id, dept from s2; drop table s2",
         "the table staff has the columns (name, id, dept) instead of (id, name, dept)", true},
        {"a name that is not UTF-8", "update staff set name = cast(x'416ee9' as text) where id = '1002'",
         "1 cell holds text that a server refuses (not valid UTF-8, or a NUL byte): staff ID 1002 column name is not "
         "valid UTF-8", true},
        {"a NUL in a history row and in a setting",
         "update logs_time_io set remarks = cast(x'410042' as text) where rowid = 2;"
         " update config set value = cast(x'3100' as text) where key = 'syspolicy'",
         "2 cells hold text that a server refuses (not valid UTF-8, or a NUL byte): logs_time_io row 2 column remarks "
         "holds a NUL byte, config key syspolicy column value holds a NUL byte", true},
        {"an impossible holiday", "insert into holi (name, date1) values ('Odd', '13-45'), ('Leap Day', '02-29')",
         "1 holiday has a date that is no real month and day (MM-DD): 'Odd' on '13-45'", true},
        {"an index that disagrees with its table",
         "pragma writable_schema = on;"
         " update sqlite_master set sql = 'CREATE INDEX logs_time_io_date_in ON logs_time_io (time_in)'"
         " where name = 'logs_time_io_date_in'; pragma writable_schema = off",
         "integrity check: ", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "case" + std::to_string(n++) + ".db";
        makeSoundStore(file);
        execScript(file, c.script);
        const Outcome o = runTool("check --db " + file);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_NE(o.err.find("ostrel-setup: " + file + ": " + c.message), std::string::npos) << o.err;
        if (c.alone) {
            EXPECT_NE(o.err.find(file + ": 1 problem found"), std::string::npos) << "no other rule is blamed: " << o.err;
        }
        EXPECT_EQ(o.out, "");
    }
}

TEST(SetupCopy, ARowThatAServerWouldRefuseIsNamedAndNothingIsCreated)
{
    TempDir dir;
    // The NUL inside the ID is shown as the UTF-8 replacement character. The literal is split
    // after \xbd because a hex escape takes every hex digit that follows, and the 1 would become
    // part of it.
    const struct { const char* what; const char* script; const char* message; } cases[] = {
        {"a name of Latin-1", "update staff set name = cast(x'416ee9' as text) where id = '1002'",
         "row 2 of staff (id '1002') cannot be moved: its name is not valid UTF-8; nothing was created"},
        {"an ID with a NUL in the history",
         "update logs_time_io set id = cast(x'313030310031' as text) where rowid = 3",
         "row 3 of logs_time_io (id '1001\xef\xbf\xbd"
         "1') cannot be moved: its id holds a NUL byte; nothing was created"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "case" + std::to_string(n++) + ".db";
        makeSoundStore(file);
        execScript(file, c.script);
        expectRefusal({c.what, "copy " + file + " new.db", 1, c.message});
    }
}

TEST(SetupCheck, ASoundStorePassesAlsoWhileAProgramHoldsAWriteTransaction)
{
    TempDir dir;
    makeSoundStore("staff.db");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open("staff.db", &writer), SQLITE_OK);
    // Deleting the open record of 1003 would break a rule of the check. The check still passes, as
    // another process does not see a change before its commit.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; delete from time_io where id = '1003'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const Outcome o = runTool("check");
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(o.status, 0) << o.err;
    // The report goes to standard output and the warning to standard error, and the status stays
    // 0: a warning alone does not fail the check.
    EXPECT_EQ(o.out, "staff.db: no time zone set; the first kiosk or console that writes to it sets its own.\n"
                     "staff.db: no problem found (3 employees, 3 history rows).\n");
    // Employee 1002 never signed out: worth a warning, no problem of the store.
    EXPECT_EQ(o.err, "ostrel-setup: staff.db: warning: 1 employee has been signed in for more than 12 h: 1002 since "
                     "2025-03-03 09:00:00 (see ostrel-setup exceptions)\n");
}

TEST(SetupCheck, RefusesWhatIsNoStoreAndCreatesNothing)
{
    TempDir dir;
    std::ofstream("notastore.db") << "precious, and long enough to be read as a database header by the engine....";
    const Refusal cases[] = {
        {"a store that does not exist", "check --db none.db", 1, "none.db does not exist"},
        {"a file that is not a database", "check --db notastore.db", 1, "notastore.db is not an Ostrel store"},
        {"an operand", "check extra.db", 2, "unknown argument 'extra.db'"},
    };
    for (const auto& c : cases)
        expectRefusal(c);
}

TEST(SetupHelp, EveryCommandExplainsItself)
{
    TempDir dir;
    // --help wins over the rest of the line: payroll is given only one of its options here and
    // still explains itself with status 0.
    const struct { const char* args; const char* first; } cases[] = {
        {"--help", "Usage:\n  ostrel-setup init"},
        {"init --help", "Usage: ostrel-setup init"},
        {"passwd --help", "Usage: ostrel-setup passwd"},
        {"backup --help", "Usage: ostrel-setup backup [--db STORE] DEST"},
        {"restore --help", "Usage: ostrel-setup restore BACKUP [--db STORE]"},
        {"check --help", "Usage: ostrel-setup check [--db STORE]"},
        {"payroll --from 2025-01-01 --help", "Usage: ostrel-setup payroll"},
        {"copy --help", "Usage: ostrel-setup copy SRC DEST"},
        {"kiosk-role --help", "Usage: ostrel-setup kiosk-role [--db URI] NAME"},
    };
    for (const auto& c : cases) {
        const Outcome o = runTool(c.args);
        EXPECT_EQ(o.status, 0) << c.args;
        // rfind() with position 0 can match only at the start, so this tests for a prefix and does
        // not search the text.
        EXPECT_EQ(o.out.rfind(c.first, 0), 0u) << c.args << ":\n" << o.out;
    }
    const Outcome wrong = runTool("check --csv x.csv");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--csv goes with payroll only"), std::string::npos) << wrong.err;
}

}
