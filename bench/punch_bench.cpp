// Punches per second at the kiosk (look-up and punch on one fresh connection, a fresh store object each),
// against the floor: the same update and insert as one transaction on one connection kept open with
// prepared statements. The look-up and the punch as two store calls are shown for comparison.
//   punch_bench [punches]
#include "bench_store.h"
#include "connection.h"
#include "db.h"

#include <sqlite3.h>

#include <chrono>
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

double kioskPunches(const std::string& file, const std::vector<std::string>& ids)
{
    const auto start = std::chrono::steady_clock::now();
    for (const auto& id : ids) {
        SQLiteDB db(file);
        db.lookUpAndPunch(id);
        if (db.results.size() < 3 || db.punchStatus == 0)
            std::abort();
    }
    return ids.size() / seconds(std::chrono::steady_clock::now() - start);
}

double twoCallPunches(const std::string& file, const std::vector<std::string>& ids)
{
    const auto start = std::chrono::steady_clock::now();
    for (const auto& id : ids) {
        SQLiteDB db(file);
        db.getStaffInfo(id);
        if (db.results.size() < 3)
            std::abort();
        db.updateTimeDate(id);
        if (db.punchStatus == 0)
            std::abort();
    }
    return ids.size() / seconds(std::chrono::steady_clock::now() - start);
}

double floorPunches(const std::string& file, const std::vector<std::string>& ids)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "update time_io set time_out = ?, date_out = ? where id = ?", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "insert into logs_time_io values (?, '2026-12-15', '08:00:00', ?, ?, '')", -1, &insert,
                       nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (const auto& id : ids) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(update, 1, "17:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(update, 2, "2026-12-15", -1, SQLITE_STATIC);
        sqlite3_bind_text(update, 3, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, "2026-12-15", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, "17:00:00", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    }
    const double rate = ids.size() / seconds(std::chrono::steady_clock::now() - start);
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return rate;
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

    std::mt19937 random(42);
    std::vector<std::string> ids;
    for (int i = 0; i < punches; ++i)
        ids.push_back(employeeId(static_cast<int>(random() % employees)));

    double kiosk = 0;
    double twoCalls = 0;
    {
        // The kiosk holds its store open, idle, for its whole life.
        store::IdleConnection idle(file);
        kiosk = kioskPunches(file, ids);
        twoCalls = twoCallPunches(file, ids);
    }
    const double floor = floorPunches(file, ids);
    std::printf("kiosk punch (look-up and punch, one fresh connection): %8.0f punches/s\n", kiosk);
    std::printf("look-up + punch as two calls (two fresh connections): %8.0f punches/s\n", twoCalls);
    std::printf("floor (update + insert, one open connection):          %8.0f punches/s\n", floor);
    std::printf("ratio floor/kiosk: %.2f\n", floor / kiosk);

    std::filesystem::remove_all(folder);
    return 0;
}
