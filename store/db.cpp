#include "store/db.h"

#include "domain/CSV.h"
#include "domain/cleantext.h"
#include "store/connection.h"
#include "store/store_zone.h"
#include "domain/payroll_time.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <thread>
#include <random>
#include <string_view>
#include <utility>

static_assert(refusedValue == SQLITE_MISMATCH, "a refused value reads as the engine's own mismatch");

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
    return exeOn(connection, sql, refresh, params);
}

int SQLiteDB::exeOn(store::Connection& connection, const std::string& sql, bool refresh,
                    const std::vector<std::string>& params)
{
    rawResult.clear();
    resultCode = connection.run(sql, params, &rawResult);
    if (refresh) {
        results.clear();
        if (resultCode == 0)
            results.swap(rawResult);
    }
    rawResult.clear();
    return resultCode;
}

namespace {

/// A name beside fileName that no other export is writing: ".NAME.export-XXXXXX.tmp".
std::filesystem::path exportTempName(const std::filesystem::path& fileName)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::filesystem::path name;
    std::error_code ignored;
    do {
        std::string tag;
        for (int i = 0; i < 6; ++i)
            tag += alphabet[random() % (sizeof alphabet - 1)];
        name = fileName.parent_path() / ("." + fileName.filename().string() + ".export-" + tag + ".tmp");
    } while (std::filesystem::exists(name, ignored));
    return name;
}

}

bool SQLiteDB::exportCsv(std::string sql, std::string fileName, int columns, bool headerRow)
{
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode))
        return false;
    // One snapshot, whose rows a server hands over a piece at a time.
    store::Transaction snapshot(connection, store::Transaction::Kind::read);
    resultCode = snapshot.beginCode();
    if (resultCode != 0)
        return false;
    store::Statement statement(connection, sql, store::Statement::Rows::many);
    resultCode = statement.code();
    if (resultCode != 0)
        return false;

    const std::filesystem::path target(fileName);
    const std::filesystem::path temp = exportTempName(target);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return false;
    std::error_code ignored;
    const auto giveUp = [&] {
        out.close();
        std::filesystem::remove(temp, ignored);
        return false;
    };

    // Rows are cut into records of columns values as write cuts the flat result: a row of another width
    // carries over into the next record, and an incomplete last record is left out.
    const size_t width = CSV::isKnownLayout(columns) ? static_cast<size_t>(columns) : 0;
    std::vector<std::string> pending;
    std::vector<std::string_view> record(width);
    std::string text;
    if (headerRow && width != 0) {
        const std::vector<std::string> names = CSV::headerRow(columns);
        record.assign(names.begin(), names.end());
        CSV::appendRecord(text, record.data(), width);
    }
    while (statement.step()) {
        const int count = statement.columnCount();
        if (width == 0)
            continue;
        if (pending.empty() && static_cast<size_t>(count) == width) {
            for (size_t c = 0; c < width; ++c)
                record[c] = statement.text(static_cast<int>(c));
            CSV::appendRecord(text, record.data(), width);
        } else {
            for (int c = 0; c < count; ++c) {
                pending.emplace_back(statement.text(c));
                if (pending.size() == width) {
                    record.assign(pending.begin(), pending.end());
                    CSV::appendRecord(text, record.data(), width);
                    pending.clear();
                }
            }
        }
        if (text.size() >= 1 << 16) {
            if (!out.write(text.data(), static_cast<std::streamsize>(text.size())))
                break; // the disk is full: no use reading on
            text.clear();
        }
    }
    resultCode = statement.code();
    if (resultCode != 0)
        return giveUp();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (out.fail())
        return giveUp();
    std::error_code moved;
    std::filesystem::rename(temp, target, moved);
    if (moved)
        return giveUp();
    return true;
}

