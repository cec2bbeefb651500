#pragma once

#include "store/failure.h"
#include "domain/shiftcheck.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace store {
class Connection;

/// The whole password hash text (as crypto_pwhash_str writes it) of typed under the algorithm, parameters and
/// salt of a stored hash, given as the text before its last '$'; empty when that text cannot be read.
std::string passwordHashFor(const std::string& typed, const std::string& setting);
}

/// The store's file, found by this relative name in each program's working directory.
inline constexpr const char* storeFileName = "staff.db";

/// punchStatus after a punch: nothing written yet, a sign-in, a sign-out.
inline constexpr int punchNotRecorded = 0;
inline constexpr int punchSignedIn = 1;
inline constexpr int punchSignedOut = 2;

/// resultCode of a write refused for its values: text that is not valid UTF-8 or holds a NUL byte, or a
/// holiday date that is no real MM-DD. The engine's code for a value of the wrong kind, as a server gives it.
inline constexpr int refusedValue = 20; // SQLITE_MISMATCH

/// Access to the store shared by the kiosk and the console: a store file, or a PostgreSQL server when
/// dbName is a connection URI (store::isServerName).
/// On a file every statement opens the file, runs and closes it again; nothing stays open between calls.
/// On a server each thread keeps one connection, checked before every use (see store::Connection).
/// Values from outside always go into statements as bound values. On a server, staff, time_io and
/// logs_time_io end in a rowid column: name the columns rather than select * from them.
class SQLiteDB
{
public:
    explicit SQLiteDB(std::string dbName);
    ~SQLiteDB();

    /// Runs one statement and replaces the result grid. Returns the engine's result code.
    int exe(std::string sql, std::vector<std::string> params = {});
    /// The same; with refresh false the result grid is left exactly as it was.
    int exe(std::string sql, bool refresh, std::vector<std::string> params = {});
    /// Keeps exe(sql, {"text"}) a bound value: without it a lone literal would convert to refresh.
    int exe(std::string sql, std::initializer_list<const char*> params);

    /// What resultCode stands for, in the store's own words.
    store::Failure failure() const { return store::failureOf(dbName, resultCode); }

    /// Writes every row of one statement to fileName as records of columns values, the bytes CSV::write
    /// gives for the statement's whole result, but row by row, so a table of any size needs little memory.
    /// The file appears whole or not at all: it is written under a hidden name beside fileName and then
    /// takes its name. False when the store could not be read (resultCode says why; no file is written)
    /// or the file could not be written (resultCode 0). The result grid is left as it was.
    /// With headerRow the file begins with a record of the column names (CSV::headerRow).
    bool exportCsv(std::string sql, std::string fileName, int columns, bool headerRow = false);

    /// The tables Export List writes.
    enum class Table { staff, timeIO, logsTimeIO };
    /// exportCsv of a whole table, every row with every column in its order.
    bool exportTable(Table table, std::string fileName, bool headerRow = false);

    // Staff look-up and punches.
    void getStaffInfo(std::string id);
    void updateTimeDate(std::string id);
    /// What the kiosk does on Enter: getStaffInfo, then updateTimeDate when the ID names an employee,
    /// with the same results, on one connection instead of two; except that within 60 seconds of the
    /// employee's last punch it writes nothing and leaves that punch's status and record again. Where the store
    /// punches through its own function (a server), a punchId is applied once: sent again, live or late, it
    /// writes nothing and reports the first result; elsewhere it is not used.
    void lookUpAndPunch(std::string id) { lookUpAndPunch(std::move(id), std::string()); }
    void lookUpAndPunch(std::string id, const std::string& punchId);
    /// A punch an entrance kept while the store was away, applied now as if made at scanStamp ("YYYY-MM-DD
    /// HH:MM:SS" in the store's time zone): lookUpAndPunch's results, with in or out and the repeat minute
    /// judged against the open record as it is now and at the scan's time. Refused (SQLITE_MISMATCH, nothing
    /// written) unless the scan time lies in the last 72 hours by the store's clock. A punchId applied before
    /// writes nothing and reports that punch's result again. A scan older than the employee's last stored punch
    /// writes nothing either (punchStatus punchNotRecorded) but is kept, like every late punch, in late_punches
    /// for the administrator. On a server only the store's own punch function takes late punches.
    void lookUpAndPunchLate(std::string id, const std::string& scanStamp, const std::string& punchId);

