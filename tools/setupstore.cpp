// backup and check: a consistent copy of a store in use, and what is wrong with a store.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "store/connection.h"
#include "store/payroll_time.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace setup {

namespace {

/// A connection to an existing file that closes itself; never creates the file.
class Handle
{
public:
    explicit Handle(const std::string& file)
    {
        code_ = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        if (code_ == SQLITE_OK)
            sqlite3_busy_timeout(db_, store::busyTimeoutMs);
    }
    ~Handle() { sqlite3_close_v2(db_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    int code() const { return code_; }
    sqlite3* get() const { return db_; }
    std::string message() const { return db_ != nullptr ? sqlite3_errmsg(db_) : reason(code_); }

    /// Every cell of every row of one statement, with its values bound; code() keeps a failure.
    std::vector<std::string> rows(const char* sql, const std::vector<std::string>& params = {})
    {
        std::vector<std::string> cells;
        sqlite3_stmt* stmt = nullptr;
        code_ = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        for (size_t i = 0; code_ == SQLITE_OK && i < params.size(); ++i)
            code_ = sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
        while (code_ == SQLITE_OK) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                code_ = rc;
                break;
            }
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                cells.emplace_back(text != nullptr ? text : "");
            }
        }
        sqlite3_finalize(stmt);
        if (code_ != SQLITE_OK)
            cells.clear();
        return cells;
    }

private:
    sqlite3* db_ = nullptr;
    int code_;
};

/// How long a backup waits for a store that a program keeps locked against readers.
constexpr auto lockPatience = std::chrono::seconds(30);

/// Copies every page of the source as one snapshot into the empty file dest; an empty text means done.
std::string copyStore(const std::string& source, const std::string& dest)
{
    Handle from(source);
    if (from.code() != SQLITE_OK)
        return "cannot open " + source + ": " + from.message();
    Handle to(dest);
    if (to.code() != SQLITE_OK)
        return "cannot open the copy: " + to.message();
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (backup == nullptr)
        return "cannot start the copy: " + to.message();
    // One step copies every page under one read transaction, so no commit can slip in halfway.
    const auto giveUp = std::chrono::steady_clock::now() + lockPatience;
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < giveUp);
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return (rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? "the store stayed locked for "
                                                               + std::to_string(lockPatience.count()) + " s: "
                                                         : "cannot copy " + source + ": ")
               + reason(rc);
    if (finish != SQLITE_OK)
        return "cannot copy " + source + ": " + reason(finish);
    return {};
}

}

int backup(const Options& options)
{
    const std::string& db = options.db;
    if (options.operands.empty()) {
        std::cerr << "ostrel-setup: backup needs the name of the new copy (DEST)\n";
        return badUsage;
    }
    const std::string& dest = options.operands.front();

    if (const std::string problem = storeFileProblem(db); !problem.empty())
        return fail(problem);
    const Found there = look(dest, false);
    switch (there.kind) {
    case Kind::missing:
        break;
    case Kind::folder:
        return fail(dest + " is a folder; give the copy's file name, such as "
                    + (std::filesystem::path(dest) / "staff.db").string());
    case Kind::unreachable:
        if (there.error != ENOTDIR)
            return fail("cannot reach " + dest + ": " + std::strerror(there.error));
        break;
    default:
        return fail(dest + " already exists; refusing to overwrite it");
    }
    const std::string folder = folderOf(dest);
    const Found where = look(folder);
    if (where.kind == Kind::missing)
        return fail("cannot create " + dest + ": the folder " + folder + " does not exist");
    if (where.kind != Kind::folder)
        return fail("cannot create " + dest + ": " + folder + " is not a folder");
    if (const int refusal = writeRefusal(folder))
        return fail("cannot create " + dest + ": the folder " + folder + " is not writable ("
                    + std::strerror(refusal) + ")");
    // Killed backups each left a full-size copy that nothing else would ever remove.
    clearLeftovers(folder, "backup");
    if (const std::string problem = storeContentProblem(db); !problem.empty())
        return fail(problem);

    // The group may read a backup to restore it; nobody else may read the staff's records in it.
    TempFile temp(dest, "backup", 0640);
    if (const int error = temp.create())
        return fail("cannot create " + dest + ": cannot make a file in the folder " + folder + " ("
                    + std::strerror(error) + ")");
    if (const std::string problem = copyStore(db, temp.name()); !problem.empty())
        return fail(problem + "; nothing was created");

    std::string counts;
    {
        Handle copy(temp.name());
        // The copy is a page-for-page image of one moment, so the structural check finds a torn or damaged
        // copy in time that grows with the file; the full check's index look-ups grow faster (check has it).
        // Read through a memory map: the copy is this run's own file, which nobody else writes or shortens.
        copy.rows("pragma mmap_size = 4294967296");
        const auto verdict = copy.rows("pragma quick_check");
        if (copy.code() != SQLITE_OK)
            return fail("cannot read the copy back: " + copy.message() + "; nothing was created");
        if (verdict != std::vector<std::string>{"ok"})
            return fail("the copy fails the structural check (" + verdict.front() + "); nothing was created");
        const auto n = copy.rows("select (select count(*) from staff), (select count(*) from logs_time_io)");
        if (n.size() == 2)
            counts = " (" + n[0] + " employees, " + n[1] + " history rows)";
    }

    const Move move = moveIntoPlace(temp, dest, false);
    switch (move.placed) {
    case Placed::done:
        break;
    case Placed::taken:
        return fail(dest + " already exists (it appeared while the copy was being made); refusing to overwrite it");
    case Placed::failed:
        return fail("cannot move the copy into place as " + dest + ": " + move.reason + "; nothing was created");
    }
    std::cout << "Copied " << db << " to " << dest << counts << ".\n";
    return ok;
}

