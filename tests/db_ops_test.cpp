/*
 * Seeds a store with staff, open records, history and holidays, runs SQLiteDB operations on it and
 * compares the cells they return, or the rows left in the tables, with literal expectations.
 * Results and table reads are flat lists of cells, so rows are told apart by their known width and
 * position. Most suites derive from EngineTest and run once per engine. Tests that walk a table of
 * cases open a new SQLiteDB for each case, and those that change data first put the rows back. The
 * last two tests work on a long import, with a second thread or a forked process beside it.
 */
#include "store/db.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using Cells = std::vector<std::string>;

// Appends one history row with empty remarks. The order of calls matters, since the tests expect
// history back in the order written. The values are positional, so they must follow the table's
// six columns.
void addHistory(const std::string& id, const std::string& dateIn, const std::string& timeIn,
                const std::string& dateOut, const std::string& timeOut)
{
    sql("insert into logs_time_io values (?, ?, ?, ?, ?, '')", {id, dateIn, timeIn, dateOut, timeOut});
}

/// The cells of several rows, one after the other, as a result grid holds them.
Cells join(std::initializer_list<Cells> rows)
{
    Cells all;
    for (const auto& r : rows)
        all.insert(all.end(), r.begin(), r.end());
    return all;
}

/// Every row of a table in the order written, its columns as the file store's select * gives them.
Cells table(const std::string& name)
{
    // A name other than staff gets the six time columns, which suits time_io and logs_time_io;
    // holidays are read with their own select. The table name is spliced in because SQL cannot
    // bind an identifier.
    const std::string columns = name == "staff" ? "id, name, dept" : "id, date_in, time_in, date_out, time_out, remarks";
    return sql("select " + columns + " from " + name + " order by rowid");
}

// Overwrites the four timings of an existing open record and leaves its remarks alone. It is an
// update, so addEmployee must have run for this ID first; an ID without a record changes nothing.
void setOpenRecord(const std::string& id, const std::string& dateIn, const std::string& timeIn,
                   const std::string& dateOut, const std::string& timeOut)
{
    sql("update time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ? where id = ?",
        {dateIn, timeIn, dateOut, timeOut, id});
}

using DeptListTest = EngineTest;

TEST_P(DeptListTest, EmptyStaffGivesEmptyGrid)
{
    SQLiteDB db(currentStore());
    db.getDeptList();
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_TRUE(db.results.empty());
}

TEST_P(DeptListTest, DistinctAscendingByteOrderIncludingEmpty)
{
    // The seeds cover three points: "Sales" twice for distinctness, "sales" beside "Sales" for
    // case, and an empty department, which must be listed too.
    addEmployee("1", "Ann", "sales");
    addEmployee("2", "Bob", "Sales");
    addEmployee("3", "Cy", "Stores");
    addEmployee("4", "Di", "Sales");
    addEmployee("5", "Ed", "");
    SQLiteDB db(currentStore());
    db.getDeptList();
    // In byte order the empty string comes first and capital S (0x53) precedes small s (0x73), so
    // "Stores" stands before "sales". A collation that ignored case would merge or reorder these.
    EXPECT_EQ(db.results, (Cells{"", "Sales", "Stores", "sales"}));
}

