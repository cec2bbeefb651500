// ostrel-setup: creates and maintains a store, and runs the payroll without a window.
#include "store/db.h"
#include "store/schema.h"
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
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

using namespace setup;

namespace {

const char* const usage =
    "Usage:\n"
    "  ostrel-setup init    [--db FILE] [--password-stdin] [--sample-data]\n"
    "  ostrel-setup passwd  [--db FILE] [--password-stdin]\n"
    "  ostrel-setup backup  [--db FILE] DEST\n"
    "  ostrel-setup check   [--db FILE]\n"
    "  ostrel-setup payroll [--db FILE] --from DATE --to DATE --regular-rate N --overtime-rate N\n"
    "                       --regular-hours N [--all | --dept NAME | --id ID] [--places 0|2|3]\n"
    "                       [--no-holiday-overtime] [--csv FILE] [--statements FOLDER]\n"
    "  ostrel-setup [COMMAND] --help\n"
    "\n"
    "init    creates a new store (default \"staff.db\" in the working directory) with its\n"
    "        tables, the administrator password and policy level 1. It never touches an\n"
    "        existing file. --sample-data adds a few employees in two departments and a\n"
    "        few holidays, so the kiosk can be tried at once. The store is built under a\n"
    "        hidden name beside it (\".staff.db.init-PID-XXXXXX.tmp\") and takes its name\n"
    "        only when complete; the next init removes such a file left by a killed run.\n"
    "passwd  sets a new administrator password on an existing store (the way back in\n"
    "        when the password is forgotten).\n"
    "backup  copies a store, also while the kiosk and the console use it, to a new file.\n"
    "check   checks a store's file and records and lists every problem found.\n"
    "payroll the console's payroll report without a window: CSV and pay statements.\n"
    "\n"
    "The password is asked twice on the terminal without echo, or read as one line\n"
    "from standard input with --password-stdin. An empty password is refused.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong usage.\n";

const char* const initHelp =
    "Usage: ostrel-setup init [--db FILE] [--password-stdin] [--sample-data]\n"
    "\n"
    "Creates a new store FILE (default \"staff.db\") with its tables, the administrator\n"
    "password and policy level 1. It never touches an existing file. --sample-data adds a\n"
    "few employees in two departments and a few holidays, so the kiosk can be tried at\n"
    "once. The store is built under a hidden name beside it (\".staff.db.init-PID-XXXXXX.tmp\",\n"
    "PID the number of the process making it) and takes its name only when complete; the\n"
    "next init removes such a file left by a run that was killed. The store can be read\n"
    "and written by its owner and group only (less what the umask takes away).\n"
    "\n"
    "The password is asked twice on the terminal without echo, or read as one line from\n"
    "standard input with --password-stdin. An empty password is refused.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong usage.\n";

const char* const passwdHelp =
    "Usage: ostrel-setup passwd [--db FILE] [--password-stdin]\n"
    "\n"
    "Sets a new administrator password on the existing store FILE (default \"staff.db\"):\n"
    "the way back in when the password is forgotten. The password is asked twice on the\n"
    "terminal without echo, or read as one line from standard input with --password-stdin.\n"
    "An empty password is refused.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong usage.\n";

const char* const backupHelp =
    "Usage: ostrel-setup backup [--db FILE] DEST\n"
    "\n"
    "Copies the store FILE (default \"staff.db\") to the new file DEST, also while the kiosk\n"
    "and the console are using it. The copy is one moment of the store: everything committed\n"
    "when the copy began, nothing of a punch or change still being written. It is made under\n"
    "a hidden name beside DEST (\".DEST.backup-PID-XXXXXX.tmp\", PID the number of the\n"
    "process making it), checked, and takes the name DEST only when whole; the next backup\n"
    "into that folder removes such a file left by a run that was killed. An existing DEST is\n"
    "never replaced, so a nightly job names each copy, for example staff-$(date +%F).db. The\n"
    "copy can be read by its owner and group only.\n"
    "\n"
    "The check of the copy is the engine's structural check (quick_check): every page of\n"
    "every table and index readable and well formed, no page lost or used twice, the NOT NULL\n"
    "and CHECK rules kept. It finds a torn or damaged copy and takes time in proportion to\n"
    "the store's size. It does not match each index entry with its row, as the full\n"
    "integrity check of 'ostrel-setup check' does; run that on the copy when you want it.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong usage.\n";

const char* const checkHelp =
    "Usage: ostrel-setup check [--db FILE]\n"
    "\n"
    "Checks the store FILE (default \"staff.db\") and lists every problem found:\n"
    "  - what the engine's integrity check of the file reports;\n"
    "  - a table the programs need that is missing or has other columns;\n"
    "  - a missing 'adminpw' or 'syspolicy' setting;\n"
    "  - an employee without exactly one open record (time_io);\n"
    "  - an open record without an employee;\n"
    "  - a history row (logs_time_io) with a sign-out but no sign-in;\n"
    "  - a history row whose sign-out comes before its sign-in in real time (the clock was\n"
    "    set back between them): the payroll pays it nothing.\n"
    "Nothing is changed, and the kiosk and the console may run meanwhile.\n"
    "\n"
    "Exit status: 0 no problem found, 1 a problem found (listed on standard error) or the\n"
    "store could not be read, 2 wrong usage.\n";

const char* const payrollHelp =
    "Usage: ostrel-setup payroll [--db FILE] --from YYYY-MM-DD --to YYYY-MM-DD\n"
    "           --regular-rate N --overtime-rate N --regular-hours N\n"
    "           [--all | --dept NAME | --id ID] [--places 0|2|3] [--no-holiday-overtime]\n"
    "           [--csv FILE] [--statements FOLDER]\n"
    "\n"
    "Computes the payroll of the console's Payroll page, with the same figures.\n"
    "  --from, --to           the range of sign-in dates, both days included\n"
    "  --regular-rate N       regular pay per hour, written as on the Payroll page (12.5)\n"
    "  --overtime-rate N      overtime pay per hour, also paid for hours on holidays\n"
    "  --regular-hours N      regular working hours of one shift\n"
    "  --all                  every employee (the default)\n"
    "  --dept NAME            the employees of one department\n"
    "  --id ID                one employee\n"
    "  --places 0|2|3         decimal places of every figure (default 2)\n"
    "  --no-holiday-overtime  no holiday hours or pay (\"OT pay for holidays: No\")\n"
    "  --csv FILE             write the report to FILE instead of standard output: one line\n"
    "                         per employee of 11 quoted values (ID, name, department, days,\n"
    "                         hours, overtime hours, holiday hours, overtime pay, regular pay,\n"
    "                         holiday pay, total pay), no header, as the console's Single Save\n"
    "  --statements FOLDER    also write the console's HTML pay statement of each employee to\n"
    "                         FOLDER/statement_ID.html; characters of the ID that cannot be in\n"
    "                         a file name (/ \\ : * ? \" < > |, control characters) become \"_\"\n"
    "Hours are the real time between sign-in and sign-out under the local time zone (TZ),\n"
    "also across a daylight-saving change. A FILE or statement that exists is replaced, each\n"
    "whole or not at all, and can be read by its owner and group only. Numbers take a point as\n"
    "decimal mark. A date that is not a real one, a number that is not a number or is negative,\n"
    "a range that ends before it starts, a department without employees, an ID without an\n"
    "employee, figures too large to compute exactly and a statement file name longer than the\n"
    "folder takes are refused, and nothing is written.\n"
    "\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong usage (an unknown or missing option).\n";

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
    clearLeftovers(folder, "init");

