#include "tests/support/temp_store.h"

#include "store/db.h"
#include "store/schema.h"

#include <cstdlib>
#include <system_error>

TempDir::TempDir() : previous_(std::filesystem::current_path())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void makeStore(const std::string& fileName)
{
    std::string error;
    ASSERT_EQ(store::createSchema(fileName, error), 0) << error;
}

void removeStore(const std::string& fileName)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove_all(fileName + suffix);
}

std::vector<std::string> sql(const std::string& statement, const std::vector<std::string>& params,
                             const std::string& fileName)
{
    SQLiteDB db(fileName);
    const int rc = db.exe(statement, params);
    EXPECT_EQ(rc, 0) << statement;
    return db.results;
}

void addEmployee(const std::string& id, const std::string& name, const std::string& dept)
{
    sql("insert into staff values (?, ?, ?)", {id, name, dept});
    sql("insert into time_io values (?, '', '', '', '', '')", {id});
}

void agePunches(const std::string& id, int seconds, const std::string& fileName)
{
    const std::string by = "-" + std::to_string(seconds) + " seconds";
    sql("update time_io set"
        " date_in = case when date_in <> '' and time_in <> '' then date(date_in || ' ' || time_in, ?1)"
        " else date_in end,"
        " time_in = case when date_in <> '' and time_in <> '' then time(date_in || ' ' || time_in, ?1)"
        " else time_in end,"
        " date_out = case when date_out <> '' and time_out <> '' then date(date_out || ' ' || time_out, ?1)"
        " else date_out end,"
        " time_out = case when date_out <> '' and time_out <> '' then time(date_out || ' ' || time_out, ?1)"
        " else time_out end"
        " where id = ?2",
        {by, id}, fileName);
}
