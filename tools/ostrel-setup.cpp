// ostrel-setup: creates a new store and sets its administrator password.
#include "db.h"
#include "schema.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

const char* const usage =
    "Usage:\n"
    "  ostrel-setup init   [--db FILE] [--password-stdin] [--sample-data]\n"
    "  ostrel-setup passwd [--db FILE] [--password-stdin]\n"
    "  ostrel-setup --help\n"
    "\n"
    "init    creates a new store (default \"staff.db\" in the working directory) with its\n"
    "        tables, the administrator password and policy level 1. It never touches an\n"
    "        existing file. --sample-data adds a few employees in two departments and a\n"
    "        few holidays, so the kiosk can be tried at once. The store is built under a\n"
    "        hidden name beside it (\".staff.db.XXXXXX.tmp\") and takes its name only when\n"
    "        complete; a file of that name left by an interrupted run can be deleted\n"
    "        while no init is running.\n"
    "passwd  sets a new administrator password on an existing store (the way back in\n"
    "        when the password is forgotten).\n"
    "\n"
    "The password is asked twice on the terminal without echo, or read as one line\n"
    "from standard input with --password-stdin. An empty password is refused.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong usage.\n";

enum Exit { ok = 0, refused = 1, badUsage = 2 };

struct Options
{
    std::string command;
    std::string db = "staff.db";
    bool passwordStdin = false;
    bool sampleData = false;
};

int fail(const std::string& message)
{
    std::cerr << "ostrel-setup: " << message << "\n";
    return refused;
}

/// Reads one line from the terminal with echo off.
bool readHidden(const std::string& prompt, std::string& line)
{
#ifdef _WIN32
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    SetConsoleMode(input, mode & ~ENABLE_ECHO_INPUT);
    std::cerr << prompt << std::flush;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    SetConsoleMode(input, mode);
#else
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Echo goes off before the prompt shows, and nothing typed after the prompt is discarded.
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::cerr << prompt << std::flush;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
#endif
    std::cerr << "\n";
    return got;
}

/// Gets the new password from standard input or the terminal; an empty message means success.
std::string readNewPassword(bool fromStdin, std::string& password)
{
    if (fromStdin) {
        if (!std::getline(std::cin, password))
            return "no password on standard input";
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
    } else {
        if (!isatty(fileno(stdin)))
            return "standard input is not a terminal; use --password-stdin to pipe the password";
        std::string again;
        if (!readHidden("New administrator password: ", password)
            || !readHidden("Type it again: ", again))
            return "no password given";
        if (password != again)
            return "the two passwords differ; nothing was changed";
    }
    if (password.empty())
        return "an empty password is not allowed";
    return {};
}

/// The engine's words for a result code; -1 is the one code of our own, a hash that could not be made.
std::string reason(int code)
{
    if (code == -1)
        return "the password could not be hashed (not enough memory)";
    return sqlite3_errstr(code);
}

enum class Kind { missing, empty, file, folder, link, other, unreachable };

struct Found
{
    Kind kind;
    int error = 0;
};

/// What stands at a name; links are reported as links unless followed.
Found look(const std::string& name, bool followLinks = true)
{
    struct stat st{};
#ifdef _WIN32
    (void)followLinks;
    const int rc = ::stat(name.c_str(), &st);
#else
    const int rc = followLinks ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
#endif
    if (rc != 0)
        return {errno == ENOENT ? Kind::missing : Kind::unreachable, errno};
    if (S_ISDIR(st.st_mode))
        return {Kind::folder};
#ifndef _WIN32
    if (S_ISLNK(st.st_mode))
        return {Kind::link};
#endif
    if (!S_ISREG(st.st_mode))
        return {Kind::other};
    // An empty file is what a program leaves when it opens a store that is not there yet: no store at all.
    return {st.st_size == 0 ? Kind::empty : Kind::file};
}

std::string folderOf(const std::string& file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return folder.empty() ? "." : folder;
}

/// Zero when the current user may write there, otherwise the reason as an errno value.
int writeRefusal(const std::string& name)
{
#ifdef _WIN32
    return _access(name.c_str(), 2) == 0 ? 0 : errno;
#else
    return access(name.c_str(), W_OK) == 0 ? 0 : errno;
#endif
}

