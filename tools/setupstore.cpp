// backup and check: a consistent copy of a store in use, and what is wrong with a store.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "domain/shiftcheck.h"
#include "store/db.h"
#include "kiosk/punchjournal.h"
#include "store/connection.h"
#include "store/copyrows.h"
#include "store/failure.h"
#include "domain/timezone.h"
#include "store/store_conf.h"
#include "store/store_zone.h"
#include "store/upkeep.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace setup {

namespace {

/// How long a backup waits for a store that a program keeps locked against readers.
constexpr auto lockPatience = std::chrono::seconds(30);

/// Copies every page of the source as one snapshot into the empty file dest; an empty text means done.
std::string copyProblem(const std::string& source, const std::string& dest)
{
    using Step = store::CopyOutcome::Step;
    // The call waits up to lockPatience for a locked store. It reports the step it stopped at
    // together with the engine's message, and the switch below turns that pair into one sentence
    // for the user.
    const store::CopyOutcome copied = store::copyStore(source, dest, lockPatience);
    // Only done leads to the empty text at the end. A step added to CopyOutcome needs a case here
    // too, since one without a case would also reach the empty text, which backup takes for
    // success.
    switch (copied.step) {
    case Step::done:
        break;
    case Step::openSource:
        return "cannot open " + source + ": " + copied.message;
    case Step::openCopy:
        return "cannot open the copy: " + copied.message;
    case Step::start:
        return "cannot start the copy: " + copied.message;
    case Step::locked:
        // lockPatience counts whole seconds, so 30 s is printed as "30 s" without conversion.
        return "the store stayed locked for " + std::to_string(lockPatience.count()) + " s: " + copied.message;
    case Step::copy:
        return "cannot copy " + source + ": " + copied.message;
    }
    return {};
}

// Makes the copy under a hidden name, checks it there and only then gives it the name dest. Each
// check that needs no copy comes first, so a wrong name or an unusable store is refused before the
// long work starts.
int backup(const Options& options)
{
    const std::string& db = options.db;
    if (options.operands.empty()) {
        std::cerr << "ostrel-setup: backup needs the name of the new copy (DEST)\n";
        return badUsage;
    }
    const std::string& dest = options.operands.front();

    // Decides three things below: which check the source gets, whether its content is looked at
    // separately, and whether rows or pages are copied.
    const bool onServer = store::isServerName(db);
    if (const std::string problem = onServer ? storeProblem(db) : storeFileProblem(db); !problem.empty())
        return fail(problem);
    // Looks at dest before its folder is cleaned and before any file is made in it.
    if (const std::string problem = newCopyProblem(dest); !problem.empty())
        return fail(problem);
    const std::string folder = folderOf(dest);
    // Killed backups each left a full-size copy that nothing else would ever remove.
    clearLeftovers(folder, "backup");
    // A server's store had its check in storeProblem above, so the empty text lets it pass here; a
    // file's content is looked at now, before a page is copied.
    if (const std::string problem = onServer ? "" : storeContentProblem(db); !problem.empty())
        return fail(problem);

    // The group may read a backup to restore it; nobody else may read the staff's records in it.
    TempFile temp(dest, "backup", 0640);
    // As in copyToFile, the number returned is an errno value and 0 means the file was made.
    if (const int error = temp.create())
        return fail("cannot create " + dest + ": cannot make a file in the folder " + folder + " ("
                    + std::strerror(error) + ")");
    // A server's store comes as one snapshot of its rows, a file's as one snapshot of its pages.
    if (const std::string problem = onServer ? copyIntoNewFile(db, temp.name()) : copyProblem(db, temp.name());
        !problem.empty())
        return fail(problem + "; nothing was created");

    std::string counts;
    {
        // The connection is confined to this block so that it is gone before placeProblem gives
        // the file its final name. SQLite finds a database's journal files by its name, so a file
        // should not be renamed while it is open.
        store::Connection copy(temp.name());
        // The full check, indexes matched with their rows: a store damaged before the copy gives a damaged copy.
        std::vector<std::string> verdict;
        // A code other than 0 means the check could not run. What it found comes in verdict, so
        // both have to be looked at.
        if (store::integrityCheck(copy, verdict) != 0)
            return fail("cannot read the copy back: " + copy.errorMessage() + "; nothing was created");
        // SQLite answers a sound database with the single line "ok"; a different answer is a list
        // of faults. Only the first is shown: with three lines the message gives the first and "
        // and 2 more".
        if (verdict != std::vector<std::string>{"ok"})
            return fail("the copy fails the integrity check (" + verdict.front()
                        + (verdict.size() > 1 ? " and " + std::to_string(verdict.size() - 1) + " more" : "")
                        + "), so the store itself is damaged; nothing was created");
        // Read through the connection that ran the check, so the counts describe the copy and not
        // the store, which may have changed meanwhile.
        counts = countsOf(copy);
    }

    // From here on the copy is known to be whole; until this call succeeds no file named dest
    // comes from this run.
    if (const std::string problem = placeProblem(temp, dest, false, "the copy", "overwrite it"); !problem.empty())
        return fail(problem);
    std::cout << "Copied " << shown(db) << " to " << dest << counts << ".\n";
    return ok;
}

// Joins the items with commas and cuts the list after ten, so that a store with thousands of bad
// rows still gives one readable line. Twelve items give the first ten and " and 2 more"; exactly
// ten give no ending, and none give an empty text.
std::string listed(const std::vector<std::string>& items)
{
    // This name hides the function shown, which therefore cannot be called inside listed.
    const size_t shown = 10;
    std::string text;
    for (size_t i = 0; i < items.size() && i < shown; ++i)
        text += (i == 0 ? "" : ", ") + items[i];
    // The test also protects the subtraction: the sizes are unsigned, and 3 - 10 would wrap round
    // to a huge number.
    if (items.size() > shown)
        text += " and " + std::to_string(items.size() - shown) + " more";
    return text;
}

// Two columns a and b become "(a, b)", and an empty list becomes "()". An empty text marks the
// first column, which works because column names are not empty.
std::string joinedColumns(const std::vector<std::string>& columns)
{
    std::string text;
    for (const auto& c : columns)
        text += (text.empty() ? "" : ", ") + c;
    return "(" + text + ")";
}

/// What the check says of a store-wide rule that rows break.
struct Invariant
{
    // Selects both the query that ruleBreaches runs and the tables that tablesRead says it needs.
    store::Rule rule;
    // Also completes the sentence "cannot check that no ...", so it must begin with a singular
    // noun and carry no article or number.
    const char* one;  // what is wrong, for one row
    // Follows a count of two or more, so noun and verb are plural.
    const char* many; // the same for several
};

// problemsOf walks this table from top to bottom, so its order is the order of the report. A new
// rule needs only a row here, provided that ruleBreaches and tablesRead know it.
const Invariant invariants[] = {
    {store::Rule::employeeHasOpenRecord, "employee has no open record in time_io",
     "employees have no open record in time_io"},
    {store::Rule::oneOpenRecordEach, "employee has more than one open record in time_io",
     "employees have more than one open record in time_io"},
    {store::Rule::openRecordHasEmployee, "open record in time_io has no employee",
     "open records in time_io have no employee"},
    {store::Rule::signOutHasSignIn, "history row in logs_time_io has a sign-out but no sign-in",
     "history rows in logs_time_io have a sign-out but no sign-in"},
};

// These two play the part of one and many in an Invariant. They stand apart because this check
// runs through signOutsBeforeSignIns and not through a store::Rule.
const char* const signOutFirstOne = "history row in logs_time_io signs out before it signs in";
const char* const signOutFirstMany = "history rows in logs_time_io sign out before they sign in";

/// Every problem of an open store, read in one snapshot; counts receives what the store holds. With
/// shapeOnly, only what makes it no sound store at all: the integrity check, the tables and the settings.
std::vector<std::string> problemsOf(store::Connection& connection, std::string& counts, bool shapeOnly = false)
{
    // A step that fails adds its own line and the next step still runs, so one call collects as
    // much as can be read. The caller must already hold the snapshot, since nothing here begins a
    // transaction.
    std::vector<std::string> problems;
    std::vector<std::string> integrity;
    if (store::integrityCheck(connection, integrity) != 0)
        problems.push_back("the integrity check cannot run: " + connection.errorMessage());
    else if (integrity != std::vector<std::string>{"ok"})
        for (const auto& line : integrity)
            problems.push_back("integrity check: " + line);

    // Holds the tables whose columns are exactly the expected ones, in the same order. The later
    // checks ask this list first, so a table that is missing or has another shape is reported once
    // and not again by each query that would stumble over it.
    std::vector<std::string> present;
    for (const auto& table : store::tableShapes()) {
        std::vector<std::string> columns;
        if (store::tableColumns(connection, table.name, columns) != 0) {
            problems.push_back(std::string("cannot read the columns of the table ") + table.name + ": "
                               + connection.errorMessage());
        } else if (columns.empty()) {
            // Reading the columns of a table that does not exist is no error; it succeeds with an
            // empty list, and that is how a missing table is told from an unreadable one.
            problems.push_back(std::string("the table ") + table.name + " is missing");
        } else if (columns != table.columns) {
            problems.push_back(std::string("the table ") + table.name + " has the columns " + joinedColumns(columns)
                               + " instead of " + joinedColumns(table.columns));
        } else {
            present.push_back(table.name);
        }
    }
    // Captures present by reference, so it may be used only once the loop above has filled the
    // list.
    const auto has = [&present](const std::string& table) {
        for (const auto& p : present)
            if (p == table)
                return true;
        return false;
    };

    if (has("config")) {
        std::string zone;
        // A store that names no zone adds no problem. A name that TimeZone::named does not accept
        // does, with the reason it leaves in why.
        if (store::readZoneName(connection, zone) == 0 && !zone.empty()) {
            std::string why;
            if (!payroll::TimeZone::named(zone, &why))
                problems.push_back("the store's time zone cannot be used (nothing can be punched or paid): " + why);
        }
        for (const char* key : {"adminpw", "syspolicy"}) {
            std::string n;
            // The number of rows comes back as text, hence the comparison with "0" and "1". Each
            // key must be there exactly once: with n "2" the line reads "the setting 'adminpw' is
            // in config 2 times".
            if (store::settingRows(connection, key, n) != 0)
                problems.push_back("cannot read the settings: " + connection.errorMessage());
            else if (n == "0")
                problems.push_back(std::string("the setting '") + key + "' is missing from config");
            else if (n != "1")
                problems.push_back(std::string("the setting '") + key + "' is in config " + n + " times");
        }
    }
    // The store defines no triggers, so a single one is already a problem, whatever it does.
    std::vector<std::string> triggers;
    if (store::triggersOf(connection, triggers) != 0)
        problems.push_back("cannot read the store's triggers: " + connection.errorMessage());
    else if (!triggers.empty())
        problems.push_back(std::to_string(triggers.size())
                           + (triggers.size() == 1 ? " trigger, which is" : " triggers, which are")
                           + " not the store's own and would run on the programs' writes: " + listed(triggers));
    // restore stops here. Rows that break a rule, such as an employee without an open record, do
    // not keep a backup from being put back. counts is filled only when there is no problem, which
    // is the only case in which restore prints it.
    if (shapeOnly) {
        if (problems.empty())
            counts = countsOf(connection);
        return problems;
    }
    for (const auto& invariant : invariants) {
        bool readable = true;
        // A rule may read several tables, and all of them must have passed the column check.
        for (const auto& table : store::tablesRead(invariant.rule))
            readable = readable && has(table);
        // Skipped without a line of its own, because the unusable table is already in the list.
        if (!readable)
            continue;
        std::vector<std::string> rows;
        // rows holds one label for each breach, so its size is the number to print. Three labels
        // give "3 employees have no open record in time_io: " and the labels, shortened by listed
        // when there are more than ten.
        if (store::ruleBreaches(connection, invariant.rule, rows) != 0)
            problems.push_back(std::string("cannot check that no ") + invariant.one + ": " + connection.errorMessage());
        else if (!rows.empty())
            problems.push_back(std::to_string(rows.size()) + " " + (rows.size() == 1 ? invariant.one : invariant.many)
                               + ": " + listed(rows));
    }
    // Same pattern as the loop above, with the table named here because no Rule supplies it.
    if (has("logs_time_io")) {
        std::vector<std::string> rows;
        if (store::signOutsBeforeSignIns(connection, rows) != 0)
            problems.push_back(std::string("cannot check that no ") + signOutFirstOne + ": " + connection.errorMessage());
        else if (!rows.empty())
            problems.push_back(std::to_string(rows.size()) + " "
                               + (rows.size() == 1 ? signOutFirstOne : signOutFirstMany) + ": " + listed(rows));
    }
    // A holiday is stored as month and day without a year, so only that pair is tested.
    if (has("holi")) {
        std::vector<std::string> rows;
        if (store::impossibleHolidays(connection, rows) != 0)
            problems.push_back("cannot check the holiday dates: " + connection.errorMessage());
        else if (!rows.empty())
            problems.push_back(std::to_string(rows.size()) + (rows.size() == 1 ? " holiday has" : " holidays have")
                               + " a date that is no real month and day (MM-DD): " + listed(rows));
    }
    // The query goes over every table, so it runs only when all have passed. Each table is added
    // to present at most once, so equal sizes mean that none is missing.
    if (present.size() == store::tableShapes().size()) {
        std::vector<std::string> cells;
        if (store::uncleanCells(connection, cells) != 0)
            problems.push_back("cannot check the text of every cell: " + connection.errorMessage());
        else if (!cells.empty())
            problems.push_back(std::to_string(cells.size())
                               + (cells.size() == 1 ? " cell holds" : " cells hold")
                               + " text that a server refuses (not valid UTF-8, or a NUL byte): " + listed(cells));
    }
    // Otherwise counts stays as the caller passed it. That does no harm in check, which prints the
    // counts only when no problem was found.
    if (has("staff") && has("logs_time_io"))
        counts = countsOf(connection);
    return problems;
}

/// Employees still signed in after the exceptions' default threshold: worth a look, but no fault of the store.
std::vector<std::string> forgottenSignOuts(const std::string& db)
{
    // Opens the store again by name, outside the snapshot of check, so it may already see punches
    // made after that snapshot.
    SQLiteDB store(db);
    std::vector<std::string> labels;
    // The dereference relies on thresholdSeconds giving a value for the default threshold. When
    // the query fails the list stays empty and check prints no warning; the exit status does not
    // depend on it.
    if (!store.getExceptions("", "", *shifts::thresholdSeconds(shifts::defaultThresholdHours)))
        return labels;
    // results is one flat list with exceptionColumns cells to a row. Cell 4 is empty while the
    // employee is still signed in, and only those rows get a label, made of cells 0, 2 and 3.
    // Comparing the end of the row with the size keeps an incomplete last row from being read.
    for (size_t at = 0; at + SQLiteDB::exceptionColumns <= store.results.size(); at += SQLiteDB::exceptionColumns)
        if (store.results[at + 4].empty())
            labels.push_back(store.results[at] + " since " + store.results[at + 2] + " " + store.results[at + 3]);
    return labels;
}

/// Why the backup file cannot be put back, or an empty text when it is a sound store. The check's snapshot
/// stays open on the connection, so what is put back is what was checked.
std::vector<std::string> backupProblems(store::Connection& backup, store::Transaction& snapshot,
                                        const std::string& name, std::string& counts)
{
    if (!backup.isOpen())
        return {"cannot open " + name + ": " + backup.errorMessage()};
    // The caller's Transaction has already tried to begin in its constructor; its result is asked
    // for here, after isOpen, so that a file that cannot be opened gets the clearer message.
    if (snapshot.beginCode() != 0)
        return {"cannot read " + name + ": " + backup.errorMessage()};
    // SQLite opens a file without reading it, so a file that is no database shows itself only at
    // this first read. failureOf tells that case from a real read error.
    if (const int code = store::readTableList(backup); code != 0)
        return {store::failureOf(name, code) == store::Failure::notAStore
                    ? name + " is not an Ostrel store"
                    : "cannot read " + name + ": " + backup.errorMessage()};
    // The last argument limits the check to the shape of the store: integrity, tables, settings
    // and triggers.
    return problemsOf(backup, counts, true);
}

// Overwrites the store file db with the content of backup and then checks the result. The caller
// keeps its read snapshot open on backup during the call. Returns ok, or the status of the failure
// it has already reported.
int restoreFile(store::Connection& backup, const std::string& db)
{
    using Step = store::CopyOutcome::Step;
    {
        // The writing connection ends with this block, before the checkpoint and the second look
        // at the file.
        store::Connection live(db);
        if (!live.isOpen())
            return fail("cannot open " + db + ": " + live.errorMessage() + "; nothing was restored");
        const store::CopyOutcome put = store::restoreStore(backup, live, lockPatience);
        switch (put.step) {
        case Step::done:
            break;
        case Step::locked:
            return fail("the store stayed locked for " + std::to_string(lockPatience.count()) + " s: " + put.message
                        + "; nothing was restored");
        // The steps other than done and locked share one message; put.message carries the
        // difference.
        default:
            return fail("cannot put the backup into " + db + ": " + put.message + "; nothing was restored");
        }
    }
    // The file alone then holds the store, as after every other operation; a reader may still hold the WAL.
    bool blocked = false;
    // blocked is not looked at afterwards: when a reader holds the checkpoint up, the restored
    // pages stay in the WAL, where every connection still finds them.
    store::checkpoint(db, blocked);
    store::Connection live(db, store::Connection::Open::readOnly);
    std::vector<std::string> verdict;
    // The backup has already been written when this runs, so unlike the messages above this one
    // does not say that nothing was restored. verdict is empty when the check could not run, and
    // the connection's error is shown instead.
    if (store::integrityCheck(live, verdict) != 0 || verdict != std::vector<std::string>{"ok"})
        return fail("the store fails the integrity check after the restore ("
                    + (verdict.empty() ? live.errorMessage() : verdict.front()) + ")");
    return ok;
}

// Checks the backup completely before the store is written to, then goes one of two ways: a store
// file takes the backup's pages through restoreFile, a store on a server takes its rows through
// copyRows.
int restore(const Options& options)
{
    if (options.operands.empty()) {
        std::cerr << "ostrel-setup: restore needs the backup to put back (BACKUP)\n";
        return badUsage;
    }
    const std::string& from = options.operands.front();
    const std::string& db = options.db;
    // The backup has to be a file, while the target may be a file or a server and must already be
    // a usable store.
    if (const std::string problem = storeFileProblem(from); !problem.empty())
        return fail(problem);
    if (const std::string problem = storeProblem(db); !problem.empty())
        return fail(problem);
    std::error_code ec;
    // equivalent compares the files themselves, so the store is recognised under another path or
    // through a link as well. The server test comes first because a URI is no path, and with ec a
    // failed comparison gives false instead of an exception.
    if (!store::isServerName(db) && std::filesystem::equivalent(from, db, ec))
        return fail(from + " is the store itself; give a backup of it");

    std::string counts;
    // Declared outside the block below because the way to a server still reads from it after that
    // block.
    store::Connection backup(from, store::Connection::Open::readOnly);
    {
        store::Transaction snapshot(backup, store::Transaction::Kind::read);
        const std::vector<std::string> problems = backupProblems(backup, snapshot, from, counts);
        if (!problems.empty()) {
            // Each problem gets a line of its own; fail then adds the total and the exit status.
            for (const auto& p : problems)
                std::cerr << "ostrel-setup: " << from << ": " << p << "\n";
            return fail(from + " fails the check (" + std::to_string(problems.size())
                        + (problems.size() == 1 ? " problem" : " problems") + "); nothing was restored");
        }
        if (!store::isServerName(db)) {
            // Put back from the snapshot just checked.
            if (const int status = restoreFile(backup, db); status != ok)
                return status;
            // backup was only read, so this commit merely ends the snapshot.
            snapshot.commit();
            std::cout << "Restored " << from << " into " << db << counts << ".\n";
            return ok;
        }
    }
    std::string error;
    store::Connection to(db);
    // Where copyToServer fills a database that has no tables of the store yet, this call replaces
    // the rows of a store that is already there.
    if (store::copyRows(backup, to, error, false, true) != 0)
        return fail("cannot put " + from + " into " + shown(db) + ": " + error + "; nothing was restored");
    std::cout << "Restored " << from << " into " << shown(db) << counts << ".\n";
    return ok;
}

/// The scans a kiosk of the working directory kept for its server and has not delivered, one line each.
std::vector<std::string> journalProblems()
{
    std::vector<std::string> lines;
    // The journal is looked for in the working directory, whatever store the command names, so
    // these lines belong to the kiosk there and not necessarily to options.db.
    for (const punchjournal::Entry& scan : punchjournal::read()) {
        if (scan.state == punchjournal::Entry::State::sent)
            continue;
        // A state that is neither refused nor unknown reads as not yet sent, since sent entries
        // were skipped above.
        const char* what = scan.state == punchjournal::Entry::State::refused ? " was refused by the store"
                           : scan.state == punchjournal::Entry::State::unknown
                               ? " was not recorded: the store has no employee of that ID"
                               : " is not yet sent";
        lines.push_back(std::string(punchjournal::journalFileName) + ": the scan of ID '" + punchjournal::shownId(scan.id) + "' at "
                        + scan.scanStamp + what);
    }
    return lines;
}

// Reports three kinds of findings: undelivered scans, problems of the store and forgotten
// sign-outs. The first two make the exit status refused; the last is only a warning.
int check(const Options& options)
{
    const std::string& db = options.db;
    const std::string name = shown(db);
    // Said first: while the server is away they are what the administrator most needs to know.
    const std::vector<std::string> unsent = journalProblems();
    // The lines are printed at once, but unsent is kept because it still counts for the exit
    // status at the end.
    for (const auto& line : unsent)
        std::cerr << "ostrel-setup: " << line << "\n";
    // On a server the first failed read ends the snapshot's transaction: one that cannot be read is said at once.
    if (const std::string problem = store::isServerName(db) ? storeProblem(db) : storeFileProblem(db);
        !problem.empty())
        return fail(problem);
    // These three outlive the block, so the connection and its snapshot are gone before the report
    // is written and before forgottenSignOuts opens the store again.
    std::vector<std::string> problems;
    std::string counts;
    std::string zone;
    {
        // Only read: a user who may read the store but not write it can still check it.
        store::Connection connection(db, store::Connection::Open::readOnly);
        if (!connection.isOpen())
            return fail((store::isServerName(db) ? "cannot connect to " : "cannot open ") + name + ": "
                        + connection.errorMessage());
        // One snapshot for every query, so a punch made meanwhile cannot look like a broken rule.
        store::Transaction snapshot(connection, store::Transaction::Kind::read);
        // Asked before problemsOf, so that a file of some other kind gets one plain sentence and
        // not a line for every missing table.
        if (const int code = store::readTableList(connection); code != 0)
            return fail(store::failureOf(db, code) == store::Failure::notAStore ? name + " is not an Ostrel store"
                                              : "cannot read " + name + ": " + connection.errorMessage());
        problems = problemsOf(connection, counts);
        zone = zoneLine(connection, name);
    }

    if (const auto open = forgottenSignOuts(db); !open.empty())
        std::cerr << "ostrel-setup: " << name << ": warning: " << open.size()
                  << (open.size() == 1 ? " employee has" : " employees have") << " been signed in for more than "
                  << shifts::defaultThresholdHours << " h: " << listed(open) << " (see ostrel-setup exceptions)\n";
    if (problems.empty()) {
        std::cout << zone << name << ": no problem found" << counts << ".\n";
        // A sound store still gives refused when scans are waiting, because punches are then
        // missing from it.
        return unsent.empty() ? ok : refused;
    }
    // With problems the whole report, the time zone included, goes to standard error; standard
    // output gets text only when the store has none.
    std::cerr << "ostrel-setup: " << zone;
    for (const auto& p : problems)
        std::cerr << "ostrel-setup: " << name << ": " << p << "\n";
    std::cerr << "ostrel-setup: " << name << ": " << problems.size()
              << (problems.size() == 1 ? " problem" : " problems") << " found\n";
    return refused;
}

}

