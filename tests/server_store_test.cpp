// The store on a PostgreSQL server where it differs from a file: how a server is named and reached, what
// happens while it is away, several entrances punching at once, and the same payroll as from a file.
#include "store/connection.h"
#include "store/copyrows.h"
#include "store/db.h"
#include "store/schema.h"
#include "store/engines/server_text.h"
#include "tests/support/local_zone.h"
#include "tests/support/temp_store.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Cells = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- names, placeholders, passwords

TEST(ServerText, AStoreNameIsAServerOnlyByItsScheme)
{
    const struct { const char* name; bool server; } cases[] = {
        {"staff.db", false},
        {"/var/lib/ostrel/staff.db", false},
        {"postgresql://kiosk@db.example/ostrel", true},
        {"postgres://db.example/ostrel", true},
        {"postgresql:///ostrel?host=/run/postgresql", true},
        {"POSTGRESQL://db/ostrel", false}, // a file of that name, as libpq would not read it either
        {"postgresql:/db", false},
        {"./postgresql://x", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::isServerName(c.name), c.server) << c.name;
}

TEST(ServerText, PlaceholdersAreNumberedAsTheFileNumbersThem)
{
    const struct { const char* sql; const char* server; int parameters; } cases[] = {
        {"select 1", "select 1", 0},
        {"insert into staff values (?, ?, ?)", "insert into staff values ($1, $2, $3)", 3},
        {"select ?2, ?1, ?2", "select $2, $1, $2", 2},
        {"select ?2, ?", "select $2, $3", 3},
        {"select ?10", "select $10", 10},
        {"select '?', \"a?\", ? -- what?\n, ?", "select '?', \"a?\", $1 -- what?\n, $2", 2},
        {"select 'it''s ?', ? /* ? */ , ?", "select 'it''s ?', $1 /* ? */ , $2", 2},
        {"select 'unclosed ?", "select 'unclosed ?", 0},
    };
    for (const auto& c : cases) {
        int parameters = -1;
        EXPECT_EQ(store::serverPlaceholders(c.sql, parameters), c.server) << c.sql;
        EXPECT_EQ(parameters, c.parameters) << c.sql;
    }
}

TEST(ServerText, APasswordInTheUriIsBlottedFromEveryMessage)
{
    const struct { const char* uri; const char* message; const char* shown; } cases[] = {
        {"postgresql://ann:s3cret@db/ostrel", "bad s3cret here", "bad ******** here"},
        {"postgresql://ann:s%33cret@db/ostrel", "as written s%33cret, decoded s3cret",
         "as written ********, decoded ********"},
        {"postgresql://db/ostrel?sslmode=require&password=pa55", "pa55 and pa55", "******** and ********"},
        {"postgresql://ann@db/ostrel", "ann cannot log in", "ann cannot log in"},
        {"postgresql://ann:@db/ostrel", "empty: nothing to hide", "empty: nothing to hide"},
        {"postgresql:///ostrel?host=/run/x:y@z", "host /run/x:y@z", "host /run/x:y@z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::withoutPassword(c.message, c.uri), c.shown) << c.uri;
}

// ---------------------------------------------------------------- the schema

TEST(ServerSchema, TheServerTablesHaveTheFileTablesColumnsInOrder)
{
    TempDir dir;
    makeStore("staff.db");
    TestServer& server = TestServer::shared();
    const std::string uri = server.newDatabase();
    makeStore(uri);
    for (const char* table : {"staff", "time_io", "logs_time_io", "holi", "config", "temp"}) {
        SCOPED_TRACE(table);
        const Cells file = sql("select name from pragma_table_info(?) order by cid", {table}, "staff.db");
        Cells onServer = sql("select column_name::text from information_schema.columns where table_name = ?"
                             " and table_schema = current_schema() order by ordinal_position",
                             {table}, uri);
        // The order rows were written in, which a file keeps without a column.
        if (!onServer.empty() && onServer.back() == "rowid")
            onServer.pop_back();
        EXPECT_EQ(onServer, file);
    }
    EXPECT_EQ(sql("select key, value from config order by id", {}, uri),
              sql("select key, value from config order by id", {}, "staff.db"));
    server.dropDatabase(uri);
}

TEST(ServerSchema, TablesAreMadeWholeOrNotAtAllAndNeverOverAStore)
{
    TestServer& server = TestServer::shared();
    const std::string uri = server.newDatabase();
    // A table of the store already there: nothing else is made.
    sql("create table holi (x text)", {}, uri);
    std::string error;
    EXPECT_NE(store::createSchema(uri, error), 0);
    EXPECT_NE(error.find("holi"), std::string::npos) << error;
    EXPECT_EQ(sql("select count(*) from information_schema.tables where table_schema = current_schema()", {}, uri),
              Cells{"1"});

    sql("drop table holi", {}, uri);
    ASSERT_EQ(store::createSchema(uri, error), 0) << error;
    sql("insert into staff values ('7', 'Ann', 'Shop')", {}, uri);
    EXPECT_NE(store::createSchema(uri, error), 0);
    EXPECT_EQ(sql("select id, name, dept from staff", {}, uri), (Cells{"7", "Ann", "Shop"}));
    server.dropDatabase(uri);
}

TEST(ServerSchema, AStoreCopiedToAServerAndBackKeepsEveryRowInItsOrder)
{
    TempDir dir;
    makeStore("staff.db");
    sql("insert into staff values ('9', 'Zed', 'Yard'), ('10', 'Ann', 'Shop'), ('1', 'O''Brien, \"Jr\"', '')");
    sql("insert into time_io values ('9', '2024-03-01', '08:00:00', '', '', 'late'), ('10', '', '', '', '', ''),"
        " ('1', '2024-03-01', '07:00:00', '2024-03-01', '15:00:00', '')");
    {
        store::Connection c("staff.db");
        store::Transaction t(c);
        for (int i = 0; i < 250; ++i) // more than one statement's worth
            c.run("insert into logs_time_io values (?, '2024-03-01', '08:00:00', '', '', '')", {std::to_string(250 - i)});
        ASSERT_EQ(t.commit(), 0);
    }
    sql("insert into holi (name, date1) values ('Xmas', '12-25'), ('New Year', '01-01'), ('May Day', '05-01')");
    sql("delete from holi where name = 'New Year'");
    sql("update config set value = 'hash' where key = 'adminpw'");
    sql("update config set value = '6' where key = 'syspolicy'");

    TestServer& server = TestServer::shared();
    const std::string uri = server.newDatabase();
    makeStore(uri);
    makeStore("back.db");
    std::string error;
    {
        store::Connection file("staff.db");
        store::Connection onServer(uri);
        ASSERT_EQ(store::copyRows(file, onServer, error), 0) << error;
        store::Connection back("back.db");
        ASSERT_EQ(store::copyRows(onServer, back, error), 0) << error;
    }
    const char* const tables[] = {
        "select id, name, dept from staff order by rowid",
        "select id, date_in, time_in, date_out, time_out, remarks from time_io order by rowid",
        "select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid",
        "select name, date1 from holi order by id",
        "select id, key, value from config order by id",
    };
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        const Cells original = sql(table);
        EXPECT_EQ(sql(table, {}, uri), original);
        EXPECT_EQ(sql(table, {}, "back.db"), original);
    }
    SQLiteDB onServer(uri);
    onServer.insertHolidayDate("Boxing Day", "12-26");
    EXPECT_EQ(onServer.resultCode, 0) << "new holidays get keys of their own after the copied ones";

    // A copy into a store that is not new is refused whole: nothing of it is kept.
    const std::string used = server.newDatabase();
    makeStore(used);
    sql("insert into staff values ('10', 'Other', 'Shop')", {}, used);
    {
        store::Connection file("staff.db");
        store::Connection onServer(used);
        EXPECT_EQ(store::copyRows(file, onServer, error), SQLITE_CONSTRAINT);
    }
    EXPECT_EQ(sql("select id, name from staff", {}, used), (Cells{"10", "Other"}));
    EXPECT_EQ(sql("select count(*) from logs_time_io", {}, used), Cells{"0"});
    EXPECT_EQ(sql("select value from config where key = 'syspolicy'", {}, used), Cells{"1"});
    server.dropDatabase(uri);
    server.dropDatabase(used);
}

// ---------------------------------------------------------------- a server that is away

/// Every operation a kiosk or a console makes, against a store that cannot be reached: none succeeds.
void expectEveryOperationFails(const std::string& uri)
{
    SQLiteDB db(uri);
    db.lookUpAndPunch("7");
    EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN);
    EXPECT_EQ(db.punchStatus, 0);
    EXPECT_TRUE(db.results.empty());
    db.updateTimeDate("7");
    EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN);
    EXPECT_EQ(db.punchStatus, 0);
    db.getLogsTimeDate("7", "0000-01-01", "9999-12-31", 0);
    EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN);
    db.addStaff("8", "Shop", "Ben");
    EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN);
    db.massAddStaff({"9", "Cy", "Shop"});
    EXPECT_EQ(db.refused, Cells{"9"});
    db.setCalPayDept("All Employees");
    db.setCalPayRounding("2");
    db.calculatePay("2000-01-01", "2100-01-01", "10", "15", "8");
    EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN);
    EXPECT_TRUE(db.results.empty());
    EXPECT_FALSE(db.isAdminPWValid("secret"));
}

