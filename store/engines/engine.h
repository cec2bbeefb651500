#pragma once

// The two engines behind store::Connection, Statement and Transaction; seen only inside store/.
#include "store/connection.h"

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace store::engine {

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
    /// True when the store's kiosk operations are functions of the store that run with its owner's rights.
    virtual bool hasKioskFunctions() { return false; }
    virtual sqlite3* handle() const { return nullptr; }
};

/// A store file; never creates one unless asked to.
std::unique_ptr<Session> openFile(const std::string& fileName, Connection::Open mode);

/// A PostgreSQL server named by a connection URI; the thread's own connection to it when it has one.
std::unique_ptr<Session> openServer(const std::string& uri);

}
