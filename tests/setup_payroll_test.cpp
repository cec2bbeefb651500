/*
 * Runs the payroll command on a small store in the working directory and compares what it prints
 * and writes with a second source: the library's figures for the same settings, the statement
 * builder, or values worked out by hand. The fixture fills staff.db, and single tests add
 * employees or replace the shifts. Settings reach the tool as an option string and the library as
 * separate values, so both forms have to agree. The CSV is read back by Python, which shares no
 * code with the tool. Other tests cover file permissions, clock changes and runs that are refused,
 * where files from an earlier run have to survive.
 */
#include "store/db.h"
#include "tests/support/local_zone.h"
#include "domain/paystatement.h"
#include "tests/support/setup_tool_run.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace setuptool;
using Row = std::vector<std::string>;

/// What the console's Payroll page would be set to.
struct PayRun
{
    const char* what;
    // Has to say the same as the fields below, which only libraryRows reads. An entry that changes
    // one side alone compares two different payrolls.
    std::string args; // the tool's options for it
    // Not used when id is set, because libraryRows then selects a single employee.
    std::string dept = "All Employees";
    std::string id{}; // set: one employee
    std::string places = "2";
    // True matches the tool's behaviour without an option; false belongs with
    // --no-holiday-overtime.
    bool holidays = true;
};

// The dates here and the figures in rates are repeated as literals in libraryRows, and the
// statement test repeats the two pay rates, so a change has to be made in all of these places.
const std::string range = "payroll --from 2025-12-01 --to 2025-12-31";
const std::string rates = " --regular-rate 12.5 --overtime-rate 18 --regular-hours 8";

/// The library's rows for the same settings, called as the Payroll page calls it.
std::vector<Row> libraryRows(const PayRun& run)
{
    SQLiteDB db("staff.db");
    // The settings go in before calculatePay, which works from them. A single employee needs both
    // the "Specify Employee" choice and the overload that takes the ID first.
    db.setCalPayDept(run.id.empty() ? run.dept : "Specify Employee");
    db.setCalPayRounding(run.places);
    db.setCalPayOTHoli(run.holidays);
    if (run.id.empty())
        db.calculatePay("2025-12-01", "2025-12-31", "12.5", "18", "8");
    else
        db.calculatePay(run.id, "2025-12-01", "2025-12-31", "12.5", "18", "8");
    std::vector<Row> rows;
    // Cuts the flat result list into rows of 11 values. Empty results give no rows, and the bound
    // keeps the iterators inside the list.
    for (size_t i = 0; i + 11 <= db.results.size(); i += 11)
        rows.emplace_back(db.results.begin() + static_cast<long>(i), db.results.begin() + static_cast<long>(i + 11));
    return rows;
}

/// The rows of a CSV file as Python's csv module reads them.
std::vector<Row> pythonRows(const std::string& file)
{
    // Each cell is printed as the hex of its UTF-8 bytes, so a comma, quote, space or line break
    // inside a cell cannot be mistaken for a separator in rows.txt. Opening with newline='' leaves
    // the line ends to the csv module. The temporary stream closes at the end of this statement,
    // so the script is complete on disk before Python starts.
    std::ofstream("read.py") << "import csv, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                "    for row in csv.reader(f):\n"
                                "        print(' '.join(v.encode('utf-8').hex() for v in row))\n";
    // The file name goes into the shell command unquoted, so callers have to pass a plain name
    // such as pay.csv.
    const int status = std::system(("python3 read.py " + file + " > rows.txt").c_str());
    EXPECT_EQ(status, 0);
    std::vector<Row> rows;
    std::ifstream in("rows.txt");
    std::string line;
    while (std::getline(in, line)) {
        Row row;
        size_t at = 0;
        // The test is <= so that an empty last cell is kept. For "41 " the first pass reads "A"
        // and moves to 3, the line's length; the second pass then adds an empty cell and moves
        // past the end.
        while (at <= line.size()) {
            // The last cell has no space after it; find then returns npos, which min cuts down to
            // the end of the line.
            const size_t end = std::min(line.find(' ', at), line.size());
            std::string cell;
            // Two hex digits make one byte: "4142" is read as 41 and 42, giving "AB".
            for (size_t i = at; i + 1 < end; i += 2)
                cell += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
            row.push_back(cell);
            at = end + 1;
        }
        rows.push_back(row);
    }
    std::filesystem::remove("read.py");
    std::filesystem::remove("rows.txt");
    return rows;
}

