// The store on a PostgreSQL server: one connection per thread, kept between operations.
#include "store/engines/engine.h"

#include "store/connection.h"
#include "store/engines/server_text.h"
#include "store/schema.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#include <winsock2.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace store::engine {

namespace {

#if defined(_WIN32)
int processId()
{
    return _getpid();
}
#else
int processId()
{
    return static_cast<int>(::getpid());
}
#endif

/// A server's error as the store's result code, so every caller and message stays as on a file.
int codeOf(const PGresult* result, const PGconn* conn)
{
    if (PQstatus(conn) == CONNECTION_BAD)
        return SQLITE_CANTOPEN;
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state == nullptr || std::strlen(state) != 5)
        return SQLITE_ERROR;
    const std::string code(state);
    const std::string group = code.substr(0, 2);
    if (group == "23")
        return SQLITE_CONSTRAINT;
    if (code == "42501")
        return SQLITE_AUTH;
    if (code == "40001" || code == "40P01" || code == "55P03" || code == "55006")
        return SQLITE_BUSY;
    if (code == "25006")
        return SQLITE_READONLY;
    if (code == "53100")
        return SQLITE_FULL;
    if (code == "53200")
        return SQLITE_NOMEM;
    if (group == "54")
        return SQLITE_TOOBIG;
    if (group == "08" || group == "57" || group == "53")
        return SQLITE_CANTOPEN;
    if (group == "58")
        return SQLITE_IOERR;
    if (code == "XX001" || code == "XX002")
        return SQLITE_CORRUPT;
    if (group == "22")
        return SQLITE_MISMATCH;
    return SQLITE_ERROR;
}

/// Owns a result.
struct Result
{
    PGresult* r = nullptr;
    explicit Result(PGresult* result = nullptr) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    void reset(PGresult* result = nullptr)
    {
        PQclear(r);
        r = result;
    }
};

/// One open connection to the server with the statements prepared on it.
struct Link
{
    struct Prepared
    {
        std::string name;
        int parameters;
    };

    PGconn* conn = nullptr;
    int pid = processId();
    std::unordered_map<std::string, Prepared> prepared;
    int nextName = 0;
    long long changes = 0;
    bool kioskFunctions = false; // known to be there; a store without them is asked again
    std::string error; // the last failure's message, without any password

    Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    ~Link()
    {
        // A child process shares the parent's socket: closing it here would end the parent's session.
        if (pid == processId())
            PQfinish(conn);
    }

    bool healthy() const { return PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE; }
};

/// The connection options the store adds unless the URI sets them itself, and how long connecting may take.
struct Connect
{
    int timeoutSeconds = busyTimeoutMs / 1000;
    std::string timeout = std::to_string(busyTimeoutMs / 1000);
    std::string unacknowledged = std::to_string(busyTimeoutMs);
    std::vector<const char*> keys;
    std::vector<const char*> values;
};

Connect connectOptions(const std::string& uri)
{
    Connect c;
    // Keys before the URI are overridden by the URI's own. A server that is away fails within the busy
    // timeout, and so does one that stops taking what is sent to it.
    // Keepalives of a few seconds find a peer that vanished while a statement waits for its answer.
    c.keys = {"connect_timeout", "tcp_user_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
              "keepalives_count", "fallback_application_name", "dbname", nullptr};
    c.values = {c.timeout.c_str(), c.unacknowledged.c_str(), "1", "2", "1", "3", "ostrel", uri.c_str(), nullptr};
    char* error = nullptr;
    if (PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error)) {
        for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
            if (std::strcmp(o->keyword, "connect_timeout") == 0 && o->val != nullptr && std::atoi(o->val) > 0)
                c.timeoutSeconds = std::atoi(o->val);
        }
        PQconninfoFree(options);
    }
    PQfreemem(error);
    return c;
}

/// True when the connection's socket can be read (or written) within that many milliseconds.
bool ready(PGconn* conn, bool reading, int milliseconds)
{
#if defined(_WIN32)
    WSAPOLLFD p{};
    p.fd = PQsocket(conn);
    p.events = reading ? POLLRDNORM : POLLWRNORM;
    return WSAPoll(&p, 1, milliseconds) > 0;
#else
    pollfd p{};
    p.fd = PQsocket(conn);
    p.events = reading ? POLLIN : POLLOUT;
    int rc;
    do
        rc = ::poll(&p, 1, milliseconds);
    while (rc < 0 && errno == EINTR);
    return rc > 0;
#endif
}

