// The store on a PostgreSQL server (a throwaway one started here, every commit synced as on a real
// server), each against its floor:
//  - a punch at the kiosk (look-up and punch, a fresh store object each) against the same statements on
//    one open libpq connection, prepared once;
//  - a staff list imported (and deleted again) through massAddStaff (massDeleteStaff) against the same rows
//    in one plain transaction on one libpq connection with prepared statements;
//  - payroll for all employees over a year, beside the same run on the same store as a file.
//   server_bench [punches] [list size]
#include "bench/bench_store.h"
#include "bench/payroll_bench_data.h"
#include "store/connection.h"
#include "store/copyrows.h"
#include "store/db.h"
#include "store/schema.h"
#include "tests/support/test_server.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Times = std::vector<double>; // milliseconds, one per punch

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, since the caller's times are still needed for the total. Four values give
// the third smallest; an empty list gives 0.
double median(Times times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

double total(const Times& times)
{
    // The start value 0.0 makes the sum a double; an integer 0 would cut off the fraction at every
    // step.
    return std::accumulate(times.begin(), times.end(), 0.0);
}

// Prints the reason and ends the process with exit code 1. It never returns, so the code after a
// check can count on what was checked.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "server_bench: %s\n", what.c_str());
    std::exit(1);
}

/// A new database on the server holding a copy of a store file.
std::string copyToServer(TestServer& server, const std::string& file)
{
    const std::string uri = server.newDatabase();
    std::string error;
    // The tables must exist before copyRows fills them. Neither step is part of a measured time.
    if (store::createSchema(uri, error) != 0)
        fail("cannot make the tables: " + error);
    store::Connection from(file);
    store::Connection to(uri);
    const auto start = Clock::now();
    if (store::copyRows(from, to, error) != 0)
        fail("cannot copy the store: " + error);
    std::printf("  (copied %s to the server in %.1f s)\n", file.c_str(), bench::seconds(Clock::now() - start));
    // The caller owns the new database and drops it when its measurements are printed.
    return uri;
}

/// One libpq connection with statements prepared once: what the floor is allowed.
class Floor
{
public:
    explicit Floor(const std::string& uri)
    {
        // PQconnectdb gives back a connection object even when connecting fails, so the status has
        // to be asked for, and the error text is read from that object.
        conn_ = PQconnectdb(uri.c_str());
        if (PQstatus(conn_) != CONNECTION_OK)
            fail(PQerrorMessage(conn_));
    }
    ~Floor() { PQfinish(conn_); }