/// Two departments, names that need quoting and escaping, an ID with a slash, overtime and holiday shifts.
class SetupPayrollTest : public StoreTest
{
protected:
    // The shifts are chosen for their edges. 1001 works 10.5 h on a plain day and 9.5 h on the
    // holiday, both over the 8 regular hours. 1002 works through midnight into the holiday, and
    // 1004 signs out after the range has ended. 7/8 works 3 h 20 min, which has no exact decimal
    // form and so makes the number of places matter.
    void SetUp() override
    {
        StoreTest::SetUp();
        addEmployee("1001", "Ann & \"Bo\" <Lee>", "Sales");
        addEmployee("1002", "Smith, John", "Sales");
        addEmployee("7/8", "Cy", "Ware house");
        addEmployee("1004", "Dee", "Ware house");
        addEmployee("1005", "Eve", "Sales"); // no shift in the range: no row
        execScript("staff.db",
                   "insert into holi (name, date1) values ('Christmas Day', '12-25');"
                   "insert into logs_time_io values"
                   " ('1001', '2025-12-01', '08:00:00', '2025-12-01', '18:30:00', ''),"
                   " ('1001', '2025-12-25', '08:00:00', '2025-12-25', '17:30:00', ''),"
                   " ('1002', '2025-12-24', '22:00:00', '2025-12-25', '06:00:00', ''),"
                   " ('7/8', '2025-12-02', '09:00:00', '2025-12-02', '12:20:00', ''),"
                   " ('1004', '2025-12-31', '20:00:00', '2026-01-01', '07:00:00', ''),"
                   " ('1005', '2025-11-30', '08:00:00', '2025-11-30', '16:00:00', '');");
    }
};

