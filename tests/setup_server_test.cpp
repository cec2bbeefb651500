// ostrel-setup on a store on a PostgreSQL server, run as an administrator runs it: init, copy both ways,
// backup, check, passwd, payroll and kiosk-role with a URI, the store that store.conf names, and no password
// in anything it says.
#include "domain/timezone.h"
#include "store/db.h"
#include "tests/support/setup_tool_run.h"
#include "tests/support/temp_store.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace setuptool;

// Holds a space, so tests give it to the tool on standard input and never place it in the command
// line, where the shell would split it.
const char* const password = "open sesame";

// Single quotes keep the shell from acting on the & and ? of a URI. Nothing is escaped, so the
// text must not hold a single quote itself.
std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

/// Runs the tool with standard input fed from text; standard output and error are kept apart.
Outcome runWith(const std::string& args, const std::string& input)
{
    // The temporary stream is closed at the end of this statement, so the input is complete on
    // disk before the shell opens it.
    std::ofstream("input.txt") << input;
    // The shell parses args, so a caller must quote whatever holds special characters.
    const std::string command = tool + " " + args + " < input.txt > tool.out 2> tool.err";
    const int raw = std::system(command.c_str());
    // A run that did not exit by itself, for instance one ended by a signal, gives -1, which no
    // expected status equals. Both output files are read here, before the loop below removes them.
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile("tool.out"), readFile("tool.err")};
    // The files go at once because a test may look at the whole working folder: the init test
    // expects it to be empty after a server store is made.
    for (const char* name : {"input.txt", "tool.out", "tool.err"})
        std::filesystem::remove(name);
    return o;
}

/// Every row of a store's tables in the order they were written, the way a copy must keep them.
std::vector<std::string> everything(const std::string& store)
{
    // Queries all seven tables through one list, on a store file and on a server alike, so two
    // stores can be compared with a single ==. Rows written in another order count as a
    // difference.
    std::vector<std::string> all;
    for (const char* query : {"select id, name, dept from staff order by rowid",
                              "select id, date_in, time_in, date_out, time_out, remarks from time_io order by rowid",
                              "select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid",
                              "select name, date1 from holi order by id",
                              "select id, key, value from config order by id",
                              "select punch_id, id, scan_date, scan_time, kind, status, date_in, time_in, date_out,"
                              " time_out, applied from late_punches order by rowid",
                              "select id, changed, old_date_in, old_time_in, old_date_out, old_time_out, new_date_in,"
                              " new_time_in, new_date_out, new_time_out, reason from corrections order by rowid"}) {
        const auto rows = sql(query, {}, store);
        all.insert(all.end(), rows.begin(), rows.end());
        // The mark closes each table's part, also when the table is empty, so a row that ended up
        // in the neighbouring table cannot make two different stores look equal.
        all.push_back("|");
    }
    return all;
}

/// Each test in a folder of its own beside new databases on the test server.
class SetupServer : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so a test that stops early still gives its databases back.
    void TearDown() override
    {
        for (const std::string& uri : databases_)
            TestServer::shared().dropDatabase(uri);
    }

    std::string newDatabase()
    {
        // The URI is noted at once, so that TearDown drops the database whatever the test does
        // next.
        databases_.push_back(TestServer::shared().newDatabase());
        return databases_.back();
    }

    /// A store file with punches, an ID corrected and holidays, as a workplace's store looks after a while.
    static void makeWorkplaceFile(const std::string& file)
    {
        // Every later call needs the store and its sample staff, hence ASSERT. It can be used here
        // because the function returns void.
        ASSERT_EQ(runWith("init --password-stdin --sample-data --db " + file, std::string(password) + "\n").status, 0);
        SQLiteDB db(file);
        // Five punches: 1001 and 1003 punch twice, 1002 once, 1004 not at all. Each adds one
        // history row, which is where the "5 history rows" of the restore test come from, and
        // tests rely on 1004 having no punch yet.
        for (const char* id : {"1001", "1002", "1003", "1001", "1003"})
            db.updateTimeDate(id);
        // The last argument is the ID the employee had before, so the number of employees stays at
        // five.
        db.updateStaff("1009", "Eva Novak", "Warehouse", "1005");
        // The comma and the double quotes are there on purpose: a copy that mishandles punctuation
        // would differ in everything().
        db.insertHolidayDate("Harvest, \"Day\"", "09-30");
        ASSERT_EQ(db.resultCode, 0);
    }

    TempDir dir_;
    // URIs still to be dropped. A test that drops its only database itself clears the list, so
    // that TearDown does not try again.
    std::vector<std::string> databases_;
};

