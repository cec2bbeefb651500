#include "store/copyrows.h"

#include "store/connection.h"
#include "store/engines/engine.h"
#include "store/kiosk_role.h"

#include <string>
#include <vector>

namespace store {

namespace {

struct Table
{
    const char* read;
    const char* insert; // up to the list of values
    int columns;
};

// The order of each table as written: rowid on both engines, the key for holidays and settings.
const Table tables[] = {
    {"select id, name, dept from staff order by rowid", "insert into staff values ", 3},
    {"select id, date_in, time_in, date_out, time_out, remarks from time_io order by rowid",
     "insert into time_io values ", 6},
    {"select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid",
     "insert into logs_time_io values ", 6},
    {"select name, date1 from holi order by id", "insert into holi (name, date1) values ", 2},
    {"select id, key, value from config order by id", "insert into config (id, key, value) values ", 3},
};

// Rows a statement inserts at once: a server answers each statement, so one row each would cost a round trip.
constexpr int rowsAtOnce = 100;

/// The insert of that many rows of a table.
std::string insertOf(const Table& table, int rows)
{
    std::string row = "(?";
    for (int c = 1; c < table.columns; ++c)
        row += ", ?";
    row += ")";
    std::string sql = table.insert + row;
    for (int r = 1; r < rows; ++r)
        sql += ", " + row;
    return sql;
}

}

int copyRows(Connection& source, Connection& dest, std::string& error, bool makeTables)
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
    // The new store's own settings give way to the copied ones.
    if (const int rc = dest.run("delete from config"); rc != SQLITE_OK)
        return failed(dest, rc);

    std::vector<std::string> values;
    for (const Table& table : tables) {
        const std::string full = insertOf(table, rowsAtOnce);
        const auto flush = [&] {
            const int rows = static_cast<int>(values.size()) / table.columns;
            const int rc = rows == 0 ? SQLITE_OK : dest.run(rows == rowsAtOnce ? full : insertOf(table, rows), values);
            values.clear();
            return rc;
        };
        Statement read(source, table.read, Statement::Rows::many);
        while (read.step()) {
            for (int c = 0; c < table.columns; ++c)
                values.emplace_back(read.text(c));
            if (values.size() == static_cast<size_t>(rowsAtOnce * table.columns)) {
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
