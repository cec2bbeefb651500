/*
 * Runs a PostgreSQL server for the tests and hands out databases on it as URIs. The server listens
 * only on a socket in its own folder, which also holds its data and logs. A server made by the
 * constructor goes through a fixed order: folder, watcher, initdb, settings, start. shared() keeps
 * one server per process, either the running one that OSTREL_TEST_SERVER points to or a new one.
 * Server programs are run through the shell, SQL through store::Connection. setUpShared and
 * tearDownShared handle a server that stays up between test programs.
 */
#include "tests/support/test_server.h"

#include "store/connection.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// Where initdb and pg_ctl are: OSTREL_PG_BINDIR, else the newest /usr/lib/postgresql/N/bin, else PATH.
std::string binDir()
{
    if (const char* dir = std::getenv("OSTREL_PG_BINDIR"))
        return std::string(dir) + "/";
    std::string best;
    int bestVersion = 0;
    std::error_code ignored;
    // With an error code given, a missing folder yields an empty range instead of an exception;
    // best then stays empty and the shell searches PATH.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        // Versions are compared as numbers, so 16 beats 9, which it would not as text. A name that
        // does not start with a number gives 0 and is passed over.
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && fs::exists(entry.path() / "bin" / "initdb", ignored)) {
            bestVersion = version;
            best = (entry.path() / "bin").string() + "/";
        }
    }
    return best;
}

bool asRoot()
{
    return ::geteuid() == 0;
}

/// A command run as the server's user: root may not run a server, so it is run as postgres.
std::string asServerUser(const std::string& command)
{
    // From a folder every user can enter: the caller's may be a test's private one.
    return std::string("cd / && ") + (asRoot() ? "runuser -u postgres -- " : "") + command;
}

// Wraps text for the shell without escaping, so it must not contain a single quote itself.
std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Folds the outcomes of std::system into 0 for success and 1 for everything else, including a
// shell that could not start.
int run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return status == 0 ? 0 : 1;
}

// Ends the whole test program, not just one test, since without a server the tests that need it
// cannot run.
[[noreturn]] void giveUp(const std::string& what, const std::string& folder)
{
    std::fprintf(stderr, "test server: %s (see the logs in %s)\n", what.c_str(), folder.c_str());
    std::exit(1);
}

/// Gives the folder to the server's user when the tests run as root.
void handOver(const std::string& folder)
{
    if (!asRoot())
        return;
    const passwd* user = ::getpwnam("postgres");
    if (user == nullptr || ::chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0)
        giveUp("the user postgres cannot be given the folder", folder);
}

/// initdb in folder/data and the settings of a server that only this folder's socket reaches.
int makeCluster(const std::string& folder, TestServer::Durability durability)
{
    // Comes first because initdb writes into the folder as the server's user.
    handOver(folder);
    const std::string data = folder + "/data";
    if (run(asServerUser(binDir() + "initdb -D " + quoted(data) + " -A trust -U postgres -E UTF8 --locale=C"
                         + " --no-sync --no-instructions > " + quoted(folder + "/initdb.log") + " 2>&1"))
        != 0)
        return 1;
    // PostgreSQL reads this file after postgresql.conf, so the settings here win.
    std::ofstream conf(data + "/postgresql.auto.conf", std::ios::app);
    conf << "listen_addresses = ''\n"
         << "unix_socket_directories = '" << folder << "'\n"
         << "max_connections = 200\n";
    // Without these syncs the server is faster, but a crash of the machine can ruin its data,
    // which suits only a throwaway cluster.
    if (durability == TestServer::Durability::none)
        conf << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
    // Closed before the check so that an error in writing out the last buffer is noticed too.
    conf.close();
    return conf.fail() ? 1 : 0;
}

int controlServer(const std::string& folder, const std::string& arguments)
{
    // With -w pg_ctl returns only when the start or stop has finished, or fails after 60 seconds.
    // Success after a start therefore means that connections are accepted.
    return run(asServerUser(binDir() + "pg_ctl -D " + quoted(folder + "/data") + " -l "
                            + quoted(folder + "/server.log") + " -w -t 60 " + arguments + " > /dev/null 2>&1"));
}

/// Stops the server and removes the folder once this process has gone, however it ended.
void watchOver(const std::string& folder)
{
    const std::string stop = asServerUser(binDir() + "pg_ctl -D " + quoted(folder + "/data") + " -m immediate stop");
    // kill -0 sends no signal and only asks whether the process still exists, once a second. The
    // folder is removed even when the stop fails, for instance because the destructor has already
    // stopped the server.
    const std::string script = "while kill -0 " + std::to_string(::getpid()) + " 2>/dev/null; do sleep 1; done; "
                               + stop + "; rm -rf " + quoted(folder);
    // The trailing ampersand leaves the loop in the background, so run returns at once and the
    // loop outlives this process.
    run("(" + script + ") </dev/null >/dev/null 2>&1 &");
}

