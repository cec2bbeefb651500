/*
 * Runs payroll calculations against a store filled by each test and compares the rows they return,
 * as text, with figures worked out by hand. The helpers write employees, shifts and holidays with
 * plain SQL; pay() then opens the store through SQLiteDB, runs one calculation and cuts the flat
 * result list into rows. Tables of cases cover overtime, rounding, number parsing, the choice of
 * employees, holidays and clock changes, and the last tests run payroll beside other connections
 * and threads. Since the store outlives a single case, a loop that changes shifts or staff clears
 * the tables it reuses before filling them again.
 */
#include "store/connection.h"
#include "store/db.h"
#include "tests/support/local_zone.h"
#include "domain/payroll_number.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// The three ways of choosing whom a run covers. Tests that loop over them expect the same figures
// for an employee whichever way that employee was reached: Department sets run.dept, OneEmployee
// sets run.employee, and Everybody keeps the defaults.
enum class Who { Everybody, Department, OneEmployee };

const char* whoName(Who who)
{
    // With no default label, a compiler that checks enum switches can point out an enumerator that
    // was added without a name here.
    switch (who) {
    case Who::Everybody: return "everybody";
    case Who::Department: return "department";
    case Who::OneEmployee: return "one employee";
    }
    return "";
}

/// One payroll run as the console's Payroll page would ask for it.
struct PayRun
{
    // The range has no default, so a test must set both ends. Dates are written YYYY-MM-DD, and
    // both end days belong to the range.
    std::string from;
    std::string to;
    // While this is false, holiday hours and holiday pay come out as zero even for a shift worked
    // on a stored holiday.
    bool holidays = false;
    std::string dept = "All Employees";
    // Null means the run covers the department in dept. Otherwise this ID alone selects the
    // employee, and dept has no effect on the outcome. The pointer is not owned; the tests point
    // it at string literals, which outlive the run.
    const char* employee = nullptr;
    // Rates, hours and decimal places are kept as text because calculatePay and the rounding
    // setter take them that way, which lets a test pass malformed or oversized numbers. With the
    // defaults, an 11-hour shift earns 11 x 10 regular pay plus 3 x 15 overtime, 155.00 in total.
    std::string regRate = "10";
    std::string otRate = "15";
    std::string regHours = "8";
    std::string places = "2";
};

// Opens a fresh SQLiteDB for each run, so neither settings nor results carry over from an earlier
// call. Tests about what a second run leaves behind on the same object therefore use SQLiteDB
// directly instead of this helper.
std::vector<Row> pay(const PayRun& run, const std::string& file = currentStore())
{
    SQLiteDB db(file);
    // Department, rounding and the holiday switch are not arguments of calculatePay but state of
    // the object, so they are set before the calculation starts.
    db.setCalPayDept(run.dept);
    db.setCalPayRounding(run.places);
    db.setCalPayOTHoli(run.holidays);
    if (run.employee != nullptr)
        db.calculatePay(run.employee, run.from, run.to, run.regRate, run.otRate, run.regHours);
    else
        db.calculatePay(run.from, run.to, run.regRate, run.otRate, run.regHours);

    std::vector<Row> rows;
    // The results arrive as one flat list with 11 strings to a row: ID, name, department and the
    // eight figures. A remainder means the layout has changed, and every column index in these
    // tests would then be wrong.
    EXPECT_EQ(db.results.size() % 11, 0u);
    // The check above does not stop the function, so the condition i + 11 <= size keeps the
    // iterators inside the list when the last row is incomplete. An empty result gives no rows.
    for (size_t i = 0; i + 11 <= db.results.size(); i += 11)
        rows.emplace_back(db.results.begin() + static_cast<long>(i), db.results.begin() + static_cast<long>(i + 11));
    return rows;
}

/// The eight figures of a row: days, hours, overtime hours, holiday hours, overtime, regular, holiday, total pay.
Row figures(const Row& row)
{
    // Skips ID, name and department, so the row must have at least three entries. Index n here is
    // index n + 3 in the full row: hours are figure 1 but column 4.
    return Row(row.begin() + 3, row.end());
}

/// A shift as the kiosk leaves it in the history: the sign-in row, then the complete row.
void shift(const std::string& id, const std::string& dateIn, const std::string& timeIn, const std::string& dateOut,
           const std::string& timeOut)
{
    // The open row repeats the ID, date and time of the complete one and has empty sign-out
    // fields. Every shift thus also checks that open records add nothing: an 8-hour shift must
    // give 8.00 hours from its two rows.
    sql("insert into logs_time_io values (?, ?, ?, '', '', '')", {id, dateIn, timeIn});
    sql("insert into logs_time_io values (?, ?, ?, ?, ?, '')", {id, dateIn, timeIn, dateOut, timeOut});
}

void holiday(const std::string& name, const std::string& monthDay)
{
    // The date is month and day only, MM-DD, with no year; the calculation places it in the years
    // that the range touches. It is stored unchecked, which the test with malformed dates relies
    // on.
    sql("insert into holi (name, date1) values (?, ?)", {name, monthDay});
}

int tempRows()
{
    // The count comes back as text. A result other than 0 after a run means that working rows were
    // left in the table.
    return std::stoi(sql("select count(*) from temp").at(0));
}

struct Shift
{
    const char* dateIn;
    const char* timeIn;
    const char* dateOut;
    const char* timeOut;
};

// Gives the payroll tests their own suite name, so that they can be instantiated for both engines
// at the end without touching other EngineTest suites.
class PayrollTest : public EngineTest
{
};

// ---------------------------------------------------------------------------------------------
// Figures of one employee: hours, overtime floor, pay and rounding, all exact to the last place.

struct FigureCase
{
    const char* name;
    // List the shifts in date order: the first one's sign-in date becomes the start of the pay
    // range, and a shift signed in before it would fall outside.
    std::vector<Shift> shifts;
    const char* regRate;
    const char* otRate;
    const char* places;
    Row expected; // days, hours, overtime hours, holiday hours, overtime pay, regular pay, holiday pay, total
};

