#pragma once

// The two engines behind store::Connection, Statement and Transaction; seen only inside store/.
#include "store/connection.h"
#include "store/failure.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>


namespace store::engine {

/// How far a backup came, with the engine's code and its words.
struct Backup
{
    enum class Step { done, start, locked, copy };
    Step step = Step::done;
    int code = 0;
    std::string message;
};

/// One statement on a session: bound, stepped row by row, its cells read in place. The first failure is
/// kept in code() and makes every later call a no-op.
class Cursor
{
public:
    virtual ~Cursor() = default;
    virtual int code() const = 0;
    virtual void bind(int index, const std::string& value) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual std::string_view text(int column) const = 0;
};

/// One open connection to a store, of either engine; where the engines differ, the difference is here.
class Session
{
public:
    virtual ~Session() = default;
    /// 0 when open; otherwise the failure as a SQLite result code.
    virtual int openCode() const = 0;
    virtual std::string errorMessage() const = 0;
    /// Never null; a statement that cannot be prepared carries its failure in code(). With manyRows, a
    /// query inside a transaction may hand its rows over in pieces instead of all at once.
    virtual std::unique_ptr<Cursor> prepare(const std::string& sql, bool manyRows) = 0;
    virtual int runScript(const std::string& sql) = 0;
    virtual long long changes() const = 0;
    virtual const char* beginWrite() const = 0;
    virtual const char* beginRead() const = 0;
    /// Appended to a query whose rows the transaction is about to change, so no other writer changes them first.
    virtual const char* forUpdate() const = 0;
    /// A query giving the store's clock as whole seconds since 1970-01-01 00:00:00 UTC.
    virtual const char* clock() const = 0;
    /// A query giving the clock of clock() and its date and time in the zone named by its one value, where
    /// the engine knows zone names; null where the store's zone is worked out from the zone files instead.
    virtual const char* zonedClock() const { return nullptr; }
    /// True when a writing transaction keeps every other writer out of the whole store.
    virtual bool locksWholeStore() const = 0;

    // Maintenance, where the engines differ most.
    /// The script that makes the store's tables.
    virtual const char* schema() const = 0;
    /// True when the tables can be made inside a transaction.
    virtual bool makesTablesInTransaction() const = 0;
    /// A first read that fails on something that is no store of this engine.
    virtual const char* tableList() const = 0;
    /// A query giving the columns of the table bound to it, in their order.
    virtual const char* tableColumns() const = 0;
    /// A query giving how many tables of the name bound to it the store holds.
    virtual const char* tableCount() const = 0;
    /// A query naming the store's triggers, which it has none of; null where none can run unseen.
    virtual const char* triggerList() const = 0;
    /// A query counting the zone name bound to it among those the store stamps by; null where the zone
    /// files alone decide.
    virtual const char* zoneKnown() const = 0;
    /// The engine's full integrity check, every index entry matched with its row: one line per problem, or "ok".
    virtual int check(std::vector<std::string>& lines) = 0;
    /// Folds what a journal holds into the store itself; blocked when a reader kept part of it back.
    virtual int checkpoint(bool& blocked) = 0;
    /// Copies every page of this store as one snapshot into dest, an empty store of the same engine.
    virtual Backup backupInto(Session& dest, std::chrono::seconds patience) = 0;
    /// Puts every page of source, a store of the same engine, into this open store in one transaction of
    /// its own, replacing all it held; its other connections see the whole change at their next read.
    virtual Backup restoreFrom(Session& source, std::chrono::seconds patience) = 0;
    /// True when the store's kiosk operations are functions of the store that run with its owner's rights.
    virtual bool hasKioskFunctions() { return false; }
};

/// The code of a COMMIT that a server connection lost before its answer came: the change may have been made.
/// Its low byte is still SQLite's "cannot open", as for any other server that went away.
constexpr int commitUnanswered = SQLITE_CANTOPEN | (64 << 8);

/// Each engine's reading of the result codes it gives.
Failure fileFailure(int code);
Failure serverFailure(int code);

/// A store file; never creates one unless asked to.
std::unique_ptr<Session> openFile(const std::string& fileName, Connection::Open mode);

/// A PostgreSQL server named by a connection URI; the thread's own connection to it when it has one.
std::unique_ptr<Session> openServer(const std::string& uri);

}