/// Waits for the socket as libpq asks, until the deadline; false when it passed.
bool waitFor(PGconn* conn, PostgresPollingStatusType want, std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 && ready(conn, want == PGRES_POLLING_READING, static_cast<int>(left.count()));
}


/// How long one statement may wait for its whole answer before it is given up.
constexpr auto statementLimit = std::chrono::milliseconds(busyTimeoutMs);

/// The server's own bound on a statement, for one whose client gave up and went: past the client's.
constexpr int serverStatementLimitMs = 2 * busyTimeoutMs;

/// Asks the server to stop what the connection runs, from a thread of its own: the request may meet a
/// server as stopped as the statement it cancels, and nobody may wait for that.
void cancelAside(PGconn* conn)
{
    PGcancel* cancel = PQgetCancel(conn);
    if (cancel == nullptr)
        return;
    try {
        std::thread([cancel] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }).detach();
    } catch (...) {
        PQfreeCancel(cancel);
    }
}

/// Sends with send and collects the answer as PQexec would (the last result, or the first failure),
/// waiting no longer than the limit. Past it, or when the connection fails, the statement is cancelled,
/// the connection closed (conn becomes null, which every later call on it refuses at once) and
/// timedOut tells which. A null result means nothing usable came back.
template <class Send>
PGresult* boundedExchange(PGconn*& conn, Send send, bool& timedOut)
{
    timedOut = false;
    if (conn == nullptr || !send(conn))
        return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + statementLimit;
    const auto left = [&] {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    };
    const auto giveUp = [&] {
        timedOut = true;
        cancelAside(conn);
        PQfinish(conn);
        conn = nullptr;
        return nullptr;
    };
    for (;;) {
        const int flushed = PQflush(conn);
        if (flushed < 0)
            break;
        if (flushed == 0)
            break;
        if (left() <= 0 || !ready(conn, false, left()))
            return giveUp();
    }
    PGresult* kept = nullptr;
    for (;;) {
        while (PQisBusy(conn)) {
            if (left() <= 0 || !ready(conn, true, left())) {
                PQclear(kept);
                return giveUp();
            }
            // A read that failed leaves nothing to wait for: PQgetResult would block on it.
            if (PQconsumeInput(conn) == 0 && PQisBusy(conn)) {
                PQclear(kept);
                PQfinish(conn);
                conn = nullptr;
                return nullptr;
            }
        }
        PGresult* next = PQgetResult(conn);
        if (next == nullptr)
            break;
        const ExecStatusType status = PQresultStatus(next);
        // The first failure of a script is its answer, as PQexec gives it.
        if (kept != nullptr && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(next);
        } else {
            PQclear(kept);
            kept = next;
        }
        if (PQstatus(conn) == CONNECTION_BAD || status == PGRES_COPY_IN || status == PGRES_COPY_OUT
            || status == PGRES_COPY_BOTH)
            break;
    }
    return kept;
}

/// PQexec, bounded.
PGresult* boundedExec(PGconn*& conn, const char* sql, bool& timedOut)
{
    return boundedExchange(conn, [sql](PGconn* c) { return PQsendQuery(c, sql) == 1; }, timedOut);
}

/// A new connection; its error (without a password) when it could not be made within the timeout.
std::unique_ptr<Link> connect(const std::string& uri, std::string& error)
{
    const Connect options = connectOptions(uri);
    auto link = std::make_unique<Link>();
    link->conn = PQconnectStartParams(options.keys.data(), options.values.data(), 1);
    if (link->conn == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    // Polled against one deadline: libpq's own timeout applies to each address of a host in turn.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (PQstatus(link->conn) != CONNECTION_BAD && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        if (!waitFor(link->conn, state, deadline)) {
            error = "the server did not answer within " + std::to_string(options.timeoutSeconds) + " seconds";
            return nullptr;
        }
        state = PQconnectPoll(link->conn);
    }
    if (PQstatus(link->conn) != CONNECTION_OK) {
        error = withoutPassword(PQerrorMessage(link->conn), uri);
        return nullptr;
    }
    // Sends never block: every wait is a poll against a deadline.
    PQsetnonblocking(link->conn, 1);
    // A row another entrance holds is waited for as long as a locked store file is; the server's own
    // statement bound ends what a client that gave up left running.
    const std::string settings = "SET lock_timeout = " + std::to_string(busyTimeoutMs)
                                 + "; SET statement_timeout = " + std::to_string(serverStatementLimitMs);
    bool timedOut = false;
    Result set(boundedExec(link->conn, settings.c_str(), timedOut));
    if (PQresultStatus(set.r) != PGRES_COMMAND_OK) {
        error = timedOut ? "the server did not answer within " + std::to_string(options.timeoutSeconds) + " seconds"
                         : withoutPassword(PQerrorMessage(link->conn), uri);
        return nullptr;
    }
    return link;
}

