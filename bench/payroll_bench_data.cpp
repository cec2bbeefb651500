/*
 * Generates the payroll benchmark's store in a single transaction: staff and open records first,
 * then holidays, then shifts day by day. Dates come from a prebuilt calendar and times from
 * seconds of the day, both as fixed-width text. Every insert feeds one success flag, which is
 * checked together with the commit at the end.
 */
#include "bench/payroll_bench_data.h"

#include "store/connection.h"
#include "store/schema.h"

#include <cstdio>
#include <random>
#include <vector>

namespace payroll_bench {

namespace {

/// An insert, prepared once on the connection and reused for every row.
class Insert
{
public:
    Insert(store::Connection& connection, const char* sql) : connection_(connection), sql_(sql) {}

    // Turns the result code into a bool, so that calls can be chained onto the success flag.
    bool run(const std::vector<std::string>& values) { return connection_.run(sql_, values) == 0; }

private:
    // Not owned; the connection must outlive this object.
    store::Connection& connection_;
    std::string sql_;
};

// The remainders bound each field's width so the text fits the buffer; calendar dates pass through
// unchanged.
std::string dateOf(int year, int month, int day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year % 10000, month % 100, day % 100);
    return text;
}

// Expects a second within one day: 81930 gives 22:45:30.
std::string timeOf(int secondOfDay)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", (secondOfDay / 3600) % 100, secondOfDay / 60 % 60,
                  secondOfDay % 60);
    return text;
}

std::vector<std::string> calendar()
{
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::string> days;
    for (int year = 2023; year <= 2024; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // Division by four is enough of a leap year test for 2023 and 2024.
            const int n = month == 2 && year % 4 == 0 ? 29 : monthDays[month - 1];
            for (int day = 1; day <= n; ++day)
                days.push_back(dateOf(year, month, day));
        }
    }
    days.push_back(dateOf(2025, 1, 1)); // where the last night shift ends
    return days;
}

}

std::string employeeId(int n)
{
    return std::to_string(1000 + n);
}

// Wraps around the department count, so employees 0 and 10 both land in Dept 1.
std::string departmentName(int n)
{
    return "Dept " + std::to_string(n % departments + 1);
}

bool generateStore(const std::string& file)
{
    std::string error;
    if (store::createSchema(file, error) != 0) {
        std::fprintf(stderr, "cannot create %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    store::Connection connection(file);
    // Room for every index page of the new store, so the one transaction never spills half way.
    connection.run("PRAGMA cache_size = -262144");
    store::Transaction transaction(connection);
    if (transaction.beginCode() != 0)
        return false;
    Insert staff(connection, "insert into staff values (?, ?, ?)");
    Insert openRecord(connection, "insert into time_io values (?, '', '', '', '', '')");
    Insert signIn(connection, "insert into logs_time_io values (?, ?, ?, '', '', '')");
    Insert complete(connection, "insert into logs_time_io values (?, ?, ?, ?, ?, '')");
    Insert holiday(connection, "insert into holi (name, date1) values (?, ?)");
    // Once an insert fails, the short circuit skips all later ones, so the message at the end
    // still tells of that failure.
    bool ok = true;

    for (int e = 0; e < employees; ++e) {
        ok = ok && staff.run({employeeId(e), "Employee " + std::to_string(e), departmentName(e)});
        ok = ok && openRecord.run({employeeId(e)});
    }

    const char* holidays[][2] = {
        {"New Year", "01-01"},   {"Epiphany", "01-06"},    {"Liberation", "04-25"},  {"Labour Day", "05-01"},
        {"Republic", "06-02"},   {"Independence", "07-04"}, {"Assumption", "08-15"}, {"Unity", "10-03"},
        {"All Saints", "11-01"}, {"Immaculate", "12-08"},   {"Christmas", "12-25"},   {"Boxing Day", "12-26"},
    };
    for (const auto& h : holidays)
        ok = ok && holiday.run({h[0], h[1]});

    // Day by day, every employee works five days in seven (the rest days rotate with the employee)
    // until each has worked their share; a shift in four is a night shift across midnight.
    std::mt19937 random(20240601);
    const std::vector<std::string> days = calendar();
    std::vector<int> worked(employees, 0);
    // Stops one short of the calendar's end, because days[d + 1] is read for shifts that end the
    // next day.
    for (size_t d = 0; d + 1 < days.size(); ++d) {
        for (int e = 0; e < employees; ++e) {
            // On day 0 employees 5 and 6 rest and 0 to 4 work. The 731 days hold at least 520
            // working days for each employee, so all reach their 500 shifts.
            if (worked[e] >= shiftsPerEmployee || (d + static_cast<size_t>(e)) % 7 >= 5)
                continue;
            // The seed is fixed, so the order of draws (night, start, length) decides the data;
            // one more draw would change every later shift.
            const bool night = random() % 4 == 0;
            const int start = night ? 20 * 3600 + static_cast<int>(random() % 7200)
                                    : 6 * 3600 + static_cast<int>(random() % (6 * 3600));
            const int length = 4 * 3600 + static_cast<int>(random() % (8 * 3600));
            // Day shifts start before 12:00 and last under 12 hours, so they end the same day.
            // Night shifts start at 20:00 or later and last at least 4 hours, so they end on the
            // next: 79200 + 28800 = 108000 is written as 06:00:00 there.
            const int end = start + length;
            const std::string& dateOut = end >= 86400 ? days[d + 1] : days[d];
            const std::string id = employeeId(e);
            ok = ok && signIn.run({id, days[d], timeOf(start)});
            ok = ok && complete.run({id, days[d], timeOf(start), dateOut, timeOf(end % 86400)});
            ++worked[e];
        }
    }
    if (!ok || transaction.commit() != 0) {
        std::fprintf(stderr, "cannot fill %s: %s\n", file.c_str(), connection.errorMessage().c_str());
        return false;
    }
    return true;
}

}
