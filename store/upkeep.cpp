#include "store/upkeep.h"

#include "store/connection.h"
#include "store/db.h"
#include "domain/cleantext.h"
#include "store/store_zone.h"
#include "domain/payroll_time.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace store {

bool isStore(const std::string& fileName, int& code)
{
    SQLiteDB db(fileName);
    code = db.exe("select value from config where key = 'adminpw'");
    return code == 0 && db.results.size() == 1;
}

int checkpoint(const std::string& fileName, bool& blocked)
{
    blocked = false;
    Connection connection(fileName);
    int code = 0;
    if (!connection.checkOpen(code))
        return code;
    std::vector<std::string> rows;
    code = connection.run("pragma wal_checkpoint(TRUNCATE)", {}, &rows);
    // Its first cell is 1 when a reader kept the checkpoint from going through.
    blocked = code == SQLITE_OK && (rows.empty() || rows[0] != "0");
    return code;
}

namespace {

/// Steps a backup to its end as one step, so no commit on the source can slip in halfway, trying again
/// while the other side is locked, up to patience.
CopyOutcome stepBackup(sqlite3_backup* backup, std::chrono::seconds patience)
{
    using Step = CopyOutcome::Step;
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < giveUp);
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return {rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? Step::locked : Step::copy, rc, sqlite3_errstr(rc)};
    if (finish != SQLITE_OK)
        return {Step::copy, finish, sqlite3_errstr(finish)};
    return {};
}

}

CopyOutcome copyStore(const std::string& source, const std::string& dest, std::chrono::seconds patience)
{
    using Step = CopyOutcome::Step;
    Connection from(source);
    if (!from.isOpen())
        return {Step::openSource, from.openCode(), from.errorMessage()};
    Connection to(dest);
    if (!to.isOpen())
        return {Step::openCopy, to.openCode(), to.errorMessage()};
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (backup == nullptr)
        return {Step::start, sqlite3_errcode(to.handle()), to.errorMessage()};
    return stepBackup(backup, patience);
}

CopyOutcome restoreStore(Connection& source, Connection& dest, std::chrono::seconds patience)
{
    using Step = CopyOutcome::Step;
    if (!source.isOpen() || source.handle() == nullptr)
        return {Step::openSource, source.openCode(), source.errorMessage()};
    if (!dest.isOpen() || dest.handle() == nullptr)
        return {Step::openCopy, dest.openCode(), dest.errorMessage()};
    // A store in WAL mode takes only pages of its own size.
    std::vector<std::string> sizes;
    if (source.run("pragma page_size", {}, &sizes) == SQLITE_OK && dest.run("pragma page_size", {}, &sizes) == SQLITE_OK
        && sizes.size() == 2 && sizes[0] != sizes[1])
        return {Step::start, SQLITE_MISMATCH,
                "the backup's pages are of " + sizes[0] + " bytes and the store's of " + sizes[1]
                    + " (copy it into a new store with 'ostrel-setup copy' instead)"};
    // Through dest's own pager and locks: the pages go into its WAL as one commit, so no connection of any
    // program reads a file that changed beneath it, and a failure leaves dest as it was.
    sqlite3_backup* backup = sqlite3_backup_init(dest.handle(), "main", source.handle(), "main");
    if (backup == nullptr)
        return {Step::start, sqlite3_errcode(dest.handle()), dest.errorMessage()};
    return stepBackup(backup, patience);
}

int integrityCheck(Connection& connection, std::vector<std::string>& lines)
{
    std::vector<std::string> size;
    int rc = connection.run("select page_count * page_size from pragma_page_count, pragma_page_size", {}, &size);
    if (rc != SQLITE_OK)
        return rc;
    const long long bytes = size.empty() ? 0 : std::atoll(size.front().c_str());
    // The index look-ups jump about the file; with every page cached each is read once.
    const long long kib = std::min(bytes, fullCheckCacheBytes) / 1024 + 2048;
    rc = connection.run("pragma cache_size = -" + std::to_string(kib));
    if (rc != SQLITE_OK)
        return rc;
    return connection.run("pragma integrity_check", {}, &lines);
}

int readTableList(Connection& connection)
{
    if (connection.onServer())
        return connection.run("select count(*) from information_schema.tables");
    return connection.run("select count(*) from sqlite_master");
}

int countRows(Connection& connection, std::string& employees, std::string& historyRows)
{
    std::vector<std::string> n;
    const int code = connection.run("select (select count(*) from staff), (select count(*) from logs_time_io)", {}, &n);
    if (code == SQLITE_OK && n.size() == 2) {
        employees = n[0];
        historyRows = n[1];
    }
    return code;
}

const std::vector<TableShape>& tableShapes()
{
    static const std::vector<TableShape> shapes = {
        {"staff", {"id", "name", "dept"}},
        {"time_io", {"id", "date_in", "time_in", "date_out", "time_out", "remarks"}},
        {"logs_time_io", {"id", "date_in", "time_in", "date_out", "time_out", "remarks"}},
        {"holi", {"id", "name", "date1"}},
        {"config", {"id", "key", "value"}},
        {"temp", {"id", "days", "hours", "othours", "holihours", "otpay", "regpay", "holipay", "totalpay"}},
    };
    return shapes;
}

int tableColumns(Connection& connection, const std::string& table, std::vector<std::string>& columns)
{
    // A server's tables end in rowid, the order of writing that a file keeps unasked: not one of the columns.
    // The catalog, not the information schema, which hides the tables a role may not read.
    if (connection.onServer())
        return connection.run("select a.attname from pg_attribute a join pg_class c on c.oid = a.attrelid"
                              " where c.relnamespace = current_schema()::regnamespace and c.relname = ?"
                              " and a.attnum > 0 and not a.attisdropped and a.attname <> 'rowid' order by a.attnum",
                              {table}, &columns);
    return connection.run("select name from pragma_table_info(?)", {table}, &columns);
}

