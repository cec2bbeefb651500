// Payroll run times over two years of history (500 employees in 10 departments, about 250,000 shifts
// and as many sign-in rows, 12 holidays), against the floor: one hand-written SQL query that gives
// the same per-employee sums (days, hours, overtime) for all employees.
//   payroll_bench [--store FILE] [--repeat N]
// Without --store the store is generated in a temporary folder and removed afterwards; with --store
// an existing file is used as it is and a missing one is generated there first.
#include "store/connection.h"
#include "store/db.h"
#include "bench/payroll_bench_data.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const char* const regRate = "12.50";
const char* const otRate = "18.75";
const char* const regHours = "8";

// What a careful hand would write: each record's length once, summed per employee; the overtime sum
// is the hours less the regular hours of every record.
const char* const floorSql =
    "select id, sum(d), sum(d) * 24, sum(d) * 24 - ?3 * count(*) from"
    " (select l.id as id, julianday(l.date_out || ' ' || l.time_out) - julianday(l.date_in || ' ' || l.time_in) as d"
    "  from logs_time_io l join staff s on s.id = l.id"
    "  where l.date_out <> '' and l.date_in >= ?1 and l.date_in <= ?2)"
    " group by id order by id";

/// The floor: the query on a connection of its own, every cell copied out as text.
std::vector<std::string> runFloor(const std::string& file)
{
    std::vector<std::string> cells;
    store::Connection connection(file);
    connection.run(floorSql, {payroll_bench::firstDay, payroll_bench::lastDay, regHours}, &cells);
    return cells;
}

std::vector<std::string> runPayroll(const std::string& file, const std::string& dept, const char* employee,
                                    bool holidays)
{
    SQLiteDB db(file);
    db.setCalPayDept(dept);
    db.setCalPayRounding("2");
    db.setCalPayOTHoli(holidays);
    if (employee != nullptr)
        db.calculatePay(employee, payroll_bench::firstDay, payroll_bench::lastDay, regRate, otRate, regHours);
    else
        db.calculatePay(payroll_bench::firstDay, payroll_bench::lastDay, regRate, otRate, regHours);
    return db.results;
}

/// Processor time of this process in milliseconds: on a busy machine it tells more than the wall clock.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timing
{
    double wall = 0; // median
    double cpu = 0;  // median
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// One warm-up run, then `repeat` timed runs.
Timing measure(int repeat, const std::function<void()>& run)
{
    run();
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < repeat; ++i) {
        const auto start = Clock::now();
        const double cpuStart = cpuMs();
        run();
        cpu.push_back(cpuMs() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return {median(wall), median(cpu)};
}

/// The all-employee rows against the floor's sums: same employees, hours within rounding.
bool agrees(const std::vector<std::string>& rows, const std::vector<std::string>& floor)
{
    if (rows.size() / 11 != floor.size() / 4)
        return false;
    for (size_t r = 0; r * 11 < rows.size(); ++r) {
        if (rows[r * 11] != floor[r * 4])
            return false;
        const double hours = std::strtod(rows[r * 11 + 4].c_str(), nullptr);
        const double floorHours = std::strtod(floor[r * 4 + 2].c_str(), nullptr);
        if (std::fabs(hours - floorHours) > 0.005 + 1e-6)
            return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    std::string file;
    int repeat = 7;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--store" && i + 1 < argc) {
            file = argv[++i];
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: payroll_bench [--store FILE] [--repeat N]\n");
            return 2;
        }
    }

    // The floor reads the clock faces, which are the real time only in a zone that never changes.
    setenv("TZ", "UTC0", 1);
    tzset();

    std::filesystem::path scratch;
    if (file.empty()) {
        scratch = std::filesystem::temp_directory_path() / ("ostrel-payroll-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(scratch);
        file = (scratch / "staff.db").string();
    }
    if (!std::filesystem::exists(file)) {
        const auto start = Clock::now();
        if (!payroll_bench::generateStore(file))
            return 1;
        std::printf("generated %s in %.1f s\n", file.c_str(),
                    std::chrono::duration<double>(Clock::now() - start).count());
    }
    {
        std::vector<std::string> counts;
        store::Connection c(file);
        c.run("select (select count(*) from staff), (select count(*) from logs_time_io where date_out <> ''),"
              " (select count(*) from logs_time_io where date_out = ''), (select count(*) from holi)",
              {}, &counts);
        if (counts.size() == 4)
            std::printf("store: %s employees, %s complete records, %s sign-in rows, %s holidays\n",
                        counts[0].c_str(), counts[1].c_str(), counts[2].c_str(), counts[3].c_str());
    }

    const std::string oneDept = payroll_bench::departmentName(2);
    const std::string oneEmployee = payroll_bench::employeeId(123);
    std::vector<std::string> allRows;
    std::vector<std::string> floorRows;

    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"floor: one SQL query, all employees", [&] { floorRows = runFloor(file); }},
        {"calculatePay, all employees, holiday pay",
         [&] { allRows = runPayroll(file, "All Employees", nullptr, true); }},
        {"calculatePay, all employees, no holiday pay", [&] { runPayroll(file, "All Employees", nullptr, false); }},
        {"calculatePay, one department, holiday pay", [&] { runPayroll(file, oneDept, nullptr, true); }},
        {"calculatePay, one employee, holiday pay", [&] { runPayroll(file, "", oneEmployee.c_str(), true); }},
    };

    std::printf("range %s to %s, medians of %d runs each; ratios to the floor\n", payroll_bench::firstDay,
                payroll_bench::lastDay, repeat);
    std::printf("  %-46s %12s %7s %12s %7s\n", "", "wall", "ratio", "processor", "ratio");
    Timing floor;
    for (const Case& c : cases) {
        const Timing t = measure(repeat, c.run);
        if (floor.wall == 0)
            floor = t;
        std::printf("  %-46s %9.1f ms %7.2f %9.1f ms %7.2f\n", c.name, t.wall, t.wall / floor.wall, t.cpu,
                    t.cpu / floor.cpu);
    }
    std::printf("all-employee rows: %zu, same employees and hours as the floor: %s\n", allRows.size() / 11,
                agrees(allRows, floorRows) ? "yes" : "NO");

    if (!scratch.empty())
        std::filesystem::remove_all(scratch);
    return 0;
}