TEST(ServerAway, AStoppedServerFailsEveryOperationAndTheNextOneAfterItsReturnWorks)
{
    TempDir dir;
    TestServer server; // of this test's own: it is stopped and started again
    const std::string uri = server.newDatabase();
    makeStore(uri);
    sql("insert into staff values ('7', 'Ann', 'Shop')", {}, uri);
    sql("insert into time_io values ('7', '', '', '', '', '')", {}, uri);
    {
        SQLiteDB db(uri);
        db.lookUpAndPunch("7"); // leaves this thread's connection open, as a running kiosk's is
        ASSERT_EQ(db.punchStatus, 1);
    }

    ASSERT_TRUE(server.stop());
    testing::internal::CaptureStderr();
    expectEveryOperationFails(uri);
    const std::string traced = testing::internal::GetCapturedStderr();
    EXPECT_EQ(traced.rfind("Can't open database: ", 0), 0u) << traced;

    ASSERT_TRUE(server.start());
    agePunches("7", 120, uri); // a new punch, not the same badge scanned again
    SQLiteDB db(uri);
    db.lookUpAndPunch("7");
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_EQ(db.punchStatus, 2) << "the sign-in before the stop, then this sign-out: nothing in between";
    EXPECT_EQ(sql("select count(*) from logs_time_io", {}, uri), Cells{"2"});
}