/// Reads whatever an idle connection has been sent; false when that ended it (the server's farewell is
/// followed by the close, which a second look finds).
bool stillOpen(PGconn* conn)
{
    for (int look = 0; look < 3; ++look) {
        if (PQconsumeInput(conn) == 0 || PQstatus(conn) != CONNECTION_OK)
            return false;
        if (!ready(conn, true, 0))
            break;
    }
    return PQtransactionStatus(conn) == PQTRANS_IDLE;
}

/// The thread's idle connections, the most recently used last.
class Pool
{
public:
    std::unique_ptr<Link> take(const std::string& uri)
    {
        for (size_t i = idle_.size(); i-- > 0;) {
            if (idle_[i].first != uri)
                continue;
            std::unique_ptr<Link> link = std::move(idle_[i].second);
            idle_.erase(idle_.begin() + static_cast<long>(i));
            if (link->pid != processId()) {
                (void)link.release(); // the parent's: neither used nor closed here
                continue;
            }
            // Reads what the server sent while the connection was idle: a restart or shutdown ends it here.
            if (!stillOpen(link->conn))
                continue;
            return link;
        }
        return nullptr;
    }

    void give(const std::string& uri, std::unique_ptr<Link> link)
    {
        idle_.emplace_back(uri, std::move(link));
        if (idle_.size() > keep)
            idle_.erase(idle_.begin());
    }

private:
    static constexpr size_t keep = 2;
    std::vector<std::pair<std::string, std::unique_ptr<Link>>> idle_;
};

Pool& pool()
{
    thread_local Pool p;
    return p;
}

/// The server's own word that it was shutting down or restarting.
bool shutDown(const PGresult* result)
{
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state != nullptr && std::strncmp(state, "57P", 3) == 0;
}

/// True when the server ended the connection before it ran anything sent on it: it said it was shutting
/// down, or said nothing at all (the socket had closed).
bool endedBeforeRunning(const PGresult* result, const PGconn* conn)
{
    if (PQstatus(conn) != CONNECTION_BAD)
        return false;
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state == nullptr || shutDown(result);
}

/// The thread's connection to one server for the life of a store::Connection; handed back to the thread after.
class ServerSession : public Session
{
public:
    explicit ServerSession(std::string uri) : uri_(std::move(uri))
    {
        link_ = pool().take(uri_);
        reused_ = link_ != nullptr;
        if (link_ == nullptr)
            link_ = connect(uri_, error_);
        if (link_ == nullptr)
            openCode_ = SQLITE_CANTOPEN;
    }

    ~ServerSession() override
    {
        if (link_ != nullptr && link_->pid == processId() && link_->healthy())
            pool().give(uri_, std::move(link_));
    }

    int openCode() const override { return openCode_; }

    std::string errorMessage() const override
    {
        // libpq's messages run over several lines; the store's traces are one line each.
        std::string message;
        bool blank = false;
        for (const char c : link_ != nullptr ? link_->error : error_) {
            const bool space = c == '\n' || c == '\t' || c == ' ';
            if (!space && blank && !message.empty())
                message += ' ';
            if (!space)
                message += c;
            blank = space;
        }
        return withoutPassword(message, uri_);
    }

    std::unique_ptr<Cursor> prepare(const std::string& sql, bool manyRows) override;

