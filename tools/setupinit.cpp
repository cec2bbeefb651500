// init and passwd: a new store, and a new administrator password for an existing one.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "domain/timezone.h"

#include "store/connection.h"
#include "store/copyrows.h"
#include "store/db.h"
#include "store/schema.h"
#include "store/store_zone.h"
#include "store/upkeep.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
// The Windows runtime has these two under names with an underscore; the macros let the terminal
// test in readNewPassword be written once.
#define isatty _isatty
#define fileno _fileno
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace setup {

namespace {

/// Reads one line from the terminal with echo off.
bool readHidden(const std::string& prompt, std::string& line)
{
#ifdef _WIN32
    // The console mode belongs to the console and not to this process, so it is saved here and put
    // back once the line is read, whether or not reading worked. The caller has already made sure
    // that standard input is a terminal.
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
    // Only the echo bit is cleared. Line editing stays on, so backspace still works and the input
    // arrives as a whole line.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Echo goes off before the prompt shows, and nothing typed after the prompt is discarded.
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    // The prompt goes to standard error, so it is seen even when standard output is redirected.
    // The flush puts it on the screen before the read starts to wait.
    std::cerr << prompt << std::flush;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    // Restored after a failed read too: terminal settings outlive the program, and the user's
    // shell would otherwise be left without echo.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
#endif
    // The Enter key was not echoed either, so the line is ended here; otherwise the next prompt or
    // message would follow on the same line.
    std::cerr << "\n";
    return got;
}

/// Gets the new password from standard input or the terminal; an empty message means success.
std::string readNewPassword(bool fromStdin, std::string& password)
{
    if (fromStdin) {
        // Fails only when the input ends before any character. A last line without a line break
        // still counts, and a blank line is read as empty and refused further down.
        if (!std::getline(std::cin, password))
            return "no password on standard input";
        // A pipe that ends lines with CR LF leaves the CR behind, because getline removes just the
        // LF: "abc\r\n" would be stored as "abc\r" and never match what is typed later.
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
    } else {
        // Typed input needs a terminal, because echo can be switched off only there; a script has
        // to ask for the piped way by its option.
        if (!isatty(fileno(stdin)))
            return "standard input is not a terminal; use --password-stdin to pipe the password";
        std::string again;
        if (!readHidden("New administrator password: ", password)
            || !readHidden("Type it again: ", again))
            return "no password given";
        if (password != again)
            return "the two passwords differ; nothing was changed";
    }
    // Tested after both branches, so typed and piped passwords follow the same rule.
    if (password.empty())
        return "an empty password is not allowed";
    return {};
}

/// Stores the password and reads it back; an empty text means it holds.
std::string setPassword(SQLiteDB& db, const std::string& password)
{
    // The calls on db report through db.resultCode, so it is read straight after each one, before
    // another call can change it. A hash that could not be made arrives as -1, which reason() puts
    // into words.
    db.setAdminPW(password);
    if (db.resultCode != 0)
        return "cannot store the administrator password: " + reason(db.resultCode);
    // False alone does not say why: a code other than 0 means the stored hash could not be read,
    // and 0 means it was read but does not fit the password.
    if (!db.isAdminPWValid(password))
        return db.resultCode != 0 ? "cannot read the administrator password back: " + reason(db.resultCode)
                                  : "the stored administrator password does not verify";
    return {};
}

// Stops at the first row that fails and leaves the earlier ones in place. That does no harm in
// build(), whose caller then throws the whole temporary file away.
std::string addSampleData(SQLiteDB& db)
{
    struct Employee { const char* id; const char* name; const char* dept; };
    const Employee staff[] = {
        {"1001", "Ann Lee", "Sales"},        {"1002", "Ben Ortiz", "Sales"},
        {"1003", "Chloe Park", "Warehouse"}, {"1004", "Dev Patel", "Warehouse"},
        {"1005", "Eva Novak", "Warehouse"},
    };
    // The dates are month and day without a year: "12-25" is the 25th of December.
    const std::pair<const char*, const char*> holidays[] = {
        {"New Year's Day", "01-01"}, {"Labour Day", "05-01"},
        {"Christmas Day", "12-25"},  {"Boxing Day", "12-26"},
    };
    for (const auto& e : staff) {
        // The department comes before the name in this call, while the table above lists the name
        // first. All three are plain strings, so the compiler would not notice a swap.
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

/// The zone a new store keeps: --time-zone, else this machine's; an empty name with the reason when none fits.
std::string newStoreZone(const Options& options, std::string& problem)
{
    // An empty value counts as not given and leads to this machine's zone.
    const std::string given = options.value("--time-zone");
    const std::string name = given.empty() ? payroll::programZoneName() : given;
    std::string why;
    if (!payroll::TimeZone::named(name, &why)) {
        // A name the user gave gets the checker's own reason. A failure of the machine's zone is
        // explained differently, since the user never typed it and needs to learn of the option;
        // an empty name is shown as "unknown".
        problem = given.empty() ? "this machine's time zone (" + (name.empty() ? std::string("unknown") : name)
                                      + ") has no zone name the store can keep; give one with --time-zone NAME,"
                                        " such as Europe/Berlin"
                                : why;
        return {};
    }
    return name;
}

/// Makes every part of a new store in file; an empty text means the file is whole on its own.
std::string build(const std::string& file, const std::string& password, bool sampleData, const std::string& zone)
{
    // The order matters: the tables come first because everything after writes into them, and the
    // checkpoint comes last because it must take in every write before it.
    std::string error;
    if (store::createSchema(file, error) != 0)
        return "cannot create the tables: " + error;
    {
        // The block ends this connection before SQLiteDB opens the same file.
        store::Connection connection(file);
        if (store::writeZone(connection, zone, error) != 0)
            return "cannot store the time zone: " + error;
    }
    SQLiteDB db(file);
    error = setPassword(db, password);
    if (!error.empty())
        return error;
    // No call here sets the level. It is read to confirm that the new store already has level 1,
    // which the success message of both init paths states as a fact.
    if (db.getSysPolicyLevel() != 1)
        return db.resultCode != 0 ? "cannot read the policy level back: " + reason(db.resultCode)
                                  : "the policy level does not read back as 1";
    if (sampleData) {
        error = addSampleData(db);
        if (!error.empty())
            return error;
    }
    // A WAL store moved without its WAL would lose what the WAL holds: everything goes into the main file first.
    bool blocked = false;
    if (const int code = store::checkpoint(file, blocked); code != 0)
        return "cannot write the store out in full: " + reason(code);
    // A blocked checkpoint can return code 0, so it needs a test of its own.
    if (blocked)
        return "cannot write the store out in full: the checkpoint was blocked";
    std::error_code ec;
    // db is still open, so an emptied -wal file may remain beside the store; that is fine, and so
    // is none at all, which sets ec. Only one with content means that part of the store is outside
    // the main file.
    const auto walSize = std::filesystem::file_size(file + "-wal", ec);
    if (!ec && walSize != 0)
        return "cannot write the store out in full: its write-ahead log stays apart";
    return {};
}

/// init --db URI: the store is built as a file first, with every check a new file gets, then copied into
/// the database with its tables in one transaction, so the database gets all of it or nothing.
int initOnServer(const Options& options)
{
    const std::string& db = options.db;
    std::string zone;
    {
        // Checked before the password is asked, so nobody types it for nothing.
        store::Connection connection(db);
        // This connection serves the checks alone and ends with the block, so none is held open
        // while the user types a password.
        if (const std::string problem = newServerStoreProblem(connection, db); !problem.empty())
            return fail(problem);
        std::string problem;
        zone = newStoreZone(options, problem);
        if (zone.empty())
            return fail(problem);
        // The name has passed the program's own check in newStoreZone; this second one is made
        // over the connection to the database that will keep it.
        if (problem = store::zoneNameProblem(connection, zone); !problem.empty())
            return fail(problem);
    }

    std::string password;
    const std::string problem = readNewPassword(options.has("--password-stdin"), password);
    if (!problem.empty())
        return fail(problem);

    // It holds the password's hash: for this user only, and removed on every way out.
    const std::string folder = std::filesystem::temp_directory_path().string();
    clearLeftovers(folder, "init");
    // No file ever gets the name "ostrel-server-store.db"; it only serves to form the temporary
    // one. keep() is never called here, so the file goes on success as well, once its rows are on
    // the server.
    TempFile temp((std::filesystem::path(folder) / "ostrel-server-store.db").string(), "init", 0600);
    if (const int error = temp.create())
        return fail("cannot make the new store in the folder " + folder + " (" + std::strerror(error) + ")");
    std::string error = build(temp.name(), password, options.has("--sample-data"), zone);
    if (error.empty()) {
        // build() has closed its own handles by now. These two end with the block, before temp is
        // destroyed, so the file is no longer open when it is deleted.
        store::Connection built(temp.name());
        store::Connection server(db);
        if (store::copyRows(built, server, error, true) != 0)
            error = "cannot write the store into it: " + error;
    }
    // Failures of the build and of the copy meet here, since the copy runs only when the build
    // left error empty.
    if (!error.empty())
        return fail("cannot create the store in " + shown(db) + ": " + error + "; nothing was created");

    std::cout << "Created the store in " << shown(db) << (options.has("--sample-data") ? " with sample data" : "")
              << "; policy level 1; time zone " << zone << ".\n";
    return ok;
}

int init(const Options& options)
{
    const std::string& db = options.db;
    if (store::isServerName(db))
        return initOnServer(options);
    // Links are not followed, so a link is refused even when it points to an empty file or to
    // nothing.
    const Found found = look(db, false);
    switch (found.kind) {
    case Kind::missing:
    // An empty file is accepted as no store; the true given to placeProblem below must agree with
    // this, or the work would be done and then refused.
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
        // For "a.db/new.db", where a.db is a file, folderProblem then says that a.db is not a
        // folder.
        break;
    }

    // The folder and the zone are checked before the password is asked, so nobody types it for nothing.
    const std::string folder = folderOf(db);
    if (const std::string problem = folderProblem(folder, true); !problem.empty())
        return fail("cannot create " + db + ": " + problem);
    std::string zoneProblem;
    const std::string zone = newStoreZone(options, zoneProblem);
    if (zone.empty())
        return fail(zoneProblem);
    // Runs after the checks that can refuse and before this run makes its own file. It clears the
    // remains of ended init runs for any store in the folder, not just for db.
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
    // build() closes the store before it returns, so the file is complete and no longer in use
    // when it is moved.
    const std::string error = build(temp.name(), password, options.has("--sample-data"), zone);
    if (!error.empty())
        return fail("cannot create " + db + ": " + error + "; nothing was created");

    // The name was free when the command started, but the user may have taken minutes to type. A
    // store made there meanwhile is found by the move itself, left alone and reported.
    if (const std::string problem = placeProblem(temp, db, true, "the new store", "touch it"); !problem.empty())
        return fail(problem);

    std::cout << "Created " << db << (options.has("--sample-data") ? " with sample data" : "")
              << "; policy level 1; time zone " << zone << ".\n";
    return ok;
}

/// Why the store file cannot take a new password, or an empty text when it can.
std::string fileToChangeProblem(const std::string& db)
{
    if (const std::string problem = storeFileProblem(db); !problem.empty())
        return problem;
    // Refused before the store is opened: an open that cannot write leaves -wal and -shm files behind.
    if (const int refusal = writeRefusal(db))
        return "cannot change " + db + ": the file is not writable (" + std::strerror(refusal) + ")";
    const std::string folder = folderOf(db);
    if (const int refusal = writeRefusal(folder))
        return "cannot change " + db + ": its folder " + folder + " is not writable (" + std::strerror(refusal)
               + "), and the store needs its -wal and -shm files beside it";
    // Comes last because it opens the store, which the checks above have to clear first.
    return storeContentProblem(db);
}

int passwd(const Options& options)
{
    const std::string& db = options.db;
    // The store is checked before the password is asked, so a wrong name is reported at once. The
    // old password is not asked for: being able to write the store is what allows the change.
    const std::string storeProblemText = store::isServerName(db) ? storeProblem(db) : fileToChangeProblem(db);
    if (!storeProblemText.empty())
        return fail(storeProblemText);

    std::string password;
    const std::string problem = readNewPassword(options.has("--password-stdin"), password);
    if (!problem.empty())
        return fail(problem);
    SQLiteDB store(db);
    const std::string error = setPassword(store, password);
    if (!error.empty())
        return fail("cannot change the password in " + shown(db) + ": " + error);

    std::cout << "Administrator password changed.\n";
    return ok;
}

}

// A const object at namespace level is private to its source file unless declared extern, and the
// program has to reach this one from outside. The texts restate what the code does, such as the
// temporary name from TempFile::create, the mode 0660 in init and the refusal of an empty
// password, so a change there needs one here.
extern const Command initCommand = {
    "init",
    "[--db STORE] [--password-stdin] [--sample-data] [--time-zone NAME]",
    "creates a new store (default \"staff.db\" in the working directory) with its\n"
    "tables, the administrator password, policy level 1 and the workplace's time\n"
    "zone (this machine's, or NAME such as Europe/Berlin). It never touches an\n"
    "existing file. --sample-data adds a few employees in two departments and a\n"
    "few holidays, so the kiosk can be tried at once. The store is built under a\n"
    "hidden name beside it (\".staff.db.init-PID-XXXXXX.tmp\") and takes its name\n"
    "only when complete; the next init removes such a file left by a killed run.\n"
    "On a server it makes the tables in an empty database, all or nothing.",
    nullptr,
    "Creates a new store STORE (default \"staff.db\") with its tables, the administrator\n"
    "password, policy level 1 and the workplace's time zone. It never touches an existing file.\n"
    "The time zone is the IANA name given with --time-zone (such as Europe/Berlin), else this\n"
    "machine's (TZ, the /etc/localtime link or /etc/timezone); every entrance stamps punches\n"
    "and every payroll counts hours in it, whatever zone its own machine keeps. --sample-data adds a\n"
    "few employees in two departments and a few holidays, so the kiosk can be tried at\n"
    "once. The store is built under a hidden name beside it (\".staff.db.init-PID-XXXXXX.tmp\",\n"
    "PID the number of the process making it) and takes its name only when complete; the\n"
    "next init removes such a file left by a run that was killed. The store can be read\n"
    "and written by its owner and group only (less what the umask takes away).\n"
    "\n"
    "STORE may be the postgresql:// URI of a database on a PostgreSQL server instead: the\n"
    "tables are made there, with the password, the level and the sample data, in one\n"
    "transaction, so the database gets all of it or nothing. A database that already holds\n"
    "the store's tables is refused. Without --db the store is the server that store.conf in\n"
    "the working directory names, if there is one.\n"
    "\n"
    "The password is asked twice on the terminal without echo, or read as one line from\n"
    "standard input with --password-stdin. An empty password is refused.\n",
    nullptr,
    init,
};

// The help describes readNewPassword, which init shares, so a change to how the password is read
// concerns the texts of both commands.
extern const Command passwdCommand = {
    "passwd",
    "[--db STORE] [--password-stdin]",
    "sets a new administrator password on an existing store (the way back in\n"
    "when the password is forgotten).",
    nullptr,
    "Sets a new administrator password on the existing store STORE (default: the server that\n"
    "store.conf in the working directory names, else \"staff.db\"; a file or a postgresql://\n"
    "URI): the way back in when the password is forgotten. The password is asked twice on the\n"
    "terminal without echo, or read as one line from standard input with --password-stdin.\n"
    "An empty password is refused.\n",
    nullptr,
    passwd,
};

}