TEST(ServerAway, AConnectionTheServerEndedIsOpenedAgainForTheNextOperation)
{
    TempDir dir;
    TestServer& server = TestServer::shared();
    const std::string uri = server.newDatabase();
    makeStore(uri);
    sql("insert into staff values ('7', 'Ann', 'Shop')", {}, uri);
    sql("insert into time_io values ('7', '', '', '', '', '')", {}, uri);
    for (int status : {1, 2, 1}) {
        // An administrator ends every connection to the store, as a restart of the server does.
        ASSERT_TRUE(server.admin("select pg_terminate_backend(pid) from pg_stat_activity where datname = '"
                                 + uri.substr(uri.find(":///") + 4, uri.find('?') - uri.find(":///") - 4) + "'"));
        SQLiteDB db(uri);
        db.updateTimeDate("7");
        EXPECT_EQ(db.resultCode, 0);
        EXPECT_EQ(db.punchStatus, status);
    }
    server.dropDatabase(uri);
}

/// A TCP port that takes connections and never answers, as a server that hangs or a network that drops
/// everything does.
class SilentPort
{
public:
    SilentPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_, 8) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

TEST(ServerAway, AServerThatNeverAnswersFailsWhenTheTimeoutEnds)
{
    SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    const std::string host = "postgresql://ann:s3cret@127.0.0.1:" + std::to_string(silent.port()) + "/ostrel";
    const struct { std::string uri; int limitSeconds; } cases[] = {
        {host, 5},                         // the store's own timeout
        {host + "?connect_timeout=1", 1}, // the URI's, where it sets one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const auto start = Clock::now();
        SQLiteDB db(c.uri);
        testing::internal::CaptureStderr();
        db.lookUpAndPunch("7");
        const std::string traced = testing::internal::GetCapturedStderr();
        const auto waited = Clock::now() - start;
        EXPECT_EQ(db.resultCode, SQLITE_CANTOPEN);
        EXPECT_EQ(db.punchStatus, 0);
        EXPECT_LT(waited, std::chrono::seconds(c.limitSeconds) + std::chrono::milliseconds(1500))
            << "the window would stay frozen";
        EXPECT_EQ(traced.find("s3cret"), std::string::npos) << traced;
    }
}

