/*
 * Looks after a store as a whole: recognises one, copies and restores it, and searches it for
 * damage, missing tables, broken rules and unusable text. The searches for bad rows return the
 * engine's code and append a label per finding to the caller's vector, so an OK code with new
 * labels means that the search ran and found something. What differs between engines, such as
 * backups, checkpoints and catalog queries, goes through connection.session(), which is used only
 * once the connection is known to be open. Other checks run their SQL directly on the connection.
 */
#include "store/upkeep.h"

#include "store/connection.h"
#include "store/engines/engine.h"
#include "store/db.h"
#include "domain/cleantext.h"
#include "store/store_zone.h"
#include "domain/payroll_time.h"

#include <sqlite3.h>

namespace store {

bool isStore(const std::string& fileName, int& code)
{
    SQLiteDB db(fileName);
    code = db.exe("select value from config where key = 'adminpw'");
    // Code 0 with a false answer means the read worked but did not give exactly one value; any
    // other code means the read itself failed.
    return code == 0 && db.results.size() == 1;
}

int checkpoint(const std::string& fileName, bool& blocked)
{
    // Cleared first, so a store that does not open is not reported as held up by a reader.
    blocked = false;
    Connection connection(fileName);
    int code = 0;
    if (!connection.checkOpen(code))
        return code;
    return connection.session().checkpoint(blocked);
}

namespace {

/// A copy between two open stores as the engine made it.
CopyOutcome outcomeOf(const engine::Backup& copied)
{
    using Step = CopyOutcome::Step;
    switch (copied.step) {
    case engine::Backup::Step::done:
        // A finished copy carries the defaults: step done, code 0 and no message.
        return {};
    case engine::Backup::Step::start:
        return {Step::start, copied.code, copied.message};
    case engine::Backup::Step::locked:
        return {Step::locked, copied.code, copied.message};
    case engine::Backup::Step::copy:
        // The copy step shares the return below, so a value outside the enum is reported as a
        // failed copy, not as a finished one.
        break;
    }
    return {Step::copy, copied.code, copied.message};
}

}

CopyOutcome copyStore(const std::string& source, const std::string& dest, std::chrono::seconds patience)
{
    using Step = CopyOutcome::Step;
    Connection from(source);
    // The source is tried first: when it does not open, dest is not touched at all.
    if (!from.isOpen())
        return {Step::openSource, from.openCode(), from.errorMessage()};
    Connection to(dest);
    if (!to.isOpen())
        return {Step::openCopy, to.openCode(), to.errorMessage()};
    return outcomeOf(from.session().backupInto(to.session(), patience));
}

CopyOutcome restoreStore(Connection& source, Connection& dest, std::chrono::seconds patience)
{
    using Step = CopyOutcome::Step;
    if (!source.isOpen())
        return {Step::openSource, source.openCode(), source.errorMessage()};
    if (!dest.isOpen())
        return {Step::openCopy, dest.openCode(), dest.errorMessage()};
    // Here the destination's session does the work, the other way round from copyStore. Both
    // connections stay the caller's and remain open afterwards.
    return outcomeOf(dest.session().restoreFrom(source.session(), patience));
}

int integrityCheck(Connection& connection, std::vector<std::string>& lines)
{
    if (!connection.isOpen())
        return connection.openCode();
    return connection.session().check(lines);
}

int readTableList(Connection& connection)
{
    if (!connection.isOpen())
        return connection.openCode();
    // The rows are not collected, because only whether the catalog can be read matters here.
    return connection.run(connection.session().tableList());
}

int countRows(Connection& connection, std::string& employees, std::string& historyRows)
{
    std::vector<std::string> n;
    // One statement takes both counts, so they describe the same state of the store even while
    // others write. The caller's strings change only when both numbers arrive.
    const int code = connection.run("select (select count(*) from staff), (select count(*) from logs_time_io)", {}, &n);
    if (code == 0 && n.size() == 2) {
        employees = n[0];
        historyRows = n[1];
    }
    return code;
}

const std::vector<TableShape>& tableShapes()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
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
    if (!connection.isOpen())
        return connection.openCode();
    // The table's name is bound as a value, not pasted into the SQL, so quotes in it do no harm.
    return connection.run(connection.session().tableColumns(), {table}, &columns);
}

int settingRows(Connection& connection, const std::string& key, std::string& count)
{
    std::vector<std::string> n;
    const int code = connection.run("select count(*) from config where key = ?", {key}, &n);
    // count(*) gives a row even when no config row has the key, so a missing key reads "0" and a
    // doubled one "2". After a failure count is left as it was.
    if (code == 0 && !n.empty())
        count = n.front();
    return code;
}