    // Staff and history queries.
    bool isIDValid(std::string id);
    void getDeptList();
    /// The staff rows of one department.
    void getDeptStaff(std::string dept);
    /// Each employee of one department with the open record, when its sign-in (dateField 0) or sign-out
    /// (dateField 1) date lies in the range: id, name, dept, then the record's five other columns.
    void getDeptOpenRecords(std::string dept, std::string fromDate, std::string toDate, int dateField);
    void getLogsTimeDate(std::string id, std::string fromDate, std::string toDate, int dateField);
    void getLogsTimeDate(std::string unused, std::string fromDate, std::string toDate, int dateField,
                         std::string dept);
    /// Add and Update take only clean text (see refusedValue); massAddStaff refuses such an item alone.
    void addStaff(std::string id, std::string dept, std::string name);
    void updateStaff(std::string newId, std::string name, std::string dept, std::string oldId);
    void deleteStaff(std::string id, bool alsoHistory);
    void massAddStaff(std::vector<std::string> cells);
    void massDeleteStaff(std::vector<std::string> ids, bool alsoHistory);

    // Holidays. Every write takes only a name of clean text and a real month and day, MM-DD (02-29 included);
    // anything else is refused with refusedValue and nothing is written.
    void getHolidayDates();
    void insertHolidayDate(std::string name, std::string date);
    void updateHolidayDate(std::string oldName, std::string oldDate, std::string newName, std::string newDate);
    void deleteHolidayDate(std::string date, std::string name);
    void massAddHoliDates(std::vector<std::string> cells);
    void deleteAllHoliDates();

    // Maintenance.
    void deleteLogs();
    void resetTimeIO();
    void resetTimeIO(std::string id);

    // Settings.
    bool isAdminPWValid(std::string typed);
    /// Refuses an empty text: nothing is written and resultCode is SQLITE_MISUSE.
    void setAdminPW(std::string newPassword);
    int getSysPolicyLevel();
    void setSysPolicyLevel(std::string level);

    // Payroll.
    void setCalPayDept(std::string dept);
    void setCalPayRounding(std::string places);
    void setCalPayOTHoli(bool otHoli);
    void calculatePay(std::string fromDate, std::string toDate, std::string regRate, std::string otRate,
                      std::string regHours);
    void calculatePay(std::string empId, std::string fromDate, std::string toDate, std::string regRate,
                      std::string otRate, std::string regHours);

    // Corrections of punches. A shift is named by its employee and its sign-in as stored: a completed
    // history row, or else the open record while it is open. Every change checks the shift it leaves,
    // writes the corrected stamps where the payroll and the kiosk read them, marks the history rows it
    // changed with "*" in remarks, and logs the old and the new stamps with the reason, all in one
    // transaction. An empty new stamp keeps the old one.
    shifts::Problem correctShift(std::string id, shifts::Stamp oldIn, shifts::Stamp newIn, shifts::Stamp newOut,
                                 std::string reason);
    /// Closes the employee's open record at the stamp.
    shifts::Problem signOut(std::string id, shifts::Stamp out, std::string reason);
    /// A shift the kiosk never saw: its sign-in row and its completed row.
    shifts::Problem addShift(std::string id, shifts::Stamp in, shifts::Stamp out, std::string reason);
    /// Takes the shift out of the history; an open or last shift also leaves the open record empty.
    shifts::Problem removeShift(std::string id, shifts::Stamp in, std::string reason);

