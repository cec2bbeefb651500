// Punches per second at the kiosk (look-up and punch on one fresh connection, a fresh store object each,
// with the idle connection the kiosk holds for its whole life), against the floor: the same update and
// insert as one transaction on one connection kept open with prepared statements. The look-up and the
// punch as two store calls are shown for comparison. The three run in turns of a hundred punches, so a
// disk that syncs faster or slower for a while weighs on each of them alike. The kiosk writes nothing
// for a second punch of an ID within a minute: a turn names a hundred different employees, and the
// open records are set back two minutes before each kiosk turn, so every kiosk punch writes.
//   punch_bench [punches]
#include "bench_store.h"
#include "connection.h"
#include "db.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

Clock::duration kioskPunches(const std::string& file, Ids begin, Ids end)
{
    const auto start = Clock::now();
    for (auto id = begin; id != end; ++id) {
        SQLiteDB db(file);
        db.lookUpAndPunch(*id);
        if (db.results.size() < 3 || db.punchStatus == 0)
            std::abort();
    }
    return Clock::now() - start;
}

Clock::duration twoCallPunches(const std::string& file, Ids begin, Ids end)
{
    const auto start = Clock::now();
    for (auto id = begin; id != end; ++id) {
        SQLiteDB db(file);
        db.getStaffInfo(*id);
        if (db.results.size() < 3)
            std::abort();
        db.updateTimeDate(*id);
        if (db.punchStatus == 0)
            std::abort();
    }
    return Clock::now() - start;
}

/// Sets every open record's stamps two minutes back, as if the last punches were that old.
void agePunches(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const char* sql =
        "update time_io set"
        " date_in = case when date_in <> '' then date(date_in || ' ' || time_in, '-2 minutes') else '' end,"
        " time_in = case when date_in <> '' then time(date_in || ' ' || time_in, '-2 minutes') else '' end,"
        " date_out = case when date_out <> '' then date(date_out || ' ' || time_out, '-2 minutes') else '' end,"
        " time_out = case when date_out <> '' then time(date_out || ' ' || time_out, '-2 minutes') else '' end";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_close(db);
}

long long historyCount(const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* count = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_prepare_v2(db, "select count(*) from logs_time_io", -1, &count, nullptr);
    const long long rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

/// The least a punch can cost: its two writes in one transaction, on a connection that stays open.
class Floor
{
public:
    explicit Floor(const std::string& file)
    {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_prepare_v2(db_, "update time_io set time_out = ?, date_out = ? where id = ?", -1, &update_, nullptr);
        sqlite3_prepare_v2(db_, "insert into logs_time_io values (?, '2026-12-15', '08:00:00', ?, ?, '')", -1,
                           &insert_, nullptr);
    }
    ~Floor()
    {
        sqlite3_finalize(update_);
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    Clock::duration punches(Ids begin, Ids end)
    {
        const auto start = Clock::now();
        for (auto id = begin; id != end; ++id) {
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_bind_text(update_, 1, "17:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_text(update_, 2, "2026-12-15", -1, SQLITE_STATIC);
            sqlite3_bind_text(update_, 3, id->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(update_);
            sqlite3_reset(update_);
            sqlite3_bind_text(insert_, 1, id->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert_, 2, "2026-12-15", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert_, 3, "17:00:00", -1, SQLITE_STATIC);
            sqlite3_step(insert_);
            sqlite3_reset(insert_);
            if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                std::abort();
        }
        return Clock::now() - start;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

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

    Clock::duration kiosk{};
    Clock::duration twoCalls{};
    Clock::duration floor{};
    {
        // The kiosk holds its store open, idle, for its whole life.
        store::IdleConnection idle(file);
        Floor floorPath(file);
        for (auto begin = ids.cbegin(); begin != ids.cend();) {
            const auto end = begin + std::min(turn, ids.cend() - begin);
            agePunches(file);
            kiosk += kioskPunches(file, begin, end);
            twoCalls += twoCallPunches(file, begin, end);
            floor += floorPath.punches(begin, end);
            begin = end;
        }
    }
    if (historyCount(file) != historyRows + 3LL * punches) {
        std::fprintf(stderr, "not every punch wrote its history row\n");
        return 1;
    }
    const auto rate = [&](Clock::duration d) { return ids.size() / seconds(d); };
    std::printf("kiosk punch (look-up and punch, one fresh connection): %8.0f punches/s\n", rate(kiosk));
    std::printf("look-up + punch as two calls (two fresh connections): %8.0f punches/s\n", rate(twoCalls));
    std::printf("floor (update + insert, one open connection):          %8.0f punches/s\n", rate(floor));
    std::printf("ratio floor/kiosk: %.2f\n", seconds(kiosk) / seconds(floor));

    std::filesystem::remove_all(folder);
    return 0;
}