    int runScript(const std::string& sql) override
    {
        // Statements sent as one text run as one transaction: the script is whole or not at all.
        Result result(exec(sql));
        if (retry(result.r))
            result.reset(exec(sql));
        const ExecStatusType status = PQresultStatus(result.r);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) {
            answered_ = true;
            return SQLITE_OK;
        }
        return fail(result.r);
    }

    long long changes() const override { return link_->changes; }
    // Each entrance's rows are held by row locks (forUpdate), so other writers go on meanwhile.
    const char* beginWrite() const override { return "BEGIN"; }
    const char* beginRead() const override { return "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"; }
    const char* forUpdate() const override { return " for update"; }
    const char* clock() const override { return "select floor(extract(epoch from clock_timestamp()))::bigint"; }
    // One reading of the server's clock, on the wall of the store's zone as the server knows it.
    const char* zonedClock() const override
    {
        return "select floor(extract(epoch from t))::bigint, to_char(t at time zone ?1, 'YYYY-MM-DD'),"
               " to_char(t at time zone ?1, 'HH24:MI:SS') from (select date_trunc('second', clock_timestamp()) as t) as now";
    }
    bool locksWholeStore() const override { return false; }

    const char* schema() const override { return serverSchemaSql(); }
    bool makesTablesInTransaction() const override { return true; }
    const char* tableList() const override { return "select count(*) from information_schema.tables"; }
    const char* tableColumns() const override
    {
        // A server's tables end in rowid, the order of writing that a file keeps unasked: not one of the columns.
        // The catalog, not the information schema, which hides the tables a role may not read.
        return "select a.attname from pg_attribute a join pg_class c on c.oid = a.attrelid"
               " where c.relnamespace = current_schema()::regnamespace and c.relname = ?"
               " and a.attnum > 0 and not a.attisdropped and a.attname <> 'rowid' order by a.attnum";
    }

    const char* tableCount() const override
    {
        return "select count(*) from pg_tables where schemaname = current_schema() and tablename = ?";
    }
    // Only a store file's triggers run unseen: a server's are its administrator's.
    const char* triggerList() const override { return nullptr; }
    // The server stamps in the zone by its own list: a name only the files know would stop every punch.
    const char* zoneKnown() const override { return "select count(*) from pg_timezone_names where name = ?1"; }

    int check(std::vector<std::string>& lines) override
    {
        // A server keeps its own files sound; what it stores is checked as a file's is.
        lines.emplace_back("ok");
        return SQLITE_OK;
    }

    int checkpoint(bool& blocked) override
    {
        // A server writes its journal out by itself.
        blocked = false;
        return SQLITE_OK;
    }

    Backup backupInto(Session&, std::chrono::seconds) override
    {
        return {Backup::Step::start, SQLITE_MISUSE, "a store on a server is copied row by row"};
    }

    Backup restoreFrom(Session&, std::chrono::seconds) override
    {
        return {Backup::Step::start, SQLITE_MISUSE, "a store on a server is put back row by row"};
    }

    bool hasKioskFunctions() override
    {
        if (!link_->kioskFunctions) {
            int code = SQLITE_OK;
            Result found(execute("select to_regprocedure('kiosk_punch(text,boolean,text,text,text)') is not null", {},
                                 code));
            link_->kioskFunctions = found.r != nullptr && PQntuples(found.r) == 1 && *PQgetvalue(found.r, 0, 0) == 't';
        }
        return link_->kioskFunctions;
    }

    /// The statement of this text prepared on the connection (once per connection); null on a failure,
    /// whose code is then in code.
    const Link::Prepared* prepared(const std::string& sql, int& code)
    {
        auto found = link_->prepared.find(sql);
        if (found != link_->prepared.end())
            return &found->second;
        int parameters = 0;
        const std::string text = serverPlaceholders(sql, parameters);
        Link::Prepared p{"s" + std::to_string(++link_->nextName), parameters};
        Result result(exchange([&](PGconn* c) {
            return PQsendPrepare(c, p.name.c_str(), text.c_str(), 0, nullptr) == 1;
        }));
        if (retry(result.r))
            return prepared(sql, code);
        if (PQresultStatus(result.r) != PGRES_COMMAND_OK) {
            code = fail(result.r);
            return nullptr;
        }
        answered_ = true;
        return &link_->prepared.emplace(sql, std::move(p)).first->second;
    }

    /// Runs the statement of this text with its values; null result and code on a failure.
    PGresult* execute(const std::string& sql, const std::vector<const char*>& values, int& code)
    {
        const Link::Prepared* statement = prepared(sql, code);
        if (statement == nullptr)
            return nullptr;
        Result result(exchange([&](PGconn* c) {
            return PQsendQueryPrepared(c, statement->name.c_str(), static_cast<int>(values.size()), values.data(),
                                       nullptr, nullptr, 0)
                   == 1;
        }));
        if (retry(result.r))
            return execute(sql, values, code);
        switch (PQresultStatus(result.r)) {
        case PGRES_COMMAND_OK:
            if (const char* changed = PQcmdTuples(result.r); *changed != '\0')
                link_->changes = std::atoll(changed);
            [[fallthrough]];
        case PGRES_TUPLES_OK:
        case PGRES_EMPTY_QUERY:
            answered_ = true;
            return std::exchange(result.r, nullptr);
        default:
            code = fail(result.r);
            // A COMMIT whose answer was lost with the connection may have gone through before it broke.
            if (sql == "COMMIT" && PQstatus(link_->conn) == CONNECTION_BAD && !shutDown(result.r))
                code = commitUnanswered;
            return nullptr;
        }
    }

    /// One exchange with the server, bounded by the statement limit; past it the connection is gone.
    template <class Send>
    PGresult* exchange(Send send)
    {
        bool timedOut = false;
        PGresult* result = boundedExchange(link_->conn, send, timedOut);
        if (timedOut) {
            timedOut_ = true;
            link_->error = "the server did not answer within " + std::to_string(busyTimeoutMs / 1000) + " seconds";
        }
        return result;
    }

    PGresult* exec(const std::string& sql)
    {
        return exchange([&](PGconn* c) { return PQsendQuery(c, sql.c_str()) == 1; });
    }

    PGresult* execParams(const std::string& sql, const std::vector<const char*>& values)
    {
        return exchange([&](PGconn* c) {
            return PQsendQueryParams(c, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                     nullptr, 0)
                   == 1;
        });
    }

    PGconn* conn() const { return link_->conn; }

    int fail(const PGresult* result)
    {
        // A connection given up on keeps the reason it was given up.
        if (link_->conn != nullptr)
            link_->error = PQerrorMessage(link_->conn);
        return codeOf(result, link_->conn);
    }