    /// Cells per row of getExceptions: id, name, date_in, time_in, date_out, time_out, reason.
    static constexpr int exceptionColumns = 7;
    /// Open records signed in longer ago than the threshold, completed shifts longer than it and shifts that
    /// sign out before they sign in, whose sign-in date lies in the range (empty ends leave it open), by
    /// sign-in. False when the store could not be read.
    bool getExceptions(std::string fromDate, std::string toDate, long long thresholdSeconds);
    /// Cells per row of getWhoIsIn: id, name, dept, date_in, time_in.
    static constexpr int whoIsInColumns = 5;
    /// Everyone signed in now, by sign-in.
    void getWhoIsIn();
    /// Cells per row of getCorrections: when, id, the old sign-in and sign-out dates and times, the new
    /// ones, the reason.
    static constexpr int correctionColumns = 11;
    /// The change log of the range of days the changes were made on (empty ends leave it open), oldest
    /// first; empty, and no failure, in a store that was never corrected.
    void getCorrections(std::string fromDate, std::string toDate);

private:
    std::vector<std::string> rawResult;    // rows of the running statement, before they reach results

public:
    int resultCode = 0;
    std::string calPayDept;
    std::string calPayRounding;
    bool calPayOTHoli = false;
    int punchStatus = punchNotRecorded;
    /// After lookUpAndPunch: true when it only showed a punch of the last minute again and wrote nothing.
    bool punchRepeated = false;
    std::vector<std::string> results;
    std::string dbName;
    std::string timeOut;
    std::string dateOut;
    std::string timeIn;
    std::string dateIn;
    /// After a mass operation: the ID (or holiday name) of each item that was not added or deleted.
    std::vector<std::string> refused;

private:
    void refuseValue();
    void setOpenRecord(const std::vector<std::string>& row);
    /// exe on a connection that is already open.
    int exeOn(store::Connection& connection, const std::string& sql, bool refresh,
              const std::vector<std::string>& params);
    /// updateTimeDate on a connection that is already open; with guardRepeats, lookUpAndPunch's repeat rule;
    /// with a scan stamp and punch id, a late punch (lookUpAndPunchLate).
    void punchOn(store::Connection& connection, const std::string& id, bool guardRepeats = false,
                 const std::string* scanStamp = nullptr, const std::string* punchId = nullptr);
    /// punchOn through the store's own punch function (see store::Connection::hasKioskFunctions).
    void punchThroughStore(store::Connection& connection, const std::string& id, bool guardRepeats,
                           const std::string& scanStamp, const std::string& punchId);
    /// Shows in the remarks of the history rows in rows (width cells each, the employee's ID from idOf) which of
    /// their sign-ins and sign-outs arrived late; rows stay as they are on a store without late punches.
    void markLatePunches(store::Connection& connection, std::vector<std::string>& rows, size_t width,
                         const std::function<std::string(size_t row)>& idOf, size_t dateInColumn);
    /// Opens the store and runs work inside one transaction on that connection (BEGIN IMMEDIATE for
    /// writes); any failure rolls back all of it. resultCode gets the open, begin, work or commit failure.
    int inOneTransaction(const std::function<int(store::Connection&)>& work, bool readOnly = false);
    int inOneTransaction(store::Connection& connection, const std::function<int(store::Connection&)>& work,
                         bool readOnly = false);
    /// Transactions of a bounded time with a savepoint per item; fills refused with the label of every
    /// item not kept. A failure that ends a transaction refuses its items and every one after it.
    void eachInPieces(size_t count, const std::function<std::string(size_t)>& label,
                              const std::function<int(store::Connection&, size_t)>& item);
    /// correctShift of the shift that signs in at oldIn, or with none of the open record.
    shifts::Problem changeShift(const std::string& id, const shifts::Stamp* oldIn, const shifts::Stamp& newIn,
                                const shifts::Stamp& newOut, const std::string& reason);
    void runPayroll(const std::string* empId, const std::string& fromDate, const std::string& toDate,
                    const std::string& regRate, const std::string& otRate, const std::string& regHours);
};