// The usage names one operand, DEST, which backup takes from the front of the operands; STORE
// arrives in options.db.
extern const Command backupCommand = {
    "backup",
    "[--db STORE] DEST",
    "copies a store, also while the kiosk and the console use it, to a new file.",
    nullptr,
    "Copies the store STORE (default: the server that store.conf in the working directory\n"
    "names, else \"staff.db\"; a file or a postgresql:// URI) to the new store file DEST, also\n"
    "while the kiosk and the console are using it. The copy is one moment of the store:\n"
    "everything committed when the copy began, nothing of a punch or change still being\n"
    "written. It is made under a hidden name beside DEST (\".DEST.backup-PID-XXXXXX.tmp\",\n"
    "PID the number of the process making it), checked, and takes the name DEST only when\n"
    "whole; the next backup into that folder removes such a file left by a run that was\n"
    "killed. An existing DEST is never replaced, so a nightly job names each copy, for\n"
    "example staff-$(date +%F).db. The copy can be read by its owner and group only.\n"
    "\n"
    "The check of the copy is the engine's full integrity check, the one 'ostrel-setup check'\n"
    "runs: every page of every table and index readable and well formed, no page lost or used\n"
    "twice, every index entry matched with its row. A copy that fails it (a store damaged\n"
    "before the copy) gets no name. The copy of a store on a server is a store file of its\n"
    "rows, read in one snapshot. Put a backup back with 'ostrel-setup restore'.\n",
    nullptr,
    backup,
};