namespace {

struct TableShape
{
    const char* name;
    std::vector<std::string> columns;
};

const TableShape tables[] = {
    {"staff", {"id", "name", "dept"}},
    {"time_io", {"id", "date_in", "time_in", "date_out", "time_out", "remarks"}},
    {"logs_time_io", {"id", "date_in", "time_in", "date_out", "time_out", "remarks"}},
    {"holi", {"id", "name", "date1"}},
    {"config", {"id", "key", "value"}},
    {"temp", {"id", "days", "hours", "othours", "holihours", "otpay", "regpay", "holipay", "totalpay"}},
};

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

/// A store-wide rule: the query gives one label per row that breaks it.
struct Invariant
{
    std::vector<const char*> needs; // tables the query reads
    const char* sql;
    const char* one;  // what is wrong, for one row
    const char* many; // the same for several
};

const Invariant invariants[] = {
    {{"staff", "time_io"},
     "select s.id from staff s where not exists (select 1 from time_io t where t.id = s.id) order by s.id",
     "employee has no open record in time_io", "employees have no open record in time_io"},
    {{"time_io"},
     "select id || ' (' || count(*) || ' records)' from time_io group by id having count(*) > 1 order by id",
     "employee has more than one open record in time_io", "employees have more than one open record in time_io"},
    {{"staff", "time_io"},
     "select t.id from time_io t where not exists (select 1 from staff s where s.id = t.id) order by t.id",
     "open record in time_io has no employee", "open records in time_io have no employee"},
    {{"logs_time_io"},
     "select id || ' out ' || coalesce(date_out, '') || ' ' || coalesce(time_out, '') from logs_time_io"
     " where (coalesce(date_out, '') <> '' or coalesce(time_out, '') <> '')"
     " and (coalesce(date_in, '') = '' or coalesce(time_in, '') = '') order by rowid",
     "history row in logs_time_io has a sign-out but no sign-in",
     "history rows in logs_time_io have a sign-out but no sign-in"},
};

const char* const signOutFirstOne = "history row in logs_time_io signs out before it signs in";
const char* const signOutFirstMany = "history rows in logs_time_io sign out before they sign in";

/// History rows whose sign-out comes before their sign-in in real time, as the payroll reads them (the
/// clock was set back between the two); the payroll pays them nothing. Read row by row: the history is long.
std::vector<std::string> signOutsBeforeSignIns(sqlite3* db, int& code)
{
    sqlite3_stmt* stmt = nullptr;
    code = sqlite3_prepare_v2(db,
                              "select id, date_in, time_in, date_out, time_out from logs_time_io"
                              " where coalesce(date_out, '') <> '' order by rowid",
                              -1, &stmt, nullptr);
    const auto cell = [&stmt](int c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        return std::string(text != nullptr ? text : "");
    };
    payroll::LocalTime clock;
    std::vector<std::string> labels;
    while (code == SQLITE_OK) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            code = rc;
            break;
        }
        const auto span = payroll::recordSpan(clock, cell(1), cell(2), cell(3), cell(4));
        if (span && span->end < span->start)
            labels.push_back(cell(0) + " in " + cell(1) + " " + cell(2) + " out " + cell(3) + " " + cell(4));
    }
    sqlite3_finalize(stmt);
    return labels;
}

}

