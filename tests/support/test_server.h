#pragma once

#include <string>

/// A throwaway PostgreSQL server in a folder of its own, listening only on a Unix socket in that folder
/// (initdb and pg_ctl of Debian's postgresql-15; run as the postgres user when the caller is root).
class TestServer
{
public:
    enum class Durability
    {
        none, // tests: nothing is synced to disk
        full  // benchmarks: every commit synced, as a real server does
    };

    /// Starts a new server in a new temporary folder; the process fails with a message when it cannot.
    explicit TestServer(Durability durability = Durability::none);
    /// Stops the server (if this object started it) and removes its folder.
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    /// The server the store tests of one test run share: the one the run started (its folder in
    /// OSTREL_TEST_SERVER), or else one of this process's own, started on first use and stopped at exit.
    static TestServer& shared();

    /// The connection URI of a database on this server.
    std::string uri(const std::string& database) const;
    /// A new empty database (C collation, UTF-8), named after this process; its URI.
    std::string newDatabase();
    /// Removes a database made by newDatabase, ending any connection to it.
    void dropDatabase(const std::string& uri);

    /// Stops and starts the server again (the same folder, data and socket), as an administrator would.
    bool stop();
    bool start();

    /// Runs statements as the server's superuser in the database "postgres"; false on a failure.
    bool admin(const std::string& sql) const;

    const std::string& folder() const { return folder_; }

    /// For the test run's own commands: makes (or makes again) a server in folder and starts it, or stops
    /// it and removes the folder. Exit status 0 on success.
    static int setUpShared(const std::string& folder);
    static int tearDownShared(const std::string& folder);

private:
    struct Existing
    {
    };
    TestServer(Existing, std::string folder);
    void make(Durability durability);
    int pgCtl(const std::string& arguments) const;

    std::string folder_;
    bool owned_ = false;
    int databases_ = 0;
};
