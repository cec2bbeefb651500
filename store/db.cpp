#include "db.h"

#include "connection.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <utility>

SQLiteDB::SQLiteDB(std::string dbName) : dbName(std::move(dbName)) {}

SQLiteDB::~SQLiteDB() = default;

int SQLiteDB::exe(std::string sql, std::vector<std::string> params)
{
    return exe(std::move(sql), true, std::move(params));
}

int SQLiteDB::exe(std::string sql, std::initializer_list<const char*> params)
{
    return exe(std::move(sql), true, std::vector<std::string>(params.begin(), params.end()));
}

int SQLiteDB::exe(std::string sql, bool refresh, std::vector<std::string> params)
{
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        if (refresh)
            results.clear();
        return resultCode;
    }

    db = connection.handle();
    rawResult.clear();
    resultCode = connection.run(sql, params, &rawResult);
    nColumn = 0;
    nRow = 0;
    if (refresh) {
        results.clear();
        if (resultCode == 0)
            results.swap(rawResult);
    }
    rawResult.clear();
    db = nullptr;
    return resultCode;
}

void SQLiteDB::getStaffInfo(std::string id)
{
    exe("select * from staff where id = ?", {std::move(id)});
}

void SQLiteDB::setOpenRecord(const std::vector<std::string>& row)
{
    if (row.size() >= 5) {
        dateIn = row[1];
        timeIn = row[2];
        dateOut = row[3];
        timeOut = row[4];
    } else {
        dateIn.clear();
        timeIn.clear();
        dateOut.clear();
        timeOut.clear();
    }
}

void SQLiteDB::updateTimeDate(std::string id)
{
    static const char* readOpenRecord = "select * from time_io where id = ?";

    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        setOpenRecord({});
        return;
    }

    int status = 0;
    {
        // The read, the decision and both writes are one fact: all of it happens or none.
        store::Transaction transaction(connection);
        resultCode = transaction.beginCode();
        if (resultCode != 0)
            return;

        std::vector<std::string> record;
        resultCode = connection.run(readOpenRecord, {id}, &record);
        if (resultCode != 0 || record.size() < 6) {
            setOpenRecord({});
            return;
        }

        const std::string& dIn = record[1];
        const std::string& tIn = record[2];
        const std::string& dOut = record[3];
        const std::string& tOut = record[4];
        const bool empty = dIn.empty() && tIn.empty() && dOut.empty() && tOut.empty();
        const bool closed = !dIn.empty() && !tIn.empty() && !dOut.empty() && !tOut.empty();
        const bool open = !dIn.empty() && !tIn.empty() && dOut.empty() && tOut.empty();
        if (!empty && !closed && !open) {
            setOpenRecord(record);
            return;
        }

        // One clock reading for the open record and the history row.
        std::vector<std::string> now;
        resultCode = connection.run("select date('now','localtime'), time('now','localtime')", {}, &now);
        if (resultCode != 0 || now.size() != 2)
            return;
        const std::string& date = now[0];
        const std::string& time = now[1];

        if (open) {
            resultCode = connection.run("update time_io set time_out = ?, date_out = ? where id = ?",
                                        {time, date, id});
            if (resultCode == 0)
                resultCode = connection.run("insert into logs_time_io values (?, ?, ?, ?, ?, '')",
                                            {id, dIn, tIn, date, time});
            status = 2;
        } else {
            resultCode = connection.run(
                "update time_io set time_out = '', date_out = '', time_in = ?, date_in = ? where id = ?",
                {time, date, id});
            if (resultCode == 0)
                resultCode = connection.run("insert into logs_time_io values (?, ?, ?, '', '', '')",
                                            {id, date, time});
            status = 1;
        }
        if (resultCode == 0)
            resultCode = transaction.commit();
        if (resultCode != 0)
            return;
    }

    punchStatus = status;
    std::vector<std::string> record;
    if (connection.run(readOpenRecord, {id}, &record) == 0)
        setOpenRecord(record);
}

