// Milliseconds per punch at the kiosk (look-up and punch through the store, a fresh store object each),
// against the honest floor: the same statements in one transaction on a connection opened for the
// punch and closed after it, so that the file alone holds the punch once it returns, as the kiosk's
// does. The look-up and the punch as two store calls are shown for comparison. The three run in turns
// of a hundred punches, so a disk that syncs faster or slower for a while weighs on each of them alike.
// The kiosk records nothing for a second punch of an ID within a minute: a turn names a hundred different
// employees, and the open records are set back two minutes before each kiosk turn, so every punch writes.
//   punch_bench [punches]
#include "bench/bench_store.h"
#include "store/db.h"

#include <sqlite3.h>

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

constexpr int employees = 500;
constexpr int historyRows = 250000;

using bench::employeeId;
using bench::seconds;

using Ids = std::vector<std::string>::const_iterator;
using Clock = std::chrono::steady_clock;
using Times = std::vector<double>; // milliseconds, one per punch

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void kioskPunches(const std::string& file, Ids begin, Ids end, Times& times)
{
    for (auto id = begin; id != end; ++id) {
        const auto start = Clock::now();
        SQLiteDB db(file);
        db.lookUpAndPunch(*id);
        times.push_back(millisecondsSince(start));
        if (db.results.size() < 3 || db.punchStatus == punchNotRecorded)
            std::abort();
    }
}

void twoCallPunches(const std::string& file, Ids begin, Ids end, Times& times)
{
    for (auto id = begin; id != end; ++id) {
        const auto start = Clock::now();
        SQLiteDB db(file);
        db.getStaffInfo(*id);
        if (db.results.size() < 3)
            std::abort();
        db.updateTimeDate(*id);
        times.push_back(millisecondsSince(start));
        if (db.punchStatus == punchNotRecorded)
            std::abort();
    }
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

/// Steps a statement with text values to its end; the rows it gives are read and dropped.
void run(sqlite3* db, const char* sql, std::initializer_list<const char*> values)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        std::abort();
    int i = 0;
    for (const char* value : values)
        sqlite3_bind_text(statement, ++i, value, -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            sqlite3_column_text(statement, c);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        std::abort();
}

/// The least a safe punch can cost: the kiosk's statements by hand, on a connection of the punch's own.
void floorPunches(const std::string& file, Ids begin, Ids end, Times& times)
{
    for (auto id = begin; id != end; ++id) {
        const auto start = Clock::now();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_busy_timeout(db, 5000);
        run(db, "select * from staff where id = ?", {id->c_str()});
        exec(db, "BEGIN IMMEDIATE");
        run(db, "select date('now','localtime'), time('now','localtime'), * from time_io where id = ?", {id->c_str()});
        run(db, "update time_io set time_out = ?, date_out = ? where id = ?", {"17:00:00", "2026-12-15", id->c_str()});
        run(db, "insert into logs_time_io values (?, '2026-12-15', '08:00:00', ?, ?, '')",
            {id->c_str(), "2026-12-15", "17:00:00"});
        exec(db, "COMMIT");
        sqlite3_close(db);
        times.push_back(millisecondsSince(start));
    }
}

/// Sets every open record's stamps two minutes back, as if the last punches were that old.
void agePunches(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "update time_io set"
             " date_in = case when date_in <> '' then date(date_in || ' ' || time_in, '-2 minutes') else '' end,"
             " time_in = case when date_in <> '' then time(date_in || ' ' || time_in, '-2 minutes') else '' end,"
             " date_out = case when date_out <> '' then date(date_out || ' ' || time_out, '-2 minutes') else '' end,"
             " time_out = case when date_out <> '' then time(date_out || ' ' || time_out, '-2 minutes') else '' end");
    sqlite3_close(db);
}

long long historyCount(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* count = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_prepare_v2(db, "select count(*) from logs_time_io", -1, &count, nullptr);
    const long long rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

double median(Times times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

double total(const Times& times)
{
    double sum = 0;
    for (double t : times)
        sum += t;
    return sum;
}

}

int main(int argc, char** argv)
{
    const int punches = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::string folder = bench::scratchFolder("punch-bench");
    const std::string file = folder + "/staff.db";

    const auto made = std::chrono::steady_clock::now();
    bench::makeStore(file, employees, historyRows);
    std::printf("store: %d employees, %d history rows (generated in %.1f s)\n", employees, historyRows,
                seconds(std::chrono::steady_clock::now() - made));

    constexpr long turn = 100;
    std::mt19937 random(42);
    std::vector<int> staff(employees);
    std::iota(staff.begin(), staff.end(), 0);
    std::vector<std::string> ids;
    while (static_cast<int>(ids.size()) < punches) {
        std::shuffle(staff.begin(), staff.end(), random);
        for (int i = 0; i < turn && static_cast<int>(ids.size()) < punches; ++i)
            ids.push_back(employeeId(staff[i]));
    }

    Times kiosk;
    Times twoCalls;
    Times floor;
    for (auto begin = ids.cbegin(); begin != ids.cend();) {
        const auto end = begin + std::min(turn, ids.cend() - begin);
        agePunches(file);
        kioskPunches(file, begin, end, kiosk);
        twoCallPunches(file, begin, end, twoCalls);
        floorPunches(file, begin, end, floor);
        begin = end;
    }
    if (historyCount(file) != historyRows + 3LL * punches) {
        std::fprintf(stderr, "not every punch wrote its history row\n");
        return 1;
    }
    std::printf("%-58s %8s %10s\n", "", "median ms", "punches/s");
    const auto line = [&](const char* what, const Times& t) {
        std::printf("%-58s %8.3f %10.0f\n", what, median(t), t.size() * 1000.0 / total(t));
    };
    line("kiosk punch (look-up and punch, one connection)", kiosk);
    line("look-up + punch as two calls (two connections)", twoCalls);
    line("floor (the same statements by hand, own connection)", floor);
    std::printf("ratio kiosk/floor: %.2f (medians), %.2f (totals)\n", median(kiosk) / median(floor),
                total(kiosk) / total(floor));

    std::filesystem::remove_all(folder);
    return 0;
}