/// True when the file opens as a store with the administrator setting in it; code receives the read's result.
bool isStore(const std::string& file, int& code)
{
    SQLiteDB db(file);
    code = db.exe("select value from config where key = 'adminpw'");
    return code == 0 && db.results.size() == 1;
}

/// Stores the password and reads it back; an empty text means it holds.
std::string setPassword(SQLiteDB& db, const std::string& password)
{
    db.setAdminPW(password);
    if (db.resultCode != 0)
        return "cannot store the administrator password: " + reason(db.resultCode);
    if (!db.isAdminPWValid(password))
        return db.resultCode != 0 ? "cannot read the administrator password back: " + reason(db.resultCode)
                                  : "the stored administrator password does not verify";
    return {};
}

std::string addSampleData(SQLiteDB& db)
{
    struct Employee { const char* id; const char* name; const char* dept; };
    const Employee staff[] = {
        {"1001", "Ann Lee", "Sales"},        {"1002", "Ben Ortiz", "Sales"},
        {"1003", "Chloe Park", "Warehouse"}, {"1004", "Dev Patel", "Warehouse"},
        {"1005", "Eva Novak", "Warehouse"},
    };
    const std::pair<const char*, const char*> holidays[] = {
        {"New Year's Day", "01-01"}, {"Labour Day", "05-01"},
        {"Christmas Day", "12-25"},  {"Boxing Day", "12-26"},
    };
    for (const auto& e : staff) {
        db.addStaff(e.id, e.dept, e.name);
        if (db.resultCode != 0)
            return std::string("cannot add the sample employee ") + e.id + ": " + reason(db.resultCode);
    }
    for (const auto& h : holidays) {
        db.insertHolidayDate(h.first, h.second);
        if (db.resultCode != 0)
            return std::string("cannot add the sample holiday ") + h.first + ": " + reason(db.resultCode);
    }
    return {};
}

/// Makes every part of a new store in file; an empty text means the file is whole on its own.
std::string build(const std::string& file, const std::string& password, bool sampleData)
{
    std::string error;
    if (store::createSchema(file, error) != 0)
        return "cannot create the tables: " + error;
    SQLiteDB db(file);
    error = setPassword(db, password);
    if (!error.empty())
        return error;
    if (db.getSysPolicyLevel() != 1)
        return db.resultCode != 0 ? "cannot read the policy level back: " + reason(db.resultCode)
                                  : "the policy level does not read back as 1";
    if (sampleData) {
        error = addSampleData(db);
        if (!error.empty())
            return error;
    }
    // A WAL store moved without its WAL would lose what the WAL holds: everything goes into the main file first.
    db.exe("pragma wal_checkpoint(TRUNCATE)");
    if (db.resultCode != 0)
        return "cannot write the store out in full: " + reason(db.resultCode);
    if (db.results.empty() || db.results[0] != "0")
        return "cannot write the store out in full: the checkpoint was blocked";
    std::error_code ec;
    const auto walSize = std::filesystem::file_size(file + "-wal", ec);
    if (!ec && walSize != 0)
        return "cannot write the store out in full: its write-ahead log stays apart";
    return {};
}

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