bool SQLiteDB::exportTable(Table table, std::string fileName, bool headerRow)
{
    // The columns by name and the rows in the order written: on a server each table also holds its rowid.
    switch (table) {
    case Table::staff:
        return exportCsv("select id, name, dept from staff order by rowid", std::move(fileName), CSV::staffColumns,
                         headerRow);
    case Table::timeIO:
        return exportCsv("select id, date_in, time_in, date_out, time_out, remarks from time_io order by rowid",
                         std::move(fileName), CSV::recordColumns, headerRow);
    case Table::logsTimeIO:
        break;
    }
    return exportCsv("select id, date_in, time_in, date_out, time_out,"
                     // The mark of a corrected row is for the Logs list; the exported history stays as it was.
                     " case when remarks = '*' then '' else remarks end from logs_time_io order by rowid",
                     std::move(fileName), CSV::recordColumns, headerRow);
}

void SQLiteDB::getStaffInfo(std::string id)
{
    // The columns by name: on a server the table also holds its rowid.
    exe("select id, name, dept from staff where id = ?", {std::move(id)});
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
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        setOpenRecord({});
        return;
    }
    punchOn(connection, id);
}

void SQLiteDB::lookUpAndPunch(std::string id, const std::string& punchId)
{
    // The kiosk's one call per person: one connection, so the files are opened and the schema read once.
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        results.clear();
        return;
    }
    exeOn(connection, "select id, name, dept from staff where id = ?", true, {id});
    if (results.size() < 3)
        return;
    if (!punchId.empty() && connection.hasKioskFunctions()) {
        punchThroughStore(connection, id, true, "", punchId);
        return;
    }
    punchOn(connection, id, true);
}

void SQLiteDB::lookUpAndPunchLate(std::string id, const std::string& scanStamp, const std::string& punchId)
{
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        results.clear();
        return;
    }
    exeOn(connection, "select id, name, dept from staff where id = ?", true, {id});
    if (results.size() >= 3)
        punchOn(connection, id, true, &scanStamp, &punchId);
}

namespace {

/// A moment as the store writes it: the date and time on the store's zone's clock.
using LocalStamp = payroll::Stamp;

// How long after a punch the same badge again only shows that punch: a double scan must not undo it.
constexpr int repeatScanSeconds = 60;

/// True when a local date and time stamp lies from 0 to limit seconds before now. A time the clock showed
/// twice counts when either of its instants does.
bool stampedWithin(const std::shared_ptr<const payroll::TimeZone>& zone, const std::string& date,
                   const std::string& time, long long now, int limit)
{
    const auto wall = payroll::parseMoment(date, time);
    if (!wall)
        return false;
    payroll::LocalTime clock(zone);
    for (const auto reading : {payroll::Reading::earlier, payroll::Reading::later}) {
        const long long age = now - clock.instant(*wall, reading);
        if (age >= 0 && age <= limit)
            return true;
    }
    return false;
}

// How old a late punch may be: a late punch is also a way to forge a time, so only a short outage's.
constexpr long long latePunchSeconds = 72 * 3600;

/// The instant a local stamp stood for (the earlier where the clock showed it twice); none for a stamp
/// that is no date and time.
std::optional<long long> firstInstant(const std::shared_ptr<const payroll::TimeZone>& zone, const std::string& date,
                                      const std::string& time)
{
    const auto wall = payroll::parseMoment(date, time);
    if (!wall)
        return std::nullopt;
    return payroll::LocalTime(zone).instant(*wall, payroll::Reading::earlier);
}

/// A scan time "YYYY-MM-DD HH:MM:SS" split into the store's date and time; false for any other text.
bool splitScanStamp(const std::string& scan, LocalStamp& stamp)
{
    static const char shape[] = "0000-00-00 00:00:00";
    if (scan.size() != sizeof shape - 1)
        return false;
    for (size_t i = 0; i < scan.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(scan[i])) != 0;
        if (shape[i] == '0' ? !digit : scan[i] != shape[i])
            return false;
    }
    stamp = {scan.substr(0, 10), scan.substr(11)};
    return payroll::parseMoment(stamp.date, stamp.time).has_value();
}


}