// Here the operand is the source and --db the target, the reverse of backup.
extern const Command restoreCommand = {
    "restore",
    "BACKUP [--db STORE]",
    "puts a backup back into a store, also while the kiosk and the console use it.",
    nullptr,
    "Puts the backup BACKUP (a store file, such as 'backup' makes) back into the store STORE\n"
    "(default: the server that store.conf in the working directory names, else \"staff.db\";\n"
    "a file or a postgresql:// URI), also while the kiosk and the console are using it.\n"
    "Everything the store held is replaced by the backup: punches made since the backup was\n"
    "taken are gone afterwards.\n"
    "\n"
    "BACKUP is first checked in full, as 'ostrel-setup check' checks a store file: the engine's\n"
    "integrity check (every page, and every index entry matched with its row), the tables, the\n"
    "settings, and no trigger. A backup that fails is refused, with the reason, and nothing is\n"
    "changed.\n"
    "\n"
    "A store file is written through the engine, in one transaction under the store's own\n"
    "locks: every program sees the whole backup at its next read, or, when the restore fails,\n"
    "the store as it was. The file stays the same file, with its owner, group and mode. On a\n"
    "server every row is replaced in one transaction.\n"
    "\n"
    "Never put a backup back with cp or mv while any program may have the store open: a\n"
    "connection open across the swap leaves staff.db-wal and staff.db-shm beside a different\n"
    "file, and the next program to open it replays the old file's changes into the new one,\n"
    "which damages it for good.\n",
    nullptr,
    restore,
};

