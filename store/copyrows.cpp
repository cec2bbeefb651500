#include "store/copyrows.h"

#include "store/connection.h"

#include <sqlite3.h>

#include <vector>

namespace store {

namespace {

struct Table
{
    const char* read;
    const char* write;
    int columns;
};

// The order of each table as written: rowid on both engines, the key for holidays and settings.
const Table tables[] = {
    {"select id, name, dept from staff order by rowid", "insert into staff values (?, ?, ?)", 3},
    {"select id, date_in, time_in, date_out, time_out, remarks from time_io order by rowid",
     "insert into time_io values (?, ?, ?, ?, ?, ?)", 6},
    {"select id, date_in, time_in, date_out, time_out, remarks from logs_time_io order by rowid",
     "insert into logs_time_io values (?, ?, ?, ?, ?, ?)", 6},
    {"select name, date1 from holi order by id", "insert into holi (name, date1) values (?, ?)", 2},
    {"select id, key, value from config order by id", "insert into config (id, key, value) values (?, ?, ?)", 3},
};

}

int copyRows(Connection& source, Connection& dest, std::string& error)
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
    // The new store's own settings give way to the copied ones.
    if (const int rc = dest.run("delete from config"); rc != SQLITE_OK)
        return failed(dest, rc);

    std::vector<std::string> row;
    for (const Table& table : tables) {
        Statement read(source, table.read);
        while (read.step()) {
            row.clear();
            for (int c = 0; c < table.columns; ++c)
                row.emplace_back(read.text(c));
            if (const int rc = dest.run(table.write, row); rc != SQLITE_OK)
                return failed(dest, rc);
        }
        if (read.code() != SQLITE_OK)
            return failed(source, read.code());
    }
    if (const int rc = write.commit(); rc != SQLITE_OK)
        return failed(dest, rc);
    return SQLITE_OK;
}

}
