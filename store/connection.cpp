#include "store/connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace store {

namespace {

/// The moment after a pause during which connections still wait: a dialog's worker threads may finish
/// reading a file they had begun with just after the dialog is gone.
constexpr auto pauseLinger = std::chrono::milliseconds(300);

struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    int open = 0;   // connections open now
    int pauses = 0; // pauses in force now
    std::chrono::steady_clock::time_point quietUntil;
};

Gate& gate()
{
    static Gate g;
    return g;
}

/// Waits for the gate to let a connection in, at most the busy timeout; true when it did.
bool enterGate()
{
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (g.pauses == 0 && now >= g.quietUntil) {
            ++g.open;
            return true;
        }
        if (now >= deadline)
            return false;
        g.changed.wait_until(lock, g.pauses == 0 ? std::min(deadline, g.quietUntil) : deadline);
    }
}

void leaveGate()
{
    Gate& g = gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        --g.open;
    }
    g.changed.notify_all();
}

/// The engine's own busy timeout tries again ever more seldom, up to every 100 ms, and so misses the short
/// pause a long import leaves between its pieces; this one tries every few milliseconds until the timeout.
int retryLocked(void*, int tries)
{
    if (tries * lockRetryMs >= busyTimeoutMs)
        return 0;
    sqlite3_sleep(lockRetryMs);
    return 1;
}

/// Zero when this user may write the file or it is not there; otherwise the reason as an errno value.
int writeRefusal(const std::string& name)
{
#if defined(_WIN32)
    if (_access(name.c_str(), 2) == 0)
        return 0;
#else
    // By the effective user, as the open itself will be.
    if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0)
        return 0;
#endif
    return errno == ENOENT ? 0 : errno;
}

/// Opening a store that cannot be written makes its WAL and shared-memory files read-only too, and
/// those keep refusing every writer after the store itself is made writable again.
bool writable(const std::string& fileName)
{
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (writeRefusal(fileName + suffix) != 0)
            return false;
    }
    return true;
}

}

Connection::Connection(const std::string& fileName, Open mode)
{
    if (!enterGate()) {
        openCode_ = SQLITE_BUSY;
        return;
    }
    counted_ = true;
    if (mode != Open::readOnly && !writable(fileName)) {
        openCode_ = SQLITE_READONLY;
        return;
    }
    // A store that has gone is an error, not a new empty store.
    // A connection lives within one call on one thread: the engine's lock around every call buys nothing.
    // A reader asks to write too: a read-only close leaves the WAL beside the file; the engine reads where it may not write.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (mode == Open::create ? SQLITE_OPEN_CREATE : 0);
    openCode_ = sqlite3_open_v2(fileName.c_str(), &db_, flags, nullptr);
    if (openCode_ == SQLITE_OK)
        sqlite3_busy_handler(db_, retryLocked, nullptr);
}

Connection::~Connection()
{
    for (auto& [sql, prepared] : prepared_)
        sqlite3_finalize(prepared.stmt);
    // Closes even after a failed open, which still hands back a handle.
    sqlite3_close_v2(db_);
    if (counted_)
        leaveGate();
}

ConnectionPause::ConnectionPause()
{
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    ++g.pauses;
    // Connections are short; one that outlives the wait belongs to this thread, which is not in it now.
    g.changed.wait_for(lock, std::chrono::milliseconds(busyTimeoutMs), [&] { return g.open == 0; });
}

ConnectionPause::~ConnectionPause()
{
    Gate& g = gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        if (--g.pauses == 0)
            g.quietUntil = std::chrono::steady_clock::now() + pauseLinger;
    }
    g.changed.notify_all();
}

bool ConnectionPause::active()
{
    Gate& g = gate();
    std::lock_guard<std::mutex> lock(g.mutex);
    return g.pauses != 0 || std::chrono::steady_clock::now() < g.quietUntil;
}

std::string Connection::errorMessage() const
{
    if (db_ == nullptr)
        return sqlite3_errstr(openCode_);
    return sqlite3_errmsg(db_);
}

bool Connection::checkOpen(int& resultCode) const
{
    if (isOpen())
        return true;
    std::fprintf(stderr, "Can't open database: %s\n", errorMessage().c_str());
    resultCode = openCode_;
    return false;
}

int Connection::run(const std::string& sql, const std::vector<std::string>& params,
                    std::vector<std::string>* rows)
{
    Statement statement(*this, sql);
    for (size_t i = 0; i < params.size(); ++i)
        statement.bind(static_cast<int>(i) + 1, params[i]);

    // Every row is collected before anything is handed back, so a failure half way leaves nothing.
    std::vector<std::string> collected;
    const int columns = statement.columnCount();
    while (statement.step()) {
        for (int c = 0; c < columns; ++c)
            collected.emplace_back(statement.text(c));
    }
    if (statement.code() != SQLITE_OK)
        return statement.code();

    if (rows != nullptr)
        rows->insert(rows->end(), std::make_move_iterator(collected.begin()),
                     std::make_move_iterator(collected.end()));
    return SQLITE_OK;
}

int Connection::runScript(const std::string& sql)
{
    if (!isOpen())
        return openCode_;
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

Statement::Statement(Connection& connection, const std::string& sql)
{
    if (!connection.isOpen()) {
        code_ = connection.openCode();
        return;
    }
    auto found = connection.prepared_.find(sql);
    // The cached statement is taken while a statement of the same text is still being stepped.
    if (found != connection.prepared_.end() && !found->second.inUse) {
        cached_ = &found->second;
        cached_->inUse = true;
        stmt_ = cached_->stmt;
        return;
    }
    code_ = sqlite3_prepare_v2(connection.db_, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (code_ != SQLITE_OK || stmt_ == nullptr) // a failure, or only white space or a comment
        return;
    if (found == connection.prepared_.end()) {
        cached_ = &connection.prepared_.emplace(sql, Connection::Prepared{stmt_, true}).first->second;
    }
}

Statement::~Statement()
{
    if (stmt_ == nullptr)
        return;
    if (cached_ == nullptr) {
        sqlite3_finalize(stmt_);
        return;
    }
    // No read or write stays open between statements, and no value waits for the next use.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    cached_->inUse = false;
}

void Statement::bind(int index, const std::string& value)
{
    if (code_ != SQLITE_OK || stmt_ == nullptr || index > sqlite3_bind_parameter_count(stmt_))
        return;
    code_ = sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

bool Statement::step()
{
    if (code_ != SQLITE_OK || stmt_ == nullptr)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        code_ = rc;
    return false;
}

void Statement::reset()
{
    if (code_ == SQLITE_OK && stmt_ != nullptr)
        sqlite3_reset(stmt_);
}

int Statement::columnCount() const
{
    return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0;
}

std::string_view Statement::text(int column) const
{
    const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return cell != nullptr ? std::string_view(cell, sqlite3_column_bytes(stmt_, column)) : std::string_view();
}

Transaction::Transaction(Connection& connection, Kind kind)
    : connection_(connection), beginCode_(connection.run(kind == Kind::write ? "BEGIN IMMEDIATE" : "BEGIN")),
      active_(beginCode_ == SQLITE_OK)
{
}

Transaction::~Transaction()
{
    if (active_)
        connection_.run("ROLLBACK");
}

int Transaction::commit()
{
    if (!active_)
        return beginCode_ != SQLITE_OK ? beginCode_ : SQLITE_MISUSE;
    const int rc = connection_.run("COMMIT");
    if (rc == SQLITE_OK)
        active_ = false;
    return rc;
}

}