/// The new store's file under a hidden name beside the final one ("dir/.staff.db.Ab3xYz.tmp"),
/// removed with its companions on every way out unless it was moved into place.
class TempStore
{
public:
    explicit TempStore(const std::string& finalName) : finalName_(finalName) {}
    ~TempStore()
    {
        if (!created_)
            return;
        std::error_code ignored;
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            std::filesystem::remove(name_ + suffix, ignored);
        if (!keep_)
            std::filesystem::remove(name_, ignored);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    /// Creates the file under a name nobody else has; zero or the errno value of the failure.
    int create()
    {
        const std::filesystem::path final(finalName_);
        std::random_device seed;
        std::mt19937 random(seed());
        std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string tag;
            for (int i = 0; i < 6; ++i)
                tag += alphabet[pick(random)];
            name_ = (final.parent_path() / ("." + final.filename().string() + "." + tag + ".tmp")).string();
#ifdef _WIN32
            const int fd = _open(name_.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
            const int fd = ::open(name_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
#endif
            if (fd >= 0) {
#ifdef _WIN32
                _close(fd);
#else
                close(fd);
#endif
                created_ = true;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    const std::string& name() const { return name_; }
    /// The file under the temporary name is no longer ours to remove.
    void keep() { keep_ = true; }

private:
    std::string finalName_;
    std::string name_;
    bool created_ = false;
    bool keep_ = false;
};

enum class Placed { done, taken, failed };

struct Move
{
    Placed placed;
    std::string reason;
    bool tempHoldsOther = false; // the temporary name now holds a file that is not ours
};

#ifndef _WIN32
/// Gives the name to the file only if nothing stands there; -1 with errno set otherwise.
int placeNew(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    // Where the folder cannot rename without replacing, a hard link gives the same refusal.
    if (link(from.c_str(), to.c_str()) != 0)
        return -1;
    unlink(from.c_str());
    return 0;
}

/// The new store keeps the mode and owner of the empty file it replaces, so whoever could write that still can.
void adoptPermissions(const std::string& file, const std::string& model)
{
    struct stat st{};
    if (lstat(model.c_str(), &st) != 0)
        return;
    chmod(file.c_str(), st.st_mode & 07777);
    if (chown(file.c_str(), st.st_uid, st.st_gid) != 0 && chown(file.c_str(), -1, st.st_gid) != 0) {
        // Not allowed to give it away: it stays the current user's, like any store made where no file stood.
    }
}
#endif

/// Moves the finished store to its name without ever replacing a store; an empty file there is replaced.
Move moveIntoPlace(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return {Placed::done, {}};
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
        return {Placed::failed, "Windows error " + std::to_string(error)};
    if (look(to).kind != Kind::empty)
        return {Placed::taken, {}};
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {Placed::done, {}};
    return {Placed::failed, "Windows error " + std::to_string(GetLastError())};
#else
    if (placeNew(from, to) == 0)
        return {Placed::done, {}};
    if (errno != EEXIST)
        return {Placed::failed, std::strerror(errno)};
    if (look(to, false).kind != Kind::empty)
        return {Placed::taken, {}};

    adoptPermissions(from, to);
#ifdef RENAME_EXCHANGE
    // Swapped in one step, so the name always holds a file; what came out is checked to be the empty one.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        if (look(from, false).kind == Kind::empty) {
            unlink(from.c_str());
            return {Placed::done, {}};
        }
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
            return {Placed::taken, {}};
        return {Placed::failed,
                "a file appeared there while it was being replaced and is now " + from + ": " + std::strerror(errno),
                true};
    }
    if (errno != EINVAL && errno != ENOSYS)
        return {Placed::failed, std::strerror(errno)};
#endif
    if (look(to, false).kind != Kind::empty)
        return {Placed::taken, {}};
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return {Placed::failed, std::strerror(errno)};
    return {Placed::done, {}};
#endif
}

int init(const Options& options)
{
    const std::string& db = options.db;
    const Found found = look(db, false);
    switch (found.kind) {
    case Kind::missing:
    case Kind::empty:
        break;
    case Kind::file:
        return fail(db + " already exists; refusing to touch it");
    case Kind::folder:
        return fail(db + " is a folder; give the new store's file name, such as "
                    + (std::filesystem::path(db) / "staff.db").string());
    case Kind::link:
        return fail(db + " is a symbolic link; refusing to touch it (give the name of the file itself)");
    case Kind::other:
        return fail(db + " is not a regular file; refusing to touch it");
    case Kind::unreachable:
        // A folder part that is a file is told apart below.
        if (found.error != ENOTDIR)
            return fail("cannot reach " + db + ": " + std::strerror(found.error));
        break;
    }

    // The folder is checked before the password is asked, so nobody types it for nothing.
    const std::string folder = folderOf(db);
    const Found where = look(folder);
    if (where.kind == Kind::missing)
        return fail("cannot create " + db + ": the folder " + folder + " does not exist");
    if (where.kind != Kind::folder)
        return fail("cannot create " + db + ": " + folder + " is not a folder");
    if (const int refusal = writeRefusal(folder))
        return fail("cannot create " + db + ": the folder " + folder + " is not writable ("
                    + std::strerror(refusal) + ")");

    std::string password;
    const std::string problem = readNewPassword(options.passwordStdin, password);
    if (!problem.empty())
        return fail(problem);

    TempStore temp(db);
    if (const int error = temp.create())
        return fail("cannot create " + db + ": cannot make a file in the folder " + folder + " ("
                    + std::strerror(error) + ")");
    const std::string error = build(temp.name(), password, options.sampleData);
    if (!error.empty())
        return fail("cannot create " + db + ": " + error + "; nothing was created");

    const Move move = moveIntoPlace(temp.name(), db);
    if (move.tempHoldsOther)
        temp.keep();
    switch (move.placed) {
    case Placed::done:
        temp.keep();
        break;
    case Placed::taken:
        return fail(db + " already exists (it appeared while the new store was being made); refusing to touch it");
    case Placed::failed:
        return fail("cannot move the new store into place as " + db + ": " + move.reason
                    + (move.tempHoldsOther ? "" : "; nothing was created"));
    }

    std::cout << "Created " << db << (options.sampleData ? " with sample data" : "") << "; policy level 1.\n";
    return ok;
}

int passwd(const Options& options)
{
    const std::string& db = options.db;
    const Found found = look(db);
    switch (found.kind) {
    case Kind::file:
        break;
    case Kind::missing:
        return fail(db + " does not exist; create it with 'ostrel-setup init'");
    case Kind::empty:
        return fail(db + " is empty (no store has been made in it yet); create one with 'ostrel-setup init'");
    case Kind::folder:
        return fail(db + " is a folder, not a store; give the store's file name with --db");
    case Kind::link: // followed above, never reported
    case Kind::other:
        return fail(db + " is not a regular file, so it cannot be a store");
    case Kind::unreachable:
        return fail("cannot reach " + db + ": " + std::strerror(found.error));
    }

    // Refused before the store is opened: an open that cannot write leaves -wal and -shm files behind.
    if (const int refusal = writeRefusal(db))
        return fail("cannot change " + db + ": the file is not writable (" + std::strerror(refusal) + ")");
    const std::string folder = folderOf(db);
    if (const int refusal = writeRefusal(folder))
        return fail("cannot change " + db + ": its folder " + folder + " is not writable ("
                    + std::strerror(refusal) + "), and the store needs its -wal and -shm files beside it");
    int code = 0;
    if (!isStore(db, code)) {
        if (code == 0 || code == SQLITE_ERROR || code == SQLITE_NOTADB)
            return fail(db + " is not an Ostrel store");
        return fail("cannot read " + db + ": " + reason(code));
    }

    std::string password;
    const std::string problem = readNewPassword(options.passwordStdin, password);
    if (!problem.empty())
        return fail(problem);
    SQLiteDB store(db);
    const std::string error = setPassword(store, password);
    if (!error.empty())
        return fail("cannot change the password in " + db + ": " + error);

    std::cout << "Administrator password changed.\n";
    return ok;
}

}

int main(int argc, char** argv)
{
    Options options;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return ok;
        }
        if (a == "--db") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                std::cerr << "ostrel-setup: --db needs a file name\n" << usage;
                return badUsage;
            }
            options.db = args[++i];
        } else if (a == "--password-stdin") {
            options.passwordStdin = true;
        } else if (a == "--sample-data") {
            options.sampleData = true;
        } else if (options.command.empty() && (a == "init" || a == "passwd")) {
            options.command = a;
        } else {
            std::cerr << "ostrel-setup: unknown argument '" << a << "'\n" << usage;
            return badUsage;
        }
    }
    if (options.command.empty()) {
        std::cerr << usage;
        return badUsage;
    }
    if (options.sampleData && options.command != "init") {
        std::cerr << "ostrel-setup: --sample-data goes with init only\n";
        return badUsage;
    }
    return options.command == "init" ? init(options) : passwd(options);
}