void SQLiteDB::punchThroughStore(store::Connection& connection, const std::string& id, bool guardRepeats,
                                 const std::string& scanStamp, const std::string& punchId)
{
    // The store reads the record, decides, writes and commits in one call: the caller holds no lock after it.
    std::vector<std::string> row;
    resultCode = connection.run("select * from kiosk_punch(?, ?, ?, ?, ?)",
                                {id, guardRepeats ? "true" : "false", payroll::programZoneName(), scanStamp, punchId}, &row);
    if (resultCode != 0 || row.size() < 5) {
        setOpenRecord({});
        punchRepeated = false;
        return;
    }
    setOpenRecord({id, row[1], row[2], row[3], row[4]});
    const int status = std::atoi(row[0].c_str());
    if (status != punchNotRecorded)
        punchStatus = status;
    punchRepeated = row.size() >= 6 && row[5] == "t";
}

void SQLiteDB::punchOn(store::Connection& connection, const std::string& id, bool guardRepeats,
                       const std::string* scanStamp, const std::string* punchId)
{
    const bool late = scanStamp != nullptr && punchId != nullptr;
    if (connection.hasKioskFunctions()) {
        punchThroughStore(connection, id, guardRepeats, late ? *scanStamp : std::string(),
                          late ? *punchId : std::string());
        return;
    }
    // A server's late punches go only through its own function, which a kiosk's role may call.
    if (late && store::isServerName(dbName)) {
        setOpenRecord({});
        resultCode = SQLITE_AUTH;
        return;
    }
    LocalStamp scan;
    if (late && (punchId->empty() || !splitScanStamp(*scanStamp, scan))) {
        setOpenRecord({});
        resultCode = SQLITE_MISMATCH;
        return;
    }
    // The read, the decision and both writes are one fact: all of it happens or none.
    int status = punchNotRecorded;
    bool repeated = false;
    std::vector<std::string> shown; // the open record as this punch leaves it
    const int rc = inOneTransaction(connection, [&](store::Connection& connection) {
        // Held until the commit: a second entrance punching the same ID waits and then sees this punch.
        static const std::string readRecord =
            "select id, date_in, time_in, date_out, time_out, remarks from time_io where id = ?";
        std::vector<std::string> record;
        int rc = connection.run(readRecord + connection.forUpdate(), {id}, &record);
        if (rc != 0 || record.size() < 6)
            return rc;
        // Every entrance writes the store's zone's wall clock, whatever zone its own machine keeps.
        std::string zoneName;
        std::shared_ptr<const payroll::TimeZone> zone;
        rc = store::workplaceZone(connection, zoneName, zone);
        if (rc != 0)
            return rc;
        if (late) {
            std::vector<std::string> earlier;
            rc = connection.run("select id, status, date_in, time_in, date_out, time_out from late_punches"
                                " where punch_id = ?",
                                {*punchId}, &earlier);
            if (rc != 0)
                return rc;
            if (earlier.size() >= 6) {
                if (earlier[0] != id)
                    return SQLITE_CONSTRAINT; // a punch id is one scan of one badge
                shown = {id, earlier[2], earlier[3], earlier[4], earlier[5]};
                status = std::atoi(earlier[1].c_str());
                return 0;
            }
        }
        // Read after the record is held, so a punch stamps no earlier than the one it waited for.
        long long clock = 0;
        LocalStamp current;
        rc = connection.localNow(zoneName, clock, current.date, current.time);
        if (rc != 0)
            return rc;
        long long now = clock;
        if (late) {
            now = *firstInstant(zone, scan.date, scan.time);
            if (now > clock || now < clock - latePunchSeconds)
                return SQLITE_MISMATCH;
        }
        const LocalStamp stamp = late ? scan : current;
        const std::string& date = stamp.date;
        const std::string& time = stamp.time;

        const std::string& dIn = record[1];
        const std::string& tIn = record[2];
        const std::string& dOut = record[3];
        const std::string& tOut = record[4];
        const bool empty = dIn.empty() && tIn.empty() && dOut.empty() && tOut.empty();
        const bool closed = !dIn.empty() && !tIn.empty() && !dOut.empty() && !tOut.empty();
        const bool open = !dIn.empty() && !tIn.empty() && dOut.empty() && tOut.empty();
        if (!empty && !closed && !open) {
            shown = record;
            return 0;
        }
        // A badge scanned twice must not sign out the shift it just signed in: show the punch again.
        // The store's clock judges the age of the latest stamp, so every entrance agrees on a repeat.
        const std::string& latestDate = closed ? dOut : dIn;
        const std::string& latestTime = closed ? tOut : tIn;
        const bool recent = stampedWithin(zone, latestDate, latestTime, now, repeatScanSeconds);
        const auto keepLate = [&](const char* kind) {
            if (!late)
                return 0;
            const LocalStamp& applied = current;
            return connection.run("insert into late_punches values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                  {*punchId, id, date, time, kind, std::to_string(status), shown[1], shown[2],
                                   shown[3], shown[4], applied.date + " " + applied.time});
        };
        // A late scan older than the last punch stored cannot go before it: kept for the administrator only.
        const auto latest = empty ? std::nullopt : firstInstant(zone, latestDate, latestTime);
        if (late && latest && *latest > now) {
            shown = record;
            return keepLate("after");
        }
        if (guardRepeats && recent && !empty) {
            shown = record;
            status = open ? punchSignedIn : punchSignedOut;
            repeated = true;
            return keepLate("repeat");
        }

        if (open) {
            rc = connection.run("update time_io set time_out = ?, date_out = ? where id = ?", {time, date, id});
            if (rc == 0)
                rc = connection.run("insert into logs_time_io values (?, ?, ?, ?, ?, '')", {id, dIn, tIn, date, time});
            shown = {id, dIn, tIn, date, time};
            status = punchSignedOut;
            if (rc == 0)
                rc = keepLate("out");
        } else {
            rc = connection.run(
                "update time_io set time_out = '', date_out = '', time_in = ?, date_in = ? where id = ?",
                {time, date, id});
            if (rc == 0)
                rc = connection.run("insert into logs_time_io values (?, ?, ?, '', '', '')", {id, date, time});
            shown = {id, date, time, "", ""};
            status = punchSignedIn;
            if (rc == 0)
                rc = keepLate("in");
        }
        return rc;
    });

    // What was written is shown as written: a read after the commit could already see the next punch.
    if (rc != 0) {
        shown.clear();
        status = punchNotRecorded;
    }
    setOpenRecord(shown);
    if (status != punchNotRecorded)
        punchStatus = status;
    punchRepeated = rc == 0 && repeated;
}

