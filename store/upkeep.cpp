#include "store/upkeep.h"

#include "store/connection.h"
#include "store/db.h"
#include "store/store_zone.h"
#include "domain/payroll_time.h"

#include <sqlite3.h>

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
    // One step copies every page under one read transaction, so no commit can slip in halfway.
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

int quickCheck(Connection& connection, std::vector<std::string>& lines)
{
    // A memory map reads quickest, and is safe only while nobody else writes or shortens the file.
    connection.run("pragma mmap_size = 4294967296");
    return connection.run("pragma quick_check", {}, &lines);
}

int integrityCheck(Connection& connection, std::vector<std::string>& lines)
{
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

}
