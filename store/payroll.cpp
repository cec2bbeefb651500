#include "store/db.h"

#include "store/connection.h"
#include "store/store_zone.h"
#include "domain/payroll_number.h"
#include "domain/payroll_time.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

static_assert(payroll::tooLargeCode == SQLITE_TOOBIG);

namespace {

using payroll::Exact;

const char* const allEmployees = "All Employees";

struct Employee
{
    std::string name;
    std::string dept;
    long long seconds = 0;        // real time worked in the records begun inside the range
    long long records = 0;        // how many such records
    long long holidaySeconds = 0; // time inside holidays of the range, from any record of the employee
};

long long checkedAdd(long long a, long long b)
{
    long long sum;
    if (__builtin_add_overflow(a, b, &sum))
        throw payroll::TooLarge{};
    return sum;
}

/// Who is paid: every employee, one department or one employee.
struct Population
{
    const std::string* empId = nullptr;
    const std::string* dept = nullptr; // null with empId null: every employee

    bool everybody() const { return empId == nullptr && dept == nullptr; }
};

/// The closed records of one snapshot, summed per employee of the population.
class Ledger
{
public:
    Ledger(const Population& population, const std::string& fromDate, const std::string& toDate,
           bool withHolidays)
        : population_(population), fromDate_(fromDate), toDate_(toDate), withHolidays_(withHolidays)
    {
    }

    /// Reads everything; returns the engine's code of the first failed statement.
    int read(store::Connection& connection)
    {
        // Hours are real time on the workplace's clock, whatever zone this program's machine keeps.
        std::string zoneName;
        std::shared_ptr<const payroll::TimeZone> zone;
        if (int rc = store::workplaceZone(connection, zoneName, zone); rc != SQLITE_OK)
            return rc;
        clock_ = payroll::LocalTime(zone);
        if (int rc = readStaff(connection); rc != SQLITE_OK)
            return rc;
        if (employees_.empty())
            return SQLITE_OK;
        if (withHolidays_)
            readHolidays(connection);

        // Records begun inside the range give the hours; holidays are counted from the same records.
        static const char* const inRange =
            "select id, date_in, time_in, date_out, time_out from logs_time_io"
            " where date_in >= ?1 and date_in <= ?2 and date_out <> ''";
        static const char* const inRangeOf =
            "select id, date_in, time_in, date_out, time_out from logs_time_io"
            " where id = ?3 and date_in >= ?1 and date_in <= ?2 and date_out <> ''";
        const bool perEmployee = !population_.everybody();
        const int rc = readRecords(connection, inRange, inRangeOf, fromDate_, toDate_, true, perEmployee);
        if (rc != SQLITE_OK)
            return rc;

        // A record begun before the range still earns the holidays of the range it overlaps. For all but
        // one employee, the index on (date_out, date_in) finds the few such records among those that end
        // on or after the first holiday without reading a row; one employee's own index is quicker still.
        // The date_in condition is written so that no engine takes it for the way in: it is checked in the index.
        if (holidays_.empty())
            return SQLITE_OK;
        static const char* const earlier =
            "select id, date_in, time_in, date_out, time_out from logs_time_io"
            " where date_out >= ?1 and date_in || '' < ?2";
        static const char* const earlierOf =
            "select id, date_in, time_in, date_out, time_out from logs_time_io"
            " where id = ?3 and date_out >= ?1 and date_in || '' < ?2";
        return readRecords(connection, earlier, earlierOf, firstHoliday_, fromDate_, false,
                           population_.empId != nullptr);
    }

    const std::map<std::string, Employee>& employees() const { return employees_; }

private:
    int readStaff(store::Connection& connection)
    {
        const char* sql = "select id, name, dept from staff";
        if (population_.empId != nullptr)
            sql = "select id, name, dept from staff where id = ?1";
        else if (population_.dept != nullptr)
            sql = "select id, name, dept from staff where dept = ?1";
        store::Statement query(connection, sql);
        if (population_.empId != nullptr)
            query.bind(1, *population_.empId);
        else if (population_.dept != nullptr)
            query.bind(1, *population_.dept);
        while (query.step()) {
            Employee& e = employees_[std::string(query.text(0))];
            e.name = query.text(1);
            e.dept = query.text(2);
        }
        for (auto& [id, e] : employees_)
            byId_.emplace(id, &e);
        return query.code();
    }

    /// A failed holiday query counts as no holidays at all. It runs in a savepoint of its own: on a server a
    /// failure would otherwise end the whole read.
    void readHolidays(store::Connection& connection)
    {
        if (connection.run("SAVEPOINT holidays") != SQLITE_OK)
            return;
        std::vector<std::string> monthDays;
        int rc;
        {
            store::Statement query(connection, "select date1 from holi");
            while (query.step())
                monthDays.emplace_back(query.text(0));
            rc = query.code();
        }
        if (rc != SQLITE_OK)
            connection.run("ROLLBACK TO holidays");
        connection.run("RELEASE holidays");
        if (rc != SQLITE_OK)
            return;
        const auto days = payroll::placeHolidays(monthDays, fromDate_, toDate_);
        if (!days.empty())
            firstHoliday_ = payroll::dateText(days.front());
        holidays_ = payroll::daySpans(clock_, days);
    }