// Two shifts of employee 7 and one of 8, as the punch writes them: a sign-in row, then a complete row.
class HistoryByIdTest : public EngineTest
{
protected:
    // Rows of 7 and 8 are interleaved, so a query that ignored the ID would return visibly wrong
    // rows. The base SetUp must run before the seeding, which needs its tables.
    void SetUp() override
    {
        EngineTest::SetUp();
        addEmployee("7", "Ann", "Stores");
        addEmployee("8", "Bob", "Stores");
        addHistory("7", "2024-03-01", "22:00:00", "", "");
        addHistory("8", "2024-03-01", "09:00:00", "", "");
        addHistory("7", "2024-03-01", "22:00:00", "2024-03-02", "06:00:00");
        addHistory("7", "2024-03-02", "22:00:00", "", "");
        addHistory("8", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00");
        addHistory("7", "2024-03-02", "22:00:00", "2024-03-03", "06:00:00");
        // A shift entered late by hand: written last, yet earlier than the others.
        addHistory("7", "2024-02-29", "06:00:00", "2024-03-01", "07:00:00");
    }
};

// Field 0 applies the range to the sign-in date and field 1 to the sign-out date, both ends
// included. The late row comes last in the expected lists because rows follow the order written,
// not the dates.
TEST_P(HistoryByIdTest, RangeOnChosenColumnInclusiveInWrittenOrder)
{
    const Cells in1 = {"7", "2024-03-01", "22:00:00", "", "", ""};
    const Cells out1 = {"7", "2024-03-01", "22:00:00", "2024-03-02", "06:00:00", ""};
    const Cells in2 = {"7", "2024-03-02", "22:00:00", "", "", ""};
    const Cells out2 = {"7", "2024-03-02", "22:00:00", "2024-03-03", "06:00:00", ""};
    const Cells late = {"7", "2024-02-29", "06:00:00", "2024-03-01", "07:00:00", ""};
    struct Case
    {
        std::string id, from, to;
        int field;
        Cells expected;
    };
    // With field 1 and 2024-03-01 to 2024-03-03, out1 (03-02), out2 (03-03) and late (03-01)
    // match, while in1 and in2 drop out because their sign-out date is empty. With field 0 and the
    // same range, late drops out, since it signed in on 02-29.
    const Case cases[] = {
        {"7", "2024-03-01", "2024-03-01", 0, join({in1, out1})},
        {"7", "2024-03-02", "2024-03-02", 1, join({out1})},
        {"7", "2024-03-01", "2024-03-03", 0, join({in1, out1, in2, out2})},
        {"7", "2024-03-01", "2024-03-03", 1, join({out1, out2, late})},
        {"7", "2024-02-01", "2024-03-31", 0, join({in1, out1, in2, out2, late})},
        {"7", "2024-03-03", "2024-03-03", 1, join({out2})},
        {"7", "2024-03-02", "2024-03-01", 0, {}}, // reversed range
        {"7", "2024-03-04", "2024-12-31", 0, {}},
        {"7 ", "2024-03-01", "2024-03-03", 0, {}}, // exact ID
        {"9", "2024-03-01", "2024-03-03", 0, {}},
        {"7", "2024-03-01", "2024-03-03", 2, {}}, // no such date column
        {"7", "2024-03-01", "2024-03-03", -1, {}},
    };
    for (const auto& c : cases) {
        SQLiteDB db(currentStore());
        // A leftover cell shows whether the call clears old results. The cases that expect an
        // empty list, including fields 2 and -1, would fail if it returned early and left this in
        // place.
        db.results = {"stale"};
        db.getLogsTimeDate(c.id, c.from, c.to, c.field);
        EXPECT_EQ(db.results, c.expected) << c.id << " " << c.from << ".." << c.to << " field " << c.field;
    }
}

TEST_P(HistoryByIdTest, ValuesAreBoundNotSpliced)
{
    SQLiteDB db(currentStore());
    // Spliced into the statement, this ID would make the condition true for every row. Bound, it
    // is one odd ID that no row holds. The range 0000 to 9999 takes in all the seeded dates, so
    // the dates cannot be what empties the result.
    db.getLogsTimeDate("7' or '1'='1", "0000", "9999", 0);
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_TRUE(db.results.empty());
}

// The department form reads the open records joined with staff, one row per employee at most.
class HistoryByDeptTest : public EngineTest
{
protected:
    // Di has Ann's sign-in date but another department, and Ed's "stores" differs from "Stores" by
    // case alone, so either one appearing would show a loose department match. Cy keeps the empty
    // open record that addEmployee made.
    void SetUp() override
    {
        EngineTest::SetUp();
        addEmployee("1", "Ann", "Stores");
        addEmployee("2", "Bob", "Stores");
        addEmployee("3", "Cy", "Stores"); // Empty open record
        addEmployee("4", "Di", "Sales");
        addEmployee("5", "Ed", "stores");
        setOpenRecord("1", "2024-03-01", "08:00:00", "2024-03-01", "16:00:00"); // Closed
        setOpenRecord("2", "2024-03-02", "09:00:00", "", "");                   // Open
        setOpenRecord("4", "2024-03-01", "08:00:00", "", "");
        setOpenRecord("5", "2024-03-01", "08:00:00", "", "");
        // History must not show up in this form.
        addHistory("2", "2024-03-01", "09:00:00", "", "");
        addHistory("3", "2024-03-01", "09:00:00", "2024-03-01", "10:00:00");
    }
};

// Rows here have seven cells: name and department, then the open record without its ID. Bob's
// history row of 2024-03-01 lies inside the first range, so reading history would add a third row
// to the expected two.
TEST_P(HistoryByDeptTest, OpenRecordsOfTheDepartmentInRange)
{
    const Cells ann = {"Ann", "Stores", "2024-03-01", "08:00:00", "2024-03-01", "16:00:00", ""};
    const Cells bob = {"Bob", "Stores", "2024-03-02", "09:00:00", "", "", ""};
    Cells both = ann;
    both.insert(both.end(), bob.begin(), bob.end());
    struct Case
    {
        std::string ignored, from, to;
        int field;
        std::string dept;
        Cells expected;
    };
    // Field 1 over both days gives Ann alone, because Bob's shift is still open and his sign-out
    // date is empty. An unknown field such as 5 gives no rows rather than falling back to one of
    // the dates.
    const Case cases[] = {
        {"", "2024-03-01", "2024-03-02", 0, "Stores", both},
        {"2", "2024-03-01", "2024-03-02", 0, "Stores", both}, // first argument ignored
        {"", "2024-03-02", "2024-03-02", 0, "Stores", bob},
        {"", "2024-03-01", "2024-03-02", 1, "Stores", ann},
        {"", "2024-03-02", "2024-03-01", 0, "Stores", {}},
        {"", "2024-03-01", "2024-03-02", 0, "Nowhere", {}},
        {"", "2024-03-01", "2024-03-02", 5, "Stores", {}},
    };
    for (const auto& c : cases) {
        SQLiteDB db(currentStore());
        db.getLogsTimeDate(c.ignored, c.from, c.to, c.field, c.dept);
        EXPECT_EQ(db.results, c.expected) << c.from << ".." << c.to << " field " << c.field << " " << c.dept;
    }
}

// Dates are compared as text, and an empty string sorts before "0000-01-01", so Cy's empty record
// falls below even the widest range. Both date columns are tried.
TEST_P(HistoryByDeptTest, EmptyOpenRecordMatchesNoDateRange)
{
    for (int field : {0, 1}) {
        SQLiteDB db(currentStore());
        db.getLogsTimeDate("", "0000-01-01", "9999-12-31", field, "Stores");
        // The name is the first of seven cells, so stepping by seven visits names alone. The bound
        // stops before a row that is cut short.
        for (size_t i = 0; i + 7 <= db.results.size(); i += 7)
            EXPECT_NE(db.results[i], "Cy") << "field " << field;
        // Confirms the row width that the loop above relies on; with another width it would be
        // looking at the wrong cells.
        EXPECT_EQ(db.results.size() % 7, 0u);
    }
}

// The console's department searches: the staff rows, or each employee with the open record in the range.
TEST_P(HistoryByDeptTest, DepartmentSearchesGiveStaffRowsOrStaffWithTheirOpenRecord)
{
    // These rows have eight cells, one more than getLogsTimeDate gives for a department, because
    // the employee's ID comes first.
    const Cells ann = {"1", "Ann", "Stores", "2024-03-01", "08:00:00", "2024-03-01", "16:00:00", ""};
    const Cells bob = {"2", "Bob", "Stores", "2024-03-02", "09:00:00", "", "", ""};
    struct Case
    {
        const char* what;
        std::function<void(SQLiteDB&)> search;
        Cells expected;
        int code;
    };
    // The last case expects code 1 and no cells: a field that names no column is reported as an
    // error, while a reversed range or an unknown department is an ordinary empty result with code
    // 0.
    const Case cases[] = {
        {"staff of a department, matched exactly", [](SQLiteDB& db) { db.getDeptStaff("Stores"); },
         join({{"1", "Ann", "Stores"}, {"2", "Bob", "Stores"}, {"3", "Cy", "Stores"}}), 0},
        {"staff of a department with a quote, bound", [](SQLiteDB& db) { db.getDeptStaff("x' or '1'='1"); }, {}, 0},
        {"sign-in dates in range",
         [](SQLiteDB& db) { db.getDeptOpenRecords("Stores", "2024-03-01", "2024-03-02", 0); }, join({ann, bob}), 0},
        {"sign-in dates, one day", [](SQLiteDB& db) { db.getDeptOpenRecords("Stores", "2024-03-02", "2024-03-02", 0); },
         bob, 0},
        {"sign-out dates in range",
         [](SQLiteDB& db) { db.getDeptOpenRecords("Stores", "2024-03-01", "2024-03-02", 1); }, ann, 0},
        {"a range that ends before it starts",
         [](SQLiteDB& db) { db.getDeptOpenRecords("Stores", "2024-03-02", "2024-03-01", 0); }, {}, 0},
        {"a department with a quote, bound",
         [](SQLiteDB& db) { db.getDeptOpenRecords("x' or '1'='1", "0000", "9999", 0); }, {}, 0},
        {"a date field that names no column",
         [](SQLiteDB& db) { db.getDeptOpenRecords("Stores", "0000", "9999", 2); }, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SQLiteDB db(currentStore());
        // Must be gone after the search in all cases, even the one that ends in an error.
        db.results = {"old"};
        c.search(db);
        EXPECT_EQ(db.results, c.expected);
        EXPECT_EQ(db.resultCode, c.code);
    }
}

using IsIDValidTest = EngineTest;

// Case and blanks at either end count as differences, and a prefix such as "A" is no match. The
// empty ID is invalid while nobody holds it.
TEST_P(IsIDValidTest, ComparesExactly)
{
    addEmployee("A7", "Ann", "Stores");
    struct Case
    {
        std::string id;
        bool valid;
    };
    const Case cases[] = {{"A7", true}, {"a7", false}, {"A7 ", false}, {" A7", false}, {"A", false}, {"", false}};
    for (const auto& c : cases) {
        SQLiteDB db(currentStore());
        EXPECT_EQ(db.isIDValid(c.id), c.valid) << "'" << c.id << "'";
        // A valid ID leaves the employee's row in results, so a caller can read name and
        // department without another query. A miss leaves results empty.
        if (c.valid)
            EXPECT_EQ(db.results, (Cells{"A7", "Ann", "Stores"}));
        else
            EXPECT_TRUE(db.results.empty());
    }
}

TEST(IsIDValid, FalseForAnIdHeldByTwoRows)
{
    // A store without the unique key, as one edited by hand might be.
    TempDir dir;
    // An empty file is a valid empty SQLite database, so the tables can be created in it by hand.
    std::ofstream("staff.db");
    sql("create table staff (id text, name text, dept text)");
    sql("insert into staff values ('7', 'Ann', 'Stores'), ('7', 'Bob', 'Sales')");
    SQLiteDB db(currentStore());
    // Validity needs exactly one matching row. Both rows stay in results, two times three cells,
    // which is the six checked next.
    EXPECT_FALSE(db.isIDValid("7"));
    EXPECT_EQ(db.results.size(), 6u);
}

// The query itself fails here for want of a staff table, and that must read as "not valid" with
// nothing in results.
TEST(IsIDValid, FalseWhenTheStoreHasNoTables)
{
    TempDir dir;
    SQLiteDB db(currentStore());
    EXPECT_FALSE(db.isIDValid("7"));
    EXPECT_TRUE(db.results.empty());
}

using AddStaffTest = EngineTest;

// addStaff takes ID, department, name, while the table holds ID, name, department. All are
// strings, so swapped arguments would compile and simply store the values in the wrong columns.
TEST_P(AddStaffTest, DepartmentComesBeforeNameAndAnEmptyOpenRecordIsCreated)
{
    SQLiteDB db(currentStore());
    db.addStaff("7", "Stores", "Ann");
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_EQ(table("staff"), (Cells{"7", "Ann", "Stores"}));
    // The open record is the ID followed by five empty cells, which is the state before a first
    // sign-in.
    EXPECT_EQ(table("time_io"), (Cells{"7", "", "", "", "", ""}));
}

TEST_P(AddStaffTest, RefusedDuplicateChangesNothing)
{
    addEmployee("7", "Ann", "Stores");
    // Gives the existing employee a shift in progress, so a refused add that still reset the open
    // record would be noticed.
    setOpenRecord("7", "2024-03-01", "08:00:00", "", "");
    SQLiteDB db(currentStore());
    db.addStaff("7", "Sales", "Bob");
    EXPECT_NE(db.resultCode, 0);
    EXPECT_EQ(table("staff"), (Cells{"7", "Ann", "Stores"}));
    EXPECT_EQ(table("time_io"), (Cells{"7", "2024-03-01", "08:00:00", "", "", ""}));
}

TEST_P(AddStaffTest, RowsAreAddedTogetherOrNotAtAll)
{
    // A staff row without an open record, and an open record without a staff row, left by hand edits.
    sql("insert into staff values ('7', 'Ann', 'Stores')");
    sql("insert into time_io values ('9', '2024-03-01', '08:00:00', '', '', '')");
    // One object makes both calls, so the second add also shows that the first refusal left the
    // connection usable. Afterwards both tables must hold exactly the seeded rows.
    SQLiteDB db(currentStore());
    db.addStaff("7", "Sales", "Bob"); // staff refused: no stray open record for 7
    EXPECT_NE(db.resultCode, 0);
    db.addStaff("9", "Sales", "Cy"); // open record refused: no staff row for 9 either
    EXPECT_NE(db.resultCode, 0);
    EXPECT_EQ(table("staff"), (Cells{"7", "Ann", "Stores"}));
    EXPECT_EQ(table("time_io"), (Cells{"9", "2024-03-01", "08:00:00", "", "", ""}));
}

TEST_P(AddStaffTest, TextThatIsNotValidUtf8OrHoldsANulIsRefusedByAddUpdateAndMassAdd)
{
    // The explicit length keeps the NUL and the letter after it; building the string from the
    // literal alone would stop at "An".
    const std::string nul("An\0n", 4);
    // The cases put bad text in the ID, the name and the department in turn. The literal
    // "\xff\xfe" "A" is in two pieces because A is a hex digit and would otherwise be read as part
    // of the escape.
    const struct { const char* what; std::string id, name, dept; } cases[] = {
        {"an ID of Latin-1", "J\xfcrgen", "Ann", "Stores"},
        {"a name with UTF-16's byte order mark", "7", "\xff\xfe" "A", "Stores"},
        {"a department cut short", "7", "Ann", "Caf\xc3"},
        {"a name with a NUL", "7", nul, "Stores"},
        {"a surrogate", "7", "\xed\xa0\x80", "Stores"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave three employees behind, so both tables are emptied and refilled with
        // employee 1, the target of the update below.
        sql("delete from staff");
        sql("delete from time_io");
        addEmployee("1", "Old", "Yard");
        SQLiteDB db(currentStore());
        db.addStaff(c.id, c.dept, c.name);
        EXPECT_EQ(db.resultCode, refusedValue);
        db.updateStaff(c.id, c.name, c.dept, "1");
        EXPECT_EQ(db.resultCode, refusedValue);
        // The bad triple sits between two good ones, so the list must carry on past it. A single
        // add or update reports refusedValue, while the mass add returns 0 and names the bad ID in
        // refused.
        db.massAddStaff({"2", "Bo", "Yard", c.id, c.name, c.dept, "3", "Cy", "Yard"});
        EXPECT_EQ(db.resultCode, 0);
        EXPECT_EQ(db.refused, Cells{c.id});
        // Employee 1 unchanged shows that the refused update wrote nothing; 2 and 3 show that the
        // neighbours of the bad item went in.
        EXPECT_EQ(table("staff"), (Cells{"1", "Old", "Yard", "2", "Bo", "Yard", "3", "Cy", "Yard"}));
        EXPECT_EQ(sql("select id from time_io order by rowid"), (Cells{"1", "2", "3"}));
    }
    // Letters of any script are clean text.
    SQLiteDB db(currentStore());
    // These are valid UTF-8 sequences of two, three and four bytes, in the ID, the department and
    // the name.
    db.addStaff("J\xc3\xbcrgen", "\xe6\x9d\xb1\xe4\xba\xac", "\xf0\x9f\x98\x80");
    EXPECT_EQ(db.resultCode, 0);
}

TEST_P(AddStaffTest, OpenFailureIsReportedOnStandardError)
{
    SQLiteDB db(unreachableStore());
    // Capture starts after the object is built, so the message checked below is one that addStaff
    // itself prints.
    testing::internal::CaptureStderr();
    db.addStaff("7", "Stores", "Ann");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(db.resultCode, 0);
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test; the text after the prefix is left open.
    EXPECT_EQ(err.rfind("Can't open database: ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
}

TEST_P(AddStaffTest, MassAddWalksTriplesInColumnOrderAndSkipsRefusedOnes)
{
    addEmployee("2", "Old", "Old");
    SQLiteDB db(currentStore());
    // Eleven cells make three whole triples and two leftovers, so Di is not added. Employee 2
    // exists already and is skipped, keeping its old name and its first place in the row order.
    db.massAddStaff({"1", "Ann", "Stores", "2", "Bob", "Sales", "3", "Cy", "Yard", "4", "Di"});
    EXPECT_EQ(table("staff"), (Cells{"2", "Old", "Old", "1", "Ann", "Stores", "3", "Cy", "Yard"}));
    EXPECT_EQ(sql("select id from time_io order by rowid"), (Cells{"2", "1", "3"}));

    db.massAddStaff({"5", "Ed", "Stores", "6"}); // seventh cell of a list ignored like any leftover
    EXPECT_EQ(sql("select id from staff where id in ('5', '6')"), (Cells{"5"}));
}

TEST_P(AddStaffTest, MassOperationsKeepEachItemAloneAndNameTheRefusedOnes)
{
    // A refused employee's second row must not survive its first: the trigger refuses the open record
    // of "bad" after its staff row went in, and only that employee is rolled back.
    refuseInserts("time_io", "bad");
    addEmployee("2", "Old", "Old");
    struct Case
    {
        const char* what;
        std::function<void(SQLiteDB&)> run;
        // staff lists the IDs expected in both staff and time_io, holidays holds name and date
        // pairs, and refused holds the keys in the order they were turned down.
        Cells staff, holidays, refused;
    };
    // In the first case 2 is already stored, "bad" fails at its open record and the second "1"
    // meets the one just added, so refused is 2, bad, 1. In the delete case the second "2" is
    // refused because the first has removed it by then.
    const Case cases[] = {
        {"add: a duplicate in the store, one within the list, one refused half way",
         [](SQLiteDB& db) {
             db.massAddStaff({"1", "Ann", "Stores", "2", "Bob", "Sales", "bad", "Bad", "X", "3", "Cy", "Yard", "1",
                              "Ann again", "Stores"});
         },
         {"2", "1", "3"}, {}, {"2", "bad", "1"}},
        {"delete: an unknown ID is named, the others go",
         [](SQLiteDB& db) { db.massDeleteStaff({"2", "nobody", "2"}, false); }, {}, {}, {"nobody", "2"}},
        {"holidays: duplicates named by their name",
         [](SQLiteDB& db) {
             db.massAddHoliDates({"New Year", "01-01", "New Year", "01-01", "Xmas", "12-25", "Xmas", "12-26"});
         },
         {"2"}, {"New Year", "01-01", "Xmas", "12-25", "Xmas", "12-26"}, {"New Year"}},
        {"nothing refused", [](SQLiteDB& db) { db.massAddStaff({"4", "Di", "Yard"}); }, {"2", "4"}, {}, {}},
    };
    for (const auto& c : cases) {
        // Brings the store back to employee 2 with one open record. The two inserts do nothing
        // when the rows are still there, and restore them after the delete case. Rows are removed
        // rather than the whole store, so the trigger set above stays in force.
        sql("delete from staff where id <> '2'");
        sql("delete from time_io where id <> '2'");
        sql("delete from holi");
        sql("insert into staff values ('2', 'Old', 'Old') on conflict do nothing");
        sql("insert into time_io select '2', '', '', '', '', '' where not exists (select 1 from time_io where id = '2')");
        SQLiteDB db(currentStore());
        c.run(db);
        // Refused items do not make the operation fail; the code stays 0 and the caller has to
        // read refused.
        EXPECT_EQ(db.resultCode, 0) << c.what;
        EXPECT_EQ(sql("select id from staff order by rowid"), c.staff) << c.what;
        EXPECT_EQ(sql("select id from time_io order by rowid"), c.staff) << c.what; // one open record each
        EXPECT_EQ(sql("select name, date1 from holi order by id"), c.holidays) << c.what;
        EXPECT_EQ(db.refused, c.refused) << c.what;
    }
}

TEST_P(AddStaffTest, MassOperationOnAStoreThatCannotBeWrittenRefusesEveryItem)
{
    SQLiteDB db(unreachableStore());
    testing::internal::CaptureStderr();
    // No write can start, so both IDs must be named, not just the first one to fail.
    db.massAddStaff({"1", "Ann", "Stores", "3", "Cy", "Yard"});
    testing::internal::GetCapturedStderr();
    EXPECT_NE(db.resultCode, 0);
    EXPECT_EQ(db.refused, (Cells{"1", "3"}));

    // A failure that takes the whole transaction with it leaves nothing of the list behind.
    loseTransactionOnInsert("staff", "last");
    SQLiteDB store(currentStore());
    store.massAddStaff({"1", "Ann", "Stores", "last", "Lu", "Yard"});
    EXPECT_NE(store.resultCode, 0);
    // Employee 1 was accepted before "last" failed, but its rows went with the transaction, so it
    // has to be reported as refused too.
    EXPECT_EQ(store.refused, (Cells{"1", "last"}));
    EXPECT_TRUE(sql("select id from staff").empty());
    EXPECT_TRUE(sql("select id from time_io").empty());
}

// Employees 7 and 8 with open records and history; 7 is re-keyed in these tests.
class UpdateStaffTest : public EngineTest
{
protected:
    // Also called again by the delete test after removeStore, so it must build the full starting
    // state from an empty store.
    void SetUp() override
    {
        EngineTest::SetUp();
        addEmployee("7", "Ann", "Stores");
        addEmployee("8", "Bob", "Sales");
        setOpenRecord("7", "2024-03-02", "08:00:00", "", "");
        setOpenRecord("8", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00");
        addHistory("7", "2024-03-01", "08:00:00", "", "");
        addHistory("8", "2024-03-01", "09:00:00", "", "");
        addHistory("7", "2024-03-01", "08:00:00", "2024-03-01", "16:00:00");
        addHistory("8", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00");
        addHistory("7", "2024-03-02", "08:00:00", "", "");
        addHistory("6", "2024-02-01", "08:00:00", "", ""); // an employee deleted earlier
        // Taken last, so that it includes every row seeded above.
        before_ = snapshot();
    }

    // Puts the cells of all three tables in one list, so a single comparison shows a change in any
    // of them. Staff comes first, and the test for an unchanged ID relies on that.
    Cells snapshot()
    {
        Cells all = table("staff");
        for (const char* t : {"time_io", "logs_time_io"}) {
            const Cells rows = table(t);
            all.insert(all.end(), rows.begin(), rows.end());
        }
        return all;
    }

    // State after seeding. A test that adds rows of its own before the call under test must take
    // it again.
    Cells before_;
};

TEST_P(UpdateStaffTest, NewIdMovesStaffOpenRecordAndHistory)
{
    SQLiteDB db(currentStore());
    // The order is new ID, name, department, old ID, which differs from addStaff's department
    // before name.
    db.updateStaff("70", "Ann Lee", "Yard", "7");
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_EQ(table("staff"), (Cells{"70", "Ann Lee", "Yard", "8", "Bob", "Sales"}));
    EXPECT_EQ(table("time_io"), (Cells{"70", "2024-03-02", "08:00:00", "", "", "",
                                       "8", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00", ""}));
    // The three rows of 7 now carry 70 in their old places, while those of 8 and of the deleted
    // employee 6 are untouched.
    EXPECT_EQ(sql("select id from logs_time_io order by rowid"), (Cells{"70", "8", "70", "8", "70", "6"}));
    EXPECT_TRUE(sql("select * from time_io where id = '7'").empty());

    // The employee punches on under the new ID: the open shift is closed.
    SQLiteDB punch(currentStore());
    punch.updateTimeDate("70");
    // Status 2 is a sign-out. A new or emptied open record would have given 1, a sign-in, so this
    // shows the shift in progress moved along with the ID.
    EXPECT_EQ(punch.punchStatus, 2);
    EXPECT_EQ(punch.dateIn, "2024-03-02");
}

TEST_P(UpdateStaffTest, SameIdChangesOnlyNameAndDepartment)
{
    SQLiteDB db(currentStore());
    db.updateStaff("7", "Ann Lee", "Yard", "7");
    EXPECT_EQ(db.resultCode, 0);
    Cells expected = before_;
    // Cells 1 and 2 of the snapshot are the name and department of employee 7, the first staff
    // row; all the others must stay as they were.
    expected[1] = "Ann Lee";
    expected[2] = "Yard";
    EXPECT_EQ(snapshot(), expected);
}

TEST_P(UpdateStaffTest, RefusedWholeWhenNothingMayChange)
{
    struct Case
    {
        const char* why;
        std::string newId, oldId;
    };
    // Employee 6 has a history row but no staff row, so the second case also shows that history is
    // not re-keyed to 9 for someone who is no longer on the staff.
    const Case cases[] = {
        {"new ID held by another employee", "8", "7"},
        {"old ID held by nobody", "9", "6"},
    };
    // The store is not rebuilt between cases, as neither may change it; both are compared with the
    // same starting snapshot.
    for (const auto& c : cases) {
        SQLiteDB db(currentStore());
        db.updateStaff(c.newId, "Zed", "Yard", c.oldId);
        EXPECT_EQ(snapshot(), before_) << c.why;
    }
}

TEST_P(UpdateStaffTest, FailedOpenRecordMoveUndoesTheStaffChange)
{
    // An open record left under the new ID by a hand edit blocks the move half way.
    sql("insert into time_io values ('9', '', '', '', '', '')");
    // The row for 9 was added after SetUp, so the earlier snapshot no longer describes the
    // starting state.
    before_ = snapshot();
    SQLiteDB db(currentStore());
    // No staff row holds 9, so the staff change alone would succeed. The clash comes with the open
    // record, and the staff row must then be 7 again.
    db.updateStaff("9", "Ann", "Stores", "7");
    EXPECT_NE(db.resultCode, 0);
    EXPECT_EQ(snapshot(), before_);
}

TEST_P(UpdateStaffTest, DeleteRemovesStaffAndOpenRecordAndHistoryOnlyOnRequest)
{
    struct Case
    {
        bool alsoHistory;
        Cells historyIds;
    };
    const Case cases[] = {{false, {"7", "8", "7", "8", "7", "6"}}, {true, {"8", "8", "6"}}};
    for (const auto& c : cases) {
        // The first case deletes employee 7, so the store is thrown away and seeded afresh before
        // each one.
        removeStore();
        SetUp();
        SQLiteDB db(currentStore());
        db.deleteStaff("7", c.alsoHistory);
        EXPECT_EQ(db.resultCode, 0);
        EXPECT_EQ(table("staff"), (Cells{"8", "Bob", "Sales"}));
        EXPECT_EQ(sql("select id from time_io"), (Cells{"8"}));
        // With history included, the six rows shrink to 8, 8, 6; without it, the rows of 7 stay
        // although the employee is gone.
        EXPECT_EQ(sql("select id from logs_time_io order by rowid"), c.historyIds) << c.alsoHistory;
    }
}

TEST_P(UpdateStaffTest, MassDeleteTakesEveryListedId)
{
    addEmployee("9", "Cy", "Yard");
    SQLiteDB db(currentStore());
    // The unknown ID stands in the middle, so 9 is deleted only if the list goes on past it. The
    // history of 6 stays because 6 is not listed.
    db.massDeleteStaff({"7", "nobody", "9"}, true);
    EXPECT_EQ(table("staff"), (Cells{"8", "Bob", "Sales"}));
    EXPECT_EQ(sql("select id from time_io"), (Cells{"8"}));
    EXPECT_EQ(sql("select distinct id from logs_time_io order by id"), (Cells{"6", "8"}));
}

using HolidayTest = EngineTest;

// Same name on another date, or another name on the same date, is a new holiday; the insert is
// refused when both match.
TEST_P(HolidayTest, InsertKeysOnNameAndDatePair)
{
    SQLiteDB db(currentStore());
    db.insertHolidayDate("Christmas", "12-25");
    db.insertHolidayDate("Christmas", "12-25"); // refused silently
    db.insertHolidayDate("Xmas", "12-25");
    db.insertHolidayDate("Christmas", "12-26");
    db.getHolidayDates();
    ASSERT_EQ(db.results.size(), 9u);
    // Keys the store gave, in the order added; a server's may skip the one the refused insert took.
    EXPECT_LT(std::stoi(db.results[0]), std::stoi(db.results[3]));
    EXPECT_LT(std::stoi(db.results[3]), std::stoi(db.results[6]));
    // Once their order is checked, the keys are overwritten with a fixed word, since their actual
    // values may differ between engines. The names and dates can then be compared exactly.
    for (const size_t key : {0, 3, 6})
        db.results[key] = "key";
    EXPECT_EQ(db.results, (Cells{"key", "Christmas", "12-25", "key", "Xmas", "12-25", "key", "Christmas", "12-26"}));
}

// deleteHolidayDate takes the date first, while insert and update take the name first. Since both
// are strings, the swapped case matches no row and deletes nothing.
TEST_P(HolidayTest, UpdateAndDeleteMatchTheWholePairInTheirArgumentOrder)
{
    auto pairs = [] { return sql("select name, date1 from holi order by id"); };
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*run)(SQLiteDB&);
        Cells expected;
    };
    const Case cases[] = {
        {"update", [](SQLiteDB& db) { db.updateHolidayDate("May Day", "05-01", "Labour Day", "05-02"); },
         {"Labour Day", "05-02", "Christmas", "12-25"}},
        {"update of a missing pair",
         [](SQLiteDB& db) { db.updateHolidayDate("May Day", "12-25", "Labour Day", "05-02"); },
         {"May Day", "05-01", "Christmas", "12-25"}},
        {"update onto an existing pair",
         [](SQLiteDB& db) { db.updateHolidayDate("May Day", "05-01", "Christmas", "12-25"); },
         {"May Day", "05-01", "Christmas", "12-25"}},
        {"delete", [](SQLiteDB& db) { db.deleteHolidayDate("12-25", "Christmas"); }, {"May Day", "05-01"}},
        {"delete, arguments swapped", [](SQLiteDB& db) { db.deleteHolidayDate("Christmas", "12-25"); },
         {"May Day", "05-01", "Christmas", "12-25"}},
        {"delete of half a pair", [](SQLiteDB& db) { db.deleteHolidayDate("12-25", "May Day"); },
         {"May Day", "05-01", "Christmas", "12-25"}},
        {"delete all", [](SQLiteDB& db) { db.deleteAllHoliDates(); }, {}},
    };
    for (const auto& c : cases) {
        sql("delete from holi");
        sql("insert into holi (name, date1) values ('May Day', '05-01'), ('Christmas', '12-25')");
        SQLiteDB db(currentStore());
        c.run(db);
        EXPECT_EQ(pairs(), c.expected) << c.what;
    }
}

TEST_P(HolidayTest, MassAddWalksPairsSkipsDuplicatesAndIgnoresALeftoverCell)
{
    SQLiteDB db(currentStore());
    db.insertHolidayDate("Christmas", "12-25");
    // Seven cells make three pairs and one leftover. The middle pair is already stored and is
    // skipped, and "Orphan" has no date, so it is dropped.
    db.massAddHoliDates({"New Year", "01-01", "Christmas", "12-25", "May Day", "05-01", "Orphan"});
    EXPECT_EQ(sql("select name, date1 from holi order by id"),
              (Cells{"Christmas", "12-25", "New Year", "01-01", "May Day", "05-01"}));
}

TEST_P(HolidayTest, OnlyARealMonthDayAndCleanTextAreWrittenWhoeverCalls)
{
    const auto pairs = [] { return sql("select name, date1 from holi order by id"); };
    // Eight bytes: three letters, the NUL and four more letters. Without the length the name would
    // end at "New" and pass as clean text.
    const std::string badName("New\0Year", 8);
    struct Case
    {
        std::string name;
        std::string date;
        bool taken;
    };
    // Dates are month and day with no year, so 02-29 is accepted while 02-30 and 04-31 are not.
    // The form is fixed at two digits, a hyphen and two digits: "1-05", "12/25" and a leading
    // blank are refused.
    const Case cases[] = {
        {"Leap Day", "02-29", true},  {"Year End", "12-31", true},  {"Odd", "13-45", false},
        {"Odd", "02-30", false},      {"Odd", "04-31", false},      {"Odd", "00-10", false},
        {"Odd", "2024-12-25", false}, {"Odd", "12/25", false},      {"Odd", "1-05", false},
        {"Odd", "", false},           {"Odd", " 12-25", false},     {"Caf\xe9", "07-14", false},
        {badName, "01-01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " on '" + c.date + "'");
        sql("delete from holi");
        sql("insert into holi (name, date1) values ('May Day', '05-01')");
        SQLiteDB db(currentStore());

        db.insertHolidayDate(c.name, c.date);
        EXPECT_EQ(db.resultCode, c.taken ? 0 : refusedValue);
        const Cells afterInsert = c.taken ? Cells{"May Day", "05-01", c.name, c.date} : Cells{"May Day", "05-01"};
        EXPECT_EQ(pairs(), afterInsert);

        // Removes what the insert may have added. Otherwise the update below would run into the
        // very pair it is meant to write.
        sql("delete from holi where name <> 'May Day'");
        db.updateHolidayDate("May Day", "05-01", c.name, c.date);
        EXPECT_EQ(db.resultCode, c.taken ? 0 : refusedValue);
        EXPECT_EQ(pairs(), c.taken ? (Cells{c.name, c.date}) : (Cells{"May Day", "05-01"}));

        sql("delete from holi");
        // The tested pair lies between two good ones, which must go in whether or not it is taken.
        db.massAddHoliDates({"New Year", "01-01", c.name, c.date, "Christmas", "12-25"});
        EXPECT_EQ(db.resultCode, 0);
        EXPECT_EQ(db.refused, c.taken ? Cells{} : Cells{c.name});
        EXPECT_EQ(pairs(), c.taken ? (Cells{"New Year", "01-01", c.name, c.date, "Christmas", "12-25"})
                                   : (Cells{"New Year", "01-01", "Christmas", "12-25"}));
    }
    // A holiday kept from before can still be deleted.
    sql("delete from holi");
    // Written straight into the table, past the checks that would refuse 13-45. Deleting therefore
    // must not check the date in the way the writing operations do.
    sql("insert into holi (name, date1) values ('Odd', '13-45')");
    SQLiteDB db(currentStore());
    db.deleteHolidayDate("13-45", "Odd");
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_EQ(pairs(), Cells{});
}

// Three employees: Open with a remark, Closed, Empty; and some history.
class MaintenanceTest : public EngineTest
{
protected:
    // The three records cover the states a reset can meet: signed in, signed out and untouched.
    // The remark on employee 1 is there to show that a reset spares it.
    void SetUp() override
    {
        EngineTest::SetUp();
        addEmployee("1", "Ann", "Stores");
        addEmployee("2", "Bob", "Stores");
        addEmployee("3", "Cy", "Stores");
        setOpenRecord("1", "2024-03-02", "08:00:00", "", "");
        sql("update time_io set remarks = 'late' where id = '1'");
        setOpenRecord("2", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00");
        addHistory("1", "2024-03-02", "08:00:00", "", "");
        addHistory("2", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00");
    }
};

// Without an argument resetTimeIO clears all open records; with an ID it clears the exact match,
// so "2 " changes nothing. The remark "late" survives and history is not touched.
TEST_P(MaintenanceTest, ResetClearsTheFourTimingsOfTheChosenRecords)
{
    const Cells empty1 = {"1", "", "", "", "", "late"};
    const Cells open1 = {"1", "2024-03-02", "08:00:00", "", "", "late"};
    const Cells empty2 = {"2", "", "", "", "", ""};
    const Cells closed2 = {"2", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00", ""};
    const Cells empty3 = {"3", "", "", "", "", ""};
    struct Case
    {
        const char* what;
        void (*run)(SQLiteDB&);
        Cells expected;
    };
    const Case cases[] = {
        {"all", [](SQLiteDB& db) { db.resetTimeIO(); }, join({empty1, empty2, empty3})},
        {"one", [](SQLiteDB& db) { db.resetTimeIO("2"); }, join({open1, empty2, empty3})},
        {"unknown ID", [](SQLiteDB& db) { db.resetTimeIO("2 "); }, join({open1, closed2, empty3})},
    };
    for (const auto& c : cases) {
        // A reset cannot be undone, so each case starts from a newly seeded store.
        removeStore();
        SetUp();
        const Cells history = table("logs_time_io");
        SQLiteDB db(currentStore());
        c.run(db);
        EXPECT_EQ(table("time_io"), c.expected) << c.what;
        EXPECT_EQ(table("logs_time_io"), history) << c.what;
    }
}

TEST_P(MaintenanceTest, AfterResetEveryNextPunchIsASignIn)
{
    SQLiteDB db(currentStore());
    db.resetTimeIO();
    // Employee 1 had an open shift, whose next punch would have been a sign-out (status 2). After
    // the reset it must be a sign-in (status 1), like the other two.
    for (const char* id : {"1", "2", "3"}) {
        SQLiteDB punch(currentStore());
        punch.updateTimeDate(id);
        EXPECT_EQ(punch.punchStatus, 1) << id;
    }
}

TEST_P(MaintenanceTest, DeleteLogsEmptiesHistoryAndKeepsOpenRecords)
{
    // Read before the deletion, so the comparison below covers all the cells, including employee
    // 1's remark.
    const Cells openRecords = table("time_io");
    SQLiteDB db(currentStore());
    db.deleteLogs();
    EXPECT_TRUE(table("logs_time_io").empty());
    EXPECT_EQ(table("time_io"), openRecords);
    db.getLogsTimeDate("1", "0000-01-01", "9999-12-31", 0);
    EXPECT_TRUE(db.results.empty());

    // Punch states still come from the open records: 1 signs out, 2 signs in.
    db.updateTimeDate("1");
    EXPECT_EQ(db.punchStatus, 2);
    db.updateTimeDate("2");
    EXPECT_EQ(db.punchStatus, 1);
}

// A TEST_P suite runs only if it is instantiated, so a new alias or fixture based on EngineTest
// needs its own line here.
INSTANTIATE_TEST_SUITE_P(Engines, DeptListTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, HistoryByIdTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, HistoryByDeptTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, IsIDValidTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, AddStaffTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, UpdateStaffTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, HolidayTest, bothEngines(), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, MaintenanceTest, bothEngines(), engineName);

}

// On a file, a long import commits in pieces of a bounded time, so a punch from another program gets in
// between them instead of waiting for the whole list, and a run killed half way leaves whole items only.
class LongImportTest : public StoreTest
{
protected:
    // Long enough for the other thread or process to act before the import ends. Both tests fail
    // if the import finishes first.
    static constexpr int listSize = 150000;

    // IDs run from L0 to L149999, three cells per employee. The number after the letter is the
    // position in the list, which the killed import test uses to check which items were kept.
    static std::vector<std::string> staffList()
    {
        std::vector<std::string> cells;
        for (int i = 0; i < listSize; ++i)
            cells.insert(cells.end(), {"L" + std::to_string(i), "Name", "Stores"});
        return cells;
    }

    static int count(const char* table)
    {
        return std::stoi(sql(std::string("select count(*) from ") + table)[0]);
    }
};

TEST_F(LongImportTest, APunchGetsInWhileTheImportStillRuns)
{
    // Added before the import starts, so a staff count of 1 means that nothing of the list has
    // been committed yet.
    addEmployee("7", "Ann", "Stores");
    const std::vector<std::string> cells = staffList();
    std::atomic<bool> importDone{false};
    // The import has its own SQLiteDB and so stands in for a separate program; kiosk below is the
    // other one.
    std::thread import([&] {
        SQLiteDB db(currentStore());
        db.massAddStaff(cells);
        EXPECT_EQ(db.resultCode, 0);
        EXPECT_TRUE(db.refused.empty());
        importDone = true;
    });
    // Waits until the first committed piece becomes visible to another reader, which puts the
    // punch in the middle of the import.
    while (count("staff") == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    SQLiteDB kiosk(currentStore());
    kiosk.lookUpAndPunch("7");
    // Must be read before the join; after it the flag is set in any case and would say nothing
    // about the timing.
    const bool punchedDuringImport = !importDone;
    import.join();
    EXPECT_EQ(kiosk.resultCode, 0);
    EXPECT_EQ(kiosk.punchStatus, 1);
    EXPECT_TRUE(punchedDuringImport) << "the punch waited for the whole list; make the list longer if it is fast";
    // The whole list plus employee 7: the punch in between cost the import no items.
    EXPECT_EQ(count("staff"), listSize + 1);
}

TEST_F(LongImportTest, AKilledImportLeavesWholeItems)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the import is killed in a forked copy of this process, which Windows cannot make";
#else
    // Built before the fork, so the child has the list ready and starts importing at once.
    const std::vector<std::string> cells = staffList();
    const pid_t child = fork();
    if (child == 0) {
        SQLiteDB db(currentStore());
        db.massAddStaff(cells);
        // Ends the child without running exit handlers or destructors, so it neither goes on with
        // the remaining tests nor cleans up what belongs to the parent.
        _exit(0);
    }
    // Kills no earlier than the first commit, so that there is something to keep.
    while (count("staff") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // SIGKILL cannot be caught, so the child gets no chance to roll back or close the store.
    kill(child, SIGKILL);
    // Reaps the child, so it is surely gone, along with its file locks, before the rows are
    // counted.
    waitpid(child, nullptr, 0);

    const int kept = count("staff");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, listSize) << "the import ended before the kill; make the list longer if it is fast";
    // Staff row and open record are written as one item, so a kill between the two must not leave
    // one without the other.
    EXPECT_EQ(count("time_io"), kept) << "each employee with its open record";
    // SQLite answers with the single row "ok" when it finds the file sound.
    EXPECT_EQ(sql("pragma integrity_check"), std::vector<std::string>{"ok"});
    // If 20000 rows were kept, they must be L0 to L19999, so 20000 numbers lie below 20000. A gap
    // would mean that some kept row has a higher number, and the count would fall short.
    EXPECT_EQ(sql("select count(*) from staff where cast(substr(id, 2) as integer) < ?", {std::to_string(kept)}),
              std::vector<std::string>{std::to_string(kept)})
        << "the list's first items, in order";
#endif
}