namespace store {

std::string passwordHashFor(const std::string& typed, const std::string& setting)
{
    // "$ALG$v=19$m=KIB,t=PASSES,p=1$SALT": the fields crypto_pwhash_str writes before the hash.
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = setting.find('$', from)) != std::string::npos; from = at + 1)
        parts.push_back(setting.substr(from, at - from));
    parts.push_back(setting.substr(from));
    if (parts.size() != 5 || !parts[0].empty() || parts[2] != "v=19")
        return {};
    int algorithm = 0;
    if (parts[1] == "argon2id")
        algorithm = crypto_pwhash_ALG_ARGON2ID13;
    else if (parts[1] == "argon2i")
        algorithm = crypto_pwhash_ALG_ARGON2I13;
    else
        return {};
    unsigned long long kib = 0;
    unsigned long long passes = 0;
    unsigned lanes = 0;
    char rest = 0;
    // A gigabyte at most: the parameters come from the server, and the kiosk must not be made to swap.
    if (std::sscanf(parts[3].c_str(), "m=%llu,t=%llu,p=%u%c", &kib, &passes, &lanes, &rest) != 3 || lanes != 1
        || kib > 1024 * 1024 || kib * 1024 < crypto_pwhash_MEMLIMIT_MIN || passes < crypto_pwhash_OPSLIMIT_MIN
        || passes > crypto_pwhash_OPSLIMIT_MAX)
        return {};
    unsigned char salt[crypto_pwhash_SALTBYTES];
    size_t saltLength = 0;
    if (sodium_init() < 0
        || sodium_base642bin(salt, sizeof salt, parts[4].data(), parts[4].size(), nullptr, &saltLength, nullptr,
                             sodium_base64_VARIANT_ORIGINAL_NO_PADDING)
               != 0
        || saltLength != sizeof salt)
        return {};
    unsigned char hash[32];
    if (crypto_pwhash(hash, sizeof hash, typed.data(), typed.size(), salt, passes, static_cast<size_t>(kib * 1024),
                      algorithm)
        != 0)
        return {};
    char encoded[sodium_base64_ENCODED_LEN(sizeof hash, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
    sodium_bin2base64(encoded, sizeof encoded, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    sodium_memzero(hash, sizeof hash);
    return setting + "$" + encoded;
}

}

bool SQLiteDB::isAdminPWValid(std::string typed)
{
    // Earlier versions could store the hash of an empty password: Enter on an empty prompt must open nothing.
    if (typed.empty()) {
        results.clear();
        return false;
    }
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        results.clear();
        return false;
    }
    if (connection.hasKioskFunctions()) {
        // The stored hash never leaves the server: the typed password is hashed here with its salt and
        // parameters, and the server compares the two.
        results.clear();
        std::vector<std::string> setting;
        resultCode = connection.run("select kiosk_password_setting()", {}, &setting);
        if (resultCode != 0 || setting.size() != 1 || setting[0].empty())
            return false;
        const std::string hash = store::passwordHashFor(typed, setting[0]);
        if (hash.empty())
            return false;
        std::vector<std::string> same;
        resultCode = connection.run("select kiosk_password_matches(?)", {hash}, &same);
        return resultCode == 0 && same.size() == 1 && same[0] == "t";
    }
    exeOn(connection, "select * from config where key = 'adminpw'", true, {});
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
    // An empty password would let a bare Enter close the kiosk and open the console.
    if (newPassword.empty()) {
        results.clear();
        resultCode = SQLITE_MISUSE;
        return;
    }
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
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        results.clear();
        return;
    }
    if (connection.hasKioskFunctions())
        exeOn(connection, "select kiosk_set_policy(?)", true, {std::move(level)});
    else
        exeOn(connection, "update config set value = ? where key = 'syspolicy'", true, {std::move(level)});
    results.clear();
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

