#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

/// A fresh temporary folder that becomes the working directory; removed (and left) on destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

/// The store the running test works on: "staff.db" in its folder, or a database on the test server
/// (EngineTest). The helpers below work on it unless given another store name.
const std::string& currentStore();

/// Creates a new store with every table and the two config rows (no password set).
void makeStore(const std::string& storeName = currentStore());

/// Removes a store file with its WAL and WAL index, whatever each of them is (a folder too); none need
/// exist. On a server, drops the store's tables.
void removeStore(const std::string& storeName = currentStore());

/// Runs one statement on the store and returns its cells; fails the test when the statement fails.
std::vector<std::string> sql(const std::string& statement, const std::vector<std::string>& params = {},
                             const std::string& storeName = currentStore());

/// Adds an employee with an Empty open record, as the console does.
void addEmployee(const std::string& id, const std::string& name, const std::string& dept);

/// Moves the stamps of an ID's open record that many seconds back, as if its last punch were that old.
void agePunches(const std::string& id, int seconds, const std::string& storeName = currentStore());

/// The local date (YYYY-MM-DD) and time (HH:MM:SS) that many seconds from now (before it, when negative).
std::vector<std::string> localStampIn(long long seconds);

/// Test fixture: each test works in its own temporary folder holding a new "staff.db".
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override { makeStore(); }

    TempDir dir_;
};

enum class Engine
{
    file,
    server
};

/// Both engines, for INSTANTIATE_TEST_SUITE_P(Engines, Suite, bothEngines(), engineName).
inline auto bothEngines()
{
    return ::testing::Values(Engine::file, Engine::server);
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info);

inline void PrintTo(Engine engine, std::ostream* os)
{
    *os << (engine == Engine::server ? "server" : "file");
}

/// Test fixture for a store test run on each engine: a new store in the test's own folder ("staff.db"),
/// or in a new database on the test server. currentStore() names it.
class EngineTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    bool onServer() const { return GetParam() == Engine::server; }
    /// A second new store without tables beside the test's own: the file fileName, or a new database.
    std::string anotherStore(const std::string& fileName);
    /// A store that cannot be opened: a file in a folder that is not there, or a server that is not there.
    std::string unreachableStore() const;

    /// Makes every insert into table of a row with that ID fail, as a refusing engine would.
    void refuseInserts(const std::string& table, const std::string& id);
    /// Makes an insert into table of a row with that ID end the whole transaction it is part of, as a full
    /// disk does to a file and a lost connection to a server.
    void loseTransactionOnInsert(const std::string& table, const std::string& id);

    TempDir dir_;

private:
    std::vector<std::string> databases_;
};
