// Backup and export at a workplace's size and beyond, beside their floors, in one run:
//   backup (ostrel-setup) against cp followed by fsync;
//   Export List (three files) against sqlite3 -csv of the same tables, each with its peak memory;
//   Logs by ID, and payroll for a month and a year, against one aggregate query.
//   scale_bench [--employees N] [--years N] [--store FILE] [--whole-export]
// The store is built with the kiosk's write pattern: a sign-in row and a complete row per shift, five
// shifts a week. Default 500 employees over 2 years (about 522,000 rows, 69 MB); 5000 over 2 or 500
// over 20 make about 5.2 million rows (690 MB). Without --store it is built in a temporary folder and
// removed afterwards. --whole-export adds the old export (whole result in memory, then CSV::write).
#include "bench/bench_store.h"
#include "domain/CSV.h"
#include "store/connection.h"
#include "store/db.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct ExportTable
{
    const char* ending;
    const char* statement;
    int columns;
};

// The three files of the console's Export List.
const ExportTable exportTables[] = {
    {"_staff.csv", "select * from staff", 3},
    {"_timeIO.csv", "select * from time_io", 6},
    {"_logs_timeIO.csv", "select * from logs_time_io", 6},
};

// The floor of a payroll: each record's length once, summed per employee.
const char* const floorSql =
    "select id, sum(d), sum(d) * 24, sum(d) * 24 - 8 * count(*) from"
    " (select l.id as id, julianday(l.date_out || ' ' || l.time_out) - julianday(l.date_in || ' ' || l.time_in) as d"
    "  from logs_time_io l join staff s on s.id = l.id"
    "  where l.date_out <> '' and l.date_in >= ?1 and l.date_in <= ?2)"
    " group by id order by id";

std::string day(int y, int m, int d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

/// Weekdays from 2023-01-02 on, as many as years of five shifts a week.
std::vector<std::string> workDays(int years)
{
    std::vector<std::string> days;
    std::tm t{};
    t.tm_year = 123;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 12;
    while (static_cast<int>(days.size()) < years * 260) {
        std::mktime(&t);
        if (t.tm_wday != 0 && t.tm_wday != 6)
            days.push_back(day(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday));
        ++t.tm_mday;
    }
    return days;
}

/// The kiosk's rows in the kiosk's order: each day every employee signs in, later signs out.
void buildStore(const std::string& file, int employees, const std::vector<std::string>& days)
{
    bench::makeStore(file, employees, [&](store::Connection& c) {
        for (const std::string& d : days) {
            for (int e = 0; e < employees; ++e) {
                char in[32];
                std::snprintf(in, sizeof in, "08:%02d:%02d", e / 60 % 60, e % 60);
                const std::string id = bench::employeeId(e);
                c.run("insert into logs_time_io values (?, ?, ?, '', '', '')", {id, d, in});
                c.run("insert into logs_time_io values (?, ?, ?, ?, '16:30:00', '')", {id, d, in, d});
            }
        }
        c.run("update time_io set date_in = ?, time_in = '08:00:00', date_out = ?, time_out = '16:30:00'",
              {days.back(), days.back()});
    });
}

using bench::ChildRun;
using bench::runChild;

/// Time of a piece of work run inside this process: the best of repeat runs.
double best(int repeat, const std::function<void()>& work)
{
    double fastest = 1e30;
    for (int i = 0; i < repeat; ++i) {
        const auto start = Clock::now();
        work();
        fastest = std::min(fastest, bench::seconds(Clock::now() - start));
    }
    return fastest;
}

void fsyncFile(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY);
    fsync(fd);
    close(fd);
}

/// The child's side of an export measured from outside: the console's way or the old whole-result way.
int exportChild(const std::string& mode, const std::string& store, const std::string& prefix)
{
    SQLiteDB db(store);
    for (const auto& table : exportTables) {
        const std::string file = prefix + table.ending;
        if (mode == "stream") {
            if (!db.exportCsv(table.statement, file, table.columns))
                return 1;
        } else if (db.exe(table.statement) != 0 || !CSV().write(file, db.results, table.columns)) {
            return 1;
        }
    }
    return 0;
}

void line(const char* what, double ours, double floor, const char* floorName)
{
    std::printf("  %-34s %9.3f s   %-22s %9.3f s   ratio %6.2f\n", what, ours, floorName, floor, ours / floor);
}

}