TEST(ServerAway, NoMessageShowsThePassword)
{
    // libpq repeats a badly written user part in its message.
    const std::string uri = "postgresql://ann:s3cr%zzet@127.0.0.1:1/ostrel";
    store::Connection connection(uri);
    EXPECT_EQ(connection.openCode(), SQLITE_CANTOPEN);
    EXPECT_EQ(connection.errorMessage().find("s3cr"), std::string::npos) << connection.errorMessage();
    testing::internal::CaptureStderr();
    int code = 0;
    EXPECT_FALSE(connection.checkOpen(code));
    const std::string traced = testing::internal::GetCapturedStderr();
    EXPECT_EQ(traced.find("s3cr"), std::string::npos) << traced;
    EXPECT_EQ(traced.rfind("Can't open database: ", 0), 0u) << traced;
}

// ---------------------------------------------------------------- several entrances at once

class EntrancesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uri_ = TestServer::shared().newDatabase();
        makeStore(uri_);
        for (int i = 0; i < employees; ++i) {
            sql("insert into staff values (?, ?, 'Shop')", {id(i), "Name " + std::to_string(i)}, uri_);
            sql("insert into time_io values (?, '', '', '', '', '')", {id(i)}, uri_);
        }
    }
    void TearDown() override { TestServer::shared().dropDatabase(uri_); }

    static std::string id(int i) { return "E" + std::to_string(i); }

    /// Every employee's history alternates sign-in, sign-out (carrying that sign-in), and the open record
    /// is the last of them; the counts of each kind of punch per employee.
    void expectConsistentHistory(std::map<std::string, std::pair<int, int>>& punches)
    {
        for (int i = 0; i < employees; ++i) {
            SCOPED_TRACE(id(i));
            const Cells rows = sql("select date_in, time_in, date_out, time_out from logs_time_io where id = ?"
                                   " order by rowid",
                                   {id(i)}, uri_);
            int ins = 0;
            int outs = 0;
            Cells open;
            for (size_t r = 0; r + 4 <= rows.size(); r += 4) {
                const Cells row(rows.begin() + static_cast<long>(r), rows.begin() + static_cast<long>(r + 4));
                if (row[2].empty()) {
                    ASSERT_TRUE(open.empty()) << "two sign-ins in a row at row " << r / 4;
                    open = row;
                    ++ins;
                } else {
                    ASSERT_FALSE(open.empty()) << "a sign-out without a sign-in at row " << r / 4;
                    EXPECT_EQ(row[0], open[0]);
                    EXPECT_EQ(row[1], open[1]);
                    EXPECT_GE(row[2] + row[3], row[0] + row[1]) << "signed out before signing in";
                    open.clear();
                    ++outs;
                }
            }
            const Cells record = sql("select date_in, time_in, date_out, time_out from time_io where id = ?",
                                     {id(i)}, uri_);
            if (rows.size() >= 4) {
                EXPECT_EQ(record, Cells(rows.end() - 4, rows.end())) << "the open record is the last punch";
            }
            punches[id(i)] = {ins, outs};
        }
        EXPECT_EQ(sql("select count(*) from time_io", {}, uri_), Cells{std::to_string(employees)})
            << "one open record per employee";
    }

    static constexpr int employees = 20;
    std::string uri_;
};

TEST_F(EntrancesTest, TwoEntrancesPunchingOneIdAtOnceGiveOneSignInAndOneSignOut)
{
    for (int round = 0; round < 40; ++round) {
        int statuses[2] = {};
        std::atomic<int> ready{0};
        const auto punch = [&](int entrance) {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            SQLiteDB db(uri_);
            db.updateTimeDate(id(0));
            statuses[entrance] = db.resultCode == 0 ? db.punchStatus : -db.resultCode;
        };
        std::thread first(punch, 0);
        std::thread second(punch, 1);
        first.join();
        second.join();
        ASSERT_EQ(std::min(statuses[0], statuses[1]), 1) << "round " << round;
        ASSERT_EQ(std::max(statuses[0], statuses[1]), 2) << "round " << round;
    }
    std::map<std::string, std::pair<int, int>> punches;
    expectConsistentHistory(punches);
    EXPECT_EQ(punches[id(0)], std::make_pair(40, 40));
}