std::string databaseOf(const std::string& uri)
{
    const size_t start = uri.find(":///");
    const size_t end = uri.find('?');
    return start == std::string::npos ? "" : uri.substr(start + 4, end - start - 4);
}

}

TestServer::TestServer(Durability durability)
{
    std::string pattern = (fs::temp_directory_path() / "ostrel-pg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        giveUp("no temporary folder", pattern);
    folder_ = pattern;
    owned_ = true;
    // Set up before initdb, so the folder is cleared away even if making the server ends the
    // program.
    watchOver(folder_);
    make(durability);
}

// Takes over a server that is already running; it makes and starts nothing, and leaves owned_
// alone.
TestServer::TestServer(Existing, std::string folder) : folder_(std::move(folder)) {}

void TestServer::make(Durability durability)
{
    if (makeCluster(folder_, durability) != 0)
        giveUp("initdb failed", folder_);
    if (!start())
        giveUp("the server did not start", folder_);
}

TestServer::~TestServer()
{
    // A server that someone else started must stay up for the other programs using it.
    if (!owned_)
        return;
    stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

TestServer& TestServer::shared()
{
    // Made on the first call and destroyed at normal exit. The pid file stands there while a
    // server runs on the data folder, so without it the variable is ignored and a new server is
    // made.
    static std::unique_ptr<TestServer> server = [] {
        const char* folder = std::getenv("OSTREL_TEST_SERVER");
        std::error_code ignored;
        if (folder != nullptr && fs::exists(std::string(folder) + "/data/postmaster.pid", ignored))
            return std::unique_ptr<TestServer>(new TestServer(Existing{}, folder));
        return std::make_unique<TestServer>();
    }();
    return *server;
}

std::string TestServer::uri(const std::string& database) const
{
    // The host is left out between the slashes and given as a parameter: a host that begins with a
    // slash is the folder of a Unix socket.
    return "postgresql:///" + database + "?host=" + folder_ + "&user=postgres";
}

std::string TestServer::newDatabase()
{
    // The process number keeps programs that share one server apart, and the counter keeps the
    // databases of one program apart: t42_1, t42_2.
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
    // template0 permits an encoding and locale other than those of the cluster's default template.
    if (!admin("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"
               " STRATEGY FILE_COPY"))
        giveUp("cannot create a database", folder_);
    return uri(name);
}

void TestServer::dropDatabase(const std::string& uri)
{
    // FORCE ends sessions still connected to the database, which would otherwise make the drop
    // fail.
    admin("DROP DATABASE IF EXISTS " + databaseOf(uri) + " WITH (FORCE)");
}

bool TestServer::stop()
{
    // A fast stop disconnects clients but shuts down cleanly, so start() can bring the same
    // databases back.
    return controlServer(folder_, "-m fast stop") == 0;
}

bool TestServer::start()
{
    return controlServer(folder_, "start") == 0;
}

bool TestServer::admin(const std::string& sql) const
{
    // Connects to the postgres database, because a database cannot be dropped from a session
    // connected to it.
    store::Connection connection(uri("postgres"));
    if (!connection.isOpen()) {
        std::fprintf(stderr, "test server: %s\n", connection.errorMessage().c_str());
        return false;
    }
    if (connection.runScript(sql) != 0) {
        std::fprintf(stderr, "test server: %s\n", connection.errorMessage().c_str());
        return false;
    }
    return true;
}

int TestServer::setUpShared(const std::string& folder)
{
    // What an interrupted run left: its server stopped, its folder gone.
    tearDownShared(folder);
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed)
        return 1;
    // Only the owner may enter the folder; makeCluster then gives it to postgres when run as root.
    fs::permissions(folder, fs::perms::owner_all, failed);
    if (makeCluster(folder, Durability::none) != 0 || controlServer(folder, "start") != 0) {
        std::fprintf(stderr, "test server: cannot start a server in %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

int TestServer::tearDownShared(const std::string& folder)
{
    std::error_code ignored;
    // With no pid file there is no server to stop. An immediate stop skips the clean shutdown,
    // which does not matter as the data is deleted next.
    if (fs::exists(folder + "/data/postmaster.pid", ignored))
        controlServer(folder, "-m immediate stop");
    fs::remove_all(folder, ignored);
    return 0;
}
