// The store file: SQLite, opened for one operation and closed after it.
#include "store/engines/engine.h"

#include "store/connection.h"
#include "platform/fileaccess.h"
#include "store/schema.h"
#include "store/upkeep.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <unordered_map>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace store::engine {

namespace {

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
    // By the file's ACL: the C runtime's access() sees only the read-only flag.
    const int refusal = platform::writeRefusal(name);
    return refusal == ENOENT ? 0 : refusal;
#else
    // By the effective user, as the open itself will be.
    if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0)
        return 0;
    return errno == ENOENT ? 0 : errno;
#endif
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

struct Prepared
{
    sqlite3_stmt* stmt;
    bool inUse;
};

class FileCursor : public Cursor
{
public:
    FileCursor(sqlite3* db, std::unordered_map<std::string, Prepared>& cache, const std::string& sql)
    {
        auto found = cache.find(sql);
        // The cached statement is taken while a statement of the same text is still being stepped.
        if (found != cache.end() && !found->second.inUse) {
            cached_ = &found->second;
            cached_->inUse = true;
            stmt_ = cached_->stmt;
            return;
        }
        code_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
        if (code_ != SQLITE_OK || stmt_ == nullptr) // a failure, or only white space or a comment
            return;
        if (found == cache.end())
            cached_ = &cache.emplace(sql, Prepared{stmt_, true}).first->second;
    }

    ~FileCursor() override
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

    int code() const override { return code_; }

    void bind(int index, const std::string& value) override
    {
        if (code_ != SQLITE_OK || stmt_ == nullptr || index > sqlite3_bind_parameter_count(stmt_))
            return;
        code_ = sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }

    bool step() override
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

    void reset() override
    {
        if (code_ == SQLITE_OK && stmt_ != nullptr)
            sqlite3_reset(stmt_);
    }

    int columnCount() const override { return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0; }

    std::string_view text(int column) const override
    {
        const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return cell != nullptr ? std::string_view(cell, sqlite3_column_bytes(stmt_, column)) : std::string_view();
    }

private:
    Prepared* cached_ = nullptr; // null when the statement is this object's own
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
};

/// Steps a backup to its end as one step, so no commit on the source can slip in halfway, trying again
/// while the other side is locked, up to patience.
Backup stepBackup(sqlite3_backup* backup, std::chrono::seconds patience)
{
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < giveUp);
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return {rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? Backup::Step::locked : Backup::Step::copy, rc,
                sqlite3_errstr(rc)};
    if (finish != SQLITE_OK)
        return {Backup::Step::copy, finish, sqlite3_errstr(finish)};
    return {};
}

class FileSession : public Session
{
public:
    FileSession(const std::string& fileName, Connection::Open mode)
    {
        if (mode != Connection::Open::readOnly && !writable(fileName)) {
            openCode_ = SQLITE_READONLY;
            return;
        }
        // A store that has gone is an error, not a new empty store.
        // A connection lives within one call on one thread: the engine's lock around every call buys nothing.
        // A reader asks to write too: a read-only close leaves the WAL beside the file; the engine reads where it may not write.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX
                          | (mode == Connection::Open::create ? SQLITE_OPEN_CREATE : 0);
        openCode_ = sqlite3_open_v2(fileName.c_str(), &db_, flags, nullptr);
        if (openCode_ == SQLITE_OK)
            sqlite3_busy_handler(db_, retryLocked, nullptr);
    }

    ~FileSession() override
    {
        for (auto& [sql, prepared] : prepared_)
            sqlite3_finalize(prepared.stmt);
        // Closes even after a failed open, which still hands back a handle.
        sqlite3_close_v2(db_);
    }

    int openCode() const override { return openCode_; }

    std::string errorMessage() const override
    {
        if (db_ == nullptr)
            return sqlite3_errstr(openCode_);
        return sqlite3_errmsg(db_);
    }

    std::unique_ptr<Cursor> prepare(const std::string& sql, bool) override
    {
        return std::make_unique<FileCursor>(db_, prepared_, sql);
    }

    int runScript(const std::string& sql) override
    {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    }

    long long changes() const override { return sqlite3_changes(db_); }
    // Takes the write lock at once, so a busy store is met before any work.
    const char* beginWrite() const override { return "BEGIN IMMEDIATE"; }
    const char* beginRead() const override { return "BEGIN"; }
    const char* forUpdate() const override { return ""; }
    const char* clock() const override { return "select strftime('%s','now')"; }
    bool locksWholeStore() const override { return true; }

    const char* schema() const override { return schemaSql(); }
    // Its journal mode cannot change inside a transaction.
    bool makesTablesInTransaction() const override { return false; }
    const char* tableList() const override { return "select count(*) from sqlite_master"; }
    const char* tableColumns() const override { return "select name from pragma_table_info(?)"; }