TEST_F(EntrancesTest, FourProcessesPunchingTwentyIdsAccountForEveryPunch)
{
    constexpr int processes = 4;
    constexpr int punchesEach = 500;
    struct Child
    {
        pid_t pid;
        int pipe;
    };
    std::vector<Child> children;
    for (int p = 0; p < processes; ++p) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A kiosk of its own: each punch a store object of its own, on the process's one connection.
            ::close(ends[0]);
            std::mt19937 random(static_cast<unsigned>(p));
            int counts[3] = {}; // failures, sign-ins, sign-outs
            for (int i = 0; i < punchesEach; ++i) {
                SQLiteDB db(uri_);
                db.updateTimeDate(id(static_cast<int>(random() % employees)));
                ++counts[db.resultCode == 0 ? db.punchStatus : 0];
            }
            const std::string report = std::to_string(counts[0]) + " " + std::to_string(counts[1]) + " "
                                       + std::to_string(counts[2]);
            const ssize_t written = ::write(ends[1], report.data(), report.size());
            ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
        }
        ::close(ends[1]);
        children.push_back({pid, ends[0]});
    }
    int failures = 0;
    int signIns = 0;
    int signOuts = 0;
    for (const Child& child : children) {
        char report[64] = {};
        const ssize_t got = ::read(child.pipe, report, sizeof report - 1);
        ::close(child.pipe);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
        int f = 0, in = 0, out = 0;
        ASSERT_EQ(std::sscanf(report, "%d %d %d", &f, &in, &out), 3);
        failures += f;
        signIns += in;
        signOuts += out;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(signIns + signOuts, processes * punchesEach);

    std::map<std::string, std::pair<int, int>> punches;
    expectConsistentHistory(punches);
    int historyIns = 0;
    int historyOuts = 0;
    for (const auto& [employee, counts] : punches) {
        historyIns += counts.first;
        historyOuts += counts.second;
    }
    EXPECT_EQ(historyIns, signIns) << "every sign-in reported is in the history, and no other";
    EXPECT_EQ(historyOuts, signOuts) << "every sign-out reported is in the history, and no other";
}

// ---------------------------------------------------------------- one payroll from either engine

/// A workplace's history with what makes payroll hard: night shifts, shifts across the clock changes,
/// long and short ones, records signed in before a range, open records, holidays, deleted employees.
void fillWorkplace(const std::string& file)
{
    std::mt19937 random(7);
    store::Connection c(file);
    store::Transaction t(c);
    const char* depts[] = {"Shop", "Office", "Yard", "Night"};
    for (int e = 0; e < 24; ++e) {
        const std::string id = "W" + std::to_string(100 + e);
        c.run("insert into staff values (?, ?, ?)", {id, "Worker " + std::to_string(e), depts[e % 4]});
        c.run("insert into time_io values (?, '', '', '', '', '')", {id});
    }
    for (const auto& [name, day] : std::vector<std::pair<const char*, const char*>>{
             {"New Year", "01-01"}, {"Easter", "03-31"}, {"May Day", "05-01"}, {"Autumn", "10-27"},
             {"Christmas", "12-25"}, {"Boxing Day", "12-26"}, {"Leap", "02-29"}})
        c.run("insert into holi (name, date1) values (?, ?)", {name, day});
    char date[48];
    char time[48];
    for (int day = 0; day < 400; ++day) {
        // From 2023-12-01, long enough to cross both of Berlin's clock changes and two New Years.
        std::tm start{};
        start.tm_year = 123;
        start.tm_mon = 11;
        start.tm_mday = 1 + day;
        start.tm_hour = 12;
        timegm(&start);
        for (int e = 0; e < 24; ++e) {
            if (random() % 7 == 0)
                continue; // a day off
            const std::string id = "W" + std::to_string(100 + e);
            const bool night = e % 4 == 3;
            std::tm in = start;
            in.tm_hour = night ? 21 + static_cast<int>(random() % 3) : 6 + static_cast<int>(random() % 4);
            in.tm_min = static_cast<int>(random() % 60);
            in.tm_sec = static_cast<int>(random() % 60);
            const long long length = 3600LL * (4 + random() % 9) + static_cast<long long>(random() % 3600);
            std::tm out = in;
            out.tm_sec += static_cast<int>(length);
            timegm(&out);
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", in.tm_year + 1900, in.tm_mon + 1, in.tm_mday);
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", in.tm_hour, in.tm_min, in.tm_sec);
            const std::string dateIn = date, timeIn = time;
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", out.tm_year + 1900, out.tm_mon + 1, out.tm_mday);
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", out.tm_hour, out.tm_min, out.tm_sec);
            c.run("insert into logs_time_io values (?, ?, ?, '', '', '')", {id, dateIn, timeIn});
            if (day < 399 || e % 2 == 0) // the last day leaves some shifts open
                c.run("insert into logs_time_io values (?, ?, ?, ?, ?, '')", {id, dateIn, timeIn, date, time});
        }
    }
    c.run("insert into logs_time_io values ('W100', '2024-03-31', '01:30:00', '2024-03-31', '03:30:00', '')");
    c.run("insert into logs_time_io values ('W101', '2024-10-27', '02:30:00', '2024-10-27', '02:15:00', '')");
    c.run("insert into logs_time_io values ('W102', '2024-05-01', '25:00:00', '2024-05-01', '26:00:00', '')");
    c.run("delete from staff where id = 'W123'");
    ASSERT_EQ(t.commit(), 0);
}

