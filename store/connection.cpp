#include "connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace store {

namespace {

/// Every connection opens the store's WAL with "create" and then syncs the folder after its first
/// write, although only a WAL that was really created needs that: one fsync too many per write.
/// This file system layer opens a WAL that already exists without "create", so its entry is not
/// synced again; everything else goes to the platform's own layer untouched.
int openSkippingNeedlessFolderSync(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                                   int* outFlags)
{
    auto* platform = static_cast<sqlite3_vfs*>(vfs->pAppData);
    if (name != nullptr && (flags & SQLITE_OPEN_WAL) != 0 && (flags & SQLITE_OPEN_CREATE) != 0) {
        int exists = 0;
        if (platform->xAccess(platform, name, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && exists != 0
            && platform->xOpen(platform, name, file, flags & ~SQLITE_OPEN_CREATE, outFlags) == SQLITE_OK)
            return SQLITE_OK;
        // Gone since the check (its last user removed it): create it as usual.
    }
    return platform->xOpen(platform, name, file, flags, outFlags);
}

const char* storeVfsName()
{
    static const char* const name = [] {
        static sqlite3_vfs layer;
        sqlite3_vfs* platform = sqlite3_vfs_find(nullptr);
        if (platform == nullptr)
            return static_cast<const char*>(nullptr);
        layer = *platform;
        layer.zName = "ostrel-store";
        layer.pAppData = platform;
        layer.xOpen = openSkippingNeedlessFolderSync;
        layer.pNext = nullptr;
        return sqlite3_vfs_register(&layer, 0) == SQLITE_OK ? layer.zName : nullptr;
    }();
    return name;
}

int openStore(const std::string& fileName, sqlite3** db, int flags)
{
    return sqlite3_open_v2(fileName.c_str(), db, flags, storeVfsName());
}

/// True when the file a connection holds is no longer the one its name gives: deleted, moved away,
/// or replaced by another file (a store put back from a copy) since it was opened.
bool storeHasMoved(sqlite3* db)
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

std::mutex idleMutex;
std::vector<IdleConnection*> idleConnections; // guarded by idleMutex

}

Connection::Connection(const std::string& fileName, Cache cache)
{
    // A connection lives within one call on one thread: the engine's lock around every call buys nothing.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (cache == Cache::own) {
        open(fileName, flags | SQLITE_OPEN_PRIVATECACHE);
        return;
    }
    IdleConnection::rejoin(fileName, false);
    open(fileName, flags | SQLITE_OPEN_SHAREDCACHE);
    if (openCode_ != SQLITE_OK || (!storeHasMoved(db_) && sqlite3_db_readonly(db_, "main") == 0))
        return;
    // What is shared is a store that has gone, where a write would be lost, or one opened when it could
    // not be written, which it may be by now: both connections start again on the store as it is now.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    IdleConnection::rejoin(fileName, true);
    open(fileName, flags | SQLITE_OPEN_SHAREDCACHE);
}

void Connection::open(const std::string& fileName, int flags)
{
    openCode_ = openStore(fileName, &db_, flags);
    if (openCode_ == SQLITE_OK)
        sqlite3_busy_timeout(db_, busyTimeoutMs);
}

Connection::~Connection()
{
    for (auto& [sql, prepared] : prepared_)
        sqlite3_finalize(prepared.stmt);
    // Closes even after a failed open, which still hands back a handle.
    sqlite3_close_v2(db_);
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

IdleConnection::IdleConnection(const std::string& fileName) : fileName_(fileName)
{
    std::lock_guard<std::mutex> lock(idleMutex);
    open();
    idleConnections.push_back(this);
}

IdleConnection::~IdleConnection()
{
    std::lock_guard<std::mutex> lock(idleMutex);
    idleConnections.erase(std::remove(idleConnections.begin(), idleConnections.end(), this), idleConnections.end());
    close();
}

void IdleConnection::open()
{
    if (openStore(fileName_, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_SHAREDCACHE) == SQLITE_OK) {
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        // One read joins the WAL and reads the schema; from then on this connection holds both.
        if (sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
    }
    close();
}

void IdleConnection::close()
{
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void IdleConnection::rejoin(const std::string& fileName, bool reopen)
{
    std::lock_guard<std::mutex> lock(idleMutex);
    for (IdleConnection* idle : idleConnections) {
        if (idle->fileName_ != fileName || (idle->isOpen() && !reopen))
            continue;
        idle->close();
        idle->open();
    }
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