    /// Either one query over every employee's records, or one per employee of the population.
    int readRecords(store::Connection& connection, const char* everybodySql, const char* oneSql,
                    const std::string& first, const std::string& second, bool inRange, bool perEmployee)
    {
        if (!perEmployee) {
            store::Statement query(connection, everybodySql, store::Statement::Rows::many);
            query.bind(1, first);
            query.bind(2, second);
            std::string id;
            while (query.step()) {
                id.assign(query.text(0));
                const auto found = byId_.find(id);
                if (found != byId_.end())
                    add(*found->second, query, inRange);
            }
            return query.code();
        }

        store::Statement query(connection, oneSql);
        query.bind(1, first);
        query.bind(2, second);
        for (auto& [id, e] : employees_) {
            query.bind(3, id);
            while (query.step())
                add(e, query, inRange);
            query.reset();
            if (query.code() != SQLITE_OK)
                break;
        }
        return query.code();
    }

    void add(Employee& e, const store::Statement& query, bool inRange)
    {
        // A record that cannot be measured (times that are not real ones, or a sign-out before its sign-in
        // after the clock was set back) counts nowhere: no hours, no shortfall against the regular hours.
        const auto span = payroll::recordSpan(clock_, query.text(1), query.text(2), query.text(3), query.text(4));
        if (!span || span->end < span->start)
            return;
        if (inRange) {
            e.seconds = checkedAdd(e.seconds, span->end - span->start);
            ++e.records;
        }
        if (!holidays_.empty())
            e.holidaySeconds = checkedAdd(e.holidaySeconds, payroll::holidaySeconds(span->start, span->end, holidays_));
    }

    const Population& population_;
    const std::string& fromDate_;
    const std::string& toDate_;
    bool withHolidays_;
    std::map<std::string, Employee> employees_; // ascending ID, the order of the result rows
    std::unordered_map<std::string, Employee*> byId_;
    payroll::LocalTime clock_{nullptr};
    std::vector<payroll::Span> holidays_; // the real time of each holiday in the range, ascending
    std::string firstHoliday_;
};

struct Rates
{
    Exact regular;
    Exact overtime;
    Exact regularHours;
};

/// The eleven cells of one employee's payroll row.
void appendRow(std::vector<std::string>& cells, const std::string& id, const Employee& e, const Rates& rates,
               int places)
{
    const Exact hours = Exact::fraction(e.seconds, 3600);
    const Exact days = Exact::fraction(e.seconds, 86400);
    Exact overtime = hours - rates.regularHours * Exact(e.records);
    Exact overtimePay = overtime * rates.overtime;
    // Overtime of the whole period counts only from one hour and one unit of pay.
    if (!(overtime >= Exact(1) && overtimePay >= Exact(1))) {
        overtime = Exact();
        overtimePay = Exact();
    }
    const Exact regularPay = hours * rates.regular;
    const Exact holidayHours = Exact::fraction(e.holidaySeconds, 3600);
    const Exact holidayPay = holidayHours * rates.overtime;
    const Exact total = overtimePay + regularPay + holidayPay;

    cells.push_back(id);
    cells.push_back(e.name);
    cells.push_back(e.dept);
    for (const Exact& figure : {days, hours, overtime, holidayHours, overtimePay, regularPay, holidayPay, total})
        cells.push_back(figure.fixed(places));
}

}

void SQLiteDB::setCalPayDept(std::string dept)
{
    calPayDept = std::move(dept);
}

void SQLiteDB::setCalPayRounding(std::string places)
{
    calPayRounding = std::move(places);
}

void SQLiteDB::setCalPayOTHoli(bool otHoli)
{
    calPayOTHoli = otHoli;
}

void SQLiteDB::calculatePay(std::string fromDate, std::string toDate, std::string regRate, std::string otRate,
                            std::string regHours)
{
    runPayroll(nullptr, fromDate, toDate, regRate, otRate, regHours);
}

void SQLiteDB::calculatePay(std::string empId, std::string fromDate, std::string toDate, std::string regRate,
                            std::string otRate, std::string regHours)
{
    runPayroll(&empId, fromDate, toDate, regRate, otRate, regHours);
}

// The whole run reads one snapshot on a connection of its own and computes in exact integers,
// so concurrent runs never meet and no figure depends on binary floating point.
void SQLiteDB::runPayroll(const std::string* empId, const std::string& fromDate, const std::string& toDate,
                          const std::string& regRate, const std::string& otRate, const std::string& regHours)
{
    results.clear();
    resultCode = SQLITE_OK;
    try {
        const auto regular = payroll::parseDecimal(regRate);
        const auto overtime = payroll::parseDecimal(otRate);
        const auto hours = payroll::parseDecimal(regHours);
        if (!regular || !overtime || !hours)
            return;
        const Rates rates{*regular, *overtime, *hours};
        const int places = payroll::parsePlaces(calPayRounding);

        Population population;
        population.empId = empId;
        if (empId == nullptr && calPayDept != allEmployees)
            population.dept = &calPayDept;

        Ledger ledger(population, fromDate, toDate, calPayOTHoli);
        inOneTransaction([&](store::Connection& connection) { return ledger.read(connection); }, true);
        if (resultCode != SQLITE_OK)
            return;

        std::vector<std::string> cells;
        for (const auto& [id, e] : ledger.employees()) {
            if (e.records > 0 || e.holidaySeconds > 0)
                appendRow(cells, id, e, rates, places);
        }
        results = std::move(cells);
    } catch (const payroll::TooLarge&) {
        results.clear();
        resultCode = payroll::tooLargeCode;
    }
}