TEST(OnePayroll, AFileStoreAndItsCopyOnAServerPayTheSameFigureForFigure)
{
    TempDir dir;
    LocalZone zone(berlinZone);
    makeStore("staff.db");
    fillWorkplace("staff.db");
    TestServer& server = TestServer::shared();
    const std::string uri = server.newDatabase();
    makeStore(uri);
    {
        store::Connection file("staff.db");
        store::Connection onServer(uri);
        std::string error;
        ASSERT_EQ(store::copyRows(file, onServer, error), 0) << error;
    }
    const std::string rowsOf = "select count(*) from logs_time_io";
    ASSERT_EQ(sql(rowsOf, {}, uri), sql(rowsOf, {}, "staff.db"));

    struct Run
    {
        const char* who;
        const char* employee;
        const char* from;
        const char* to;
        const char* places;
    };
    const Run runs[] = {
        {"All Employees", nullptr, "2023-12-01", "2025-01-04", "2"},
        {"All Employees", nullptr, "2024-03-25", "2024-04-05", "3"},
        {"All Employees", nullptr, "2024-10-26", "2024-10-28", "0"},
        {"Night", nullptr, "2023-12-24", "2024-01-02", "2"},
        {"Office", nullptr, "2024-01-01", "2024-12-31", "3"},
        {"All Employees", "W103", "2024-10-01", "2024-10-31", "2"},
        {"All Employees", "W123", "2024-01-01", "2024-12-31", "2"},
    };
    for (const Run& run : runs) {
        for (const bool holidays : {false, true}) {
            SCOPED_TRACE(std::string(run.who) + " " + (run.employee ? run.employee : "") + " " + run.from + ".."
                         + run.to + (holidays ? " with holidays" : ""));
            std::vector<Cells> results;
            for (const std::string& store : {std::string("staff.db"), uri}) {
                SQLiteDB db(store);
                db.setCalPayDept(run.who);
                db.setCalPayRounding(run.places);
                db.setCalPayOTHoli(holidays);
                if (run.employee != nullptr)
                    db.calculatePay(run.employee, run.from, run.to, "12.35", "18.5", "7.5");
                else
                    db.calculatePay(run.from, run.to, "12.35", "18.5", "7.5");
                EXPECT_EQ(db.resultCode, 0) << store;
                results.push_back(db.results);
            }
            EXPECT_EQ(results[1], results[0]);
            if (run.employee == nullptr || std::string(run.employee) != "W123") {
                EXPECT_FALSE(results[0].empty()) << "a run that pays nobody proves nothing";
            }
        }
    }
    server.dropDatabase(uri);
}

}