void SQLiteDB::getDeptStaff(std::string dept)
{
    exe("select id, name, dept from staff where dept = ? order by rowid", {std::move(dept)});
}

void SQLiteDB::getDeptOpenRecords(std::string dept, std::string fromDate, std::string toDate, int dateField)
{
    static const std::string records = "select staff.id, staff.name, staff.dept, time_io.date_in, time_io.time_in, "
                                       "time_io.date_out, time_io.time_out, time_io.remarks from staff, time_io "
                                       "where staff.id = time_io.id and staff.dept = ? and time_io.";
    // In the order the employees were added, which a server keeps only when asked.
    static const std::string byDateIn = records + "date_in between ? and ? order by staff.rowid";
    static const std::string byDateOut = records + "date_out between ? and ? order by staff.rowid";
    const std::string* statement = dateField == 0 ? &byDateIn : dateField == 1 ? &byDateOut : nullptr;
    if (statement == nullptr) {
        results.clear();
        resultCode = SQLITE_ERROR;
        return;
    }
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        results.clear();
        return;
    }
    if (exeOn(connection, *statement, true, {std::move(dept), std::move(fromDate), std::move(toDate)}) == 0)
        markLatePunches(connection, results, 8, [&](size_t row) { return results[row * 8]; }, 3);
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
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        results.clear();
        return;
    }
    // Ordered by rowid so the punches come in the order they were written whichever index is used.
    if (exeOn(connection,
              std::string("select id, date_in, time_in, date_out, time_out, remarks from logs_time_io where id = ? and ")
                  + column + " between ? and ? order by rowid",
              true, {std::move(id), std::move(fromDate), std::move(toDate)})
        == 0)
        markLatePunches(connection, results, 6, [&](size_t row) { return results[row * 6]; }, 1);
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
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        results.clear();
        return;
    }
    // Each row's ID comes last, read for the late marks and then left out.
    if (exeOn(connection,
              std::string("select staff.name, staff.dept, time_io.date_in, time_io.time_in, time_io.date_out, "
                          "time_io.time_out, time_io.remarks, time_io.id from time_io join staff on time_io.id = "
                          "staff.id where staff.dept = ? and time_io.")
                  + column + " between ? and ? order by time_io.rowid",
              true, {std::move(dept), std::move(fromDate), std::move(toDate)})
        != 0)
        return;
    markLatePunches(connection, results, 8, [&](size_t row) { return results[row * 8 + 7]; }, 2);
    std::vector<std::string> shown;
    shown.reserve(results.size() / 8 * 7);
    for (size_t i = 0; i < results.size(); ++i)
        if (i % 8 != 7)
            shown.push_back(std::move(results[i]));
    results.swap(shown);
}