private:

    /// A connection kept from an earlier operation may have been ended by a restart of the server just
    /// before this one began: then the first thing sent on it ran nowhere, and goes once more on a new one.
    bool retry(const PGresult* result)
    {
        if (!reused_ || answered_ || timedOut_ || !endedBeforeRunning(result, link_->conn))
            return false;
        reused_ = false;
        std::string error;
        std::unique_ptr<Link> fresh = connect(uri_, error);
        if (fresh == nullptr) {
            link_->error = error;
            return false;
        }
        link_ = std::move(fresh);
        return true;
    }

    std::string uri_;
    std::unique_ptr<Link> link_;
    std::string error_;
    int openCode_ = SQLITE_OK;
    bool reused_ = false;   // the connection was kept from an earlier operation
    bool answered_ = false; // the server has answered something sent in this operation
    bool timedOut_ = false; // a statement outlived its limit and the connection was closed
};

/// A statement's values by placeholder number (from 1); one never bound goes as NULL.
class Values
{
public:
    void resize(int count)
    {
        texts_.resize(static_cast<size_t>(count));
        bound_.resize(texts_.size(), false);
    }

    void bind(int index, const std::string& value)
    {
        if (index < 1 || static_cast<size_t>(index) > texts_.size())
            return;
        texts_[index - 1] = value;
        bound_[index - 1] = true;
    }

    /// For libpq, valid while the values are neither bound again nor resized.
    std::vector<const char*> pointers() const
    {
        std::vector<const char*> values(texts_.size());
        for (size_t i = 0; i < texts_.size(); ++i)
            values[i] = bound_[i] ? texts_[i].c_str() : nullptr;
        return values;
    }

private:
    std::vector<std::string> texts_;
    std::vector<bool> bound_;
};

/// What both kinds of server statement keep: their values and their first failure.
class BoundCursor : public Cursor
{
public:
    int code() const override { return code_; }

    void bind(int index, const std::string& value) override
    {
        if (code_ == SQLITE_OK)
            values_.bind(index, value);
    }

protected:
    Values values_;
    int code_ = SQLITE_OK;
};

