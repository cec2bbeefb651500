#include "store/copyrows.h"

#include "store/connection.h"
#include "store/engines/engine.h"
#include "store/kiosk_role.h"
#include "store/upkeep.h"
#include "domain/cleantext.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace store {

namespace {

struct Table
{
    const char* name;
    const char* read;
    const char* insert; // up to the list of values
    std::vector<const char*> columns;
};

// The order of each table as written: rowid on both engines, the key for holidays and settings.
const Table tables[] = {
    {"staff", "select id, name, dept from staff order by rowid", "insert into staff values ", {"id", "name", "dept"}},
    {"time_io", "select id, date_in, time_in, date_out, time_out, remarks from time_io order by rowid",
     "insert into time_io values ", {"id", "date_in", "time_in", "date_out", "time_out", "remarks"}},
    {"logs_time_io", "select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid",
     "insert into logs_time_io values ", {"id", "date_in", "time_in", "date_out", "time_out", "remarks"}},
    {"holi", "select name, date1 from holi order by id", "insert into holi (name, date1) values ", {"name", "date1"}},
    {"config", "select id, key, value from config order by id", "insert into config (id, key, value) values ",
     {"id", "key", "value"}},
};

// Only in stores made since entrances could send punches late, and since punches could be corrected.
const Table optionalTables[] = {
    {"late_punches",
     "select punch_id, id, scan_date, scan_time, kind, status, date_in, time_in, date_out, time_out, applied"
     " from late_punches order by rowid",
     "insert into late_punches (punch_id, id, scan_date, scan_time, kind, status, date_in, time_in, date_out,"
     " time_out, applied) values ",
     {"punch_id", "id", "scan_date", "scan_time", "kind", "status", "date_in", "time_in", "date_out", "time_out",
      "applied"}},
    {"corrections",
     "select id, changed, old_date_in, old_time_in, old_date_out, old_time_out, new_date_in, new_time_in,"
     " new_date_out, new_time_out, reason from corrections order by rowid",
     "insert into corrections (id, changed, old_date_in, old_time_in, old_date_out, old_time_out, new_date_in,"
     " new_time_in, new_date_out, new_time_out, reason) values ",
     {"id", "changed", "old_date_in", "old_time_in", "old_date_out", "old_time_out", "new_date_in", "new_time_in",
      "new_date_out", "new_time_out", "reason"}},
};

/// The row a copy cannot move, named so that it can be found and mended in the source.
std::string unmovable(const Table& table, long long row, std::string_view first, const char* column,
                      cleantext::Fault fault)
{
    return std::string("row ") + std::to_string(row) + " of " + table.name + " (" + table.columns.front() + " '"
           + cleantext::shown(first) + "') cannot be moved: its " + column + " " + cleantext::describe(fault);
}

// Rows a statement inserts at once: a server answers each statement, so one row each would cost a round trip.
constexpr int rowsAtOnce = 100;

/// The insert of that many rows of a table.
std::string insertOf(const Table& table, int rows)
{
    std::string row = "(?";
    for (size_t c = 1; c < table.columns.size(); ++c)
        row += ", ?";
    row += ")";
    std::string sql = table.insert + row;
    for (int r = 1; r < rows; ++r)
        sql += ", " + row;
    return sql;
}

}

int copyRows(Connection& source, Connection& dest, std::string& error, bool makeTables, bool replaceRows)
{
    const auto failed = [&](Connection& on, int code) {
        error = on.errorMessage();
        return code;
    };
    if (!source.isOpen())
        return failed(source, source.openCode());
    if (!dest.isOpen())
        return failed(dest, dest.openCode());
    Transaction snapshot(source, Transaction::Kind::read);
    if (snapshot.beginCode() != SQLITE_OK)
        return failed(source, snapshot.beginCode());
    Transaction write(dest);
    if (write.beginCode() != SQLITE_OK)
        return failed(dest, write.beginCode());
    if (makeTables) {
        if (!dest.session().makesTablesInTransaction()) {
            error = "the tables of a store file are made before the copy";
            return SQLITE_MISUSE;
        }
        if (const int rc = dest.runScript(dest.session().schema()); rc != SQLITE_OK)
            return failed(dest, rc);
        if (const int rc = installKioskFunctions(dest); rc != SQLITE_OK)
            return failed(dest, rc);
    }
    // The new store's own settings give way to the copied ones; a store put back loses every row it had.
    for (const char* table : {"config", "staff", "time_io", "logs_time_io", "holi", "temp"}) {
        if (table != std::string("config") && !replaceRows)
            break;
        if (const int rc = dest.run(std::string("delete from ") + table); rc != SQLITE_OK)
            return failed(dest, rc);
    }
    std::vector<const Table*> copied;
    for (const Table& table : tables)
        copied.push_back(&table);
    for (const Table& table : optionalTables) {
        if (replaceRows) {
            bool destHas = false;
            if (const int rc = hasTable(dest, table.name, destHas); rc != SQLITE_OK)
                return failed(dest, rc);
            if (destHas) {
                if (const int rc = dest.run(std::string("delete from ") + table.name); rc != SQLITE_OK)
                    return failed(dest, rc);
            }
        }
        // A source without the table has nothing of it to move; one with it moves it whole or not at all.
        bool has = false;
        if (const int rc = hasTable(source, table.name, has); rc != SQLITE_OK)
            return failed(source, rc);
        if (has)
            copied.push_back(&table);
    }

    std::vector<std::string> values;
    for (const Table* each : copied) {
        const Table& table = *each;
        const int width = static_cast<int>(table.columns.size());
        const std::string full = insertOf(table, rowsAtOnce);
        const auto flush = [&] {
            const int rows = static_cast<int>(values.size()) / width;
            const int rc = rows == 0 ? SQLITE_OK : dest.run(rows == rowsAtOnce ? full : insertOf(table, rows), values);
            values.clear();
            return rc;
        };
        Statement read(source, table.read, Statement::Rows::many);
        long long row = 0;
        while (read.step()) {
            ++row;
            // A server refuses the whole statement for one bad value; said here, the row can be found.
            for (int c = 0; c < width; ++c) {
                if (const cleantext::Fault fault = cleantext::faultOf(read.text(c)); fault != cleantext::Fault::none) {
                    error = unmovable(table, row, read.text(0), table.columns[c], fault);
                    return SQLITE_MISMATCH;
                }
                values.emplace_back(read.text(c));
            }
            if (values.size() == static_cast<size_t>(rowsAtOnce * width)) {
                if (const int rc = flush(); rc != SQLITE_OK)
                    return failed(dest, rc);
            }
        }
        if (read.code() != SQLITE_OK)
            return failed(source, read.code());
        if (const int rc = flush(); rc != SQLITE_OK)
            return failed(dest, rc);
    }
    if (const int rc = write.commit(); rc != SQLITE_OK)
        return failed(dest, rc);
    return SQLITE_OK;
}

int storeTablesOnServer(Connection& connection, std::vector<std::string>& tables)
{
    // The catalog, not the information schema, which hides the tables a role may not read.
    return connection.run("select tablename from pg_tables where schemaname = current_schema()"
                          " and tablename in ('staff', 'time_io', 'logs_time_io', 'holi', 'config', 'temp')"
                          " order by tablename",
                          {}, &tables);
}

}