void SQLiteDB::markLatePunches(store::Connection& connection, std::vector<std::string>& rows, size_t width,
                               const std::function<std::string(size_t row)>& idOf, size_t dateInColumn)
{
    const size_t count = rows.size() / width;
    if (count == 0)
        return;
    std::string first;
    std::string last;
    for (size_t r = 0; r < count; ++r)
        for (const size_t c : {dateInColumn, dateInColumn + 2}) {
            const std::string& date = rows[r * width + c];
            if (date.empty())
                continue;
            if (first.empty() || date < first)
                first = date;
            if (last.empty() || date > last)
                last = date;
        }
    if (first.empty())
        return;
    std::vector<std::string> late;
    // A store from before late punches has no such table: its rows stay as they are.
    if (connection.run("select id, kind, scan_date, scan_time from late_punches where scan_date between ? and ?"
                       " and kind in ('in', 'out')",
                       {first, last}, &late)
        != 0)
        return;
    if (late.empty())
        return;
    const auto isLate = [&](const std::string& id, const char* kind, const std::string& date,
                            const std::string& time) {
        for (size_t i = 0; i + 3 < late.size(); i += 4)
            if (late[i] == id && late[i + 1] == kind && late[i + 2] == date && late[i + 3] == time)
                return true;
        return false;
    };
    for (size_t r = 0; r < count; ++r) {
        std::string* row = &rows[r * width];
        const std::string id = idOf(r);
        const size_t d = dateInColumn;
        std::string mark;
        if (!row[d].empty() && isLate(id, "in", row[d], row[d + 1]))
            mark = "late in";
        if (!row[d + 2].empty() && isLate(id, "out", row[d + 2], row[d + 3]))
            mark += mark.empty() ? "late out" : ", late out";
        if (!mark.empty())
            row[d + 4] += row[d + 4].empty() ? mark : "; " + mark;
    }
}