TEST_F(SetupServer, InitMakesAWholeStoreInAnEmptyDatabaseAndNeverTouchesOneThatHasItsTables)
{
    const std::string uri = newDatabase();
    const Outcome made = runWith("init --password-stdin --sample-data --time-zone Europe/Berlin --db " + quoted(uri),
                                 std::string(password) + "\n");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out,
              "Created the store in " + uri + " with sample data; policy level 1; time zone Europe/Berlin.\n");
    // Opens the new store through the program's own class, which shows that what the tool wrote is
    // usable and not just reported.
    SQLiteDB db(uri);
    EXPECT_TRUE(db.isAdminPWValid(password));
    EXPECT_EQ(db.getSysPolicyLevel(), 1);
    db.getDeptList();
    EXPECT_EQ(db.results, (std::vector<std::string>{"Sales", "Warehouse"}));
    EXPECT_EQ(runTool("check --db " + quoted(uri)).status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(".")) << "nothing is left behind in the working folder";

    // Taken before the second init, so that any row it added, changed or removed would show in the
    // comparison below.
    const std::vector<std::string> before = everything(uri);
    // A different password on purpose: had init written it before refusing, the old one would no
    // longer be valid at the end of the test.
    const Outcome again = runWith("init --password-stdin --db " + quoted(uri), "other\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("already holds the store's tables"), std::string::npos) << again.err;
    EXPECT_EQ(everything(uri), before);
    EXPECT_TRUE(SQLiteDB(uri).isAdminPWValid(password));
}

TEST_F(SetupServer, AnInitThatFailsHalfWayLeavesTheDatabaseWithoutTables)
{
    const std::string uri = newDatabase();
    // The server refuses the fourth table of the schema, after three were made in the same transaction.
    sql("create function no_holidays() returns event_trigger language plpgsql as $$ begin"
        " if exists (select 1 from pg_event_trigger_ddl_commands() where object_identity like '%.holi')"
        " then raise exception 'no holidays here'; end if; end $$",
        {}, uri);
    // The trigger fires at the end of each DDL command, inside the transaction of init. Its
    // exception therefore aborts that transaction, and the three tables already made must go with
    // it.
    sql("create event trigger no_holidays on ddl_command_end execute function no_holidays()", {}, uri);
    const Outcome o = runWith("init --password-stdin --db " + quoted(uri), std::string(password) + "\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no holidays here"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("nothing was created"), std::string::npos) << o.err;
    // Counts tables only, so the trigger's own function in the database does not disturb the
    // expected 0.
    EXPECT_EQ(sql("select count(*) from information_schema.tables where table_schema = 'public'", {}, uri),
              std::vector<std::string>{"0"});
}

TEST_F(SetupServer, CopyTakesAWorkplaceToAServerAndBackRowForRowAndTheCopiesPassTheCheck)
{
    makeWorkplaceFile("staff.db");
    // A punch an entrance sent late keeps its mark in every copy.
    SQLiteDB entrance("staff.db");
    // An hour before now, as date and time, so the scan lies in the past whenever the test runs.
    const std::vector<std::string> scan = localStampIn(-3600);
    // 1004 has no earlier punch in this store, so the late scan can only be a sign-in: punchStatus
    // 1 here, and kind "in" in the server's late_punches below.
    entrance.lookUpAndPunchLate("1004", scan[0] + " " + scan[1], "entrance1-0007");
    ASSERT_EQ(entrance.punchStatus, 1);
    // So does the record of a corrected punch.
    sql("insert into corrections values ('1003', '2024-03-06 09:00:00', '2024-03-04', '08:00:00', '2024-03-05',"
        " '08:00:00', '2024-03-04', '08:00:00', '2024-03-04', '16:30:00', 'forgot to sign out')",
        {}, "staff.db");
    const std::string uri = newDatabase();
    const Outcome up = runTool("copy staff.db " + quoted(uri));
    ASSERT_EQ(up.status, 0) << up.err;
    // Six history rows: the five punches of makeWorkplaceFile and the late one. The corrections
    // row is not counted among them.
    EXPECT_EQ(up.out, "Copied staff.db to " + uri + " (5 employees, 6 history rows).\n");
    // This and the next check prove that both special rows reached the server. Comparing the two
    // stores alone would also succeed if neither of them held such rows.
    ASSERT_EQ(sql("select kind from late_punches", {}, uri), std::vector<std::string>{"in"});
    ASSERT_EQ(sql("select reason from corrections", {}, uri), std::vector<std::string>{"forgot to sign out"});
    EXPECT_EQ(everything(uri), everything("staff.db"));
    EXPECT_TRUE(SQLiteDB(uri).isAdminPWValid(password));
    EXPECT_EQ(runTool("check --db " + quoted(uri)).status, 0);

    const Outcome down = runTool("copy " + quoted(uri) + " back.db");
    ASSERT_EQ(down.status, 0) << down.err;
    // Compared with the first file and not with the server, so the rows must have survived both
    // trips.
    EXPECT_EQ(everything("back.db"), everything("staff.db"));
    EXPECT_EQ(runTool("check --db back.db").status, 0);
    struct stat s;
    ASSERT_EQ(::stat("back.db", &s), 0);
    // Looks only at the three permission bits for other users; the bits of owner and group are
    // left open.
    EXPECT_EQ(s.st_mode & 0007, 0u) << "no other user reads the copied store";

    // The backup of the server: a store file of the same rows.
    const Outcome saved = runTool("backup --db " + quoted(uri) + " nightly.db");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "Copied " + uri + " to nightly.db (5 employees, 6 history rows).\n");
    EXPECT_EQ(everything("nightly.db"), everything("staff.db"));
}

