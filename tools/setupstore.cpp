// backup and check: a consistent copy of a store in use, and what is wrong with a store.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "store/connection.h"
#include "store/failure.h"
#include "store/store_conf.h"
#include "store/upkeep.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace setup {

namespace {

/// How long a backup waits for a store that a program keeps locked against readers.
constexpr auto lockPatience = std::chrono::seconds(30);

/// Copies every page of the source as one snapshot into the empty file dest; an empty text means done.
std::string copyProblem(const std::string& source, const std::string& dest)
{
    using Step = store::CopyOutcome::Step;
    const store::CopyOutcome copied = store::copyStore(source, dest, lockPatience);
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
        return "the store stayed locked for " + std::to_string(lockPatience.count()) + " s: " + copied.message;
    case Step::copy:
        return "cannot copy " + source + ": " + copied.message;
    }
    return {};
}

int backup(const Options& options)
{
    const std::string& db = options.db;
    if (options.operands.empty()) {
        std::cerr << "ostrel-setup: backup needs the name of the new copy (DEST)\n";
        return badUsage;
    }
    const std::string& dest = options.operands.front();

    const bool onServer = store::isServerName(db);
    if (const std::string problem = onServer ? storeProblem(db) : storeFileProblem(db); !problem.empty())
        return fail(problem);
    if (const std::string problem = newCopyProblem(dest); !problem.empty())
        return fail(problem);
    const std::string folder = folderOf(dest);
    // Killed backups each left a full-size copy that nothing else would ever remove.
    clearLeftovers(folder, "backup");
    if (const std::string problem = onServer ? "" : storeContentProblem(db); !problem.empty())
        return fail(problem);

    // The group may read a backup to restore it; nobody else may read the staff's records in it.
    TempFile temp(dest, "backup", 0640);
    if (const int error = temp.create())
        return fail("cannot create " + dest + ": cannot make a file in the folder " + folder + " ("
                    + std::strerror(error) + ")");
    // A server's store comes as one snapshot of its rows, a file's as one snapshot of its pages.
    if (const std::string problem = onServer ? copyIntoNewFile(db, temp.name()) : copyProblem(db, temp.name());
        !problem.empty())
        return fail(problem + "; nothing was created");

    std::string counts;
    {
        store::Connection copy(temp.name());
        // The copy is a page-for-page image of one moment, so the structural check finds a torn or damaged
        // copy in time that grows with the file; the full check's index look-ups grow faster (check has it).
        std::vector<std::string> verdict;
        if (store::quickCheck(copy, verdict) != 0)
            return fail("cannot read the copy back: " + copy.errorMessage() + "; nothing was created");
        if (verdict != std::vector<std::string>{"ok"})
            return fail("the copy fails the structural check (" + verdict.front() + "); nothing was created");
        counts = countsOf(copy);
    }

    if (const std::string problem = placeProblem(temp, dest, false, "the copy", "overwrite it"); !problem.empty())
        return fail(problem);
    std::cout << "Copied " << shown(db) << " to " << dest << counts << ".\n";
    return ok;
}

std::string listed(const std::vector<std::string>& items)
{
    const size_t shown = 10;
    std::string text;
    for (size_t i = 0; i < items.size() && i < shown; ++i)
        text += (i == 0 ? "" : ", ") + items[i];
    if (items.size() > shown)
        text += " and " + std::to_string(items.size() - shown) + " more";
    return text;
}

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
    store::Rule rule;
    const char* one;  // what is wrong, for one row
    const char* many; // the same for several
};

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

const char* const signOutFirstOne = "history row in logs_time_io signs out before it signs in";
const char* const signOutFirstMany = "history rows in logs_time_io sign out before they sign in";