// Unlike backup and restore it brings its own exit status text, because 1 here also means that the
// check ran and found something.
extern const Command checkCommand = {
    "check",
    "[--db STORE]",
    "checks a store's file and records and lists every problem found.",
    nullptr,
    "Checks the store STORE (default: the server that store.conf in the working directory\n"
    "names, else \"staff.db\"; a file or a postgresql:// URI) and lists every problem found:\n"
    "  - what the engine's integrity check of a store file reports;\n"
    "  - a table the programs need that is missing or has other columns;\n"
    "  - a missing 'adminpw' or 'syspolicy' setting;\n"
    "  - a trigger in a store file (the store has none of its own);\n"
    "  - a time zone that the zone files do not know;\n"
    "  - an employee without exactly one open record (time_io);\n"
    "  - an open record without an employee;\n"
    "  - a history row (logs_time_io) with a sign-out but no sign-in;\n"
    "  - a history row whose sign-out comes before its sign-in in real time (the clock was\n"
    "    set back between them): the payroll pays it nothing;\n"
    "  - a holiday whose date is no real month and day (MM-DD);\n"
    "  - a cell whose text is not valid UTF-8 or holds a NUL byte (a server refuses it);\n"
    "  - in the working directory, each scan a kiosk kept in \"punch.journal\" while its\n"
    "    server was away and has not yet sent, that the store refused, or whose ID the store\n"
    "    has no employee of (nothing was recorded for it).\n"
    "It names the store's time zone first. Nothing is changed, and the kiosk and the console\n"
    "may run meanwhile. An employee signed in for more than 12 hours (a forgotten sign-out) is\n"
    "named in a warning on standard error, which is no problem of the store; 'ostrel-setup\n"
    "exceptions' lists such shifts and 'ostrel-setup sign-out' closes them.\n",
    "Exit status: 0 no problem found, 1 a problem found (listed on standard error) or the\n"
    "store could not be read, 2 wrong usage.\n",
    check,
};

}