namespace {

/// True when every text is one the store keeps: a server refuses invalid UTF-8, and a NUL cuts a value short.
bool allClean(std::initializer_list<std::string_view> texts)
{
    for (const std::string_view text : texts)
        if (!cleantext::isClean(text))
            return false;
    return true;
}

/// A holiday's name and date as the store keeps them: clean text, and a month and day that the payroll can place.
bool holidayTakes(const std::string& name, const std::string& date)
{
    return allClean({name}) && cleantext::isMonthDay(date);
}

/// The staff row and its open record are one fact: a refused duplicate must leave no stray open record.
int insertStaffRows(store::Connection& connection, const std::string& id, const std::string& name,
                    const std::string& dept)
{
    if (!allClean({id, name, dept}))
        return refusedValue;
    int rc = connection.run("insert into staff values (?, ?, ?)", {id, name, dept});
    if (rc == 0)
        rc = connection.run("insert into time_io values (?, '', '', '', '', '')", {id});
    return rc;
}

int deleteStaffRows(store::Connection& connection, const std::string& id, bool alsoHistory, int* staffRows = nullptr)
{
    int rc = connection.run("delete from staff where id = ?", {id});
    if (rc == 0 && staffRows != nullptr)
        *staffRows = static_cast<int>(connection.changes());
    if (rc == 0)
        rc = connection.run("delete from time_io where id = ?", {id});
    if (rc == 0 && alsoHistory)
        rc = connection.run("delete from logs_time_io where id = ?", {id});
    return rc;
}

int insertHolidayRow(store::Connection& connection, const std::string& name, const std::string& date)
{
    if (!holidayTakes(name, date))
        return refusedValue;
    return connection.run("insert into holi (name, date1) values (?, ?)", {name, date});
}

}

int SQLiteDB::inOneTransaction(const std::function<int(store::Connection&)>& work, bool readOnly)
{
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode))
        return resultCode;
    return inOneTransaction(connection, work, readOnly);
}

int SQLiteDB::inOneTransaction(store::Connection& connection, const std::function<int(store::Connection&)>& work,
                               bool readOnly)
{
    store::Transaction transaction(connection, readOnly ? store::Transaction::Kind::read
                                                        : store::Transaction::Kind::write);
    resultCode = transaction.beginCode();
    if (resultCode == 0)
        resultCode = work(connection);
    if (resultCode == 0)
        resultCode = transaction.commit();
    return resultCode;
}

void SQLiteDB::eachInPieces(size_t count, const std::function<std::string(size_t)>& label,
                                    const std::function<int(store::Connection&, size_t)>& item)
{
    results.clear();
    refused.clear();
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode)) {
        for (size_t i = 0; i < count; ++i)
            refused.push_back(label(i));
        return;
    }
    resultCode = 0;
    // On a file, pieces of a bounded time, each one commit: the write lock is never held long enough to
    // keep a punch waiting past its busy timeout, and a killed run leaves whole pieces, never half an item.
    // A server locks only the rows written, so there the whole list is one transaction.
    const bool inPieces = connection.locksWholeStore();
    for (size_t next = 0; next < count;) {
        size_t end = next;
        std::vector<std::string> refusedHere;
        inOneTransaction(connection, [&](store::Connection& connection) {
            // A savepoint per item: a refused item rolls back alone and the walk goes on.
            const auto deadline = std::chrono::steady_clock::now() + store::writePiece;
            for (; end < count && (end == next || !inPieces || std::chrono::steady_clock::now() < deadline);
                 ++end) {
                int rc = connection.run("SAVEPOINT item");
                if (rc != 0)
                    return rc;
                if (item(connection, end) == 0) {
                    rc = connection.run("RELEASE item");
                } else {
                    refusedHere.push_back(label(end));
                    rc = connection.run("ROLLBACK TO item");
                    if (rc == 0)
                        rc = connection.run("RELEASE item");
                }
                // A failure the savepoint cannot take back (disk full, I/O) ends the whole list.
                if (rc != 0)
                    return rc;
            }
            return 0;
        });
        if (resultCode != 0) {
            // Nothing of this piece or after it was kept: each of those items counts as refused.
            for (size_t i = next; i < count; ++i)
                refused.push_back(label(i));
            return;
        }
        refused.insert(refused.end(), refusedHere.begin(), refusedHere.end());
        next = end;
        if (next < count)
            std::this_thread::sleep_for(store::piecePause); // a waiting punch takes the lock now
    }
}

