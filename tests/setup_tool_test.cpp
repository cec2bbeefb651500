/*
 * Drives the ostrel-setup program through a shell, a pseudo terminal or a plain child process and
 * judges it by exit status, printed text and the files in the working directory. runTool() is the
 * usual way in; expectRefusal() wraps it between two calls of listing(), so a refused command must
 * leave names and sizes as they were. Runs that are to be killed or locked out are started without
 * waiting and collected with exitStatus(). expectWholeStore() opens a finished store and checks it
 * from tables to password. Each runTool() call overwrites input.txt and output.txt.
 */
#include "store/db.h"
#include "tests/support/setup_tool_run.h"
#include "tests/support/temp_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

// AddressSanitizer reserves terabytes of address space at start, so an address space limit stops it.
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells through __has_feature, GCC through the macro tested above. The inner #if stands on
// its own line because a preprocessor without __has_feature could not parse it in one condition
// with defined().
#define OSTREL_UNDER_ASAN 1
#endif
#endif

namespace {

// The path goes unquoted into shell commands, so it must hold no space or other character special
// to the shell.
const std::string tool = std::string(OSTREL_RUN_DIR) + "/ostrel-setup";

struct Outcome
{
    int status;
    std::string output; // standard output and standard error together
};

/// Runs the setup tool with the given arguments, feeding input on its standard input;
/// prefix is shell text put before the tool (resource limits, dropped privileges).
Outcome runTool(const std::string& args, const std::string& input = "", const std::string& prefix = "")
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it.
    std::ofstream("input.txt", std::ios::binary) << input;
    // prefix is joined to the tool's path as it is, so it must end in a space, or in a semicolon
    // for a separate shell command. Standard error is sent after standard output into the same
    // file, which lets one search cover both.
    const std::string command = prefix + tool + " " + args + " < input.txt > output.txt 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in("output.txt");
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

/// Runs the setup tool on a pseudo terminal, typing each line when asked.
Outcome runOnTerminal(const std::string& args, const std::vector<std::string>& lines)
{
    // The script starts the tool as the child of a pseudo terminal, collects what it prints and
    // types the next answer whenever a chunk read ends in a colon, so a prompt has to end that
    // way. It gives up after 30 seconds by killing the tool, which turns into a nonzero status. On
    // Linux the read fails with an error once the child has closed its side; that ends the loop as
    // an end of file does.
    std::ofstream script("answer_prompts.py");
    script << "import os, pty, sys\n"
              "pid, fd = pty.fork()\n"
              "if pid == 0:\n"
              "    os.execv(sys.argv[1], [sys.argv[1]] + sys.argv[2].split())\n"
              "out = b''\n"
              "answers = sys.argv[3:]\n"
              "import select, signal, time\n"
              "deadline = time.time() + 30\n"
              "while True:\n"
              "    ready, _, _ = select.select([fd], [], [], max(0, deadline - time.time()))\n"
              "    if not ready:\n"
              "        os.kill(pid, signal.SIGKILL)\n"
              "        break\n"
              "    try:\n"
              "        chunk = os.read(fd, 1024)\n"
              "    except OSError:\n"
              "        break\n"
              "    if not chunk:\n"
              "        break\n"
              "    out += chunk\n"
              "    if chunk.rstrip().endswith(b':') and answers:\n"
              "        os.write(fd, answers.pop(0).encode() + b'\\n')\n"
              "_, status = os.waitpid(pid, 0)\n"
              "sys.stdout.write(out.decode(errors='replace'))\n"
              "sys.exit(os.waitstatus_to_exitcode(status))\n";
    script.close();
    // args is one quoted word here and is split at blanks by the script; each line is a word of
    // its own and may hold blanks. None of them may contain a single quote.
    std::string command = "python3 answer_prompts.py " + tool + " '" + args + "'";
    for (const auto& line : lines)
        command += " '" + line + "'";
    command += " > output.txt 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in("output.txt");
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

// Waits for a child and reaps it. A killed child gives -1, which no exit status can equal, so the
// callers can tell a kill from an end.
int exitStatus(pid_t pid)
{
    int raw = 0;
    waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A file that does not exist reads as an empty string, so a comparison with expected text fails
// and nothing is thrown.
std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Every file and folder under the working directory with its size, except the tool's input and output.
std::vector<std::string> listing()
{
    std::vector<std::string> entries;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".", ec)) {
        const std::string name = entry.path().lexically_relative(".").string();
        if (name == "input.txt" || name == "output.txt")
            continue;
        // is_regular_file() follows a symbolic link, hence the second test: links and folders are
        // listed by name only, files as name and size, such as "password.txt 3". A rewrite that
        // keeps the size is not seen.
        const bool file = entry.is_regular_file(ec) && !entry.is_symlink(ec);
        entries.push_back(name + (file ? " " + std::to_string(entry.file_size(ec)) : ""));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The length test comes first: without it the subtraction would wrap around for a text shorter
    // than end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// A name the tool gives the store it is still building: ".staff.db.init-PID-XXXXXX.tmp" and its companions.
bool isTemporary(const std::string& name)
{
    if (name.rfind(".staff.db.init-", 0) != 0)
        return false;
    // The three longer endings are those SQLite gives the files beside a database. The process
    // number and the random part between prefix and ending are not examined.
    for (const char* end : {".tmp", ".tmp-wal", ".tmp-shm", ".tmp-journal"})
        if (endsWith(name, end))
            return true;
    return false;
}

/// A store as init leaves it: every table, the password, policy level 1, the sample data when asked,
/// all of it in the one file.
void expectWholeStore(const std::string& file, const std::string& password, bool sampleData)
{
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    // This has to come before the store is opened: a connection to a store in WAL mode makes that
    // file itself.
    EXPECT_FALSE(std::filesystem::exists(file + "-wal")) << "the store must be complete without its WAL";
    SQLiteDB db(file);
    for (const char* table : {"staff", "time_io", "logs_time_io", "holi", "config", "temp"})
        EXPECT_EQ(sql("select count(*) from sqlite_master where type = 'table' and name = ?", {table}, file),
                  std::vector<std::string>{"1"})
            << table;
    EXPECT_TRUE(db.isAdminPWValid(password)) << file;
    EXPECT_EQ(db.getSysPolicyLevel(), 1) << file;
    EXPECT_EQ(sql("pragma journal_mode", {}, file), std::vector<std::string>{"wal"});
    EXPECT_EQ(sql("pragma integrity_check", {}, file), std::vector<std::string>{"ok"});
    const std::string staff = sampleData ? "5" : "0";
    EXPECT_EQ(sql("select count(*) from staff", {}, file), std::vector<std::string>{staff});
    EXPECT_EQ(sql("select count(*) from time_io", {}, file), std::vector<std::string>{staff});
    EXPECT_EQ(sql("select count(*) from holi", {}, file), std::vector<std::string>{sampleData ? "4" : "0"});
}

// One refused command. message needs to be only a part of the output; prefix is empty unless a
// case needs a limit or lowered rights, so a case may leave it out.
struct Refusal
{
    const char* what;
    const char* args;
    const char* input;
    int status;
    const char* message; // part of what the tool says
    std::string prefix = "";
};

/// The tool refuses with the status and the reason expected, and the folder is exactly as it was.
void expectRefusal(const Refusal& c)
{
    // The listing is taken before the run and again after it, so files that a case set up earlier
    // count as given. Contents are compared by size only; a test that cares reads them itself.
    const auto before = listing();
    const Outcome out = runTool(c.args, c.input, c.prefix);
    EXPECT_EQ(out.status, c.status) << c.what << ": " << out.output;
    EXPECT_THAT(out.output, ::testing::HasSubstr(c.message)) << c.what;
    EXPECT_EQ(joined(listing()), joined(before)) << c.what << " leaves nothing behind";
}

class SetupToolTest : public ::testing::Test
{
protected:
    TempDir dir_;
};

TEST_F(SetupToolTest, InitCreatesAReadyStoreFromStandardInput)
{
    const Outcome out = runTool("init --password-stdin", "Open Sesame\n");
    ASSERT_EQ(out.status, 0) << out.output;

    SQLiteDB db("staff.db");
    EXPECT_TRUE(db.isAdminPWValid("Open Sesame"));
    EXPECT_FALSE(db.isAdminPWValid("Open Sesame\n"));
    EXPECT_EQ(db.getSysPolicyLevel(), 1);
    EXPECT_TRUE(sql("select * from staff").empty());
    EXPECT_EQ(sql("pragma journal_mode")[0], "wal");
    for (const char* table : {"staff", "time_io", "logs_time_io", "holi", "config", "temp"})
        EXPECT_EQ(sql("select count(*) from sqlite_master where type = 'table' and name = ?", {table})[0], "1")
            << table;
}

TEST_F(SetupToolTest, InitWithSampleDataCanPunchAtOnce)
{
    ASSERT_EQ(runTool("init --db sample.db --password-stdin --sample-data", "pw\n").status, 0);
    const auto depts = sql("select distinct dept from staff order by dept", {}, "sample.db");
    EXPECT_EQ(depts.size(), 2u);
    EXPECT_EQ(sql("select count(*) from staff", {}, "sample.db"), sql("select count(*) from time_io", {}, "sample.db"));
    EXPECT_FALSE(sql("select * from holi", {}, "sample.db").empty());

    const std::string id = sql("select id from staff limit 1", {}, "sample.db")[0];
    SQLiteDB db("sample.db");
    db.updateTimeDate(id);
    EXPECT_EQ(db.punchStatus, 1);
}

TEST_F(SetupToolTest, RefusalsExitNonZeroAndChangeNothing)
{
    std::ofstream("existing.db") << "precious";
    std::filesystem::create_directory("folder");
    std::ofstream("empty.db");
    // The link points nowhere, so a test for existence that follows links would call the name
    // free; the tool has to look at the link itself.
    std::filesystem::create_symlink("nowhere.db", "link.db");
    // A file may grow to 64 KiB (the tables need more).
    const std::string diskFull = "trap '' XFSZ; prlimit --fsize=65536 ";
    // Wrong usage gives status 2, a refusal because of the files or the password status 1. The two
    // password cases differ: a bare line end is an empty password, an empty input is none at all.
    const Refusal cases[] = {
        {"existing file", "init --db existing.db --password-stdin", "pw\n", 1,
         "existing.db already exists; refusing to touch it"},
        {"empty password", "init --password-stdin", "\n", 1, "an empty password is not allowed"},
        {"no password at all", "init --password-stdin", "", 1, "no password on standard input"},
        {"folder that does not exist", "init --db no/such/folder/staff.db --password-stdin", "pw\n", 1,
         "the folder no/such/folder does not exist"},
        {"a file where the folder should be", "init --db existing.db/staff.db --password-stdin", "pw\n", 1,
         "existing.db is not a folder"},
        {"a folder as the store", "init --db folder --password-stdin", "pw\n", 1,
         "folder is a folder; give the new store's file name, such as folder/staff.db"},
        {"a device as the store", "init --db /dev/null --password-stdin", "pw\n", 1,
         "/dev/null is not a regular file; refusing to touch it"},
        {"a symbolic link as the store", "init --db link.db --password-stdin", "pw\n", 1,
         "link.db is a symbolic link; refusing to touch it"},
        {"no terminal and no --password-stdin", "init", "pw\npw\n", 1, "standard input is not a terminal"},
        {"a disk that fills while the tables are made", "init --password-stdin --sample-data", "pw\n", 1,
         "cannot create staff.db: cannot create the tables: ", diskFull},
        {"passwd on a missing store", "passwd --password-stdin", "pw\n", 1,
         "staff.db does not exist; create it with 'ostrel-setup init'"},
        {"passwd on a file that is not a store", "passwd --db existing.db --password-stdin", "pw\n", 1,
         "existing.db is not an Ostrel store"},
        {"passwd on the empty file a program leaves", "passwd --db empty.db --password-stdin", "pw\n", 1,
         "empty.db is empty (no store has been made in it yet); create one with 'ostrel-setup init'"},
        {"passwd on a folder", "passwd --db folder --password-stdin", "pw\n", 1,
         "folder is a folder, not a store"},
        {"passwd on a device", "passwd --db /dev/null --password-stdin", "pw\n", 1,
         "/dev/null is not a regular file, so it cannot be a store"},
        {"unknown command", "frobnicate", "", 2, "unknown argument 'frobnicate'"},
        {"no command", "", "", 2, "Usage:"},
        {"--db without a name", "init --db", "", 2, "--db needs a file name"},
    };
    for (const auto& c : cases) {
        expectRefusal(c);
        EXPECT_FALSE(std::filesystem::exists("staff.db")) << c.what;
    }
    // expectRefusal() sees sizes only, so the content is read back to show that existing.db was
    // not rewritten at the same length.
    std::ifstream in("existing.db");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "precious");
}

TEST_F(SetupToolTest, TooLittleMemoryForThePasswordHashCreatesNothing)
{
#ifdef OSTREL_UNDER_ASAN
    GTEST_SKIP() << "a program built with AddressSanitizer cannot start in a 32 MiB address space";
#else
    // The process may map 32 MiB; a hash needs 64.
    expectRefusal({"too little memory for the password hash", "init --password-stdin --sample-data", "pw\n", 1,
                   "the password could not be hashed (not enough memory); nothing was created",
                   "prlimit --as=33554432 "});
    EXPECT_FALSE(std::filesystem::exists("staff.db"));
#endif
}

TEST_F(SetupToolTest, RefusalsOverFilePermissionsSayWhatIsWrongAndLeaveNoJournalFiles)
{
    // Root passes every permission check: the tool then runs without that override.
    const std::string prefix =
        geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- " : "";
    // A trial run of the prefix: in a folder without write permission the command tries to make a
    // file and succeeds only if none appeared. Where the permission does not bind, or the prefix
    // itself cannot run, the cases below would prove nothing and the test is skipped.
    std::filesystem::create_directory("probe");
    std::filesystem::permissions("probe", std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    const bool binding = std::system((prefix + "sh -c 'touch probe/x 2>/dev/null; test ! -e probe/x'").c_str()) == 0;
    std::filesystem::permissions("probe", std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::remove_all("probe");
    if (!binding)
        GTEST_SKIP() << "file permissions cannot be made to bind on the tool here";

    // locked/ will refuse new files while its store stays writable, open/ is the reverse. Both
    // stores are made first, as init needs the rights that are then taken away.
    std::filesystem::create_directory("locked");
    std::filesystem::create_directory("open");
    ASSERT_EQ(runTool("init --db locked/staff.db --password-stdin", "old\n").status, 0);
    ASSERT_EQ(runTool("init --db open/staff.db --password-stdin", "old\n").status, 0);
    const auto writable = std::filesystem::perms::owner_write;
    std::filesystem::permissions("locked", writable, std::filesystem::perm_options::remove);
    std::filesystem::permissions("open/staff.db", writable, std::filesystem::perm_options::remove);
    // Puts the rights back on each way out of the test, also after a failed assertion; otherwise a
    // folder that cannot be written to would resist removal. The error codes are ignored so that
    // the destructor does not throw.
    struct Restore
    {
        ~Restore() { now(); }
        void now()
        {
            std::error_code ignored;
            std::filesystem::permissions("locked", std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
            std::filesystem::permissions("open/staff.db", std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        }
    } restore;

    const Refusal cases[] = {
        {"init in a read-only folder", "init --db locked/new.db --password-stdin", "pw\n", 1,
         "cannot create locked/new.db: the folder locked is not writable (Permission denied)", prefix},
        {"passwd on a sound store in a read-only folder", "passwd --db locked/staff.db --password-stdin", "new\n",
         1, "cannot change locked/staff.db: its folder locked is not writable (Permission denied)", prefix},
        {"passwd on a read-only store", "passwd --db open/staff.db --password-stdin", "new\n", 1,
         "cannot change open/staff.db: the file is not writable (Permission denied)", prefix},
    };
    for (const auto& c : cases)
        expectRefusal(c);

    // Needed before the stores are opened for the password check. The destructor does the same
    // again later, which changes nothing.
    restore.now();
    EXPECT_TRUE(SQLiteDB("locked/staff.db").isAdminPWValid("old"));
    EXPECT_TRUE(SQLiteDB("open/staff.db").isAdminPWValid("old"));
}

TEST_F(SetupToolTest, InitThatMeetsAWriteLockOnItsNewStoreFailsAndLeavesNothing)
{
    // Another process takes the write lock on the store being built and keeps it until init gives up.
    std::ofstream("password.txt") << "pw\n";
    const pid_t pid = setuptool::startTool({"init", "--password-stdin", "--sample-data"}, "password.txt", "output.txt");
    sqlite3* holder = nullptr;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every millisecond until the lock is held or ten seconds have passed. The break inside
    // leaves only the inner loop; the outer one ends because holder is then set.
    while (holder == nullptr && std::chrono::steady_clock::now() < giveUp) {
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            const std::string name = entry.path().filename().string();
            // isTemporary() accepts the companion files as well; only the database itself can be
            // opened and locked.
            if (!isTemporary(name) || !endsWith(name, ".tmp"))
                continue;
            // Without SQLITE_OPEN_CREATE, a file that init has meanwhile renamed or removed is not
            // made anew.
            if (sqlite3_open_v2(name.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                sqlite3_busy_timeout(holder, 5000);
                if (sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
                    break;
            }
            // Even a failed open can hand back a handle that has to be closed. Clearing holder
            // keeps the outer loop going.
            sqlite3_close_v2(holder);
            holder = nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // init has to end while the lock is still held, so the rollback comes after this wait. Waiting
    // also comes before the assertion, which would otherwise leave the child unreaped.
    const int status = exitStatus(pid);
    ASSERT_NE(holder, nullptr) << "the new store was never seen under its temporary name";
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(holder);

    const std::string output = readFile("output.txt");
    EXPECT_EQ(status, 1) << output;
    EXPECT_THAT(output, ::testing::HasSubstr("database is locked; nothing was created"));
    EXPECT_THAT(output, ::testing::Not(::testing::HasSubstr("Created")));
    EXPECT_EQ(joined(listing()), "password.txt 3\n");
}

TEST_F(SetupToolTest, KilledInitLeavesNoStoreOrAWholeOne)
{
    std::ofstream("password.txt") << "Open Sesame\n";
    // Starts init without waiting for it and returns its process number. Creating a folder that
    // exists already is no error, so the same call serves for the second init after a kill.
    const auto run = [](const std::string& folder) {
        std::filesystem::create_directory(folder);
        return setuptool::startTool({"init", "--password-stdin", "--sample-data", "--db", folder + "/staff.db"}, "password.txt",
                         "/dev/null");
    };

    // Two undisturbed runs show how long init takes here (the quicker one, as others may load the machine),
    // so that the kills spread over all of it.
    auto runTime = std::chrono::steady_clock::duration::max();
    for (const char* folder : {"undisturbed1", "undisturbed2"}) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(exitStatus(run(folder)), 0);
        runTime = std::min(runTime, std::chrono::steady_clock::now() - start);
        expectWholeStore(std::string(folder) + "/staff.db", "Open Sesame", true);
    }
    // The 1.3 carries the last kills past the measured end; the cap of one second bounds the test
    // on a slow machine.
    const auto spread = std::min(std::chrono::duration<double>(runTime) * 1.3, std::chrono::duration<double>(1.0));

    const int kills = 30;
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    int whole = 0;
    int leftBehind = 0;
    for (int i = 0; i < kills; ++i) {
        const std::string folder = "kill" + std::to_string(i);
        // Each run has a slot of its own and falls at a random point in it. With a spread of 300
        // ms a slot is 10 ms wide, so run 12 with a jitter of 0.5 is killed after 125 ms.
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(
            spread * ((i + jitter(random)) / kills));
        SCOPED_TRACE(folder + " killed after " + std::to_string(delay.count() / 1000) + " ms");
        const pid_t pid = run(folder);
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        const int status = exitStatus(pid);
        // -1 is the kill taking effect, 0 a run that finished before it. Any other status means
        // that init failed by itself.
        EXPECT_TRUE(status == -1 || status == 0) << "a run that ended by itself ended with " << status;

        // Nothing but the store itself, or what the build was using under its temporary name.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "staff.db" || isTemporary(name)) << name;
        }
        EXPECT_TRUE(status != 0 || std::filesystem::exists(folder + "/staff.db")) << "success without a store";
        if (std::filesystem::exists(folder + "/staff.db")) {
            ++whole;
            expectWholeStore(folder + "/staff.db", "Open Sesame", true);
        } else {
            // The next init clears whatever the killed one left and makes the store.
            leftBehind += !std::filesystem::is_empty(folder);
            ASSERT_EQ(exitStatus(run(folder)), 0);
            EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(folder), {}),
                      std::vector<std::filesystem::path>{std::filesystem::path(folder) / "staff.db"});
            expectWholeStore(folder + "/staff.db", "Open Sesame", true);
        }
    }
    std::cout << "[          ] " << whole << " of " << kills << " killed runs had finished the store, "
              << leftBehind << " left files that the next init cleared\n";
}

/// The permission bits of a file, or -1 when it is missing.
int modeOf(const std::string& name)
{
    struct stat st{};
    return stat(name.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST_F(SetupToolTest, InitMakesAStoreThatOnlyItsOwnerAndGroupCanRead)
{
    // The store's mode is 0660 with the umask's bits taken out: 022 clears the group's write bit
    // and gives 0640, 077 gives 0600. Under 000 others still get nothing.
    const struct { const char* umask; int store; } cases[] = {
        {"002", 0660}, {"000", 0660}, {"022", 0640}, {"077", 0600}, {"007", 0660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("umask ") + c.umask);
        const std::string folder = std::string("u") + c.umask;
        std::filesystem::create_directory(folder);
        const Outcome out = runTool("init --password-stdin --db " + folder + "/staff.db", "pw\n",
                                    std::string("umask ") + c.umask + "; ");
        ASSERT_EQ(out.status, 0) << out.output;
        EXPECT_EQ(modeOf(folder + "/staff.db"), c.store);

        // The engine's -wal and -shm files, made while a program has the store open, follow the store.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder + "/staff.db").c_str(), &db), SQLITE_OK);
        // The query makes the engine create both companion files. They are examined before the
        // close, since the last connection to leave removes them.
        EXPECT_EQ(sqlite3_exec(db, "select count(*) from staff", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(modeOf(folder + "/staff.db-wal"), c.store);
        EXPECT_EQ(modeOf(folder + "/staff.db-shm"), c.store);
        sqlite3_close(db);
    }

    // The empty file a program left keeps its owner's and group's rights, and loses the others'.
    std::ofstream("staff.db").close();
    // 0664 lets the others read; init has to clear that bit and keep the group's write bit: 0664
    // becomes 0660.
    ASSERT_EQ(chmod("staff.db", 0664), 0);
    const Outcome out = runTool("init --password-stdin", "pw\n", "umask 002; ");
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(modeOf("staff.db"), 0660);
}

/// A process that has ended, whose number a killed run could have left in its file names.
pid_t endedProcess()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(SetupToolTest, EachCommandClearsWhatItsKilledRunsLeftAndNothingElse)
{
    ASSERT_EQ(runTool("init --password-stdin --sample-data", "pw\n").status, 0);
    // A run still going: a process that lives until the test ends it.
    const pid_t running = fork();
    if (running == 0) {
        execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        // Reached only when execl() fails; without it the child would go on to run the rest of the
        // test as a second copy.
        _exit(127);
    }
    const std::string live = std::to_string(running);
    const std::string dead = std::to_string(endedProcess());

    const struct { const char* command; const char* args; const char* input; const char* made; } cases[] = {
        {"init", "init --password-stdin --db out/new.db", "pw\n", "new.db"},
        {"backup", "backup out/copy.db", "", "copy.db"},
        {"payroll", "payroll --from 2025-01-01 --to 2025-01-31 --regular-rate 10 --overtime-rate 15 "
                    "--regular-hours 8 --csv out/pay.csv --statements out",
         "", "pay.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        std::filesystem::remove_all("out");
        std::filesystem::create_directory("out");
        const std::string cmd = c.command;
        // A leftover that carries another command's name, from the same dead process, must stay:
        // each command clears only its own.
        const std::string other = cmd == "backup" ? "init" : "backup";
        // The names are built as a hidden file name, the command, a process number, a random part
        // and .tmp. The file name differs from the one the case makes, so clearing goes by command
        // and process and not by target.
        const std::vector<std::string> cleared = {
            ".staff-2026-01-01.db." + cmd + "-" + dead + "-Ab3xYz.tmp",
            ".staff-2026-01-01.db." + cmd + "-" + dead + "-Ab3xYz.tmp-journal",
            ".staff-2026-01-01.db." + cmd + "-" + dead + "-Ab3xYz.tmp-wal",
            ".staff-2026-01-01.db." + cmd + "-" + dead + "-Ab3xYz.tmp-shm",
            ".statement_1001.html." + cmd + "-" + dead + "-x9Y8z7.tmp",
        };
        const std::vector<std::string> kept = {
            ".staff-2026-01-02.db." + cmd + "-" + live + "-Ab3xYz.tmp", // being written right now
            ".staff-2026-01-02.db." + cmd + "-" + live + "-Ab3xYz.tmp-journal",
            ".staff-2026-01-01.db." + other + "-" + dead + "-Ab3xYz.tmp", // another command's
            ".staff-2026-01-01.db.Ab3xYz.tmp",                            // nobody's to judge
            "staff-2026-01-01.db." + cmd + "-" + dead + "-Ab3xYz.tmp",    // not hidden: not ours
            ".staff-2026-01-01.db." + cmd + "-" + dead + "-Ab3xYz.tmp.old",
            "staff.db-wal",
        };
        for (const auto& names : {cleared, kept})
            for (const auto& name : names)
                std::ofstream("out/" + name) << "left";

        const Outcome out = runTool(c.args, c.input);
        ASSERT_EQ(out.status, 0) << out.output;
        EXPECT_TRUE(std::filesystem::exists(std::string("out/") + c.made));
        for (const auto& name : cleared)
            EXPECT_FALSE(std::filesystem::exists("out/" + name)) << name;
        for (const auto& name : kept)
            EXPECT_EQ(readFile("out/" + name), "left") << name;
    }
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
}

TEST_F(SetupToolTest, InitSetsUpAStoreWhereAProgramFoundNoneOrAnEmptyFile)
{
    // The connection object exists through the whole test, so init has to work while a program is
    // waiting with no store; the policy level then reads as 0.
    SQLiteDB kiosk("staff.db");
    EXPECT_EQ(kiosk.getSysPolicyLevel(), 0);
    ASSERT_FALSE(std::filesystem::exists("staff.db")) << "a program never makes a store";
    // What earlier versions left where no store was.
    std::ofstream("staff.db");

    const Outcome out = runTool("init --password-stdin", "pw\n");
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_TRUE(SQLiteDB("staff.db").isAdminPWValid("pw"));
    EXPECT_EQ(SQLiteDB("staff.db").getSysPolicyLevel(), 1);
}

TEST_F(SetupToolTest, StoreMadeWhileThePasswordIsTypedIsLeftAlone)
{
    // The password arrives after a file has appeared under the same name, or an empty one was filled.
    const struct { const char* what; bool emptyBefore; const char* meanwhile; int status; } cases[] = {
        {"a store appears", false, "echo precious > staff.db", 1},
        {"the empty file is written into", true, "echo precious >> staff.db", 1},
        {"a program leaves an empty file", false, ": > staff.db", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("staff.db");
        if (c.emptyBefore)
            std::ofstream("staff.db");
        // init is started at once but gets its password after 1 s; the file changes at 0.4 s,
        // between the tool's start and its reading of the password. $! is the last process of the
        // background pipeline, the tool, so wait passes on init's status. The text is put in
        // single quotes for bash below and so must not contain one.
        const std::string command = "(sleep 1; echo pw) | " + tool + " init --password-stdin > output.txt 2>&1 & sleep 0.4; "
                                    + c.meanwhile + "; wait $!";
        const int raw = std::system(("bash -c '" + command + "'").c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << readFile("output.txt");
        if (c.status == 0) {
            expectWholeStore("staff.db", "pw", false);
        } else {
            EXPECT_THAT(readFile("output.txt"), ::testing::HasSubstr("staff.db already exists"));
            EXPECT_EQ(readFile("staff.db"), "precious\n");
        }
        EXPECT_EQ(joined(listing()), "staff.db " + std::to_string(std::filesystem::file_size("staff.db")) + "\n");
    }
}

TEST_F(SetupToolTest, PasswdReplacesThePassword)
{
    ASSERT_EQ(runTool("init --password-stdin", "old\n").status, 0);
    // A line end of \r\n is removed whole; a carriage return left behind would be part of the
    // password and 'new' would fail.
    const Outcome out = runTool("passwd --password-stdin", "new\r\n");
    ASSERT_EQ(out.status, 0) << out.output;
    SQLiteDB db("staff.db");
    EXPECT_TRUE(db.isAdminPWValid("new"));
    EXPECT_FALSE(db.isAdminPWValid("old"));
    EXPECT_EQ(runTool("passwd --password-stdin", "\n").status, 1);
    EXPECT_TRUE(db.isAdminPWValid("new")) << "a refused change leaves the password";
}

TEST_F(SetupToolTest, TerminalAsksTwiceWithoutEcho)
{
    // The two lines answer two prompts. The terminal would echo typed text into the same output,
    // so its absence shows that the tool has switched the echo off.
    const Outcome same = runOnTerminal("init", {"Secret 1", "Secret 1"});
    ASSERT_EQ(same.status, 0) << same.output;
    EXPECT_EQ(same.output.find("Secret 1"), std::string::npos) << "typed text is not echoed: " << same.output;
    EXPECT_TRUE(SQLiteDB("staff.db").isAdminPWValid("Secret 1"));

    const Outcome differ = runOnTerminal("passwd", {"one", "two"});
    EXPECT_EQ(differ.status, 1) << differ.output;
    EXPECT_NE(differ.output.find("differ"), std::string::npos) << differ.output;
    EXPECT_TRUE(SQLiteDB("staff.db").isAdminPWValid("Secret 1"));
}

TEST_F(SetupToolTest, HelpExplainsBothCommands)
{
    const Outcome out = runTool("--help");
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.output.find("init"), std::string::npos);
    EXPECT_NE(out.output.find("passwd"), std::string::npos);
    EXPECT_NE(out.output.find("--password-stdin"), std::string::npos);
}

}

TEST_F(SetupToolTest, TheStoresTimeZoneIsSetShownChangedAndCarried)
{
    // init: this machine's zone, or the one named.
    Outcome out = runTool("init --password-stdin", "pw\n", "TZ=:America/New_York ");
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_THAT(out.output, ::testing::HasSubstr("; time zone America/New_York.\n"));
    ASSERT_EQ(runTool("init --db b.db --password-stdin --time-zone Europe/Berlin", "pw\n").status, 0);
    EXPECT_EQ(sql("select value from config where key = 'timezone'", {}, "b.db"), std::vector<std::string>{"Europe/Berlin"});
    out = runTool("check --db b.db");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.output, "b.db: time zone Europe/Berlin.\nb.db: no problem found (0 employees, 0 history rows).\n");

    // time-zone shows, changes, and refuses what is no zone, changing nothing.
    EXPECT_EQ(runTool("time-zone").output, "staff.db: time zone America/New_York.\n");
    out = runTool("time-zone --db b.db Asia/Tokyo");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.output, "b.db: time zone Asia/Tokyo (was Europe/Berlin).\n");
    // Four ways to be no zone: a name that does not exist, a path leading out of the zone folder,
    // a file that lies among the zones without being one, and a rule string that has no name.
    for (const char* name : {"Mars/Olympus_Mons", "../../../etc/passwd", "zone.tab", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        out = runTool(std::string("time-zone --db b.db '") + name + "'");
        EXPECT_EQ(out.status, 1) << name << ": " << out.output;
        EXPECT_THAT(out.output, ::testing::HasSubstr("cannot set the time zone of b.db")) << name;
    }
    EXPECT_EQ(runTool("time-zone --db b.db").output, "b.db: time zone Asia/Tokyo.\n");

    // copy carries it.
    ASSERT_EQ(runTool("copy b.db c.db").status, 0);
    EXPECT_EQ(runTool("time-zone --db c.db").output, "c.db: time zone Asia/Tokyo.\n");

    // A zone unknown here is a problem check names; init refuses one before it makes anything.
    sql("update config set value = 'Mars/Olympus_Mons' where key = 'timezone'", {}, "c.db");
    // The name was written straight into the table, as time-zone would have refused it; check has
    // to find it on its own.
    out = runTool("check --db c.db");
    EXPECT_EQ(out.status, 1);
    EXPECT_THAT(out.output, ::testing::HasSubstr("the store's time zone cannot be used"));
    expectRefusal({"an unknown zone", "init --db d.db --password-stdin --time-zone Mars/Olympus_Mons", "pw\n", 1,
                   "no time zone is named 'Mars/Olympus_Mons'"});
    // A rule string in TZ describes the offsets but gives no zone name to record, so init asks for
    // one.
    expectRefusal({"a machine zone without a name", "init --db d.db --password-stdin", "pw\n", 1,
                   "give one with --time-zone NAME", "TZ=CET-1CEST,M3.5.0,M10.5.0/3 "});
}