// Overtime is netted over the whole range, not per shift: 10 and 6 hours against 8 regular hours
// give +2 and -2, so none is left. What remains counts only from one full hour and one full unit
// of pay: 3 hours at 0.3 make 0.9, so both overtime hours and overtime pay show zero. Regular pay
// covers all hours, with overtime added on top.
TEST_P(PayrollTest, FiguresOfOneEmployee)
{
    // Pay is worked out from the exact time, not from the rounded hours shown. Two minutes are
    // 1/30 hour, displayed as 0.03, but at 15.75 they earn 0.525, which rounds to 0.53; 0.03 x
    // 15.75 would give 0.47. Likewise one second at 3600 an hour pays 1.00 while the hours read
    // 0.00. Days are hours divided by 24, so 16 hours show as 0.67.
    const std::vector<FigureCase> cases = {
        {"longer and shorter shifts net out the overtime",
         {{"2024-03-04", "08:00:00", "2024-03-04", "18:00:00"}, {"2024-03-05", "08:00:00", "2024-03-05", "14:00:00"}},
         "10", "15", "2",
         {"0.67", "16.00", "0.00", "0.00", "0.00", "160.00", "0.00", "160.00"}},
        {"half an hour of overtime is below the one-hour floor",
         {{"2024-03-04", "08:00:00", "2024-03-04", "16:30:00"}},
         "10", "15", "2",
         {"0.35", "8.50", "0.00", "0.00", "0.00", "85.00", "0.00", "85.00"}},
        {"overtime rate 0 records no overtime hours",
         {{"2024-03-04", "07:00:00", "2024-03-04", "18:00:00"}},
         "10", "0", "2",
         {"0.46", "11.00", "0.00", "0.00", "0.00", "110.00", "0.00", "110.00"}},
        {"overtime pay below one unit records no overtime",
         {{"2024-03-04", "07:00:00", "2024-03-04", "18:00:00"}},
         "10", "0.3", "2",
         {"0.46", "11.00", "0.00", "0.00", "0.00", "110.00", "0.00", "110.00"}},
        {"overtime paid on top of regular pay",
         {{"2024-03-04", "07:00:00", "2024-03-04", "18:00:00"}},
         "10", "15", "2",
         {"0.46", "11.00", "3.00", "0.00", "45.00", "110.00", "0.00", "155.00"}},
        {"exactly one hour and one unit of overtime count",
         {{"2024-03-04", "08:00:00", "2024-03-04", "17:00:00"}},
         "10", "1", "2",
         {"0.38", "9.00", "1.00", "0.00", "1.00", "90.00", "0.00", "91.00"}},
        {"no decimal places: half an hour shows as 1",
         {{"2024-03-04", "08:00:00", "2024-03-04", "08:30:00"}},
         "10", "15", "0",
         {"0", "1", "0", "0", "0", "5", "0", "5"}},
        {"a 24-hour total is one day",
         {{"2024-03-04", "06:00:00", "2024-03-05", "06:00:00"}},
         "10", "15", "0",
         {"1", "24", "16", "0", "240", "240", "0", "480"}},
        {"an exact half cent rounds up",
         {{"2024-03-04", "08:00:00", "2024-03-04", "08:02:00"}},
         "15.75", "15", "2",
         {"0.00", "0.03", "0.00", "0.00", "0.00", "0.53", "0.00", "0.53"}},
        {"an exact half cent below zero rounds away from zero",
         {{"2024-03-04", "08:00:00", "2024-03-04", "08:02:00"}},
         "-15.75", "15", "2",
         {"0.00", "0.03", "0.00", "0.00", "0.00", "-0.53", "0.00", "-0.53"}},
        {"three decimal places",
         {{"2024-03-04", "08:00:00", "2024-03-04", "08:10:00"}},
         "10", "15", "3",
         {"0.007", "0.167", "0.000", "0.000", "0.000", "1.667", "0.000", "1.667"}},
        {"a night shift across midnight",
         {{"2024-03-04", "22:00:00", "2024-03-05", "06:00:00"}},
         "10", "15", "2",
         {"0.33", "8.00", "0.00", "0.00", "0.00", "80.00", "0.00", "80.00"}},
        {"single seconds are paid",
         {{"2024-03-04", "08:00:00", "2024-03-04", "08:00:01"}},
         "3600", "15", "2",
         {"0.00", "0.00", "0.00", "0.00", "0.00", "1.00", "0.00", "1.00"}},
        {"a rate beyond binary floating point stays exact",
         {{"2024-03-04", "08:00:00", "2024-03-04", "09:00:00"}},
         "12345678901234567.89", "15", "2",
         {"0.04", "1.00", "0.00", "0.00", "0.00", "12345678901234567.89", "0.00", "12345678901234567.89"}},
        {"a record whose times are not times of day counts nowhere",
         {{"2024-03-04", "08:00:00", "2024-03-04", "16:00:00"}, {"2024-03-05", "25:00:00", "2024-03-05", "26:00:00"},
          {"2024-03-06", "8:00", "2024-03-06", "16:00"}},
         "10", "15", "2",
         {"0.33", "8.00", "0.00", "0.00", "0.00", "80.00", "0.00", "80.00"}},
        {"over the first of March in a leap year",
         {{"2024-02-28", "20:00:00", "2024-03-01", "08:00:00"}},
         "10", "15", "2",
         {"1.50", "36.00", "28.00", "0.00", "420.00", "360.00", "0.00", "780.00"}},
    };

    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one store, so the history and the employee are removed first. A shift
        // left over from the previous case would add to the hours of this one.
        sql("delete from logs_time_io");
        sql("delete from staff");
        sql("delete from time_io");
        addEmployee("7", "Ann", "Shop");
        for (const Shift& s : c.shifts)
            shift("7", s.dateIn, s.timeIn, s.dateOut, s.timeOut);

        PayRun run;
        run.from = c.shifts.front().dateIn;
        run.to = "2024-03-31";
        run.regRate = c.regRate;
        run.otRate = c.otRate;
        run.places = c.places;
        const auto rows = pay(run);
        // Fatal on purpose: the lines below index rows[0], which does not exist if the run
        // returned nothing.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "7");
        EXPECT_EQ(rows[0][1], "Ann");
        EXPECT_EQ(rows[0][2], "Shop");
        EXPECT_EQ(figures(rows[0]), c.expected);
    }
}