    std::string password;
    const std::string problem = readNewPassword(options.has("--password-stdin"), password);
    if (!problem.empty())
        return fail(problem);

    // The programs of the group write the store; other users must not read the password hash or the hours.
    TempFile temp(db, "init", 0660);
    if (const int error = temp.create())
        return fail("cannot create " + db + ": cannot make a file in the folder " + folder + " ("
                    + std::strerror(error) + ")");
    const std::string error = build(temp.name(), password, options.has("--sample-data"));
    if (!error.empty())
        return fail("cannot create " + db + ": " + error + "; nothing was created");

    const Move move = moveIntoPlace(temp, db, true);
    switch (move.placed) {
    case Placed::done:
        break;
    case Placed::taken:
        return fail(db + " already exists (it appeared while the new store was being made); refusing to touch it");
    case Placed::failed:
        return fail("cannot move the new store into place as " + db + ": " + move.reason
                    + (move.tempHoldsOther ? "" : "; nothing was created"));
    }

    std::cout << "Created " << db << (options.has("--sample-data") ? " with sample data" : "") << "; policy level 1.\n";
    return ok;
}

int passwd(const Options& options)
{
    const std::string& db = options.db;
    if (const std::string problem = storeFileProblem(db); !problem.empty())
        return fail(problem);

    // Refused before the store is opened: an open that cannot write leaves -wal and -shm files behind.
    if (const int refusal = writeRefusal(db))
        return fail("cannot change " + db + ": the file is not writable (" + std::strerror(refusal) + ")");
    const std::string folder = folderOf(db);
    if (const int refusal = writeRefusal(folder))
        return fail("cannot change " + db + ": its folder " + folder + " is not writable ("
                    + std::strerror(refusal) + "), and the store needs its -wal and -shm files beside it");
    if (const std::string problem = storeContentProblem(db); !problem.empty())
        return fail(problem);

    std::string password;
    const std::string problem = readNewPassword(options.has("--password-stdin"), password);
    if (!problem.empty())
        return fail(problem);
    SQLiteDB store(db);
    const std::string error = setPassword(store, password);
    if (!error.empty())
        return fail("cannot change the password in " + db + ": " + error);

    std::cout << "Administrator password changed.\n";
    return ok;
}