// One thread punches without pause while the tool makes three backups. Each copy must begin with
// the history that was committed before it started, and its current records must agree with its
// own history.
TEST_F(SetupServer, ABackupOfAServerWhilePunchesAreWrittenHoldsEveryEarlierPunchAndNoHalfOne)
{
    const std::string uri = newDatabase();
    ASSERT_EQ(runWith("init --password-stdin --db " + quoted(uri), std::string(password) + "\n").status, 0);
    std::vector<std::string> staff;
    // IDs 1000 to 1059, given to massAddStaff as one flat list with three strings for each
    // employee.
    for (int e = 0; e < 60; ++e)
        staff.insert(staff.end(), {std::to_string(1000 + e), "Name", "Dept"});
    SQLiteDB(uri).massAddStaff(staff);
    const auto history = [](const std::string& store) {
        return sql("select id, date_in, time_in, date_out, time_out from logs_time_io order by rowid", {}, store);
    };

    // Both variables are shared by the two threads without a lock, so they have to be atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> punches{0};
    std::thread kiosk([&] {
        // The fixed seed gives the same order of employees on every run; only the timing against
        // the backups varies.
        std::mt19937 random(7);
        // The thread opens a connection of its own, so its punches and the queries of the main
        // thread are separate sessions on the server.
        SQLiteDB db(uri);
        while (!stop) {
            db.updateTimeDate(std::to_string(1000 + random() % 60));
            // A punch with status 0 is not counted, so the wait below is for real punches.
            if (db.punchStatus != 0)
                ++punches;
        }
    });
    // Without this wait the first backup could start before any punch was stored, and the prefix
    // comparison would have nothing to compare.
    while (punches < 20)
        std::this_thread::yield();
    for (const char* copy : {"copy1.db", "copy2.db", "copy3.db"}) {
        SCOPED_TRACE(copy);
        // Read before the backup starts. Punches that arrive later may or may not be in the copy,
        // but these must be.
        const auto committed = history(uri);
        const Outcome o = runTool("backup --db " + quoted(uri) + " " + copy);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(runTool(std::string("check --db ") + copy).status, 0);
        const auto rows = history(copy);
        // Has to stop the test when the copy is shorter: std::equal below takes no end for its
        // second range and would read past the end of rows.
        ASSERT_GE(rows.size(), committed.size());
        EXPECT_TRUE(std::equal(committed.begin(), committed.end(), rows.begin()))
            << "the punches committed before the backup began are in it, in their order";
        // Each employee's open record is the last history row written for them: no punch is half in the copy.
        const auto torn = sql("select t.id from time_io t where not exists (select 1 from logs_time_io l"
                              " where l.rowid = (select max(rowid) from logs_time_io where id = t.id)"
                              " and l.date_in = t.date_in and l.time_in = t.time_in"
                              " and l.date_out = t.date_out and l.time_out = t.time_out)"
                              " and t.date_in <> ''",
                              {}, copy);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(torn.empty()) << "a punch is half in the copy, first " << torn.front();
    }
    stop = true;
    // The thread uses local variables of this test and must end before they go. After the join the
    // history no longer grows, so the count below is final.
    kiosk.join();
    EXPECT_GT(history(uri).size(), history("copy1.db").size()) << "punches went on while the copies were made";
}