namespace {

// The two fields must be kept in step: tablesRead hands out tables by itself, so a table added to
// sql has to be added there too.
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
    // An ID with three open records gives the label "1001 (3 records)".
    static const RuleQuery oneOpenRecordEach = {
        {"time_io"},
        "select id || ' (' || count(*) || ' records)' from time_io group by id having count(*) > 1 order by id"};
    static const RuleQuery openRecordHasEmployee = {
        {"staff", "time_io"},
        "select t.id from time_io t where not exists (select 1 from staff s where s.id = t.id) order by t.id"};
    // A sign-out with only its date or only its time already counts, and so does a sign-in that
    // lacks either half. coalesce makes NULL the same as empty; without it in the label, one NULL
    // would turn the whole label into NULL.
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
    // Each rule's query selects a single column, so the cells that run collects are the labels
    // themselves.
    return connection.run(queryOf(rule).sql, {}, &labels);
}

int signOutsBeforeSignIns(Connection& connection, std::vector<std::string>& labels)
{
    std::string zoneName;
    std::shared_ptr<const payroll::TimeZone> zone;
    // Without a usable zone no real times can be worked out, so the check ends with the error and
    // adds no labels.
    if (const int rc = workplaceZone(connection, zoneName, zone); rc != SQLITE_OK)
        return rc;
    // Read row by row: the history is long.
    Statement rows(connection, "select id, date_in, time_in, date_out, time_out from logs_time_io"
                               " where coalesce(date_out, '') <> '' order by rowid");
    payroll::LocalTime clock(zone);
    while (rows.step()) {
        const auto span = payroll::recordSpan(clock, rows.text(1), rows.text(2), rows.text(3), rows.text(4));
        // The two moments are compared, not the texts. A record in at 17:00:00 and out at 08:00:00
        // on the same day is labelled "1001 in 2026-03-02 17:00:00 out 2026-03-02 08:00:00"; equal
        // moments pass, and a row that yields no span is passed over.
        if (span && span->end < span->start)
            labels.push_back(std::string(rows.text(0)) + " in " + std::string(rows.text(1)) + " "
                             + std::string(rows.text(2)) + " out " + std::string(rows.text(3)) + " "
                             + std::string(rows.text(4)));
    }
    // The loop also ends when a read fails, so the code must be checked before the labels are
    // taken as complete.
    return rows.code();
}

namespace {

// columns must name the cells of read from the second one on, in the same order, because
// uncleanCells pairs them by position. A key that is also a text column is therefore selected
// twice.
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
                // Cell 0 is the row's key, so column c is found in cell c + 1: in time_io, c = 1
                // is date_in, read from cell 2.
                const cleantext::Fault fault = cleantext::faultOf(rows.text(static_cast<int>(c) + 1));
                // The key goes through shown because it may itself be the faulty cell.
                if (fault != cleantext::Fault::none)
                    labels.push_back(std::string(table.name) + " " + table.keyName + " "
                                     + cleantext::shown(rows.text(0)) + " column " + table.columns[c] + " "
                                     + cleantext::describe(fault));
            }
        }
        // The first table that cannot be read to its end stops the check; labels found so far
        // stay, and later tables are not looked at.
        if (rows.code() != SQLITE_OK)
            return rows.code();
    }
    return SQLITE_OK;
}

int triggersOf(Connection& connection, std::vector<std::string>& names)
{
    if (!connection.isOpen())
        return connection.openCode();
    const char* list = connection.session().triggerList();
    // An engine without a trigger query counts as having none to report: the result is OK and
    // names stays as it was.
    return list == nullptr ? SQLITE_OK : connection.run(list, {}, &names);
}

int hasTable(Connection& connection, const std::string& name, bool& has)
{
    std::vector<std::string> n;
    const int rc = connection.isOpen() ? connection.run(connection.session().tableCount(), {name}, &n)
                                       : connection.openCode();
    // has is set on every path and is false after a failure too, so only the returned code tells a
    // missing table from an unanswered question.
    has = rc == SQLITE_OK && n.size() == 1 && n[0] != "0";
    return rc;
}

int impossibleHolidays(Connection& connection, std::vector<std::string>& labels)
{
    Statement rows(connection, "select name, date1 from holi order by id");
    while (rows.step()) {
        // A holiday named Picnic on 02-30 gives the label 'Picnic' on '02-30'.
        if (!cleantext::isMonthDay(rows.text(1)))
            labels.push_back("'" + cleantext::shown(rows.text(0)) + "' on '" + cleantext::shown(rows.text(1)) + "'");
    }
    return rows.code();
}

}
