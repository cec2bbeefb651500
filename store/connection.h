#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace store {

namespace engine {
class Session;
class Cursor;
}

/// How long a statement waits for the other program's lock before it gives up.
constexpr int busyTimeoutMs = 5000;

/// How long a long run of writes (an import) holds the write lock before it commits what it has and lets
/// a waiting punch in.
constexpr std::chrono::milliseconds writePiece{250};

/// How long a long run of writes pauses between pieces, and how often a statement that meets a lock tries
/// again: the waiter must come round inside the pause, or the run takes the lock back before it.
constexpr std::chrono::milliseconds piecePause{20};
constexpr int lockRetryMs = 5;

/// True when a store name is a PostgreSQL connection URI ("postgresql://..." or "postgres://...");
/// any other name is a store file.
bool isServerName(const std::string& storeName);

/// One connection to an existing store, open for the life of the object and used on the thread that made
/// it: a store file, or a PostgreSQL server when the name is a connection URI (see isServerName).
/// It never creates a file: a store that is not there cannot be opened. Nor does it open a store file
/// (or its WAL or shared-memory file) that this user cannot write, unless only to read it: the engine would
/// make read-only companion files that keep the store unwritable for every program after it is put right.
/// A server connection is costly to open, so each thread keeps its own between objects, checked before
/// each use and opened again after the server was restarted or the connection broke; failures on a server
/// come as the same result codes as on a file (a server that cannot be reached: SQLITE_CANTOPEN).
class Connection
{
public:
    enum class Open
    {
        existing, // every program's way: a store that is not there is an error
        create,   // only for making a new store file's tables
        readOnly  // only reads: also a store file this user may not write, which the engine then only reads
    };

    explicit Connection(const std::string& storeName, Open mode = Open::existing);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return openCode_ == 0; }
    int openCode() const { return openCode_; }
    std::string errorMessage() const;
    /// The engine of an open connection, for the store's own maintenance (schema, checks, copies).
    engine::Session& session() const { return *session_; }

    /// True when open; otherwise gives the open failure's code in resultCode, as every statement on the
    /// store does, and writes the "Can't open database" line to standard error when the store was not
    /// already away (the first open after that writes "Database available again").
    bool checkOpen(int& resultCode) const;

    /// Runs one statement with the values bound to its placeholders in order.
    /// On success every cell of every row is appended to rows (NULL as empty text);
    /// on failure rows is left as it was. Returns the engine's result code (0 = success).
    int run(const std::string& sql,
            const std::vector<std::string>& params = {},
            std::vector<std::string>* rows = nullptr);

    /// Runs a script of statements without values (a schema).
    int runScript(const std::string& sql);

    /// Rows inserted, changed or deleted by the last statement that did so.
    long long changes() const;

    /// The store's clock: whole seconds since 1970-01-01 00:00:00 UTC, so every entrance stamps by one clock.
    int now(long long& seconds);

    /// The store's clock as now() gives it, and its date ("YYYY-MM-DD") and time ("HH:MM:SS") on the wall
    /// of the zone named (an IANA name, or a POSIX rule where the store has no zone of its own).
    int localNow(const std::string& zoneName, long long& seconds, std::string& date, std::string& time);

    /// Appended to a query whose rows this transaction goes on to change: they are held against other
    /// writers until it ends (on a file the whole store already is).
    const char* forUpdate() const;

    /// True when a writing transaction keeps every other writer out of the whole store, so a long run of
    /// writes must leave gaps for them.
    bool locksWholeStore() const;

    /// True when the kiosk's operations go through the store's own functions (a store on a server made or
    /// upgraded by this version), which a kiosk's role may call while it may write no table itself.
    bool hasKioskFunctions();

private:
    friend class Statement;
    friend class Transaction;

    std::unique_ptr<engine::Session> session_;
    int openCode_ = 0;
    bool counted_ = false; // holds a place among the process's open store files (see ConnectionPause)
    std::string storeName_;

    void noteOpen(const std::string& storeName);
};

/// While one exists, no store file is open in this process: its constructor waits for the open
/// ones to close, and a new one waits until the last pause has ended and a short while after. For
/// whatever opens the store's files outside the engine, such as a file or print dialog that reads the
/// files of its folder from threads of its own: on POSIX, closing any descriptor of a file drops every
/// lock the process holds on it, and a connection that has lost its locks can be checkpointed under.
class ConnectionPause
{
public:
    ConnectionPause();
    ~ConnectionPause();
    ConnectionPause(const ConnectionPause&) = delete;
    ConnectionPause& operator=(const ConnectionPause&) = delete;

    /// True while a connection opened now would have to wait: a caller that can do without the store
    /// for a moment (a periodic read) skips it instead.
    static bool active();
};

/// One statement on a connection, stepped row by row with its cells read in place. A statement run
/// again on the same connection is prepared only once; going out of scope resets it and drops its values.
/// The first failure (prepare, bind or step) is kept in code() and makes every later call a no-op.
/// Placeholders are written ? or ?N on both engines.
class Statement
{
public:
    enum class Rows
    {
        few, // read at once
        many // a query inside a transaction that may give more rows than fit in memory at once: on a
             // server they come in pieces, each fetched when the last is used up
    };

    Statement(Connection& connection, const std::string& sql, Rows rows = Rows::few);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int code() const;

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
    std::unique_ptr<engine::Cursor> cursor_; // null when the connection is not open
    int openCode_ = 0;
};

/// Begins on construction; rolls back in the destructor unless committed.
class Transaction
{
public:
    enum class Kind
    {
        write, // on a file, takes the write lock at once, so a busy store is met before any work
        read   // every statement reads the same snapshot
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