TEST_F(SetupServer, CopyNeverWritesOverAStoreAndACopyThatFailsLeavesNothing)
{
    makeWorkplaceFile("staff.db");
    const std::string full = newDatabase();
    ASSERT_EQ(runTool("copy staff.db " + quoted(full)).status, 0);
    // This employee exists on the server alone, so a copy that replaced the store with staff.db
    // would be noticed.
    SQLiteDB(full).addStaff("7777", "Stores", "Only On The Server");
    const std::vector<std::string> serverBefore = everything(full);
    const std::string empty = newDatabase();
    // Not a store at all: the tool must refuse because the name is taken, whatever the file holds.
    std::ofstream("taken.db") << "a file already there";

    // Each case gives a label, the arguments, the exit status and a part of the message. Status 1
    // stands for a refused job, 2 for a command line that lacks an argument.
    const Refusal cases[] = {
        {"a database that holds a store", "copy staff.db " + quoted(full), 1, "already holds the store's tables"},
        {"a file that exists", "copy " + quoted(full) + " taken.db", 1, "taken.db already exists; refusing to overwrite it"},
        {"a source that is not there", "copy missing.db " + quoted(empty), 1, "missing.db does not exist"},
        {"a database without a store as the source", "copy " + quoted(empty) + " new.db", 1, "holds no Ostrel store"},
        {"one word", "copy staff.db", 2, "copy needs the store to copy (SRC) and the new store (DEST)"},
    };
    for (const Refusal& c : cases)
        expectRefusal(c);
    EXPECT_EQ(everything(full), serverBefore);

    // A store file of an earlier make whose staff has an ID twice: the server refuses the second row, after
    // the tables and the rows before it were written in the same transaction.
    execScript("twice.db", "create table staff (id text, name text, dept text);"
                           "create table time_io (id text, date_in text, time_in text, date_out text, time_out text, remarks text);"
                           "create table logs_time_io (id text, date_in text, time_in text, date_out text, time_out text, remarks text);"
                           "create table holi (id integer primary key, name text, date1 text);"
                           "create table config (id integer primary key, key text, value text);"
                           "insert into config values (1, 'adminpw', ''), (2, 'syspolicy', '1');"
                           "insert into staff values ('1', 'Ann', 'A'), ('1', 'Bob', 'B');");
    // The table staff in this file has no primary key, so SQLite accepted ID 1 for both Ann and
    // Bob. The server's table does not, and the error must undo the whole copy.
    const Outcome o = runTool("copy twice.db " + quoted(empty));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("nothing was copied"), std::string::npos) << o.err;
    // The same database was the target of the missing.db case above, so this also shows that the
    // refused copy made no tables there.
    EXPECT_EQ(sql("select count(*) from information_schema.tables where table_schema = 'public'", {}, empty),
              std::vector<std::string>{"0"});
}