TEST_F(SetupPayrollTest, FiguresEqualTheLibrarysAndTheCsvReadsBackInPython)
{
    // The values after the options are positional, so a department has to be written even where an
    // ID makes it unused. An empty ID means the run goes by department.
    const PayRun runs[] = {
        {"everybody by default", range + rates},
        {"everybody, no holiday pay, whole numbers", range + rates + " --all --no-holiday-overtime --places 0",
         "All Employees", "", "0", false},
        {"one department, three places", range + rates + " --dept 'Ware house' --places 3", "Ware house", "", "3"},
        {"one employee", range + rates + " --id 1002", "All Employees", "1002"},
        {"one employee whose ID has a slash", range + rates + " --id 7/8", "All Employees", "7/8"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const auto expected = libraryRows(run);
        // Two empty lists would compare equal and prove nothing.
        ASSERT_FALSE(expected.empty()) << "the fixture gives every run some rows";

        const Outcome toFile = runTool(run.args + " --csv pay.csv");
        ASSERT_EQ(toFile.status, 0) << toFile.err;
        EXPECT_EQ(pythonRows("pay.csv"), expected);

        // Without --csv the rows themselves go to standard output. pay.csv is kept until they have
        // been compared with it, then removed so that the next run cannot be judged by an old
        // file.
        const Outcome toOutput = runTool(run.args);
        ASSERT_EQ(toOutput.status, 0) << toOutput.err;
        EXPECT_EQ(toOutput.out, readFile("pay.csv")) << "standard output has the file's layout";
        EXPECT_EQ(toOutput.err, "");
        std::filesystem::remove("pay.csv");
    }
}

// A period nobody worked in is an empty report, not a failure, wherever it goes.
TEST_F(SetupPayrollTest, APeriodWithoutShiftsIsAnEmptyReport)
{
    const std::string quiet = "payroll --from 2024-06-01 --to 2024-06-30" + rates;
    // Has to exist before the run, because the tool refuses a statement folder that is missing.
    std::filesystem::create_directory("statements");
    // Without --csv, standard output is the report itself and so stays empty. With --csv it
    // carries the summary line, which still has to appear and count 0.
    const struct
    {
        std::string options, out;
    } cases[] = {
        {"", ""},
        {" --csv pay.csv --statements statements",
         "Payroll of 0 employees written to pay.csv, with 0 pay statements in statements.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Outcome run = runTool(quiet + c.options);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(readFile("pay.csv"), "");
    EXPECT_TRUE(std::filesystem::is_empty("statements"));
}

TEST_F(SetupPayrollTest, CsvIsTheConsolesElevenQuotedValuesPerLine)
{
    const Outcome o = runTool(range + rates + " --id 1001 --csv pay.csv");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Payroll of 1 employee written to pay.csv.\n");
    // Worked by hand: 10.5 h on 1 December and 9.5 h on the holiday make 20.00 h, or 0.83 of a
    // 24-hour day. The hours over 8 are 2.5 and 1.5, so 4.00 at 18 is 72.00. All 20 h at 12.5 are
    // 250.00, the 9.5 holiday hours at 18 are 171.00, and the three sums make 493.00. Quotes
    // inside a name are doubled, and the line ends in CR LF.
    EXPECT_EQ(readFile("pay.csv"), "\"1001\",\"Ann & \"\"Bo\"\" <Lee>\",\"Sales\",\"0.83\",\"20.00\",\"4.00\","
                                   "\"9.50\",\"72.00\",\"250.00\",\"171.00\",\"493.00\"\r\n");
}

TEST_F(SetupPayrollTest, HeaderPutsTheReportsColumnNamesFirstInTheFileAndOnStandardOutput)
{
    const std::string header = "\"ID\",\"Name\",\"Dept\",\"Days\",\"Hours\",\"OT Hrs\",\"Holiday Hrs\",\"OT Pay\","
                               "\"Regular Pay\",\"Holiday Pay\",\"Total Pay\"\r\n";
    const std::string ann = "\"1001\",\"Ann & \"\"Bo\"\" <Lee>\",\"Sales\",\"0.83\",\"20.00\",\"4.00\","
                            "\"9.50\",\"72.00\",\"250.00\",\"171.00\",\"493.00\"\r\n";
    Outcome o = runTool(range + rates + " --id 1001 --csv pay.csv --header");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Payroll of 1 employee written to pay.csv.\n") << "the header is no employee";
    EXPECT_EQ(readFile("pay.csv"), header + ann);

    o = runTool(range + rates + " --id 1001 --header");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, header + ann);

    // The option is known but belongs to another command, so it is refused as a usage error with
    // status 2 and not ignored.
    o = runTool("backup --header copy.db");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("--header goes with payroll only"), std::string::npos) << o.err;
}

TEST_F(SetupPayrollTest, StatementsAreTheBuildersOfTheSameRows)
{
    std::filesystem::create_directory("statements");
    // An older statement stands in the way, so the comparison below also shows that it is replaced
    // in full. The second case in turn runs over the files of the first.
    std::ofstream("statements/statement_1001.html") << "last month's";
    const struct { const char* options; bool holidays; const char* answer; } cases[] = {
        {"", true, "Yes"},
        {" --no-holiday-overtime", false, "No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const Outcome o = runTool(range + rates + c.options + " --csv pay.csv --statements statements");
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "Payroll of 4 employees written to pay.csv, with 4 pay statements in statements.\n");

        // The two texts stay empty because libraryRows does not read them. The defaults, everybody
        // and two places, match a run without --dept, --id or --places.
        PayRun run{"", ""};
        run.holidays = c.holidays;
        std::string expectedFiles;
        for (const auto& row : libraryRows(run)) {
            // The name comes from the builder's own function, so that 7/8 is looked for under its
            // cleaned name.
            const std::string file = paystatement::statementFileName("statements/statement", row[0]);
            EXPECT_EQ(readFile(file), paystatement::statement(row, "12.5", "18", c.answer)) << file;
            expectedFiles += file + " " + std::to_string(std::filesystem::file_size(file)) + "\n";
        }
        // The whole listing is compared as one string, so an extra file fails the test as much as
        // a missing one. This works because the rows come in the same order as their file names:
        // 1001, 1002, 1004, 7_8.
        EXPECT_EQ(listing(), "pay.csv " + std::to_string(std::filesystem::file_size("pay.csv")) + "\nstaff.db "
                                 + std::to_string(std::filesystem::file_size("staff.db")) + "\nstatements\n"
                                 + expectedFiles)
            << "one statement per row, 7/8 as statement_7_8.html, and no temporary file left";
    }
}

TEST_F(SetupPayrollTest, PayFilesAreForTheOwnerAndTheGroupToReadOnly)
{
    std::filesystem::create_directory("statements");
    // Files of an earlier run that anybody could read are replaced by closed ones.
    std::ofstream("pay.csv") << "last month's";
    std::ofstream("statements/statement_1001.html") << "last month's";
    // The modes are set with chmod because the umask of the test process would otherwise take bits
    // away when the files are created.
    chmod("pay.csv", 0644);
    chmod("statements/statement_1001.html", 0666);
    // The expected mode is 0640 without the bits of the umask. 002 and 000 take nothing from 0640,
    // so the limit has to come from the tool; 077 removes the group's read bit and leaves 0600.
    // The first round meets the open files made above, the later ones the files of the round
    // before.
    const struct { mode_t umask; mode_t mode; } cases[] = {{002, 0640}, {000, 0640}, {077, 0600}};
    for (const auto& c : cases) {
        // The trace prints the mask in decimal, so 077 appears as 63.
        SCOPED_TRACE("umask " + std::to_string(c.umask));
        // The umask belongs to the whole process and is inherited by programs it starts. It is put
        // back right after the run, before an ASSERT can leave the test and carry the changed mask
        // into others.
        const mode_t saved = umask(c.umask);
        const Outcome o = runTool(range + rates + " --csv pay.csv --statements statements");
        umask(saved);
        ASSERT_EQ(o.status, 0) << o.err;
        for (const char* file : {"pay.csv", "statements/statement_1001.html", "statements/statement_7_8.html"}) {
            struct stat st{};
            ASSERT_EQ(stat(file, &st), 0) << file;
            // The mask drops the file type from st_mode but keeps the setuid, setgid and sticky
            // bits, so one of those being set would fail too.
            EXPECT_EQ(st.st_mode & 07777, c.mode) << file;
        }
    }
}

TEST_F(SetupPayrollTest, IdsThatWouldShareAStatementFileAreRefusedBeforeAnythingIsWritten)
{
    // A slash in an ID becomes an underscore in the file name, so 7/8 and 7_8 both lead to
    // statement_7_8.html. The twin also needs a shift in the range, since an employee without a
    // row gets no statement and could not clash.
    addEmployee("7_8", "Twin", "Ware house");
    execScript("staff.db", "insert into logs_time_io values ('7_8', '2025-12-03', '09:00:00', '2025-12-03', '17:00:00', '')");
    std::filesystem::create_directory("statements");
    expectRefusal({"two IDs, one file name", range + rates + " --csv pay.csv --statements statements", 1,
                   "the IDs '7/8' and '7_8' would both be written to statements/statement_7_8.html; nothing was written"});
}

// An empty report written in its place would pass for a month nobody worked.
TEST_F(SetupPayrollTest, FiguresTooLargeAreRefusedAndTheCsvIsLeftAsItWas)
{
    std::filesystem::create_directory("statements");
    std::ofstream("pay.csv") << "last month's";
    const std::string out = " --csv pay.csv --statements statements";
    // These rates are well-formed numbers, so they pass the check of the options and are refused
    // for the size of the figures. The last case has no output file and shows that the same
    // refusal holds for standard output.
    const Refusal cases[] = {
        {"a regular rate of 1e38", range + " --regular-rate 1e38 --overtime-rate 18 --regular-hours 8" + out, 1,
         "the figures are too large to compute exactly"},
        {"an overtime rate of 38 nines",
         range + " --regular-rate 12.5 --overtime-rate 99999999999999999999999999999999999999 --regular-hours 8" + out,
         1, "the figures are too large to compute exactly"},
        {"to standard output", range + " --regular-rate 1e38 --overtime-rate 18 --regular-hours 8", 1,
         "the figures are too large to compute exactly (see --regular-rate, --overtime-rate and --regular-hours); "
         "nothing was written"},
    };
    for (const auto& c : cases) {
        expectRefusal(c);
        EXPECT_EQ(readFile("pay.csv"), "last month's") << c.what;
    }
}

TEST_F(SetupPayrollTest, AnIdTooLongForAStatementFileNameIsRefusedBeforeAnythingIsWritten)
{
    std::filesystem::create_directory("statements");
    std::ofstream("pay.csv") << "last month's";
    // Each statement is written first under a hidden name up to 30 bytes longer than "statement_ID.html":
    // ".", ".payroll-", a process number of up to 9 digits, "-", 6 letters, ".tmp".
    const size_t longestName = paystatement::fileNameLimit("statements") - 30;
    // "statement_" and ".html" take 15 bytes. Where the folder's limit is 255, the longest name is
    // 225 and the longest ID is 210 bytes.
    const size_t longestId = longestName - std::string("statement_.html").size();
    const std::string out = " --csv pay.csv --statements statements";
    const struct
    {
        const char* what;
        std::string id;
    } cases[] = {
        {"an ID of 300 characters", std::string(300, 'z')},
        {"one byte too long", std::string(longestId + 1, 'x')},
        {"a character cleaned to one byte too long", std::string(longestId, 'y') + "/"},
    };
    // The slash in the last case is replaced by a single underscore, so cleaning does not shorten
    // the name and the ID still counts as one byte too long. The 15 in the expected message is the
    // fixed part of the name: 300 characters give 315 bytes.
    for (const auto& c : cases) {
        addEmployee(c.id, "Long", "Sales");
        sql("insert into logs_time_io values (?, '2025-12-03', '09:00:00', '2025-12-03', '17:00:00', '')", {c.id});
        expectRefusal({c.what, range + rates + out, 1,
                       "the ID '" + c.id + "' makes its pay statement's file name "
                           + std::to_string(c.id.size() + 15) + " bytes long, more than the "
                           + std::to_string(longestName) + " it can have in statements; nothing was written"});
        EXPECT_EQ(readFile("pay.csv"), "last month's") << c.what;
        // The employee is taken out of all three tables, so the next refusal can only be about its
        // own ID and the successful run below counts just the fixture's employees and one more.
        sql("delete from staff where id = ?", {c.id});
        sql("delete from time_io where id = ?", {c.id});
        sql("delete from logs_time_io where id = ?", {c.id});
    }

    // The same length without the extra byte has to work, which pins the limit from the other
    // side. The fixture's four paid employees and this one make five.
    const std::string longest(longestId, 'f');
    addEmployee(longest, "Longest", "Sales");
    sql("insert into logs_time_io values (?, '2025-12-03', '09:00:00', '2025-12-03', '17:00:00', '')", {longest});
    const Outcome o = runTool(range + rates + out);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Payroll of 5 employees written to pay.csv, with 5 pay statements in statements.\n");
    EXPECT_NE(readFile("statements/statement_" + longest + ".html").find("Longest"), std::string::npos);
}

// The tool's hours and check's verdict on the same shifts, worked by hand in Berlin's zone.
TEST_F(SetupPayrollTest, HoursAreRealTimeAndCheckNamesOnlyAShiftThatSignsOutBeforeItSignsIn)
{
    // Declared first and kept to the end of the test, so that every run below falls within its
    // lifetime.
    LocalZone zone(berlinZone);
    // In spring the clock jumps from 02:00 to 03:00, so 01:30 to 03:30 is 1 h. In autumn it goes
    // from 03:00 back to 02:00 and that hour comes twice: 02:30 to the second 02:30 is 1 h, 02:45
    // to the second 02:15 is 0.50 h, and 22:00 to 06:00 is 9 h. On 5 March there is no change, so
    // no reading puts 02:30 after 10:00.
    const struct
    {
        const char* what;
        std::string dateIn, timeIn, dateOut, timeOut;
        const char* hours; // none: no row
    } cases[] = {
        {"01:30 to 03:30 over the spring change", "2024-03-31", "01:30:00", "2024-03-31", "03:30:00", "1.00"},
        {"02:30 to 02:30 over the autumn change", "2024-10-27", "02:30:00", "2024-10-27", "02:30:00", "1.00"},
        {"02:45 to 02:15 over the autumn change", "2024-10-27", "02:45:00", "2024-10-27", "02:15:00", "0.50"},
        {"a night shift over the autumn change", "2024-10-26", "22:00:00", "2024-10-27", "06:00:00", "9.00"},
        {"a clock set back eight hours", "2024-03-05", "10:00:00", "2024-03-05", "02:30:00", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the fixture's shifts as well as the last case's, so payroll can give at most one
        // row and check has a single history row to judge.
        sql("delete from logs_time_io");
        sql("insert into logs_time_io values ('1004', ?, ?, ?, ?, '')", {c.dateIn, c.timeIn, c.dateOut, c.timeOut});

        const Outcome pay = runTool("payroll --from 2024-01-01 --to 2024-12-31" + rates + " --csv pay.csv");
        ASSERT_EQ(pay.status, 0) << pay.err;
        const auto rows = pythonRows("pay.csv");
        // The impossible shift does not make payroll fail: the run ends with status 0 and the
        // employee is left out. It is check that reports the shift.
        if (c.hours == nullptr) {
            EXPECT_TRUE(rows.empty());
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0][4], c.hours);
        }

        const Outcome check = runTool("check");
        // A sign-out that reads the same as or earlier than the sign-in is accepted where the
        // repeated hour explains it. For those shifts check prints nothing at all, not even the
        // time zone notice that comes with the impossible one.
        if (c.hours != nullptr) {
            EXPECT_EQ(check.status, 0) << check.err;
            EXPECT_EQ(check.err, "");
        } else {
            EXPECT_EQ(check.status, 1);
            // A store made by hand here has no time zone: check names that first, then the problem.
            EXPECT_EQ(check.err, "ostrel-setup: staff.db: no time zone set; the first kiosk or console that writes "
                                 "to it sets its own.\n"
                                 "ostrel-setup: staff.db: 1 history row in logs_time_io signs out before it signs in: "
                                 "1004 in 2024-03-05 10:00:00 out 2024-03-05 02:30:00\n"
                                 "ostrel-setup: staff.db: 1 problem found\n");
        }
    }
}