    const char* tableCount() const override
    {
        return "select count(*) from sqlite_master where type = 'table' and name = ?";
    }
    const char* triggerList() const override
    {
        return "select name from sqlite_master where type = 'trigger' order by name";
    }
    const char* zoneKnown() const override { return nullptr; }

    int check(std::vector<std::string>& lines) override
    {
        std::vector<std::string> size;
        int rc = rowsOf("select page_count * page_size from pragma_page_count, pragma_page_size", size);
        if (rc != SQLITE_OK)
            return rc;
        const long long bytes = size.empty() ? 0 : std::atoll(size.front().c_str());
        // The index look-ups jump about the file; with every page cached each is read once.
        const long long kib = std::min(bytes, fullCheckCacheBytes) / 1024 + 2048;
        std::vector<std::string> ignored;
        rc = rowsOf(("pragma cache_size = -" + std::to_string(kib)).c_str(), ignored);
        if (rc != SQLITE_OK)
            return rc;
        return rowsOf("pragma integrity_check", lines);
    }

    int checkpoint(bool& blocked) override
    {
        std::vector<std::string> rows;
        const int code = rowsOf("pragma wal_checkpoint(TRUNCATE)", rows);
        // Its first cell is 1 when a reader kept the checkpoint from going through.
        blocked = code == SQLITE_OK && (rows.empty() || rows[0] != "0");
        return code;
    }

    Backup backupInto(Session& dest, std::chrono::seconds patience) override
    {
        sqlite3* to = static_cast<FileSession&>(dest).db_;
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", db_, "main");
        if (backup == nullptr)
            return {Backup::Step::start, sqlite3_errcode(to), dest.errorMessage()};
        return stepBackup(backup, patience);
    }

    Backup restoreFrom(Session& source, std::chrono::seconds patience) override
    {
        auto* from = dynamic_cast<FileSession*>(&source);
        if (from == nullptr)
            return {Backup::Step::start, SQLITE_MISUSE, "a backup is a store file"};
        // A store in WAL mode takes only pages of its own size.
        std::vector<std::string> sizes;
        if (from->rowsOf("pragma page_size", sizes) == SQLITE_OK && rowsOf("pragma page_size", sizes) == SQLITE_OK
            && sizes.size() == 2 && sizes[0] != sizes[1])
            return {Backup::Step::start, SQLITE_MISMATCH,
                    "the backup's pages are of " + sizes[0] + " bytes and the store's of " + sizes[1]
                        + " (copy it into a new store with 'ostrel-setup copy' instead)"};
        // Through this store's own pager and locks: the pages go into its WAL as one commit, so no connection
        // of any program reads a file that changed beneath it, and a failure leaves the store as it was.
        sqlite3_backup* backup = sqlite3_backup_init(db_, "main", from->db_, "main");
        if (backup == nullptr)
            return {Backup::Step::start, sqlite3_errcode(db_), errorMessage()};
        return stepBackup(backup, patience);
    }

private:
    /// Every cell of every row of a statement without values; lines is left as it was on a failure.
    int rowsOf(const char* sql, std::vector<std::string>& lines)
    {
        FileCursor cursor(db_, prepared_, sql);
        std::vector<std::string> rows;
        while (cursor.step()) {
            for (int c = 0; c < cursor.columnCount(); ++c)
                rows.emplace_back(cursor.text(c));
        }
        if (cursor.code() != SQLITE_OK)
            return cursor.code();
        lines.insert(lines.end(), rows.begin(), rows.end());
        return SQLITE_OK;
    }

    sqlite3* db_ = nullptr;
    int openCode_ = SQLITE_OK;
    std::unordered_map<std::string, Prepared> prepared_;
};

}

Failure fileFailure(int code)
{
    // Extended codes carry the primary code in their low byte.
    switch (code & 0xff) {
    case SQLITE_OK:
        return code == SQLITE_OK ? Failure::none : Failure::other;
    case SQLITE_CANTOPEN:
        return Failure::unavailable;
    case SQLITE_NOTADB:
        return Failure::notAStore;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Failure::busy;
    case SQLITE_CONSTRAINT:
        return Failure::duplicate;
    case SQLITE_MISMATCH:
        return Failure::badValue;
    case SQLITE_READONLY:
        return Failure::readOnly;
    case SQLITE_NOTFOUND:
        return Failure::notFound;
    case SQLITE_FULL:
        return Failure::full;
    case SQLITE_IOERR:
        return Failure::diskError;
    case SQLITE_CORRUPT:
        return Failure::damaged;
    case SQLITE_AUTH:
    case SQLITE_PERM:
        return Failure::denied;
    case SQLITE_NOMEM:
        return Failure::noMemory;
    case SQLITE_ERROR:
        return Failure::cannotRun;
    default:
        return Failure::other;
    }
}

std::unique_ptr<Session> openFile(const std::string& fileName, Connection::Open mode)
{
    return std::make_unique<FileSession>(fileName, mode);
}

}