TEST_F(SetupServer, RestorePutsACheckedBackupBackIntoTheServerStoreInOneTransaction)
{
    makeWorkplaceFile("staff.db");
    const std::string uri = newDatabase();
    ASSERT_EQ(runTool("copy staff.db " + quoted(uri)).status, 0);
    // Roles belong to the whole server and not to one database, so the process number keeps runs
    // at the same time apart. The DROP ROLE IF EXISTS below removes one that an interrupted run
    // left behind.
    const std::string role = "restored_" + std::to_string(::getpid());
    ASSERT_TRUE(TestServer::shared().admin("DROP ROLE IF EXISTS " + role + "; CREATE ROLE " + role + " LOGIN"));
    // The rights are granted before the restore, so that the end of the test can show they outlive
    // it.
    ASSERT_EQ(runTool("kiosk-role " + role + " --db " + quoted(uri)).status, 0);
    ASSERT_EQ(runTool("backup --db " + quoted(uri) + " saved.db").status, 0);
    const std::vector<std::string> saved = everything("saved.db");

    // Three punches, an employee and a holiday that the backup does not know. A restore that only
    // added or updated rows would leave some of them in place.
    SQLiteDB db(uri);
    for (const char* id : {"1001", "1002", "1004"})
        db.updateTimeDate(id);
    db.addStaff("7777", "Stores", "Only Since The Backup");
    db.insertHolidayDate("Later", "11-11");

    // A damaged backup and one that a server cannot take are refused, and the store stays as it is.
    std::filesystem::copy_file("saved.db", "damaged.db");
    // Changes only the stored definition of the index; its entries stay as they were built. The
    // table rows still read correctly, so only a check that compares index and table finds the
    // damage.
    execScript("damaged.db", "pragma writable_schema = on;"
                             " update sqlite_master set sql = 'CREATE INDEX logs_time_io_date_in ON logs_time_io"
                             " (time_in)' where name = 'logs_time_io_date_in'; pragma writable_schema = off");
    std::filesystem::copy_file("saved.db", "latin1.db");
    // SQLite keeps the cast bytes as text without checking them, so the file itself is sound. The
    // last byte, e9, begins a UTF-8 sequence that nothing completes, which a server does not
    // accept as text.
    execScript("latin1.db", "update staff set name = cast(x'416ee9' as text) where id = '1003'");
    const std::vector<std::string> current = everything(uri);
    const Refusal cases[] = {
        {"a damaged backup", "restore damaged.db --db " + quoted(uri), 1, "damaged.db fails the check ("},
        {"text a server refuses", "restore latin1.db --db " + quoted(uri), 1,
         "row 3 of staff (id '1003') cannot be moved: its name is not valid UTF-8; nothing was restored"},
    };
    for (const Refusal& c : cases) {
        // The store is compared after each refusal and not once at the end, so a failure names the
        // case that changed it.
        expectRefusal(c);
        EXPECT_EQ(everything(uri), current) << c.what;
    }

    const Outcome o = runTool("restore saved.db --db " + quoted(uri));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Restored saved.db into " + uri + " (5 employees, 5 history rows).\n");
    EXPECT_EQ(everything(uri), saved);
    EXPECT_EQ(runTool("check --db " + quoted(uri)).status, 0);
    // The tables stay the same tables, so a kiosk's role keeps its rights; 1004's punch since the backup is gone.
    const std::string asKiosk = uri.substr(0, uri.find("&user=")) + "&user=" + role;
    SQLiteDB kiosk(asKiosk);
    // 1004 had no punch in the backup, so this one must be a sign-in. Had the punch made since
    // then survived the restore, it would be a sign-out.
    kiosk.lookUpAndPunch("1004");
    EXPECT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(kiosk.punchStatus, punchSignedIn);
    // The database goes first: PostgreSQL does not drop a role that still holds rights on objects
    // in a database.
    TestServer::shared().dropDatabase(uri);
    databases_.clear();
    TestServer::shared().admin("DROP ROLE " + role);
}

TEST_F(SetupServer, PasswdAndPayrollWorkOnAServerAsOnItsFile)
{
    makeWorkplaceFile("staff.db");
    const std::string uri = newDatabase();
    ASSERT_EQ(runTool("copy staff.db " + quoted(uri)).status, 0);
    // Closed shifts with a holiday in them, the same in both stores.
    for (const std::string& store : {std::string("staff.db"), uri}) {
        // Shifts of 10.5 and 11.25 hours, both longer than the 8 regular hours, and the first one
        // crosses midnight. Their fixed dates keep them apart from the punches of
        // makeWorkplaceFile, which carry the day of the run.
        sql("insert into logs_time_io values ('1002', '2024-12-24', '20:00:00', '2024-12-25', '06:30:00', ''),"
            " ('1002', '2024-12-26', '08:00:00', '2024-12-26', '19:15:00', '')",
            {}, store);
    }
    // Begins with a space because it is appended directly to the store's name.
    const std::string request = " --from 2024-12-01 --to 2024-12-31 --regular-rate 12.5 --overtime-rate 18.75"
                                " --regular-hours 8 --places 3";
    const Outcome fromFile = runTool("payroll --db staff.db" + request);
    const Outcome fromServer = runTool("payroll --db " + quoted(uri) + request);
    ASSERT_EQ(fromServer.status, 0) << fromServer.err;
    // Two runs that print nothing would also be equal, so the report must first be shown to hold
    // something.
    EXPECT_NE(fromFile.out, "");
    EXPECT_EQ(fromServer.out, fromFile.out);

    const Outcome changed = runWith("passwd --password-stdin --db " + quoted(uri), "new one\n");
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_TRUE(SQLiteDB(uri).isAdminPWValid("new one"));
    EXPECT_TRUE(SQLiteDB("staff.db").isAdminPWValid(password)) << "the file is another store";
}