TEST_F(SetupPayrollTest, RefusalsSayWhyAndWriteNothing)
{
    std::filesystem::create_directory("statements");
    std::ofstream("notastore.db") << "precious";
    const std::string out = " --csv pay.csv --statements statements";
    // Status 1 stands for a value, file or folder that is refused, status 2 for a wrong command
    // line. "All Employees" is refused as a department because the library takes that name to mean
    // everybody. The case with --dept and no value leaves out the output options, so that --dept
    // is the last word and nothing after it can be taken for its value.
    const Refusal cases[] = {
        {"a reversed range", "payroll --from 2025-12-31 --to 2025-12-01" + rates + out, 1,
         "the range ends (--to 2025-12-01) before it starts (--from 2025-12-31)"},
        {"a date that does not exist", "payroll --from 2025-02-30 --to 2025-03-31" + rates + out, 1,
         "--from '2025-02-30' is not a date (YYYY-MM-DD)"},
        {"a date in another form", "payroll --from 2025-12-01 --to 31.12.2025" + rates + out, 1,
         "--to '31.12.2025' is not a date (YYYY-MM-DD)"},
        {"a comma as decimal mark", range + " --regular-rate 12,5 --overtime-rate 18 --regular-hours 8" + out, 1,
         "--regular-rate '12,5' is not a number (write it like 12.5, with a point)"},
        {"letters for hours", range + " --regular-rate 12.5 --overtime-rate 18 --regular-hours eight" + out, 1,
         "--regular-hours 'eight' is not a number"},
        {"a negative rate", range + " --regular-rate 12.5 --overtime-rate -18 --regular-hours 8" + out, 1,
         "--overtime-rate '-18' is negative"},
        {"an unknown department", range + rates + " --dept Nowhere" + out, 1,
         "no employee is in the department 'Nowhere'"},
        {"everybody named as a department", range + rates + " --dept 'All Employees'" + out, 1,
         "'All Employees' is every employee, not a department; use --all"},
        {"an unknown ID", range + rates + " --id 9999" + out, 1, "no employee has the ID '9999'"},
        {"a statement folder that does not exist", range + rates + " --csv pay.csv --statements nowhere", 1,
         "the folder nowhere for the statements does not exist"},
        {"a CSV file in a folder that does not exist", range + rates + " --csv nowhere/pay.csv", 1,
         "cannot write nowhere/pay.csv: the folder nowhere does not exist; nothing was written"},
        {"a folder as the CSV file", range + rates + " --csv statements", 1,
         "cannot write statements: it is a folder"},
        {"a store that does not exist", range + rates + " --db none.db" + out, 1, "none.db does not exist"},
        {"a file that is not a store", range + rates + " --db notastore.db" + out, 1,
         "notastore.db is not an Ostrel store"},
        {"no range", "payroll" + rates + out, 2, "payroll needs --from"},
        {"two populations", range + rates + " --all --id 1001" + out, 2, "give only one of --all, --dept and --id"},
        {"one decimal place", range + rates + " --places 1" + out, 2, "--places takes 0, 2 or 3, not '1'"},
        {"an option given twice", range + " --from 2025-12-02" + rates + out, 2, "--from is given twice"},
        {"an option without its value", range + rates + " --dept", 2, "--dept needs a department name"},
        {"an unknown option", range + rates + " --frobnicate" + out, 2, "unknown argument '--frobnicate'"},
    };
    for (const auto& c : cases)
        expectRefusal(c);
}

}