// Checks the rounding on its own, without a store, and so runs once rather than per engine. Halves
// move away from zero on both sides: 21/40 is 0.525 and gives 0.53, and its negative gives -0.53.
// A carry can lengthen the number, as when 9.995 becomes 10.00. A negative value that rounds to
// nothing loses its sign: -1/1000 gives 0.00, not -0.00.
TEST(PayrollRounding, HalvesGoAwayFromZeroAndCarry)
{
    using payroll::Exact;
    struct Case
    {
        long long num;
        long long den;
        int places;
        const char* text;
    };
    const Case cases[] = {
        {1, 2, 0, "1"},          {-1, 2, 0, "-1"},        {21, 40, 2, "0.53"},   {-21, 40, 2, "-0.53"},
        {1, 8, 2, "0.13"},       {5, 1000, 2, "0.01"},    {4999, 1000000, 2, "0.00"},
        {9995, 1000, 2, "10.00"}, {-9995, 1000, 2, "-10.00"}, {1, 3, 3, "0.333"}, {2, 3, 3, "0.667"},
        {-1, 1000, 2, "0.00"},   {0, 1, 2, "0.00"},       {123, 1, 0, "123"},    {7, 1, 3, "7.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Exact::fraction(c.num, c.den).fixed(c.places), c.text) << c.num << "/" << c.den;
}

// ---------------------------------------------------------------------------------------------
// The number check: the rates and regular hours must be decimal numbers.

TEST_P(PayrollTest, DecimalNumberFormsAllCount)
{
    addEmployee("7", "Ann", "Shop");
    shift("7", "2024-03-04", "07:00:00", "2024-03-04", "18:00:00");

    // Every text below is ten; as any of the three numbers it must give the same figures as "10".
    const char* tens[] = {"10", " 10", "10 ", "\t10\t", "+10", "10.", "10.0", ".1e2", "1e1", "1E+1", "100e-1",
                          "0010", "  +1.0E1  ", "10000000000000000000000000000000000000e-36"};
    // All three numbers are ten and each one shapes the result: 11 hours less 10 regular hours
    // leave 1 hour of overtime, paid 10.00 on top of 110.00. A text misread in any of the three
    // fields would change at least one figure.
    PayRun base;
    base.from = "2024-03-01";
    base.to = "2024-03-31";
    base.regRate = "10";
    base.otRate = "10";
    base.regHours = "10";
    const auto expected = pay(base);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(figures(expected[0]), Row({"0.46", "11.00", "1.00", "0.00", "10.00", "110.00", "0.00", "120.00"}));

    for (const char* ten : tens) {
        // Pointers to members let one loop put the same text into each of the three fields in
        // turn, while the other two keep their plain value.
        for (std::string PayRun::*field : {&PayRun::regRate, &PayRun::otRate, &PayRun::regHours}) {
            SCOPED_TRACE(std::string("\"") + ten + "\"");
            PayRun run = base;
            run.*field = ten;
            EXPECT_EQ(pay(run), expected);
        }
    }
}

TEST_P(PayrollTest, AnythingButADecimalNumberGivesNoRows)
{
    addEmployee("7", "Ann", "Shop");
    shift("7", "2024-03-04", "07:00:00", "2024-03-04", "18:00:00");

    // Partly numeric text such as 10a or 1e counts as malformed as a whole; it is not read up to
    // the first bad character. A comma is not accepted as the decimal sign, and neither are
    // hexadecimal, infinity or not-a-number forms.
    const char* bad[] = {"", " ", "abc", "1,5", "10a", "1e", "e1", ".", "+", "-", "1.2.3", "1 0", "0x10",
                         "1e+", "--1", "1e1.5", "inf", "nan", "\xef\xbc\x91"};
    for (const char* text : bad) {
        for (std::string PayRun::*field : {&PayRun::regRate, &PayRun::otRate, &PayRun::regHours}) {
            SCOPED_TRACE(std::string("\"") + text + "\"");
            // Only the field under test is replaced. The other two keep their valid defaults, so
            // an empty result can be put down to this one text.
            PayRun run;
            run.from = "2024-03-01";
            run.to = "2024-03-31";
            run.*field = text;
            EXPECT_TRUE(pay(run).empty());
        }
    }
    EXPECT_EQ(tempRows(), 0);

    // The same object after a good run: the refused run must not leave the earlier rows behind.
    SQLiteDB db(currentStore());
    db.setCalPayDept("All Employees");
    db.setCalPayRounding("2");
    db.calculatePay("2024-03-01", "2024-03-31", "10", "15", "8");
    // Makes sure there are rows to lose. Without it, the final check would also pass if the first
    // run had found nothing.
    ASSERT_EQ(db.results.size(), 11u);
    db.calculatePay("2024-03-01", "2024-03-31", "10", "1,5", "8");
    EXPECT_TRUE(db.results.empty());
}

// A figure that does not fit is refused as such: an empty report would pass for a period without work.
TEST_P(PayrollTest, NumbersTooLargeToComputeExactlyAreRefused)
{
    // A two-hour shift doubles the rate, which places the limit between two neighbouring cases:
    // 8.5e37 gives 1.7e38, just under 2^127 (about 1.7014e38), while 8.6e37 gives 1.72e38, just
    // over it.
    addEmployee("7", "Ann", "Shop");
    shift("7", "2024-03-04", "08:00:00", "2024-03-04", "10:00:00");

    struct Case
    {
        const char* regRate;
        const char* regularPay; // nothing: refused
    };
    // Size alone does not decide. Zero is accepted with any exponent listed here, since its value
    // stays zero, whereas 1e-39 is refused although it is tiny. A refused number never turns into
    // a rounded or clipped figure.
    const Case cases[] = {
        {"1e30", "2000000000000000000000000000000.00"},
        {"8.5e37", "170000000000000000000000000000000000000.00"}, // two hours of it still fit 128 bits
        {"0e999999999", "0.00"},
        {"0.000000000000000000000000000000000000000e-999", "0.00"},
        {"8.6e37", nullptr},
        {"1e38", nullptr},
        {"99999999999999999999999999999999999999", nullptr},
        {"1e39", nullptr},
        {"1e-39", nullptr},
        {"1234567890123456789012345678901234567890", nullptr},
        {"1e99999999999999999999", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regRate);
        SQLiteDB db(currentStore());
        db.setCalPayDept("All Employees");
        db.setCalPayRounding("2");
        // A good run on the same object comes first, so that rows and a result code from an
        // earlier calculation exist and would show if the next run failed to replace them.
        db.calculatePay("2024-03-01", "2024-03-31", "10", "15", "8");
        ASSERT_EQ(db.results.size(), 11u);
        // Regular hours are set to 2, the length of the shift, so no overtime arises and the
        // outcome depends on the regular rate alone.
        db.calculatePay("2024-03-01", "2024-03-31", c.regRate, "15", "2");
        if (c.regularPay != nullptr) {
            EXPECT_EQ(db.resultCode, 0);
            ASSERT_EQ(db.results.size(), 11u);
            // Column 8 is regular pay: three identity columns, then days, hours, overtime hours,
            // holiday hours and overtime pay come before it.
            EXPECT_EQ(db.results[8], c.regularPay);
        } else {
            // The code separates this refusal from a range without work, which also yields no
            // rows. Both the code and the empty list are checked, because a caller that looked
            // only at the rows could not tell the two apart.
            EXPECT_EQ(db.resultCode, payroll::tooLargeCode);
            EXPECT_TRUE(db.results.empty()) << "the earlier run's rows are gone too";
        }
    }
    EXPECT_EQ(tempRows(), 0);
}

// ---------------------------------------------------------------------------------------------
// Who is listed: the population, the range, closed records, staff rows, ID order.

TEST_P(PayrollTest, RowsFollowPopulationRangeAndIdOrder)
{
    // The IDs are chosen to tell text order from number order: as text, "10" comes before "9", and
    // both come before "A7". Expected rows below follow that text order.
    addEmployee("10", "Ann", "Shop");
    addEmployee("9", "Bob", "Shop");
    addEmployee("A7", "Cy", "Office");
    addEmployee("E", "Eve", "Shop");
    addEmployee("X", "Xan", "Office");

    shift("10", "2024-03-03", "08:00:00", "2024-03-03", "16:00:00"); // the day before the range
    // The sign-in date alone decides whether a shift belongs to the range, and it then counts in
    // full. Employee 10 gets 8 hours here and 8 from the night of 8 March that ends on the 9th,
    // 16.00 together, while the shift of 3 March adds nothing.
    shift("10", "2024-03-04", "08:00:00", "2024-03-04", "16:00:00");
    shift("10", "2024-03-08", "22:00:00", "2024-03-09", "06:00:00"); // last day, out the day after
    shift("9", "2024-03-05", "09:00:00", "2024-03-05", "13:00:00");
    sql("insert into logs_time_io values ('9', '2024-03-06', '09:00:00', '', '', '')"); // still open
    shift("A7", "2024-03-06", "08:00:00", "2024-03-06", "12:00:00");
    shift("A7", "2024-03-09", "08:00:00", "2024-03-09", "12:00:00"); // the day after the range
    sql("insert into logs_time_io values ('E', '2024-03-05', '09:00:00', '', '', '')");  // only an open one
    shift("X", "2024-03-05", "08:00:00", "2024-03-05", "16:00:00");
    sql("delete from staff where id = 'X'"); // history kept, employee gone

    struct Case
    {
        const char* name;
        std::string dept;
        const char* employee;
        std::string from;
        std::string to;
        std::vector<Row> expected; // ID, name, department, hours
    };
    // The single-employee case names department Office although Bob works in Shop: his row must
    // appear all the same. A reversed range, an unknown department or an employee without closed
    // records gives an empty list.
    const std::vector<Case> cases = {
        {"every employee", "All Employees", nullptr, "2024-03-04", "2024-03-08",
         {{"10", "Ann", "Shop", "16.00"}, {"9", "Bob", "Shop", "4.00"}, {"A7", "Cy", "Office", "4.00"}}},
        {"one department", "Shop", nullptr, "2024-03-04", "2024-03-08",
         {{"10", "Ann", "Shop", "16.00"}, {"9", "Bob", "Shop", "4.00"}}},
        {"the other department", "Office", nullptr, "2024-03-04", "2024-03-08", {{"A7", "Cy", "Office", "4.00"}}},
        {"a department without employees", "Nowhere", nullptr, "2024-03-04", "2024-03-08", {}},
        {"one employee", "Office", "9", "2024-03-04", "2024-03-08", {{"9", "Bob", "Shop", "4.00"}}},
        {"an employee with only an open record", "All Employees", "E", "2024-03-04", "2024-03-08", {}},
        {"a deleted employee", "All Employees", "X", "2024-03-04", "2024-03-08", {}},
        {"one day", "All Employees", nullptr, "2024-03-08", "2024-03-08", {{"10", "Ann", "Shop", "8.00"}}},
        {"a reversed range", "All Employees", nullptr, "2024-03-08", "2024-03-04", {}},
        {"a range without records", "All Employees", nullptr, "2025-01-01", "2025-12-31", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PayRun run;
        run.dept = c.dept;
        run.employee = c.employee;
        run.from = c.from;
        run.to = c.to;
        std::vector<Row> got;
        // Keeps the identity columns and the hours, column 4. The pay columns are left out because
        // other tests cover them and they would only blur which rows were selected.
        for (const Row& row : pay(run))
            got.push_back({row[0], row[1], row[2], row[4]});
        EXPECT_EQ(got, c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Holiday hours: the overlap of a closed record with the whole day, the same for every population.

TEST_P(PayrollTest, HolidayHoursAreTheOverlapWithTheWholeDayForEveryPopulation)
{
    // Ann and Ben are in different departments, so a run for Shop must return one row and a run
    // for everybody two. Ben's hour on the holiday would spoil Ann's figures if holiday time were
    // not kept apart by employee.
    addEmployee("7", "Ann", "Shop");
    addEmployee("8", "Ben", "Office");
    holiday("Christmas", "12-25");

    struct Case
    {
        const char* name;
        Shift shift;
        Row expected;
    };
    // Holiday hours are paid in addition to regular pay, at 15 an hour with these rates. A shift
    // from 20:00 on the 25th to 04:00 on the 26th has 8 hours, of which 4 lie before midnight: 80
    // regular plus 60 holiday make 140. A shift that ends exactly at the holiday's first midnight
    // has no overlap, and one that starts there overlaps in full.
    const std::vector<Case> cases = {
        {"within the holiday", {"2023-12-25", "08:00:00", "2023-12-25", "17:30:00"},
         {"0.3958", "9.5000", "1.5000", "9.5000", "22.5000", "95.0000", "142.5000", "260.0000"}},
        {"spanning the whole holiday", {"2023-12-24", "20:00:00", "2023-12-26", "08:00:00"},
         {"1.5000", "36.0000", "28.0000", "24.0000", "420.0000", "360.0000", "360.0000", "1140.0000"}},
        {"from the holiday into the next day", {"2023-12-25", "20:00:00", "2023-12-26", "04:00:00"},
         {"0.3333", "8.0000", "0.0000", "4.0000", "0.0000", "80.0000", "60.0000", "140.0000"}},
        {"from the day before into the holiday", {"2023-12-24", "22:00:00", "2023-12-25", "06:00:00"},
         {"0.3333", "8.0000", "0.0000", "6.0000", "0.0000", "80.0000", "90.0000", "170.0000"}},
        {"ending at the holiday's first second", {"2023-12-24", "16:00:00", "2023-12-25", "00:00:00"},
         {"0.3333", "8.0000", "0.0000", "0.0000", "0.0000", "80.0000", "0.0000", "80.0000"}},
        {"starting at the holiday's first second", {"2023-12-25", "00:00:00", "2023-12-25", "08:00:00"},
         {"0.3333", "8.0000", "0.0000", "8.0000", "0.0000", "80.0000", "120.0000", "200.0000"}},
        {"ending as the next day begins", {"2023-12-25", "16:00:00", "2023-12-26", "00:00:00"},
         {"0.3333", "8.0000", "0.0000", "8.0000", "0.0000", "80.0000", "120.0000", "200.0000"}},
        {"the day after", {"2023-12-26", "08:00:00", "2023-12-26", "16:00:00"},
         {"0.3333", "8.0000", "0.0000", "0.0000", "0.0000", "80.0000", "0.0000", "80.0000"}},
    };
    for (const Case& c : cases) {
        sql("delete from logs_time_io");
        shift("7", c.shift.dateIn, c.shift.timeIn, c.shift.dateOut, c.shift.timeOut);
        shift("8", "2023-12-25", "01:00:00", "2023-12-25", "02:00:00"); // someone else, another department
        for (Who who : {Who::Everybody, Who::Department, Who::OneEmployee}) {
            SCOPED_TRACE(std::string(c.name) + ", " + whoName(who));
            PayRun run;
            run.from = "2023-12-01";
            run.to = "2023-12-31";
            run.holidays = true;
            run.places = "4"; // one second of holiday shows
            if (who == Who::Department)
                run.dept = "Shop";
            if (who == Who::OneEmployee)
                run.employee = "7";
            const auto rows = pay(run);
            // Everybody includes Ben, hence two rows; the other two choices leave Ann alone. Her
            // ID sorts first, so rows[0] is hers in all three.
            ASSERT_EQ(rows.size(), who == Who::Everybody ? 2u : 1u);
            EXPECT_EQ(rows[0][0], "7");
            EXPECT_EQ(figures(rows[0]), c.expected);
        }
    }
}

TEST_P(PayrollTest, HolidayPayOnlyWhenAskedFor)
{
    // The shift covers the full 24 hours of the holiday, yet a run that does not ask for holidays
    // must show none of them. The later run, which does ask, must then match these same rows.
    addEmployee("7", "Ann", "Shop");
    holiday("Christmas", "12-25");
    shift("7", "2023-12-24", "20:00:00", "2023-12-26", "08:00:00");
    PayRun run;
    run.from = "2023-12-01";
    run.to = "2023-12-31";
    const auto rows = pay(run);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(figures(rows[0]), Row({"1.50", "36.00", "28.00", "0.00", "420.00", "360.00", "0.00", "780.00"}));

    // Asked for, from a store whose holidays cannot be read: none are found, and the rest is paid as ever.
    sql("drop table holi");
    run.holidays = true;
    EXPECT_EQ(pay(run), rows);
}

// ---------------------------------------------------------------------------------------------
// Hours are the real time that passed under the local zone's rules, whatever the clock face says.

struct ZoneCase
{
    const char* name;
    const char* zone;
    const char* holiday; // MM-DD, or none
    std::vector<Shift> shifts;
    // Leave this empty when the case must produce no row at all, which differs from a row full of
    // zeros.
    Row expected; // empty: no row
};

TEST_P(PayrollTest, HoursAreRealTimeAcrossClockChanges)
{
    addEmployee("7", "Ann", "Shop");
    // Berlin 2024: clocks go forward on 31 March at 02:00 and back on 27 October at 03:00.
    const Row oneHour = {"0.04", "1.00", "0.00", "0.00", "0.00", "10.00", "0.00", "10.00"};
    // A sign-in that the clock skips or repeats is read as the earlier possible instant, a
    // sign-out as the later one. On 31 March, 02:30 does not exist in Berlin: as a sign-in it
    // takes the summer offset and means 00:30 UTC, as a sign-out it takes the winter offset and
    // means 01:30 UTC. In October, 02:10 to 02:40 runs from 00:10 to 01:40 UTC, an hour and a
    // half. A record that ends before it begins is dropped before overtime is netted, so it does
    // not subtract 8 hours.
    const std::vector<ZoneCase> cases = {
        {"01:30 to 03:30 over the spring change is one hour", berlinZone, nullptr,
         {{"2024-03-31", "01:30:00", "2024-03-31", "03:30:00"}}, oneHour},
        {"02:30 to the second 02:30 over the autumn change is one hour", berlinZone, nullptr,
         {{"2024-10-27", "02:30:00", "2024-10-27", "02:30:00"}}, oneHour},
        {"02:45 to the second 02:15 is half an hour", berlinZone, nullptr,
         {{"2024-10-27", "02:45:00", "2024-10-27", "02:15:00"}},
         {"0.02", "0.50", "0.00", "0.00", "0.00", "5.00", "0.00", "5.00"}},
        {"a night shift over the autumn change is nine hours", berlinZone, nullptr,
         {{"2024-10-26", "22:00:00", "2024-10-27", "06:00:00"}},
         {"0.38", "9.00", "1.00", "0.00", "15.00", "90.00", "0.00", "105.00"}},
        {"a night shift over the spring change is seven hours", berlinZone, nullptr,
         {{"2024-03-30", "22:00:00", "2024-03-31", "06:00:00"}},
         {"0.29", "7.00", "0.00", "0.00", "0.00", "70.00", "0.00", "70.00"}},
        {"a summer day shift is eight hours", berlinZone, nullptr,
         {{"2024-07-01", "08:00:00", "2024-07-01", "16:00:00"}},
         {"0.33", "8.00", "0.00", "0.00", "0.00", "80.00", "0.00", "80.00"}},
        {"a skipped sign-in reads as after the change", berlinZone, nullptr,
         {{"2024-03-31", "02:30:00", "2024-03-31", "03:30:00"}}, oneHour},
        {"a skipped sign-out reads as before the change", berlinZone, nullptr,
         {{"2024-03-31", "01:30:00", "2024-03-31", "02:30:00"}}, oneHour},
        {"in the repeated hour a sign-in is the first pass, a sign-out the second", berlinZone, nullptr,
         {{"2024-10-27", "02:10:00", "2024-10-27", "02:40:00"}},
         {"0.06", "1.50", "0.00", "0.00", "0.00", "15.00", "0.00", "15.00"}},
        {"a clock set back pays nothing and is no shift short of the regular hours", berlinZone, nullptr,
         {{"2024-03-04", "08:00:00", "2024-03-04", "18:00:00"}, {"2024-03-05", "10:00:00", "2024-03-05", "02:30:00"}},
         {"0.42", "10.00", "2.00", "0.00", "30.00", "100.00", "0.00", "130.00"}},
        {"a clock set back on the only shift gives no row", berlinZone, nullptr,
         {{"2024-03-05", "10:00:00", "2024-03-05", "02:30:00"}}, {}},
        {"the autumn change day is a holiday of 25 hours", berlinZone, "10-27",
         {{"2024-10-26", "20:00:00", "2024-10-28", "08:00:00"}},
         {"1.54", "37.00", "29.00", "25.00", "435.00", "370.00", "375.00", "1180.00"}},
        {"the spring change day is a holiday of 23 hours", berlinZone, "03-31",
         {{"2024-03-30", "20:00:00", "2024-04-01", "08:00:00"}},
         {"1.46", "35.00", "27.00", "23.00", "405.00", "350.00", "345.00", "1100.00"}},
        {"a night shift into the spring holiday", berlinZone, "03-31",
         {{"2024-03-30", "22:00:00", "2024-03-31", "06:00:00"}},
         {"0.29", "7.00", "0.00", "5.00", "0.00", "70.00", "75.00", "145.00"}},
        // Here the clock skips midnight on 10 March and shows it twice on 3 November.
        {"a holiday whose midnight is skipped has 23 hours", midnightZone, "03-10",
         {{"2024-03-09", "20:00:00", "2024-03-11", "08:00:00"}},
         {"1.46", "35.00", "27.00", "23.00", "405.00", "350.00", "345.00", "1100.00"}},
        {"a holiday begins when the clock jumps past its midnight", midnightZone, "03-10",
         {{"2024-03-09", "22:00:00", "2024-03-10", "02:00:00"}},
         {"0.13", "3.00", "0.00", "1.00", "0.00", "30.00", "15.00", "45.00"}},
        {"a holiday whose midnight is shown twice has 25 hours", midnightZone, "11-03",
         {{"2024-11-02", "20:00:00", "2024-11-04", "08:00:00"}},
         {"1.54", "37.00", "29.00", "25.00", "435.00", "370.00", "375.00", "1180.00"}},
        {"a holiday begins at the first of its two midnights", midnightZone, "11-03",
         {{"2024-11-03", "00:30:00", "2024-11-03", "08:00:00"}},
         {"0.35", "8.50", "0.00", "8.50", "0.00", "85.00", "127.50", "212.50"}},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays in scope until the end of the iteration, so the run below is calculated under this
        // case's zone. The shifts are stored as plain date and time text, which gets its meaning
        // as an instant only when the run reads it.
        LocalZone zone(c.zone);
        sql("delete from logs_time_io");
        // Holidays are cleared as well as shifts, because cases for the same zone use different
        // days and a leftover feast would add holiday hours.
        sql("delete from holi");
        if (c.holiday != nullptr)
            holiday("Feast", c.holiday);
        for (const Shift& s : c.shifts)
            shift("7", s.dateIn, s.timeIn, s.dateOut, s.timeOut);
        PayRun run;
        run.from = "2024-01-01";
        run.to = "2024-12-31";
        run.holidays = c.holiday != nullptr;
        const auto rows = pay(run);
        // Must stop the test on a mismatch: an unexpected row would otherwise be compared with an
        // empty expectation, and a missing one would skip the comparison unnoticed.
        ASSERT_EQ(rows.size(), c.expected.empty() ? 0u : 1u);
        if (!rows.empty()) {
            EXPECT_EQ(figures(rows[0]), c.expected);
        }
    }
}

struct PlacementCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> holidays; // name, MM-DD
    std::vector<Shift> shifts;
    const char* from;
    const char* to;
    const char* holidayHours;
};

TEST_P(PayrollTest, HolidaysArePlacedInEveryYearOfTheRange)
{
    // Several shifts sit where a wrong date would land. If 02-29 rolled over in 2023, it would hit
    // the shift on 1 March; 13-01 or 12-32 counted on from 2023 would hit the one on 1 January
    // 2024. Holidays outside the range do not count even when a shift reaches into them, and a day
    // stored under two names counts once: 8.00, not 16.00.
    const std::vector<PlacementCase> cases = {
        {"a past year's holiday", {{"Christmas", "12-25"}},
         {{"2019-12-25", "08:00:00", "2019-12-25", "16:00:00"}}, "2019-12-01", "2019-12-31", "8.00"},
        {"a range across the new year", {{"Christmas", "12-25"}, {"New Year", "01-01"}},
         {{"2023-12-25", "08:00:00", "2023-12-25", "16:00:00"}, {"2024-01-01", "08:00:00", "2024-01-01", "16:00:00"}},
         "2023-12-20", "2024-01-05", "16.00"},
        {"a range of three years", {{"Christmas", "12-25"}},
         {{"2021-12-25", "08:00:00", "2021-12-25", "16:00:00"},
          {"2022-12-25", "08:00:00", "2022-12-25", "16:00:00"},
          {"2023-12-25", "08:00:00", "2023-12-25", "16:00:00"}},
         "2021-01-01", "2023-12-31", "24.00"},
        {"a holiday just outside the range", {{"Christmas", "12-25"}},
         {{"2023-12-24", "20:00:00", "2023-12-25", "04:00:00"}}, "2023-12-20", "2023-12-24", "0.00"},
        {"a leap day only in leap years", {{"Leap", "02-29"}},
         {{"2023-03-01", "08:00:00", "2023-03-01", "16:00:00"}, {"2024-02-29", "08:00:00", "2024-02-29", "16:00:00"}},
         "2023-02-01", "2024-03-31", "8.00"},
        {"malformed dates are skipped, good ones kept",
         {{"a", "2-29"}, {"b", "13-01"}, {"c", "12-32"}, {"d", "00-10"}, {"e", "ab-cd"}, {"f", "1225"},
          {"g", "12-25"}},
         {{"2023-12-25", "08:00:00", "2023-12-25", "16:00:00"}, {"2024-01-01", "08:00:00", "2024-01-01", "16:00:00"},
          {"2024-01-02", "08:00:00", "2024-01-02", "16:00:00"}},
         "2023-12-01", "2024-01-31", "8.00"},
        {"one day under two names counts once", {{"Christmas", "12-25"}, {"Xmas", "12-25"}},
         {{"2023-12-25", "08:00:00", "2023-12-25", "16:00:00"}}, "2023-12-01", "2023-12-31", "8.00"},
        {"two holidays add up", {{"Christmas", "12-25"}, {"Boxing Day", "12-26"}},
         {{"2023-12-25", "08:00:00", "2023-12-25", "16:00:00"}, {"2023-12-26", "20:00:00", "2023-12-27", "04:00:00"}},
         "2023-12-01", "2023-12-31", "12.00"},
        {"one record over two holidays", {{"Christmas", "12-25"}, {"Boxing Day", "12-26"}},
         {{"2023-12-25", "20:00:00", "2023-12-26", "04:00:00"}}, "2023-12-01", "2023-12-31", "8.00"},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from logs_time_io");
        sql("delete from holi");
        // The employee is created anew for each case, so the staff row and the time_io rows go
        // first; otherwise addEmployee would meet the employee from the previous case.
        sql("delete from staff");
        sql("delete from time_io");
        addEmployee("7", "Ann", "Shop");
        for (const auto& [name, monthDay] : c.holidays)
            holiday(name, monthDay);
        for (const Shift& s : c.shifts)
            shift("7", s.dateIn, s.timeIn, s.dateOut, s.timeOut);
        PayRun run;
        run.from = c.from;
        run.to = c.to;
        run.holidays = true;
        const auto rows = pay(run);
        ASSERT_EQ(rows.size(), 1u);
        // Column 6 holds the holiday hours. The other figures are left unchecked because the cases
        // differ only in where the holidays fall.
        EXPECT_EQ(rows[0][6], c.holidayHours);
    }
}

// Hours and holiday hours follow different rules: ordinary hours need a sign-in within the range,
// while holiday hours count wherever a closed record overlaps a holiday in the range, even if it
// began earlier.
TEST_P(PayrollTest, HolidayHoursFromARecordBegunBeforeTheRangeStillGetARow)
{
    addEmployee("4", "Dan", "Shop");
    addEmployee("5", "Fay", "Shop");
    addEmployee("6", "Gus", "Shop");
    holiday("Christmas", "12-25");
    shift("4", "2023-12-24", "22:00:00", "2023-12-25", "06:00:00");
    shift("4", "2023-12-25", "08:00:00", "2023-12-25", "12:00:00");
    shift("5", "2023-12-24", "22:00:00", "2023-12-25", "06:00:00"); // Fay's only hours: begun before the range
    shift("6", "2023-12-27", "08:00:00", "2023-12-27", "16:00:00");

    // Dan's night shift began on the 24th, so it adds 6 holiday hours but no ordinary ones; his
    // shift on the 25th adds 4 of each. That gives 4 x 10 + 10 x 15 = 190. Fay has the night shift
    // only and still gets a row, with zero hours and 90 in holiday pay.
    const std::vector<Row> expected = {
        {"4", "Dan", "Shop", "0.17", "4.00", "0.00", "10.00", "0.00", "40.00", "150.00", "190.00"},
        {"5", "Fay", "Shop", "0.00", "0.00", "0.00", "6.00", "0.00", "0.00", "90.00", "90.00"},
        {"6", "Gus", "Shop", "0.33", "8.00", "0.00", "0.00", "0.00", "80.00", "0.00", "80.00"},
    };
    for (Who who : {Who::Everybody, Who::Department, Who::OneEmployee}) {
        SCOPED_TRACE(whoName(who));
        PayRun run;
        run.from = "2023-12-25";
        run.to = "2023-12-31";
        run.holidays = true;
        if (who == Who::Department)
            run.dept = "Shop";
        if (who == Who::OneEmployee) {
            run.employee = "5";
            EXPECT_EQ(pay(run), std::vector<Row>({expected[1]}));
        } else {
            EXPECT_EQ(pay(run), expected);
        }
    }

    // With holidays off, nothing of Fay's falls in the range, so her row disappears instead of
    // showing zeros.
    PayRun withoutHolidays;
    withoutHolidays.from = "2023-12-25";
    withoutHolidays.to = "2023-12-31";
    const auto rows = pay(withoutHolidays);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "4");
    EXPECT_EQ(rows[1][0], "6");
}

// ---------------------------------------------------------------------------------------------
// Runs leave temp empty and never see each other's work or a half-written store.

TEST_P(PayrollTest, TempStaysEmpty)
{
    addEmployee("7", "Ann", "Shop");
    holiday("Christmas", "12-25");
    shift("7", "2023-12-25", "08:00:00", "2023-12-25", "16:00:00");

    PayRun good;
    good.from = "2023-12-01";
    good.to = "2023-12-31";
    good.holidays = true;
    PayRun bad = good;
    bad.regRate = "";
    PayRun one = good;
    one.employee = "7";
    // Covers a completed run for a department, a refused one and one for a single employee, since
    // each of them must leave the table empty.
    for (const PayRun& run : {good, bad, one}) {
        pay(run);
        EXPECT_EQ(tempRows(), 0);
    }
}

TEST_P(PayrollTest, ARunSeesNeitherUncommittedRecordsNorAnotherRunsWorkingRows)
{
    addEmployee("7", "Ann", "Shop");
    shift("7", "2023-12-04", "08:00:00", "2023-12-04", "16:00:00");
    PayRun run;
    run.from = "2023-12-01";
    run.to = "2023-12-31";
    const auto before = pay(run);
    ASSERT_EQ(before.size(), 1u);

    // Another program half way through its own work: a punch and scratch rows not yet committed.
    store::Connection other(currentStore());
    store::Transaction transaction(other);
    ASSERT_EQ(transaction.beginCode(), 0);
    // Another 8-hour shift for the same employee: if the run saw it, the hours would rise from
    // 8.00 to 16.00.
    ASSERT_EQ(other.run("insert into logs_time_io values ('7', '2023-12-05', '08:00:00', '2023-12-05', "
                        "'16:00:00', '')"),
              0);
    // One scratch row uses the ID being paid and the other an ID with no employee, so that both a
    // clash with existing figures and an additional row would show up in the comparison.
    ASSERT_EQ(other.run("insert into temp values ('7', 9, 9, 9, 9, 9, 9, 9, 9)"), 0);
    ASSERT_EQ(other.run("insert into temp values ('ghost', 9, 9, 9, 9, 9, 9, 9, 9)"), 0);

    EXPECT_EQ(pay(run), before);
}

TEST_P(PayrollTest, ConcurrentRunsKeepTheirOwnFigures)
{
    addEmployee("1", "Ann", "Shop");
    addEmployee("2", "Bob", "Shop");
    addEmployee("3", "Cy", "Office");
    holiday("Christmas", "12-25");
    for (const char* id : {"1", "2", "3"}) {
        shift(id, "2023-12-04", "08:00:00", "2023-12-04", "17:00:00");
        shift(id, "2023-12-25", "20:00:00", "2023-12-26", "04:00:00");
    }
    shift("3", "2023-12-06", "08:00:00", "2023-12-06", "20:00:00");

    PayRun shop;
    shop.from = "2023-12-01";
    shop.to = "2023-12-31";
    shop.dept = "Shop";
    shop.holidays = true;
    // The two runs differ in department, employee, holiday switch and decimal places, so a setting
    // or working row that crossed from one to the other would alter the result.
    PayRun office = shop;
    office.dept = "All Employees";
    office.employee = "3";
    office.holidays = false;
    office.places = "3";
    // Reference rows are taken while nothing else is running; the threads later compare each of
    // their results with these.
    const auto shopRows = pay(shop);
    const auto officeRows = pay(office);
    ASSERT_EQ(shopRows.size(), 2u);
    ASSERT_EQ(officeRows.size(), 1u);

    // Shared by both threads, hence atomic. The first wrong result sets it, and both loops then
    // end early instead of finishing their 25 rounds.
    std::atomic<bool> mixed{false};
    auto repeat = [&mixed](const PayRun& run, const std::vector<Row>& expected) {
        for (int i = 0; i < 25 && !mixed; ++i) {
            if (pay(run) != expected)
                mixed = true;
        }
    };
    // The run and the expected rows are copied into each thread, so the flag is the only variable
    // of this test that the two share.
    std::thread first(repeat, shop, shopRows);
    std::thread second(repeat, office, officeRows);
    first.join();
    second.join();
    EXPECT_FALSE(mixed);
    EXPECT_EQ(tempRows(), 0);
}

TEST_P(PayrollTest, ARunReadsOneSnapshotWhileThePunchHistoryGrows)
{
    // Every shift falls on a holiday added in the same transaction, so in any consistent
    // snapshot the holiday hours equal the hours.
    addEmployee("1", "Ann", "Shop");
    holiday("Day 0", "01-01");
    shift("1", "2023-01-01", "08:00:00", "2023-01-01", "16:00:00");

    std::atomic<bool> done{false};
    // The store is looked up here, on the test's own thread, and handed to the writer by value.
    // The writer opens its own connection inside the thread.
    std::thread writer([&done, store = currentStore()] {
        store::Connection connection(store);
        // Days 2 to 31 are January and 32 to 59 February, so day 32 becomes 02-01 and day 59
        // becomes 02-28. Together with the shift of 1 January this makes 59 shifts.
        for (int day = 2; day <= 59; ++day) {
            char monthDay[8];
            std::snprintf(monthDay, sizeof monthDay, "%02d-%02d", day <= 31 ? 1 : 2, day <= 31 ? day : day - 31);
            const std::string dateIn = std::string("2023-") + monthDay;
            // The holiday and its shift are committed together. In separate transactions, a run
            // could rightly see one without the other, and the comparison of hours with holiday
            // hours would prove nothing.
            store::Transaction transaction(connection);
            connection.run("insert into holi (name, date1) values (?, ?)", {"Day " + std::to_string(day), monthDay});
            connection.run("insert into logs_time_io values ('1', ?, '08:00:00', ?, '16:00:00', '')", {dateIn, dateIn});
            transaction.commit();
        }
        done = true;
    });

    PayRun run;
    run.from = "2023-01-01";
    run.to = "2023-12-31";
    run.holidays = true;
    // Failures are noted in a flag rather than asserted inside the loop: a fatal assertion would
    // leave the test while the writer is still joinable, and destroying such a thread ends the
    // program.
    bool consistent = true;
    // The body comes before the test of done, so at least one run is checked even if the writer
    // finishes first.
    do {
        const auto rows = pay(run);
        // A run that read the holidays and the history at different moments could count a shift
        // whose holiday it had missed, and columns 4 and 6 would then differ.
        if (rows.size() != 1 || rows[0][4] != rows[0][6])
            consistent = false;
    } while (!done && consistent);
    writer.join();
    EXPECT_TRUE(consistent);
    const auto rows = pay(run);
    ASSERT_EQ(rows.size(), 1u);
    // With all commits in, 59 shifts of 8 hours make 472. This also shows that the writer really
    // stored every day, so the loop above was watching a history that grew.
    EXPECT_EQ(rows[0][4], "472.00");
    EXPECT_EQ(rows[0][6], "472.00");
}

// Runs each TEST_P above once for each engine, with names made by engineName. PayrollRounding is a
// plain TEST and takes no part in this.
INSTANTIATE_TEST_SUITE_P(Engines, PayrollTest, bothEngines(), engineName);

}