int main(int argc, char** argv)
{
    int employees = 500;
    int years = 2;
    std::string storeFile;
    bool wholeExport = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--export-child" && i + 3 < argc)
            return exportChild(argv[i + 1], argv[i + 2], argv[i + 3]);
        if (a == "--employees" && i + 1 < argc)
            employees = std::atoi(argv[++i]);
        else if (a == "--years" && i + 1 < argc)
            years = std::atoi(argv[++i]);
        else if (a == "--store" && i + 1 < argc)
            storeFile = argv[++i];
        else if (a == "--whole-export")
            wholeExport = true;
        else {
            std::fprintf(stderr, "usage: scale_bench [--employees N] [--years N] [--store FILE] [--whole-export]\n");
            return 2;
        }
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string folder = bench::scratchFolder("scale");
    const std::vector<std::string> days = workDays(years);
    if (storeFile.empty())
        storeFile = folder + "/staff.db";
    if (!fs::exists(storeFile)) {
        const auto start = Clock::now();
        buildStore(storeFile, employees, days);
        std::printf("built %s in %.1f s\n", storeFile.c_str(), bench::seconds(Clock::now() - start));
    }
    long rows = 0;
    {
        store::Connection c(storeFile);
        std::vector<std::string> n;
        c.run("select count(*) from logs_time_io", {}, &n);
        rows = n.empty() ? 0 : std::atol(n[0].c_str());
    }
    std::printf("store: %s, %ld history rows, %.1f MB\n\n", storeFile.c_str(), rows,
                static_cast<double>(fs::file_size(storeFile)) / 1e6);

    // Backup against cp + fsync, with a cold start for neither: the store was just read or written.
    std::printf("backup\n");
    const std::string copy = folder + "/copy.db";
    const std::string cpCopy = folder + "/cp.db";
    double cpTime = 1e30;
    double backupTime = 1e30;
    for (int i = 0; i < 2; ++i) {
        fs::remove(cpCopy);
        const auto start = Clock::now();
        runChild({"/bin/cp", storeFile, cpCopy});
        fsyncFile(cpCopy);
        cpTime = std::min(cpTime, bench::seconds(Clock::now() - start));
        fs::remove(copy);
        const ChildRun b = runChild({OSTREL_SETUP_PATH, "backup", "--db", storeFile, copy});
        if (b.status != 0)
            std::printf("  backup failed (exit %d)\n", b.status);
        backupTime = std::min(backupTime, b.seconds);
    }
    line("ostrel-setup backup", backupTime, cpTime, "cp + fsync");
    fs::remove(copy);
    fs::remove(cpCopy);

    // Export List against sqlite3 -csv of the same three tables, each in a process of its own.
    std::printf("\nexport (three files)\n");
    const std::string prefix = folder + "/export";
    const ChildRun ours = runChild({self, "--export-child", "stream", storeFile, prefix});
    const ChildRun cli = runChild({"/usr/bin/sqlite3", "-csv", storeFile,
                              "select * from staff; select * from time_io; select * from logs_time_io;"},
                             folder + "/cli.csv");
    if (ours.status != 0 || cli.status != 0)
        std::printf("  an export failed (ours %d, sqlite3 %d)\n", ours.status, cli.status);
    line("Export List, streamed", ours.seconds, cli.seconds, "sqlite3 -csv");
    std::printf("  %-34s %9.1f MB  %-22s %9.1f MB\n", "  peak memory", ours.peakKb / 1024.0, "", cli.peakKb / 1024.0);
    if (wholeExport) {
        const ChildRun whole = runChild({self, "--export-child", "whole", storeFile, folder + "/whole"});
        line("Export List, whole result", whole.seconds, cli.seconds, "sqlite3 -csv");
        std::printf("  %-34s %9.1f MB\n", "  peak memory", whole.peakKb / 1024.0);
        for (const auto& table : exportTables)
            fs::remove(folder + "/whole" + table.ending);
    }
    for (const auto& table : exportTables)
        fs::remove(prefix + table.ending);
    fs::remove(folder + "/cli.csv");

    // Logs by ID over a month, and payroll for a month and a year, against the aggregate query.
    std::printf("\nqueries\n");
    std::mt19937 random(7);
    const std::string monthFrom = days[days.size() / 2].substr(0, 8) + "01";
    const std::string monthTo = days[days.size() / 2].substr(0, 8) + "31";
    const std::string yearFrom = days.back().substr(0, 4) + "-01-01";
    const std::string yearTo = days.back().substr(0, 4) + "-12-31";
    const int lookups = 200;
    const double logs = best(1, [&] {
        SQLiteDB db(storeFile);
        for (int i = 0; i < lookups; ++i)
            db.getLogsTimeDate(bench::employeeId(static_cast<int>(random() % employees)), monthFrom, monthTo, 0);
    });
    std::printf("  %-34s %9.3f ms per look-up\n", "Logs by ID, a month", logs * 1e3 / lookups);
    const struct
    {
        const char* what;
        std::string from, to;
    } ranges[] = {{"payroll, everybody, a month", monthFrom, monthTo}, {"payroll, everybody, a year", yearFrom, yearTo}};
    for (const auto& r : ranges) {
        const double pay = best(3, [&] {
            SQLiteDB db(storeFile);
            db.setCalPayDept("All Employees");
            db.setCalPayRounding("2");
            db.setCalPayOTHoli(true);
            db.calculatePay(r.from, r.to, "12.50", "18.75", "8");
        });
        const double floor = best(3, [&] {
            store::Connection c(storeFile);
            std::vector<std::string> cells;
            c.run(floorSql, {r.from, r.to}, &cells);
        });
        line(r.what, pay, floor, "one aggregate query");
    }

    // The scratch folder holds the built store and the copies; a store given with --store is elsewhere.
    fs::remove_all(folder);
    return 0;
}
