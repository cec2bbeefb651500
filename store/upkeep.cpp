#include "store/upkeep.h"

#include "store/connection.h"
#include "store/engines/engine.h"
#include "store/db.h"
#include "domain/payroll_time.h"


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
    return connection.session().checkpoint(blocked);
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
    const engine::Backup copied = from.session().backupInto(to.session(), patience);
    switch (copied.step) {
    case engine::Backup::Step::done:
        return {};
    case engine::Backup::Step::start:
        return {Step::start, copied.code, copied.message};
    case engine::Backup::Step::locked:
        return {Step::locked, copied.code, copied.message};
    case engine::Backup::Step::copy:
        break;
    }
    return {Step::copy, copied.code, copied.message};
}

int quickCheck(Connection& connection, std::vector<std::string>& lines)
{
    if (!connection.isOpen())
        return connection.openCode();
    return connection.session().check(true, lines);
}

int integrityCheck(Connection& connection, std::vector<std::string>& lines)
{
    if (!connection.isOpen())
        return connection.openCode();
    return connection.session().check(false, lines);
}

int readTableList(Connection& connection)
{
    if (!connection.isOpen())
        return connection.openCode();
    return connection.run(connection.session().tableList());
}

int countRows(Connection& connection, std::string& employees, std::string& historyRows)
{
    std::vector<std::string> n;
    const int code = connection.run("select (select count(*) from staff), (select count(*) from logs_time_io)", {}, &n);
    if (code == 0 && n.size() == 2) {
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
    if (!connection.isOpen())
        return connection.openCode();
    return connection.run(connection.session().tableColumns(), {table}, &columns);
}

int settingRows(Connection& connection, const std::string& key, std::string& count)
{
    std::vector<std::string> n;
    const int code = connection.run("select count(*) from config where key = ?", {key}, &n);
    if (code == 0 && !n.empty())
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
    // Read row by row: the history is long.
    Statement rows(connection, "select id, date_in, time_in, date_out, time_out from logs_time_io"
                               " where coalesce(date_out, '') <> '' order by rowid");
    payroll::LocalTime clock;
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