TEST_F(SetupServer, KioskRoleGrantsAnExistingRoleAndRefusesWhatNoGrantLimits)
{
    const std::string uri = newDatabase();
    ASSERT_EQ(runWith("init --password-stdin --sample-data --db " + quoted(uri), std::string(password) + "\n").status, 0);
    const std::string role = "entrance_" + std::to_string(::getpid());
    ASSERT_TRUE(TestServer::shared().admin("DROP ROLE IF EXISTS " + role + "; CREATE ROLE " + role + " LOGIN"));

    const Outcome granted = runTool("kiosk-role " + role + " --db " + quoted(uri));
    // The note comes on standard error although the status is 0: the grant has worked, and the
    // note only adds what it does not cover.
    EXPECT_EQ(granted.status, 0) << granted.err;
    // What only the server's administrator can close is said, with the way to close it.
    EXPECT_NE(granted.err.find("ostrel-setup: note: " + role + " may still connect to the databases \"postgres\""),
              std::string::npos)
        << granted.err;
    const std::string asKiosk = uri.substr(0, uri.find("&user=")) + "&user=" + role;
    SQLiteDB kiosk(asKiosk);
    // Shows both sides of the grant: the role can punch for 1001 from the sample data, but the
    // server refuses to let it delete the history.
    kiosk.lookUpAndPunch("1001");
    EXPECT_EQ(kiosk.resultCode, 0);
    kiosk.deleteLogs();
    EXPECT_NE(kiosk.resultCode, 0);

    // This test never makes a staff.db, so the refusal of a store file cannot depend on the file
    // being there.
    const Refusal cases[] = {
        {"a superuser", "kiosk-role postgres --db " + quoted(uri), 1, "postgres is a superuser"},
        {"a role that is not there", "kiosk-role " + role + "_none --db " + quoted(uri), 1, "there is no role"},
        {"a store file", "kiosk-role " + role + " --db staff.db", 1, "staff.db is a store file, which has no database roles"},
        {"no name", "kiosk-role --db " + quoted(uri), 2, "kiosk-role needs the name"},
    };
    for (const Refusal& c : cases)
        expectRefusal(c);
    TestServer::shared().dropDatabase(uri);
    databases_.clear();
    TestServer::shared().admin("DROP ROLE " + role);
}

// The role may log in but has been granted nothing in the store. The tool must tell "not allowed
// to read" from "no store here", or a copy would take the database for an empty one.
TEST_F(SetupServer, ARoleThatMayNotReadTheStoreIsToldSoAndStillSeesItsTables)
{
    const std::string uri = newDatabase();
    ASSERT_EQ(runWith("init --password-stdin --db " + quoted(uri), std::string(password) + "\n").status, 0);
    const std::string role = "visitor_" + std::to_string(::getpid());
    ASSERT_TRUE(TestServer::shared().admin("DROP ROLE IF EXISTS " + role + "; CREATE ROLE " + role + " LOGIN"));
    // Carries no password, so the expected message can hold the whole URI.
    const std::string asVisitor = uri.substr(0, uri.find("&user=")) + "&user=" + role;
    makeWorkplaceFile("staff.db");
    const Refusal cases[] = {
        {"check", "check --db " + quoted(asVisitor), 1, "cannot read " + asVisitor + ": authorization denied"},
        {"a copy onto the tables it may not read", "copy staff.db " + quoted(asVisitor), 1,
         "already holds the store's tables"},
    };
    for (const Refusal& c : cases)
        expectRefusal(c);
    TestServer::shared().dropDatabase(uri);
    databases_.clear();
    TestServer::shared().admin("DROP ROLE " + role);
}