bool SQLiteDB::isAdminPWValid(std::string typed)
{
    exe("select * from config where key = 'adminpw'");
    if (results.size() < 3)
        return false;

    const std::string& stored = results[2];
    char hash[crypto_pwhash_STRBYTES] = {};
    if (stored.empty() || stored.size() >= sizeof hash)
        return false;
    std::memcpy(hash, stored.data(), stored.size());
    if (sodium_init() < 0)
        return false;
    return crypto_pwhash_str_verify(hash, typed.data(), typed.size()) == 0;
}

void SQLiteDB::setAdminPW(std::string newPassword)
{
    char hash[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0
        || crypto_pwhash_str(hash, newPassword.data(), newPassword.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                             crypto_pwhash_MEMLIMIT_INTERACTIVE)
               != 0) {
        resultCode = -1;
        return;
    }
    sodium_memzero(newPassword.data(), newPassword.size());
    exe("update config set value = ? where key = 'adminpw'", {std::string(hash)});
}

namespace {

/// Leading blanks, an optional sign, then digits up to the first other character; no digits give 0.
int parseLevel(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

}

int SQLiteDB::getSysPolicyLevel()
{
    exe("select * from config where key='syspolicy'");
    if (results.size() < 3)
        return 0;
    return parseLevel(results[2]);
}

void SQLiteDB::setSysPolicyLevel(std::string level)
{
    exe("update config set value = ? where key = 'syspolicy'", {std::move(level)});
}

namespace {

/// The history column a date range applies to; null for a field number that names none.
const char* dateColumn(int dateField)
{
    switch (dateField) {
    case 0:
        return "date_in";
    case 1:
        return "date_out";
    default:
        return nullptr;
    }
}

}

bool SQLiteDB::isIDValid(std::string id)
{
    getStaffInfo(std::move(id));
    return results.size() == 3;
}

void SQLiteDB::getDeptList()
{
    exe("select distinct dept from staff order by dept asc");
}

void SQLiteDB::getLogsTimeDate(std::string id, std::string fromDate, std::string toDate, int dateField)
{
    const char* column = dateColumn(dateField);
    if (column == nullptr) {
        // No column to compare: the query cannot be formed, so it answers nothing.
        results.clear();
        resultCode = SQLITE_ERROR;
        return;
    }
    // Ordered by rowid so the punches come in the order they were written whichever index is used.
    exe(std::string("select * from logs_time_io where id = ? and ") + column
            + " between ? and ? order by rowid",
        {std::move(id), std::move(fromDate), std::move(toDate)});
}

void SQLiteDB::getLogsTimeDate(std::string /*unused*/, std::string fromDate, std::string toDate, int dateField,
                               std::string dept)
{
    const char* column = dateColumn(dateField);
    if (column == nullptr) {
        results.clear();
        resultCode = SQLITE_ERROR;
        return;
    }
    exe(std::string("select staff.name, staff.dept, time_io.date_in, time_io.time_in, time_io.date_out, "
                    "time_io.time_out, time_io.remarks from time_io join staff on time_io.id = staff.id "
                    "where staff.dept = ? and time_io.")
            + column + " between ? and ? order by time_io.rowid",
        {std::move(dept), std::move(fromDate), std::move(toDate)});
}

void SQLiteDB::addStaff(std::string id, std::string dept, std::string name)
{
    results.clear();
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode))
        return;

    // The staff row and its open record are one fact: a refused duplicate must leave no stray open record.
    store::Transaction transaction(connection);
    resultCode = transaction.beginCode();
    if (resultCode == 0)
        resultCode = connection.run("insert into staff values (?, ?, ?)", {id, name, dept});
    if (resultCode == 0)
        resultCode = connection.run("insert into time_io values (?, '', '', '', '', '')", {id});
    if (resultCode == 0)
        resultCode = transaction.commit();
}