class ServerCursor : public BoundCursor
{
public:
    ServerCursor(ServerSession& session, const std::string& sql) : session_(session), sql_(sql)
    {
        const Link::Prepared* statement = session.prepared(sql, code_);
        if (statement == nullptr)
            return;
        values_.resize(statement->parameters);
    }

    bool step() override
    {
        if (code_ != SQLITE_OK)
            return false;
        if (result_.r == nullptr) {
            result_.reset(session_.execute(sql_, values_.pointers(), code_));
            if (result_.r == nullptr)
                return false;
        }
        return ++row_ < PQntuples(result_.r);
    }

    void reset() override
    {
        result_.reset();
        row_ = -1;
    }

    int columnCount() const override { return result_.r != nullptr ? PQnfields(result_.r) : 0; }

    std::string_view text(int column) const override
    {
        // A NULL cell comes as empty text.
        return std::string_view(PQgetvalue(result_.r, row_, column),
                                static_cast<size_t>(PQgetlength(result_.r, row_, column)));
    }

private:
    ServerSession& session_;
    std::string sql_;
    Result result_;
    int row_ = -1;
};

/// A query whose rows are fetched a piece at a time through a cursor of the transaction it runs in, so
/// neither this process nor the server holds them all at once.
class PiecewiseCursor : public BoundCursor
{
public:
    PiecewiseCursor(ServerSession& session, const std::string& sql, int name)
        : session_(session), name_("r" + std::to_string(name))
    {
        int parameters = 0;
        declare_ = "DECLARE " + name_ + " NO SCROLL CURSOR FOR " + serverPlaceholders(sql, parameters);
        values_.resize(parameters);
    }

    ~PiecewiseCursor() override { close(); }

    bool step() override
    {
        if (code_ != SQLITE_OK)
            return false;
        if (!open_) {
            Result declared(session_.execParams(declare_, values_.pointers()));
            if (PQresultStatus(declared.r) != PGRES_COMMAND_OK) {
                code_ = session_.fail(declared.r);
                return false;
            }
            open_ = true;
            return fetch() && ++row_ < PQntuples(piece_.r);
        }
        if (piece_.r == nullptr)
            return false;
        if (++row_ < PQntuples(piece_.r))
            return true;
        return PQntuples(piece_.r) == pieceRows && fetch() && ++row_ < PQntuples(piece_.r);
    }

    void reset() override { close(); }

    int columnCount() const override { return piece_.r != nullptr ? PQnfields(piece_.r) : 0; }

    std::string_view text(int column) const override
    {
        return std::string_view(PQgetvalue(piece_.r, row_, column),
                                static_cast<size_t>(PQgetlength(piece_.r, row_, column)));
    }

private:
    static constexpr int pieceRows = 10000;

    bool fetch()
    {
        row_ = -1;
        piece_.reset(session_.exec("FETCH " + std::to_string(pieceRows) + " FROM " + name_));
        if (PQresultStatus(piece_.r) == PGRES_TUPLES_OK)
            return true;
        code_ = session_.fail(piece_.r);
        piece_.reset();
        return false;
    }

    void close()
    {
        PGconn* conn = session_.conn();
        if (open_ && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_INTRANS)
            Result closed(session_.exec("CLOSE " + name_));
        open_ = false;
        piece_.reset();
        row_ = -1;
    }

    ServerSession& session_;
    std::string name_;
    std::string declare_;
    Result piece_;
    bool open_ = false;
    int row_ = -1;
};

std::unique_ptr<Cursor> ServerSession::prepare(const std::string& sql, bool manyRows)
{
    // A cursor lives only in a transaction; outside one the rows come at once.
    if (manyRows && PQtransactionStatus(link_->conn) == PQTRANS_INTRANS)
        return std::make_unique<PiecewiseCursor>(*this, sql, ++link_->nextName);
    return std::make_unique<ServerCursor>(*this, sql);
}

}

Failure serverFailure(int code)
{
    // Every other failure of a server comes as the file's code for it (codeOf).
    return code == commitUnanswered ? Failure::maybeDone : fileFailure(code);
}

std::unique_ptr<Session> openServer(const std::string& uri)
{
    return std::make_unique<ServerSession>(uri);
}

}
