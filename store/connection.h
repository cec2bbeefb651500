#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

/// How long a statement waits for the other program's lock before it gives up.
constexpr int busyTimeoutMs = 5000;

/// One connection to the store file, open for the life of the object and used on the thread that made it.
class Connection
{
public:
    /// Where a connection keeps its pages and its copy of the schema.
    enum class Cache
    {
        own,      // its own, read from the file by its first statement
        withIdle  // the idle connection's (IdleConnection), already read; see below
    };

    /// A connection that shares the idle connection's cache neither opens the files again nor reads
    /// the schema: the idle connection's are used, checked first to still be the store that the name
    /// gives and writable (a store moved, replaced or deleted since, or one opened while it could not
    /// be written, is opened afresh). For calls on one thread
    /// only: two such connections that write at once refuse each other at once instead of waiting.
    /// Without an idle connection to the store, it is the same as one with its own cache.
    explicit Connection(const std::string& fileName, Cache cache = Cache::own);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return openCode_ == 0; }
    int openCode() const { return openCode_; }
    std::string errorMessage() const;
    sqlite3* handle() const { return db_; }

    /// True when open; otherwise writes the "Can't open database" line to standard error and
    /// gives the open failure's code in resultCode, as every statement on the store does.
    bool checkOpen(int& resultCode) const;

    /// Runs one statement with the values bound to its placeholders in order.
    /// On success every cell of every row is appended to rows (NULL as empty text);
    /// on failure rows is left as it was. Returns the engine's result code (0 = success).
    int run(const std::string& sql,
            const std::vector<std::string>& params = {},
            std::vector<std::string>* rows = nullptr);

    /// Runs a script of statements without values (schema, pragmas).
    int runScript(const std::string& sql);

private:
    friend class Statement;

    void open(const std::string& fileName, int flags);

    struct Prepared
    {
        sqlite3_stmt* stmt;
        bool inUse;
    };

    sqlite3* db_ = nullptr;
    int openCode_ = 0;
    std::unordered_map<std::string, Prepared> prepared_;
};

/// One statement on a connection, stepped row by row with its cells read in place. A statement run
/// again on the same connection is prepared only once; going out of scope resets it and drops its values.
/// The first failure (prepare, bind or step) is kept in code() and makes every later call a no-op.
class Statement
{
public:
    Statement(Connection& connection, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int code() const { return code_; }

    /// Binds a text value to the placeholder of that number (from 1).
    void bind(int index, const std::string& value);
    /// True while there is a row.
    bool step();
    /// Starts the statement again from its first row, keeping its values.
    void reset();

    int columnCount() const;
    /// A cell of the current row, valid until the next step; NULL as empty text.
    std::string_view text(int column) const;

private:
    Connection::Prepared* cached_ = nullptr; // null when the statement is this object's own
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = 0;
};

/// Keeps the store open and idle for a program's whole life. Closing the last connection to a WAL
/// store checkpoints and removes the WAL; while this one is open, every statement's own connection
/// opens and closes cheaply. It never creates the file; it reads the schema once at the start and
/// runs none of the program's statements. Its cache is the one that connections made with
/// Cache::withIdle share; such a connection opens it again when it was not open or the store it
/// holds is no longer the one its name gives.
class IdleConnection
{
public:
    explicit IdleConnection(const std::string& fileName);
    ~IdleConnection();
    IdleConnection(const IdleConnection&) = delete;
    IdleConnection& operator=(const IdleConnection&) = delete;

    bool isOpen() const { return db_ != nullptr; }

private:
    friend class Connection;

    void open();
    void close();
    /// Opens every idle connection to this store that is closed; with reopen, the open ones too.
    static void rejoin(const std::string& fileName, bool reopen);

    std::string fileName_;
    sqlite3* db_ = nullptr;
};

/// Begins on construction; rolls back in the destructor unless committed.
class Transaction
{
public:
    enum class Kind
    {
        write, // BEGIN IMMEDIATE: takes the write lock at once, so a busy store is met before any work
        read   // BEGIN: every statement reads the same snapshot
    };

    explicit Transaction(Connection& connection, Kind kind = Kind::write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    int beginCode() const { return beginCode_; }
    int commit();

private:
    Connection& connection_;
    int beginCode_;
    bool active_;
};

}
