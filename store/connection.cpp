#include "connection.h"

#include <sqlite3.h>

#include <cstdio>

namespace store {

namespace {

/// Finalises a prepared statement when it goes out of scope.
struct StatementGuard
{
    sqlite3_stmt* stmt = nullptr;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

}

Connection::Connection(const std::string& fileName)
{
    openCode_ = sqlite3_open(fileName.c_str(), &db_);
    if (openCode_ == SQLITE_OK)
        sqlite3_busy_timeout(db_, busyTimeoutMs);
}

Connection::~Connection()
{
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
    if (!isOpen())
        return openCode_;

    StatementGuard guard;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &guard.stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    if (guard.stmt == nullptr) // only white space or a comment
        return SQLITE_OK;

    const int paramCount = sqlite3_bind_parameter_count(guard.stmt);
    for (int i = 0; i < paramCount && i < static_cast<int>(params.size()); ++i) {
        const std::string& value = params[i];
        rc = sqlite3_bind_text(guard.stmt, i + 1, value.data(), static_cast<int>(value.size()),
                               SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            return rc;
    }

    // Every row is collected before anything is handed back, so a failure half way leaves nothing.
    std::vector<std::string> collected;
    const int columns = sqlite3_column_count(guard.stmt);
    while ((rc = sqlite3_step(guard.stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(guard.stmt, c));
            const int size = sqlite3_column_bytes(guard.stmt, c);
            collected.emplace_back(text != nullptr ? std::string(text, size) : std::string());
        }
    }
    if (rc != SQLITE_DONE)
        return rc;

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

Transaction::Transaction(Connection& connection)
    : connection_(connection), beginCode_(connection.run("BEGIN IMMEDIATE")), active_(beginCode_ == SQLITE_OK)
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