    void prepare(const char* name, const char* sql)
    {
        // No parameter types are given, so the server infers them from the statement and run can
        // pass every value as text.
        PGresult* r = PQprepare(conn_, name, sql, 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(PQerrorMessage(conn_));
        PQclear(r);
    }

    // Runs a statement that prepare has already named on this connection. The values fill $1, $2
    // and so on in order, and a failure ends the program.
    void run(const char* name, std::initializer_list<const char*> values)
    {
        const std::vector<const char*> v(values);
        PGresult* r = PQexecPrepared(conn_, name, static_cast<int>(v.size()), v.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        // A select ends with PGRES_TUPLES_OK and a write with PGRES_COMMAND_OK; both are successes
        // here.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(PQerrorMessage(conn_));
        // Every cell is fetched, as a caller using the answer would do. A write has no rows, so
        // the loop is skipped.
        for (int row = 0; row < PQntuples(r); ++row) {
            for (int c = 0; c < PQnfields(r); ++c)
                PQgetvalue(r, row, c);
        }
        PQclear(r);
    }

    // For statements without a result, here BEGIN and COMMIT. A select would be taken as a
    // failure, because only PGRES_COMMAND_OK passes.
    void exec(const char* sql)
    {
        PGresult* r = PQexec(conn_, sql);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(PQerrorMessage(conn_));
        PQclear(r);
    }

private:
    // Owned by this object: opened in the constructor, closed in the destructor.
    PGconn* conn_;
};

// ---------------------------------------------------------------- punches

/// Every open record's stamps set long ago, so the kiosk's next punch of any ID writes.
void agePunches(const std::string& uri)
{
    store::Connection c(uri);
    // Empty stamps stay empty, so a record keeps its state. One signed in but not out becomes
    // '2020-01-01', '08:00:00', '', '' and is still open.
    if (c.run("update time_io set date_in = case when date_in <> '' then '2020-01-01' else '' end,"
              " time_in = case when time_in <> '' then '08:00:00' else '' end,"
              " date_out = case when date_out <> '' then '2020-01-01' else '' end,"
              " time_out = case when time_out <> '' then '16:00:00' else '' end")
        != 0)
        fail("cannot age the punches");
}

// Times the same IDs in turns, first through the kiosk's path and then through the floor, so both
// meet the same database as it grows. The history count at the end proves that both sides wrote.
void punches(TestServer& server, const std::string& folder, int count)
{
    constexpr int employees = 500;
    constexpr int historyRows = 250000;
    const std::string file = folder + "/punch.db";
    bench::makeStore(file, employees, historyRows);
    const std::string uri = copyToServer(server, file);

    // IDs are drawn and used in the same steps of 100, fewer than the 500 employees, so no ID
    // comes twice within a turn and one ageing per turn is enough. A count of 250 gives turns of
    // 100, 100 and 50. The type is long to match the iterator difference in std::min.
    constexpr long turn = 100;
    // The fixed seed repeats the same order of IDs from run to run.
    std::mt19937 random(42);
    std::vector<int> staff(employees);
    std::iota(staff.begin(), staff.end(), 0);
    std::vector<std::string> ids;
    while (static_cast<int>(ids.size()) < count) {
        std::shuffle(staff.begin(), staff.end(), random);
        for (int i = 0; i < turn && static_cast<int>(ids.size()) < count; ++i)
            ids.push_back(bench::employeeId(staff[i]));
    }

    Floor floor(uri);
    floor.prepare("staff", "select id, name, dept from staff where id = $1");
    // The "for update" locks the record until COMMIT, so no other session can change it between
    // this read and the update.
    floor.prepare("record", "select id, date_in, time_in, date_out, time_out, remarks from time_io where id = $1"
                            " for update");
    floor.prepare("clock", "select floor(extract(epoch from clock_timestamp()))::bigint");
    floor.prepare("close", "update time_io set time_out = $1, date_out = $2 where id = $3");
    floor.prepare("history", "insert into logs_time_io values ($1, '2026-12-15', '08:00:00', $2, $3, '')");

    Times kiosk;
    Times least;
    for (auto begin = ids.cbegin(); begin != ids.cend();) {
        const auto end = begin + std::min(turn, ids.cend() - begin);
        // Done before either clock starts, so the ageing is in neither time.
        agePunches(uri);
        for (auto id = begin; id != end; ++id) {
            const auto start = Clock::now();
            // Made inside the timed part: opening the store is a share of what a kiosk punch
            // costs. The floor's connection is already open.
            SQLiteDB db(uri);
            db.lookUpAndPunch(*id);
            kiosk.push_back(millisecondsSince(start));
            if (db.results.size() < 3 || db.punchStatus == 0)
                fail("a kiosk punch was not recorded");
        }
        for (auto id = begin; id != end; ++id) {
            const auto start = Clock::now();
            floor.run("staff", {id->c_str()});
            // The look-up in staff runs ahead of the transaction; the record, the clock, the
            // update and the history row share one commit.
            floor.exec("BEGIN");
            floor.run("record", {id->c_str()});
            floor.run("clock", {});
            floor.run("close", {"17:00:00", "2026-12-15", id->c_str()});
            floor.run("history", {id->c_str(), "2026-12-15", "17:00:00"});
            floor.exec("COMMIT");
            least.push_back(millisecondsSince(start));
        }
        begin = end;
    }
    std::vector<std::string> rows;
    store::Connection c(uri);
    c.run("select count(*) from logs_time_io", {}, &rows);
    // Each ID adds one history row through the kiosk and one through the floor: 2000 punches on
    // 250000 rows must give 254000.
    if (rows.empty() || std::atoll(rows[0].c_str()) != historyRows + 2LL * count)
        fail("not every punch wrote its history row");

    std::printf("punch on the server, %d employees, %d history rows, %d punches each\n", employees, historyRows,
                count);
    std::printf("  %-52s %9s %10s\n", "", "median ms", "punches/s");
    const auto line = [](const char* what, const Times& t) {
        // The rate comes from the total, not the median: 100 punches taking 250 ms together are
        // 400 a second.
        std::printf("  %-52s %9.3f %10.0f\n", what, median(t), t.size() * 1000.0 / total(t));
    };
    line("kiosk punch (look-up and punch, a store object each)", kiosk);
    line("floor (the same statements, one open connection)", least);
    // The medians hide a few slow punches and the totals include them, so a gap between the two
    // ratios points to outliers.
    std::printf("  ratio kiosk/floor: %.2f (medians), %.2f (totals)\n", median(kiosk) / median(least),
                total(kiosk) / total(least));
    server.dropDatabase(uri);
}

// ---------------------------------------------------------------- import and delete

double floorList(const std::string& uri, const std::vector<std::string>& cells, bool add)
{
    // Cells come in threes: ID, name, department. Connecting and preparing happen before the clock
    // starts, so the time covers only the transaction.
    Floor floor(uri);
    if (add) {
        floor.prepare("a", "insert into staff values ($1, $2, $3)");
        floor.prepare("b", "insert into time_io values ($1, '', '', '', '', '')");
    } else {
        floor.prepare("a", "delete from staff where id = $1");
        floor.prepare("b", "delete from time_io where id = $1");
    }
    const auto start = Clock::now();
    floor.exec("BEGIN");
    // The bound takes complete rows only: 7 cells give two rows and the last cell is left out.
    // Deleting reads just the first cell of each row.
    for (size_t r = 0; r + 3 <= cells.size(); r += 3) {
        if (add)
            floor.run("a", {cells[r].c_str(), cells[r + 1].c_str(), cells[r + 2].c_str()});
        else
            floor.run("a", {cells[r].c_str()});
        floor.run("b", {cells[r].c_str()});
    }
    floor.exec("COMMIT");
    return bench::seconds(Clock::now() - start);
}

// Gives -1 when there is no answer, which matches no expected count, so the caller's check fails.
// The table name goes into the text as it is, because a name cannot be bound as a parameter.
long long count(const std::string& uri, const char* table)
{
    SQLiteDB db(uri);
    db.exe(std::string("select count(*) from ") + table);
    return db.results.empty() ? -1 : std::atoll(db.results[0].c_str());
}

// Each step undoes the one before: import, mass delete, floor insert, floor delete. The counts
// between them show that the next step starts from the original 500 employees.
void importList(TestServer& server, const std::string& folder, int listSize)
{
    const std::string file = folder + "/import.db";
    bench::makeStore(file, 500, 250000);
    const std::string uri = copyToServer(server, file);
    std::vector<std::string> cells;
    std::vector<std::string> ids;
    for (int n = 0; n < listSize; ++n) {
        // The IDs run from N100000 upwards, and n % 12 spreads the people over Dept 0 to Dept 11.
        const std::string id = "N" + std::to_string(100000 + n);
        cells.insert(cells.end(), {id, "New Employee " + std::to_string(n), "Dept " + std::to_string(n % 12)});
        ids.push_back(id);
    }

    // Opened before the clock starts and used for both calls, so the times hold the list work
    // alone.
    SQLiteDB db(uri);
    auto start = Clock::now();
    db.massAddStaff(cells);
    const double added = bench::seconds(Clock::now() - start);
    // A refused row fails the run even when resultCode is 0, since the floor is timed on the full
    // list.
    if (db.resultCode != 0 || !db.refused.empty() || count(uri, "staff") != 500 + listSize)
        fail("the import failed");
    start = Clock::now();
    db.massDeleteStaff(ids, false);
    const double deleted = bench::seconds(Clock::now() - start);
    if (db.resultCode != 0 || !db.refused.empty() || count(uri, "staff") != 500 || count(uri, "time_io") != 500)
        fail("the mass delete failed");
    // Insert comes first, because the floor's delete removes the rows this call adds.
    const double floorAdd = floorList(uri, cells, true);
    const double floorDelete = floorList(uri, cells, false);
    if (count(uri, "staff") != 500)
        fail("the floor left rows behind");

    std::printf("staff list of %d employees on the server (500 employees, 250000 history rows there)\n", listSize);
    std::printf("  import (massAddStaff):   %7.0f ms   floor %6.0f ms   ratio %.2f\n", added * 1e3, floorAdd * 1e3,
                added / floorAdd);
    std::printf("  delete (massDeleteStaff): %6.0f ms   floor %6.0f ms   ratio %.2f\n", deleted * 1e3,
                floorDelete * 1e3, deleted / floorDelete);
    server.dropDatabase(uri);
}

// ---------------------------------------------------------------- payroll

void payrollRun(TestServer& server, const std::string& folder)
{
    const std::string file = folder + "/payroll.db";
    if (!payroll_bench::generateStore(file))
        fail("cannot make the payroll store");
    const std::string uri = copyToServer(server, file);

    std::printf("payroll, all employees, 2024 with holiday pay (%d employees, two years of history); median of 5\n",
                payroll_bench::employees);
    std::vector<std::vector<std::string>> results;
    // The file goes first, so results[0] is the file's report and results[1] the server's.
    for (const std::string& store : {file, uri}) {
        Times times;
        std::vector<std::string> cells;
        // Six runs give five times, and the median is the third smallest. Opening the store is
        // timed in each.
        for (int i = 0; i < 6; ++i) {
            const auto start = Clock::now();
            SQLiteDB db(store);
            db.setCalPayDept("All Employees");
            db.setCalPayRounding("2");
            db.setCalPayOTHoli(true);
            db.calculatePay("2024-01-01", "2024-12-31", "12.50", "18.75", "8");
            if (db.resultCode != 0 || db.results.empty())
                fail("a payroll run failed");
            if (i > 0) // the first warms the caches
                times.push_back(millisecondsSince(start));
            cells = db.results;
        }
        results.push_back(cells);
        std::printf("  %-8s %9.1f ms\n", store == file ? "file" : "server", median(times));
    }
    // Compares every cell in order, 11 to a row. A difference prints NO but leaves the exit code
    // alone.
    std::printf("  the same %zu rows from both: %s\n", results[0].size() / 11, results[0] == results[1] ? "yes" : "NO");
    server.dropDatabase(uri);
}

}

int main(int argc, char** argv)
{
    const int punchCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int listSize = argc > 2 ? std::atoi(argv[2]) : 10000;
    // Set before the server and the stores are opened, so local time in this process is UTC; tzset
    // makes the C library take up the change.
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::string folder = bench::scratchFolder("server-bench");
    {
        // The inner block ends the server object before the scratch folder is removed. Each
        // measurement makes and drops its own database on it.
        TestServer server(TestServer::Durability::full);
        punches(server, folder, punchCount);
        importList(server, folder, listSize);
        payrollRun(server, folder);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