void SQLiteDB::updateStaff(std::string newId, std::string name, std::string dept, std::string oldId)
{
    results.clear();
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode))
        return;

    // The open record and the history follow the ID, or the employee could no longer punch or be paid.
    store::Transaction transaction(connection);
    resultCode = transaction.beginCode();
    if (resultCode != 0)
        return;

    std::vector<std::string> rows;
    resultCode = connection.run("select id from staff where id = ?", {oldId}, &rows);
    if (resultCode != 0 || rows.empty())
        return;
    if (newId != oldId) {
        rows.clear();
        resultCode = connection.run("select id from staff where id = ?", {newId}, &rows);
        if (resultCode != 0)
            return;
        if (!rows.empty()) {
            resultCode = SQLITE_CONSTRAINT; // another employee holds that ID
            return;
        }
    }

    resultCode = connection.run("update staff set id = ?, name = ?, dept = ? where id = ?",
                                {newId, name, dept, oldId});
    if (resultCode == 0 && newId != oldId)
        resultCode = connection.run("update time_io set id = ? where id = ?", {newId, oldId});
    if (resultCode == 0 && newId != oldId)
        resultCode = connection.run("update logs_time_io set id = ? where id = ?", {newId, oldId});
    if (resultCode == 0)
        resultCode = transaction.commit();
}

void SQLiteDB::deleteStaff(std::string id, bool alsoHistory)
{
    results.clear();
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode))
        return;

    store::Transaction transaction(connection);
    resultCode = transaction.beginCode();
    if (resultCode == 0)
        resultCode = connection.run("delete from staff where id = ?", {id});
    if (resultCode == 0)
        resultCode = connection.run("delete from time_io where id = ?", {id});
    if (resultCode == 0 && alsoHistory)
        resultCode = connection.run("delete from logs_time_io where id = ?", {id});
    if (resultCode == 0)
        resultCode = transaction.commit();
}

void SQLiteDB::massAddStaff(std::vector<std::string> cells)
{
    // Each employee stands alone: a refused one is skipped and the walk goes on.
    for (size_t i = 0; i + 3 <= cells.size(); i += 3)
        addStaff(cells[i], cells[i + 2], cells[i + 1]);
}

void SQLiteDB::massDeleteStaff(std::vector<std::string> ids, bool alsoHistory)
{
    for (auto& id : ids)
        deleteStaff(std::move(id), alsoHistory);
}

void SQLiteDB::getHolidayDates()
{
    exe("select * from holi");
}

void SQLiteDB::insertHolidayDate(std::string name, std::string date)
{
    exe("insert into holi (name, date1) values (?, ?)", {std::move(name), std::move(date)});
}

void SQLiteDB::updateHolidayDate(std::string oldName, std::string oldDate, std::string newName, std::string newDate)
{
    exe("update holi set name = ?, date1 = ? where name = ? and date1 = ?",
        {std::move(newName), std::move(newDate), std::move(oldName), std::move(oldDate)});
}

void SQLiteDB::deleteHolidayDate(std::string date, std::string name)
{
    exe("delete from holi where date1 = ? and name = ?", {std::move(date), std::move(name)});
}

void SQLiteDB::massAddHoliDates(std::vector<std::string> cells)
{
    for (size_t i = 0; i + 2 <= cells.size(); i += 2)
        insertHolidayDate(cells[i], cells[i + 1]);
}

void SQLiteDB::deleteAllHoliDates()
{
    exe("delete from holi");
}

void SQLiteDB::deleteLogs()
{
    exe("delete from logs_time_io");
}

void SQLiteDB::resetTimeIO()
{
    exe("update time_io set time_out='', date_out='', time_in='', date_in=''");
}

void SQLiteDB::resetTimeIO(std::string id)
{
    exe("update time_io set time_out='', date_out='', time_in='', date_in='' where id = ?", {std::move(id)});
}