TEST_F(SetupServer, WithoutDbTheToolWorksOnTheStoreThatStoreConfNames)
{
    const std::string uri = newDatabase();
    // The first line is a comment, so the tool has to skip it to find the URI.
    std::ofstream("store.conf") << "# the workplace's server\n" << uri << "\n";
    const Outcome made = runWith("init --password-stdin", std::string(password) + "\n");
    ASSERT_EQ(made.status, 0) << made.err;
    // A staff.db here would mean that init had made a store file instead of following store.conf.
    EXPECT_FALSE(std::filesystem::exists("staff.db"));
    const Outcome checked = runTool("check");
    // The tool runs as a child of this process and inherits its environment, so both find the same
    // zone. The counts are 0 because init ran without sample data.
    EXPECT_EQ(checked.status, 0) << checked.err;
    // Made without --time-zone: the machine's own.
    EXPECT_EQ(checked.out, uri + ": time zone " + payroll::programZoneName() + ".\n" + uri
                               + ": no problem found (0 employees, 0 history rows).\n");

    // Opening the file again empties it, so this URI is the only line left. The chmod sets the
    // read bit for other users whatever the umask is.
    std::ofstream("store.conf") << uri << "&password=Sesame42\n";
    ::chmod("store.conf", 0644);
    const Outcome refused = runTool("check");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("store.conf holds a password and can be read by other users"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.err.find("Sesame42"), std::string::npos) << refused.err;
}

// The password is placed in both positions a URI allows, as a parameter and before the @, and the
// commands cover success, refusal and a failed connection.
TEST_F(SetupServer, NoPasswordInTheUriIsEverShown)
{
    const std::string uri = newDatabase();
    const std::string withPassword = uri + "&password=Sesame42";
    // A host that is a path names the folder of a Unix socket. This one is never created, so each
    // command with this URI fails to connect and has to report the error.
    const std::string away = "postgresql://postgres:Sesame42@/staff?host=" + (dir_.path() / "no-server").string();
    ASSERT_EQ(runWith("init --password-stdin --sample-data --db " + quoted(withPassword), std::string(password) + "\n").status, 0);
    // The order matters: backup makes the copy.db that the later copy commands read. The copy and
    // the init onto the first URI are refused, since that database already holds the tables.
    const std::vector<std::string> commands = {
        "check --db " + quoted(withPassword),
        "backup --db " + quoted(withPassword) + " copy.db",
        "copy " + quoted(withPassword) + " copy2.db",
        "copy copy.db " + quoted(withPassword),
        "init --password-stdin --db " + quoted(withPassword),
        "check --db " + quoted(away),
        "copy copy.db " + quoted(away),
        "passwd --password-stdin --db " + quoted(away),
        "kiosk-role nobody --db " + quoted(away),
        "payroll --from 2024-01-01 --to 2024-01-31 --regular-rate 1 --overtime-rate 1 --regular-hours 8 --db "
            + quoted(away),
    };
    for (const std::string& args : commands) {
        // The input serves the commands that take --password-stdin.
        const Outcome o = runWith(args, "pw\n");
        // A command that says nothing would pass the search below without proving anything.
        EXPECT_NE(o.out + o.err, "") << args;
        EXPECT_EQ((o.out + o.err).find("Sesame42"), std::string::npos) << args << "\n" << o.out << o.err;
    }
}

}

// Follows one setting through three stores: Berlin is set in a file, copied to the server, changed
// there to New York and copied back into a new file.
TEST_F(SetupServer, TheStoresTimeZoneGoesToTheServerAndIsChangedThere)
{
    ASSERT_EQ(runWith("init --db staff.db --password-stdin --time-zone Europe/Berlin", std::string(password) + "\n").status, 0);
    const std::string uri = newDatabase();
    ASSERT_EQ(runTool("copy staff.db " + quoted(uri)).status, 0);
    EXPECT_EQ(runTool("time-zone --db " + quoted(uri)).out, uri + ": time zone Europe/Berlin.\n");
    const Outcome changed = runTool("time-zone --db " + quoted(uri) + " America/New_York");
    EXPECT_EQ(changed.status, 0) << changed.err;
    // The first name has the form of a zone but does not exist; the second is a path that leads to
    // a real file outside the zone data. Both must be refused as zones.
    for (const char* name : {"Mars/Olympus_Mons", "../../etc/passwd"}) {
        const Outcome refused = runTool("time-zone --db " + quoted(uri) + " " + quoted(name));
        EXPECT_EQ(refused.status, 1) << name;
        EXPECT_NE(refused.err.find("cannot set the time zone"), std::string::npos) << refused.err;
    }
    // Copied after the two refusals, so New York in back.db also shows that neither of them
    // changed the stored zone.
    ASSERT_EQ(runTool("copy " + quoted(uri) + " back.db").status, 0);
    EXPECT_EQ(runTool("time-zone --db back.db").out, "back.db: time zone America/New_York.\n");
}
