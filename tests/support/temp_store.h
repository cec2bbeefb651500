#pragma once

#include <gtest/gtest.h>

#include <filesystem>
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

/// Creates a new store with every table and the two config rows (no password set).
void makeStore(const std::string& fileName = "staff.db");

/// Removes a store with its WAL and WAL index, whatever each of them is (a folder too); none need exist.
void removeStore(const std::string& fileName = "staff.db");

/// Runs one statement on the store and returns its cells; fails the test when the statement fails.
std::vector<std::string> sql(const std::string& statement, const std::vector<std::string>& params = {},
                             const std::string& fileName = "staff.db");

/// Adds an employee with an Empty open record, as the console does.
void addEmployee(const std::string& id, const std::string& name, const std::string& dept);

/// Moves the stamps of an ID's open record that many seconds back, as if its last punch were that old.
void agePunches(const std::string& id, int seconds, const std::string& fileName = "staff.db");

/// Test fixture: each test works in its own temporary folder holding a new "staff.db".
class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override { makeStore(); }

    TempDir dir_;
};