/// Every problem of an open store, read in one snapshot; counts receives what the store holds.
std::vector<std::string> problemsOf(store::Connection& connection, std::string& counts)
{
    std::vector<std::string> problems;
    std::vector<std::string> integrity;
    if (store::integrityCheck(connection, integrity) != 0)
        problems.push_back("the integrity check cannot run: " + connection.errorMessage());
    else if (integrity != std::vector<std::string>{"ok"})
        for (const auto& line : integrity)
            problems.push_back("integrity check: " + line);

    std::vector<std::string> present;
    for (const auto& table : store::tableShapes()) {
        std::vector<std::string> columns;
        if (store::tableColumns(connection, table.name, columns) != 0) {
            problems.push_back(std::string("cannot read the columns of the table ") + table.name + ": "
                               + connection.errorMessage());
        } else if (columns.empty()) {
            problems.push_back(std::string("the table ") + table.name + " is missing");
        } else if (columns != table.columns) {
            problems.push_back(std::string("the table ") + table.name + " has the columns " + joinedColumns(columns)
                               + " instead of " + joinedColumns(table.columns));
        } else {
            present.push_back(table.name);
        }
    }
    const auto has = [&present](const std::string& table) {
        for (const auto& p : present)
            if (p == table)
                return true;
        return false;
    };

    if (has("config")) {
        for (const char* key : {"adminpw", "syspolicy"}) {
            std::string n;
            if (store::settingRows(connection, key, n) != 0)
                problems.push_back("cannot read the settings: " + connection.errorMessage());
            else if (n == "0")
                problems.push_back(std::string("the setting '") + key + "' is missing from config");
            else if (n != "1")
                problems.push_back(std::string("the setting '") + key + "' is in config " + n + " times");
        }
    }
    for (const auto& invariant : invariants) {
        bool readable = true;
        for (const auto& table : store::tablesRead(invariant.rule))
            readable = readable && has(table);
        if (!readable)
            continue;
        std::vector<std::string> rows;
        if (store::ruleBreaches(connection, invariant.rule, rows) != 0)
            problems.push_back(std::string("cannot check that no ") + invariant.one + ": " + connection.errorMessage());
        else if (!rows.empty())
            problems.push_back(std::to_string(rows.size()) + " " + (rows.size() == 1 ? invariant.one : invariant.many)
                               + ": " + listed(rows));
    }
    if (has("logs_time_io")) {
        std::vector<std::string> rows;
        if (store::signOutsBeforeSignIns(connection, rows) != 0)
            problems.push_back(std::string("cannot check that no ") + signOutFirstOne + ": " + connection.errorMessage());
        else if (!rows.empty())
            problems.push_back(std::to_string(rows.size()) + " "
                               + (rows.size() == 1 ? signOutFirstOne : signOutFirstMany) + ": " + listed(rows));
    }
    if (has("staff") && has("logs_time_io"))
        counts = countsOf(connection);
    return problems;
}

int check(const Options& options)
{
    const std::string& db = options.db;
    const std::string name = shown(db);
    // On a server the first failed read ends the snapshot's transaction: one that cannot be read is said at once.
    if (const std::string problem = store::isServerName(db) ? storeProblem(db) : storeFileProblem(db);
        !problem.empty())
        return fail(problem);
    std::vector<std::string> problems;
    std::string counts;
    {
        // Only read: a user who may read the store but not write it can still check it.
        store::Connection connection(db, store::Connection::Open::readOnly);
        if (!connection.isOpen())
            return fail((store::isServerName(db) ? "cannot connect to " : "cannot open ") + name + ": "
                        + connection.errorMessage());
        // One snapshot for every query, so a punch made meanwhile cannot look like a broken rule.
        store::Transaction snapshot(connection, store::Transaction::Kind::read);
        if (const int code = store::readTableList(connection); code != 0)
            return fail(store::failureOf(db, code) == store::Failure::notAStore ? name + " is not an Ostrel store"
                                              : "cannot read " + name + ": " + connection.errorMessage());
        problems = problemsOf(connection, counts);
    }

    if (problems.empty()) {
        std::cout << name << ": no problem found" << counts << ".\n";
        return ok;
    }
    for (const auto& p : problems)
        std::cerr << "ostrel-setup: " << name << ": " << p << "\n";
    std::cerr << "ostrel-setup: " << name << ": " << problems.size()
              << (problems.size() == 1 ? " problem" : " problems") << " found\n";
    return refused;
}

}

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
    "The check of the copy is the engine's structural check (quick_check): every page of\n"
    "every table and index readable and well formed, no page lost or used twice, the NOT NULL\n"
    "and CHECK rules kept. It finds a torn or damaged copy and takes time in proportion to\n"
    "the store's size. It does not match each index entry with its row, as the full\n"
    "integrity check of 'ostrel-setup check' does; run that on the copy when you want it.\n"
    "The copy of a store on a server is a store file of its rows, read in one snapshot.\n",
    nullptr,
    backup,
};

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
    "  - an employee without exactly one open record (time_io);\n"
    "  - an open record without an employee;\n"
    "  - a history row (logs_time_io) with a sign-out but no sign-in;\n"
    "  - a history row whose sign-out comes before its sign-in in real time (the clock was\n"
    "    set back between them): the payroll pays it nothing.\n"
    "Nothing is changed, and the kiosk and the console may run meanwhile.\n",
    "Exit status: 0 no problem found, 1 a problem found (listed on standard error) or the\n"
    "store could not be read, 2 wrong usage.\n",
    check,
};

}