void SQLiteDB::addStaff(std::string id, std::string dept, std::string name)
{
    results.clear();
    inOneTransaction([&](store::Connection& c) { return insertStaffRows(c, id, name, dept); });
}

void SQLiteDB::updateStaff(std::string newId, std::string name, std::string dept, std::string oldId)
{
    results.clear();
    // The open record and the history follow the ID, or the employee could no longer punch or be paid.
    inOneTransaction([&](store::Connection& connection) {
        if (!allClean({newId, name, dept}))
            return refusedValue;
        std::vector<std::string> rows;
        int rc = connection.run("select id from staff where id = ?", {oldId}, &rows);
        if (rc != 0 || rows.empty())
            return rc != 0 ? rc : SQLITE_NOTFOUND;
        if (newId != oldId) {
            rows.clear();
            rc = connection.run("select id from staff where id = ?", {newId}, &rows);
            if (rc != 0)
                return rc;
            if (!rows.empty())
                return SQLITE_CONSTRAINT; // another employee holds that ID
        }

        rc = connection.run("update staff set id = ?, name = ?, dept = ? where id = ?", {newId, name, dept, oldId});
        if (rc == 0 && newId != oldId)
            rc = connection.run("update time_io set id = ? where id = ?", {newId, oldId});
        if (rc == 0 && newId != oldId)
            rc = connection.run("update logs_time_io set id = ? where id = ?", {newId, oldId});
        return rc;
    });
}

void SQLiteDB::deleteStaff(std::string id, bool alsoHistory)
{
    results.clear();
    inOneTransaction([&](store::Connection& c) { return deleteStaffRows(c, id, alsoHistory); });
}

void SQLiteDB::massAddStaff(std::vector<std::string> cells)
{
    eachInPieces(
        cells.size() / 3, [&](size_t i) { return cells[3 * i]; },
        [&](store::Connection& c, size_t i) {
            return insertStaffRows(c, cells[3 * i], cells[3 * i + 1], cells[3 * i + 2]);
        });
}

void SQLiteDB::massDeleteStaff(std::vector<std::string> ids, bool alsoHistory)
{
    eachInPieces(
        ids.size(), [&](size_t i) { return ids[i]; },
        [&](store::Connection& c, size_t i) {
            int staffRows = 0;
            const int rc = deleteStaffRows(c, ids[i], alsoHistory, &staffRows);
            // An ID that names nobody deleted no employee: the caller hears of it with the refused ones.
            return rc == 0 && staffRows == 0 ? SQLITE_NOTFOUND : rc;
        });
}

void SQLiteDB::refuseValue()
{
    results.clear();
    resultCode = refusedValue;
}

void SQLiteDB::getHolidayDates()
{
    // Ordered by the key the store gives each new row: the order they were added on either engine.
    exe("select * from holi order by id");
}

void SQLiteDB::insertHolidayDate(std::string name, std::string date)
{
    if (!holidayTakes(name, date)) {
        refuseValue();
        return;
    }
    exe("insert into holi (name, date1) values (?, ?)", {std::move(name), std::move(date)});
}

void SQLiteDB::updateHolidayDate(std::string oldName, std::string oldDate, std::string newName, std::string newDate)
{
    if (!holidayTakes(newName, newDate)) {
        refuseValue();
        return;
    }
    exe("update holi set name = ?, date1 = ? where name = ? and date1 = ?",
        {std::move(newName), std::move(newDate), std::move(oldName), std::move(oldDate)});
}

void SQLiteDB::deleteHolidayDate(std::string date, std::string name)
{
    exe("delete from holi where date1 = ? and name = ?", {std::move(date), std::move(name)});
}

void SQLiteDB::massAddHoliDates(std::vector<std::string> cells)
{
    eachInPieces(
        cells.size() / 2, [&](size_t i) { return cells[2 * i]; },
        [&](store::Connection& c, size_t i) { return insertHolidayRow(c, cells[2 * i], cells[2 * i + 1]); });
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
