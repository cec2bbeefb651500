#include "db.h"
#include "temp_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Cells = std::vector<std::string>;

void addHistory(const std::string& id, const std::string& dateIn, const std::string& timeIn,
                const std::string& dateOut, const std::string& timeOut)
{
    sql("insert into logs_time_io values (?, ?, ?, ?, ?, '')", {id, dateIn, timeIn, dateOut, timeOut});
}

void setOpenRecord(const std::string& id, const std::string& dateIn, const std::string& timeIn,
                   const std::string& dateOut, const std::string& timeOut)
{
    sql("update time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ? where id = ?",
        {dateIn, timeIn, dateOut, timeOut, id});
}

using DeptListTest = StoreTest;

TEST_F(DeptListTest, EmptyStaffGivesEmptyGrid)
{
    SQLiteDB db("staff.db");
    db.getDeptList();
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_TRUE(db.results.empty());
}

TEST_F(DeptListTest, DistinctAscendingByteOrderIncludingEmpty)
{
    addEmployee("1", "Ann", "sales");
    addEmployee("2", "Bob", "Sales");
    addEmployee("3", "Cy", "Stores");
    addEmployee("4", "Di", "Sales");
    addEmployee("5", "Ed", "");
    SQLiteDB db("staff.db");
    db.getDeptList();
    EXPECT_EQ(db.results, (Cells{"", "Sales", "Stores", "sales"}));
}

// Two shifts of employee 7 and one of 8, as the punch writes them: a sign-in row, then a complete row.
class HistoryByIdTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        addEmployee("7", "Ann", "Stores");
        addEmployee("8", "Bob", "Stores");
        addHistory("7", "2024-03-01", "22:00:00", "", "");
        addHistory("8", "2024-03-01", "09:00:00", "", "");
        addHistory("7", "2024-03-01", "22:00:00", "2024-03-02", "06:00:00");
        addHistory("7", "2024-03-02", "22:00:00", "", "");
        addHistory("8", "2024-03-01", "09:00:00", "2024-03-01", "17:00:00");
        addHistory("7", "2024-03-02", "22:00:00", "2024-03-03", "06:00:00");
    }
};

TEST_F(HistoryByIdTest, RangeOnChosenColumnInclusiveInWrittenOrder)
{
    const Cells in1 = {"7", "2024-03-01", "22:00:00", "", "", ""};
    const Cells out1 = {"7", "2024-03-01", "22:00:00", "2024-03-02", "06:00:00", ""};
    const Cells in2 = {"7", "2024-03-02", "22:00:00", "", "", ""};
    const Cells out2 = {"7", "2024-03-02", "22:00:00", "2024-03-03", "06:00:00", ""};
    auto join = [](std::initializer_list<Cells> rows) {
        Cells all;
        for (const auto& r : rows)
            all.insert(all.end(), r.begin(), r.end());
        return all;
    };
    struct Case
    {
        std::string id, from, to;
        int field;
        Cells expected;
    };
    const Case cases[] = {
        {"7", "2024-03-01", "2024-03-01", 0, join({in1, out1})},
        {"7", "2024-03-02", "2024-03-02", 1, join({out1})},
        {"7", "2024-03-01", "2024-03-03", 0, join({in1, out1, in2, out2})},
        {"7", "2024-03-01", "2024-03-03", 1, join({out1, out2})},
        {"7", "2024-03-03", "2024-03-03", 1, join({out2})},
        {"7", "2024-03-02", "2024-03-01", 0, {}}, // reversed range
        {"7", "2024-03-04", "2024-12-31", 0, {}},
        {"7 ", "2024-03-01", "2024-03-03", 0, {}}, // exact ID
        {"9", "2024-03-01", "2024-03-03", 0, {}},
        {"7", "2024-03-01", "2024-03-03", 2, {}}, // no such date column
        {"7", "2024-03-01", "2024-03-03", -1, {}},
    };
    for (const auto& c : cases) {
        SQLiteDB db("staff.db");
        db.results = {"stale"};
        db.getLogsTimeDate(c.id, c.from, c.to, c.field);
        EXPECT_EQ(db.results, c.expected) << c.id << " " << c.from << ".." << c.to << " field " << c.field;
    }
}

TEST_F(HistoryByIdTest, ValuesAreBoundNotSpliced)
{
    SQLiteDB db("staff.db");
    db.getLogsTimeDate("7' or '1'='1", "0000", "9999", 0);
    EXPECT_EQ(db.resultCode, 0);
    EXPECT_TRUE(db.results.empty());
}

// The department form reads the open records joined with staff, one row per employee at most.
class HistoryByDeptTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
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

TEST_F(HistoryByDeptTest, OpenRecordsOfTheDepartmentInRange)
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
        SQLiteDB db("staff.db");
        db.getLogsTimeDate(c.ignored, c.from, c.to, c.field, c.dept);
        EXPECT_EQ(db.results, c.expected) << c.from << ".." << c.to << " field " << c.field << " " << c.dept;
    }
}

TEST_F(HistoryByDeptTest, EmptyOpenRecordMatchesNoDateRange)
{
    for (int field : {0, 1}) {
        SQLiteDB db("staff.db");
        db.getLogsTimeDate("", "0000-01-01", "9999-12-31", field, "Stores");
        for (size_t i = 0; i + 7 <= db.results.size(); i += 7)
            EXPECT_NE(db.results[i], "Cy") << "field " << field;
        EXPECT_EQ(db.results.size() % 7, 0u);
    }
}

}
