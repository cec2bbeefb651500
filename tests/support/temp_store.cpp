/*
 * Gives each test a private folder and a new store, either a file or a database on the test
 * server, with helpers that run SQL on it and shift its stamps. One string for the whole process
 * names the current store: EngineTest::SetUp sets it, the helpers use it by default, and TearDown
 * puts the file name back. A bare file name is resolved against the working directory, so the
 * TempDir member has to exist before makeStore runs. As a fixture member it is built before SetUp
 * and destroyed after TearDown.
 */
#include "tests/support/temp_store.h"

#include "store/connection.h"
#include "store/db.h"
#include "store/schema.h"
#include "tests/support/test_server.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <system_error>

// The old working directory is read in the initialiser, before the body changes it. The change
// holds for the whole process, including programs it starts.
TempDir::TempDir() : previous_(std::filesystem::current_path())
{
#if defined(_WIN32)
    // No mkdtemp: a random name, taken only when nothing stands there yet.
    std::random_device seed;
    for (int attempt = 0;; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(seed()));
        const auto candidate = std::filesystem::temp_directory_path() / ("ostrel-test-" + std::string(tag));
        std::error_code ec;
        // create_directory returns false for a folder that already stands there, so one is never
        // shared; after 101 failed tries the constructor throws.
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            break;
        }
        if (attempt == 100)
            throw std::runtime_error("cannot create a temporary folder");
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the X characters in pattern.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
#endif
    std::filesystem::current_path(path_);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The folder is left first, since Windows does not remove a working directory. Errors are
    // dropped because a destructor must not throw.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// Built on first use; code in this file may change it, while currentStore hands it out as const.
std::string& current()
{
    static std::string name = storeFileName;
    return name;
}

}

const std::string& currentStore()
{
    return current();
}

void makeStore(const std::string& storeName)
{
    std::string error;
    // The assertion leaves only this function, but when it fails within SetUp, GoogleTest skips
    // the test body and still calls TearDown.
    ASSERT_EQ(store::createSchema(storeName, error), 0) << error;
}

void removeStore(const std::string& storeName)
{
    if (store::isServerName(storeName)) {
        store::Connection connection(storeName);
        ASSERT_EQ(connection.runScript("drop table if exists staff, time_io, logs_time_io, holi, config, temp, late_punches cascade"),
                  0)
            << connection.errorMessage();
        return;
    }
    // For "staff.db" this removes "staff.db", "staff.db-wal" and "staff.db-shm"; a name that does
    // not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove_all(storeName + suffix);
}

std::vector<std::string> sql(const std::string& statement, const std::vector<std::string>& params,
                             const std::string& storeName)
{
    // Each call opens the store anew and lets it go on return, so no transaction spans two calls.
    // The cells come back as one flat list: a row of four columns gives four strings.
    SQLiteDB db(storeName);
    const int rc = db.exe(statement, params);
    EXPECT_EQ(rc, 0) << statement;
    return db.results;
}

void addEmployee(const std::string& id, const std::string& name, const std::string& dept)
{
    sql("insert into staff values (?, ?, ?)", {id, name, dept});
    sql("insert into time_io values (?, '', '', '', '', '')", {id});
}

namespace {

// Formats a moment in local time. tm counts years from 1900 and months from 0, so 124 and 2 become
// "2024-03".
std::vector<std::string> stampOf(std::time_t t)
{
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char date[48];
    char time[48];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return {date, time};
}

/// A stored date and time moved that many seconds back; as they were when either is empty or not a stamp.
std::vector<std::string> earlier(const std::string& date, const std::string& time, int seconds)
{
    std::tm local{};
    if (date.empty() || time.empty()
        || std::sscanf((date + " " + time).c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon,
                       &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec)
               != 6)
        return {date, time};
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // -1 lets mktime work out whether summer time applied. The seconds are taken from the
    // resulting time_t, so dates roll over properly: 2024-03-01 00:00:30 less 60 seconds is
    // 2024-02-29 23:59:30.
    local.tm_isdst = -1;
    return stampOf(std::mktime(&local) - seconds);
}

}

std::vector<std::string> localStampIn(long long seconds)
{
    // localtime_r need not look at TZ again by itself, and a test may have changed it since the
    // last call.
    tzset();
    return stampOf(static_cast<std::time_t>(std::time(nullptr) + seconds));
}

void agePunches(const std::string& id, int seconds, const std::string& storeName)
{
    const auto record = sql("select date_in, time_in, date_out, time_out from time_io where id = ?", {id}, storeName);
    // Four cells mean exactly one record; for an unknown ID nothing is changed.
    if (record.size() != 4)
        return;
    tzset();
    std::vector<std::string> moved = earlier(record[0], record[1], seconds);
    // In and out are moved separately, so a record with only its in stamp keeps an empty out. The
    // list must end up in the order of the placeholders, with the ID last.
    const auto out = earlier(record[2], record[3], seconds);
    moved.insert(moved.end(), out.begin(), out.end());
    moved.push_back(id);
    sql("update time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ? where id = ?", moved, storeName);
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    // The result becomes part of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    return info.param == Engine::server ? "Server" : "File";
}

void EngineTest::SetUp()
{
    current() = storeFileName;
    if (onServer()) {
        // Remembered before the tables are made, so TearDown drops the database even when
        // makeStore fails.
        databases_.push_back(TestServer::shared().newDatabase());
        current() = databases_.back();
    }
    makeStore();
}

void EngineTest::TearDown()
{
    // The name is reset first, so that it does not go on naming a dropped database. Store files
    // need no step here: they go with the folder.
    current() = storeFileName;
    for (const std::string& database : databases_)
        TestServer::shared().dropDatabase(database);
}

std::string EngineTest::anotherStore(const std::string& fileName)
{
    if (!onServer())
        return fileName;
    databases_.push_back(TestServer::shared().newDatabase());
    return databases_.back();
}

std::string EngineTest::unreachableStore() const
{
    const std::string folder = (dir_.path() / "missing-folder").string();
    return onServer() ? "postgresql:///staff?host=" + folder + "&user=postgres" : folder + "/staff.db";
}

// The table and ID are pasted into the statement, so neither may contain a quote. The trigger is
// named after the table, which allows one call per table. In SQLite abort undoes just the
// statement and leaves the transaction open; in PostgreSQL the exception makes the surrounding
// transaction fail as well.
void EngineTest::refuseInserts(const std::string& table, const std::string& id)
{
    if (!onServer()) {
        sql("create trigger refuse_" + table + " before insert on " + table + " when new.id = '" + id
            + "' begin select raise(abort, 'refused'); end");
        return;
    }
    sql("create or replace function refuse_row() returns trigger language plpgsql as $$ begin"
        " raise exception 'refused'; end $$");
    sql("create trigger refuse_" + table + " before insert on " + table + " for each row when (new.id = '" + id
        + "') execute function refuse_row()");
}

// In SQLite raise(rollback) ends the transaction on the spot. In PostgreSQL the trigger terminates
// the session it runs in, so the client loses its connection and the server rolls back.
void EngineTest::loseTransactionOnInsert(const std::string& table, const std::string& id)
{
    if (!onServer()) {
        sql("create trigger lose_" + table + " before insert on " + table + " when new.id = '" + id
            + "' begin select raise(rollback, 'no room'); end");
        return;
    }
    sql("create or replace function lose_connection() returns trigger language plpgsql as $$ begin"
        " perform pg_terminate_backend(pg_backend_pid()); return new; end $$");
    sql("create trigger lose_" + table + " before insert on " + table + " for each row when (new.id = '" + id
        + "') execute function lose_connection()");
}