int check(const Options& options)
{
    const std::string& db = options.db;
    if (const std::string problem = storeFileProblem(db); !problem.empty())
        return fail(problem);
    Handle store(db);
    if (store.code() != SQLITE_OK)
        return fail("cannot open " + db + ": " + store.message());
    // One snapshot for every query, so a punch made meanwhile cannot look like a broken rule.
    store.rows("begin");
    store.rows("select count(*) from sqlite_master");
    if (store.code() != SQLITE_OK)
        return fail(store.code() == SQLITE_NOTADB ? db + " is not an Ostrel store"
                                                  : "cannot read " + db + ": " + store.message());

    std::vector<std::string> problems;
    const auto integrity = store.rows("pragma integrity_check");
    if (store.code() != SQLITE_OK)
        problems.push_back("the integrity check cannot run: " + store.message());
    else if (integrity != std::vector<std::string>{"ok"})
        for (const auto& line : integrity)
            problems.push_back("integrity check: " + line);

    std::vector<std::string> present;
    for (const auto& table : tables) {
        const auto columns = store.rows("select name from pragma_table_info(?)", {table.name});
        if (store.code() != SQLITE_OK) {
            problems.push_back(std::string("cannot read the columns of the table ") + table.name + ": "
                               + store.message());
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
            const auto n = store.rows("select count(*) from config where key = ?", {key});
            if (store.code() != SQLITE_OK)
                problems.push_back("cannot read the settings: " + store.message());
            else if (n.front() == "0")
                problems.push_back(std::string("the setting '") + key + "' is missing from config");
            else if (n.front() != "1")
                problems.push_back(std::string("the setting '") + key + "' is in config " + n.front() + " times");
        }
    }
    for (const auto& rule : invariants) {
        bool readable = true;
        for (const char* table : rule.needs)
            readable = readable && has(table);
        if (!readable)
            continue;
        const auto rows = store.rows(rule.sql);
        if (store.code() != SQLITE_OK)
            problems.push_back(std::string("cannot check that no ") + rule.one + ": " + store.message());
        else if (!rows.empty())
            problems.push_back(std::to_string(rows.size()) + " " + (rows.size() == 1 ? rule.one : rule.many) + ": "
                               + listed(rows));
    }
    if (has("logs_time_io")) {
        int code = SQLITE_OK;
        const auto rows = signOutsBeforeSignIns(store.get(), code);
        if (code != SQLITE_OK)
            problems.push_back(std::string("cannot check that no ") + signOutFirstOne + ": " + store.message());
        else if (!rows.empty())
            problems.push_back(std::to_string(rows.size()) + " "
                               + (rows.size() == 1 ? signOutFirstOne : signOutFirstMany) + ": " + listed(rows));
    }
    std::string counts;
    if (has("staff") && has("logs_time_io")) {
        const auto n = store.rows("select (select count(*) from staff), (select count(*) from logs_time_io)");
        if (n.size() == 2)
            counts = " (" + n[0] + " employees, " + n[1] + " history rows)";
    }
    store.rows("rollback");

    if (problems.empty()) {
        std::cout << db << ": no problem found" << counts << ".\n";
        return ok;
    }
    for (const auto& p : problems)
        std::cerr << "ostrel-setup: " << db << ": " << p << "\n";
    std::cerr << "ostrel-setup: " << db << ": " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
              << " found\n";
    return refused;
}

}