int settingRows(Connection& connection, const std::string& key, std::string& count)
{
    std::vector<std::string> n;
    const int code = connection.run("select count(*) from config where key = ?", {key}, &n);
    if (code == SQLITE_OK && !n.empty())
        count = n.front();
    return code;
}

namespace {

struct RuleQuery
{
    std::vector<std::string> tables;
    const char* sql;
};

const RuleQuery& queryOf(Rule rule)
{
    static const RuleQuery employeeHasOpenRecord = {
        {"staff", "time_io"},
        "select s.id from staff s where not exists (select 1 from time_io t where t.id = s.id) order by s.id"};
    static const RuleQuery oneOpenRecordEach = {
        {"time_io"},
        "select id || ' (' || count(*) || ' records)' from time_io group by id having count(*) > 1 order by id"};
    static const RuleQuery openRecordHasEmployee = {
        {"staff", "time_io"},
        "select t.id from time_io t where not exists (select 1 from staff s where s.id = t.id) order by t.id"};
    static const RuleQuery signOutHasSignIn = {
        {"logs_time_io"},
        "select id || ' out ' || coalesce(date_out, '') || ' ' || coalesce(time_out, '') from logs_time_io"
        " where (coalesce(date_out, '') <> '' or coalesce(time_out, '') <> '')"
        " and (coalesce(date_in, '') = '' or coalesce(time_in, '') = '') order by rowid"};
    switch (rule) {
    case Rule::employeeHasOpenRecord:
        return employeeHasOpenRecord;
    case Rule::oneOpenRecordEach:
        return oneOpenRecordEach;
    case Rule::openRecordHasEmployee:
        return openRecordHasEmployee;
    case Rule::signOutHasSignIn:
        break;
    }
    return signOutHasSignIn;
}

}

std::vector<std::string> tablesRead(Rule rule)
{
    return queryOf(rule).tables;
}

int ruleBreaches(Connection& connection, Rule rule, std::vector<std::string>& labels)
{
    return connection.run(queryOf(rule).sql, {}, &labels);
}

int signOutsBeforeSignIns(Connection& connection, std::vector<std::string>& labels)
{
    std::string zoneName;
    std::shared_ptr<const payroll::TimeZone> zone;
    if (const int rc = workplaceZone(connection, zoneName, zone); rc != SQLITE_OK)
        return rc;
    // Read row by row: the history is long.
    Statement rows(connection, "select id, date_in, time_in, date_out, time_out from logs_time_io"
                               " where coalesce(date_out, '') <> '' order by rowid");
    payroll::LocalTime clock(zone);
    while (rows.step()) {
        const auto span = payroll::recordSpan(clock, rows.text(1), rows.text(2), rows.text(3), rows.text(4));
        if (span && span->end < span->start)
            labels.push_back(std::string(rows.text(0)) + " in " + std::string(rows.text(1)) + " "
                             + std::string(rows.text(2)) + " out " + std::string(rows.text(3)) + " "
                             + std::string(rows.text(4)));
    }
    return rows.code();
}

namespace {

struct TextTable
{
    const char* name;
    const char* read;     // a row's key (the ID where it has one) and then its text columns
    const char* keyName;  // what the key is, in a label
    std::vector<const char*> columns;
};

// The rowid of a file's table; on a server the column of that name that keeps the order of writing.
const TextTable textTables[] = {
    {"staff", "select id, id, name, dept from staff order by rowid", "ID", {"id", "name", "dept"}},
    {"time_io", "select id, id, date_in, time_in, date_out, time_out, remarks from time_io order by rowid", "ID",
     {"id", "date_in", "time_in", "date_out", "time_out", "remarks"}},
    {"logs_time_io",
     "select rowid, id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid", "row",
     {"id", "date_in", "time_in", "date_out", "time_out", "remarks"}},
    {"holi", "select id, name, date1 from holi order by id", "row", {"name", "date1"}},
    {"config", "select key, key, value from config order by id", "key", {"key", "value"}},
};

}

int uncleanCells(Connection& connection, std::vector<std::string>& labels)
{
    for (const TextTable& table : textTables) {
        // Read row by row: the history is long.
        Statement rows(connection, table.read, Statement::Rows::many);
        while (rows.step()) {
            for (size_t c = 0; c < table.columns.size(); ++c) {
                const cleantext::Fault fault = cleantext::faultOf(rows.text(static_cast<int>(c) + 1));
                if (fault != cleantext::Fault::none)
                    labels.push_back(std::string(table.name) + " " + table.keyName + " "
                                     + cleantext::shown(rows.text(0)) + " column " + table.columns[c] + " "
                                     + cleantext::describe(fault));
            }
        }
        if (rows.code() != SQLITE_OK)
            return rows.code();
    }
    return SQLITE_OK;
}

int triggersOf(Connection& connection, std::vector<std::string>& names)
{
    if (connection.onServer())
        return SQLITE_OK;
    return connection.run("select name from sqlite_master where type = 'trigger' order by name", {}, &names);
}

int impossibleHolidays(Connection& connection, std::vector<std::string>& labels)
{
    Statement rows(connection, "select name, date1 from holi order by id");
    while (rows.step()) {
        if (!cleantext::isMonthDay(rows.text(1)))
            labels.push_back("'" + cleantext::shown(rows.text(0)) + "' on '" + cleantext::shown(rows.text(1)) + "'");
    }
    return rows.code();
}

}