struct Command
{
    const char* name;
    const char* help;
    int (*run)(const Options&);
};

const Command commands[] = {
    {"init", initHelp, init},       {"passwd", passwdHelp, passwd},   {"backup", backupHelp, backup},
    {"check", checkHelp, check},    {"payroll", payrollHelp, payroll},
};

struct OptionSpec
{
    const char* name;
    const char* needs;    // what its value is, or null for an option without one
    const char* commands; // the commands that take it, as the refusal names them
};

const OptionSpec optionSpecs[] = {
    {"--db", "a file name", "init passwd backup check payroll"},
    {"--password-stdin", nullptr, "init and passwd"},
    {"--sample-data", nullptr, "init"},
    {"--from", "a date (YYYY-MM-DD)", "payroll"},
    {"--to", "a date (YYYY-MM-DD)", "payroll"},
    {"--regular-rate", "a number", "payroll"},
    {"--overtime-rate", "a number", "payroll"},
    {"--regular-hours", "a number", "payroll"},
    {"--all", nullptr, "payroll"},
    {"--dept", "a department name", "payroll"},
    {"--id", "an employee ID", "payroll"},
    {"--places", "0, 2 or 3", "payroll"},
    {"--no-holiday-overtime", nullptr, "payroll"},
    {"--csv", "a file name", "payroll"},
    {"--statements", "a folder", "payroll"},
};

const Command* findCommand(const std::string& name)
{
    for (const auto& c : commands)
        if (name == c.name)
            return &c;
    return nullptr;
}

const OptionSpec* findOption(const std::string& name)
{
    for (const auto& o : optionSpecs)
        if (name == o.name)
            return &o;
    return nullptr;
}

bool takes(const OptionSpec& option, const std::string& command)
{
    const std::string list = std::string(" ") + option.commands + " ";
    return list.find(" " + command + " ") != std::string::npos;
}

/// Reads the command line into options; an empty text means it is well formed.
std::string parse(const std::vector<std::string>& args, Options& options, bool& help)
{
    std::string problem;
    const auto note = [&problem](const std::string& text) {
        if (problem.empty())
            problem = text;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (const OptionSpec* option = findOption(a)) {
            if (option->needs == nullptr) {
                options.flags.insert(a);
            } else if (i + 1 >= args.size() || args[i + 1].empty()) {
                note(a + " needs " + option->needs);
            } else if (a == "--db") {
                options.db = args[++i];
            } else if (!options.values.emplace(a, args[++i]).second) {
                note(a + " is given twice");
            }
        } else if (options.command.empty() && findCommand(a) != nullptr) {
            options.command = a;
        } else if (options.command == "backup" && options.operands.empty() && !a.empty() && a[0] != '-') {
            options.operands.push_back(a);
        } else {
            note("unknown argument '" + a + "'");
        }
    }
    if (!problem.empty() || options.command.empty())
        return problem;
    std::vector<std::string> given(options.flags.begin(), options.flags.end());
    for (const auto& [name, value] : options.values)
        given.push_back(name);
    for (const auto& name : given) {
        const OptionSpec& option = *findOption(name);
        if (!takes(option, options.command))
            return name + " goes with " + option.commands + " only";
    }
    return {};
}

}

int main(int argc, char** argv)
{
    Options options;
    bool help = false;
    const std::string problem = parse(std::vector<std::string>(argv + 1, argv + argc), options, help);
    const Command* command = findCommand(options.command);
    if (help) {
        std::cout << (command != nullptr ? command->help : usage);
        return ok;
    }
    if (!problem.empty()) {
        std::cerr << "ostrel-setup: " << problem << "\n" << (command != nullptr ? command->help : usage);
        return badUsage;
    }
    if (command == nullptr) {
        std::cerr << usage;
        return badUsage;
    }
    return command->run(options);
}
