// ostrel-setup: creates a new store and sets its administrator password.
#include "db.h"
#include "schema.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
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
    "        few holidays, so the kiosk can be tried at once.\n"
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

/// True when the file opens as a store with the administrator setting in it.
bool isStore(const std::string& file)
{
    SQLiteDB db(file);
    db.exe("select value from config where key = 'adminpw'");
    return db.resultCode == 0 && db.results.size() == 1;
}

bool setPassword(const std::string& file, const std::string& password)
{
    SQLiteDB db(file);
    db.setAdminPW(password);
    return db.resultCode == 0 && db.isAdminPWValid(password);
}

void addSampleData(const std::string& file)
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
    SQLiteDB db(file);
    for (const auto& e : staff)
        db.addStaff(e.id, e.dept, e.name);
    for (const auto& h : holidays)
        db.insertHolidayDate(h.first, h.second);
}

void removeStore(const std::string& file)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file + suffix, ignored);
}

/// An empty file is what a program leaves when it opens a store that is not there yet: no store at all.
bool isEmptyFile(const std::string& file)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0 && !ec;
}

/// Creates the file only if nobody else has; false when it already exists or cannot be created.
bool claim(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "wx");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

int init(const Options& options)
{
    std::error_code ec;
    const bool emptyFile = isEmptyFile(options.db);
    if (!emptyFile && std::filesystem::exists(options.db, ec))
        return fail(options.db + " already exists; refusing to touch it");

    std::string password;
    const std::string problem = readNewPassword(options.passwordStdin, password);
    if (!problem.empty())
        return fail(problem);

    // Claimed only now, after the prompt: a store made meanwhile by someone else is never touched.
    if (!emptyFile && !claim(options.db)) {
        if (std::filesystem::exists(options.db, ec))
            return fail(options.db + " already exists; refusing to touch it");
        return fail("cannot create " + options.db + ": " + std::strerror(errno));
    }
    // A half-made store would be taken for a real one later; only a file this run made is removed.
    auto undo = [&] {
        if (!emptyFile)
            removeStore(options.db);
    };

    std::string error;
    if (store::createSchema(options.db, error) != 0) {
        undo();
        return fail("cannot create " + options.db + ": " + error);
    }
    if (!setPassword(options.db, password)) {
        undo();
        return fail("cannot store the administrator password in " + options.db);
    }
    if (options.sampleData)
        addSampleData(options.db);

    std::cout << "Created " << options.db << (options.sampleData ? " with sample data" : "")
              << "; policy level 1.\n";
    return ok;
}

int passwd(const Options& options)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.db, ec))
        return fail(options.db + " does not exist; create it with 'ostrel-setup init'");
    if (!isStore(options.db))
        return fail(options.db + " is not an Ostrel store (or cannot be read)");

    std::string password;
    const std::string problem = readNewPassword(options.passwordStdin, password);
    if (!problem.empty())
        return fail(problem);
    if (!setPassword(options.db, password))
        return fail("cannot store the new password in " + options.db);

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
