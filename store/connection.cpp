/*
 * Opens a store, either an SQLite file or a PostgreSQL server, and passes statements on to the
 * engine session behind it. A connection to a file first counts itself in at a gate shared by the
 * whole process, which ConnectionPause holds shut; a server connection goes round it. Statement
 * and Transaction work through the connection's session, and on a connection that is not open they
 * carry its open code instead of running anything. Failures travel as result codes, 0 meaning
 * success. The gate and the set of away stores are shared between threads, each under its own
 * mutex.
 */
#include "store/connection.h"

#include "domain/timezone.h"
#include "store/engines/engine.h"
#include "store/store_conf.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace store {

namespace {

/// The moment after a pause during which connections still wait: a dialog's worker threads may finish
/// reading a file they had begun with just after the dialog is gone.
constexpr auto pauseLinger = std::chrono::milliseconds(300);

// A connection may enter only while pauses is 0 and quietUntil has passed. The counts and the
// moment are read and written under mutex, and both entering connections and starting pauses wait
// on changed.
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
    // Made on first use, so a connection opened while other static objects are being built finds
    // it ready.
    static Gate g;
    return g;
}

/// Waits for the gate to let a connection in, at most the busy timeout; true when it did.
bool enterGate()
{
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    // Fixed once before the loop, so a wake-up that does not let the caller in cannot lengthen the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (g.pauses == 0 && now >= g.quietUntil) {
            ++g.open;
            return true;
        }
        if (now >= deadline)
            return false;
        // Nobody signals the end of the linger, so with no pause in force the wait itself must end
        // at quietUntil. If the last pause ends 1000 ms into the wait, the caller wakes, sees
        // quietUntil at 1300 ms, sleeps until then and enters.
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
    // Wakes all, because pauses waiting for open to reach 0 share the condition with connections
    // waiting to enter.
    g.changed.notify_all();
}

/// The stores this process found away: each is reported once when it goes and once when it is back,
/// not on every one of the periodic reads that meet it meanwhile.
struct AwayStores
{
    std::mutex mutex;
    std::set<std::string> names;
};

AwayStores& awayStores()
{
    static AwayStores a;
    return a;
}

/// True when the store was not already known to be away.
bool markAway(const std::string& storeName)
{
    AwayStores& a = awayStores();
    std::lock_guard<std::mutex> lock(a.mutex);
    // Insertion succeeds for one caller only, so two threads that meet the same absent store give
    // one report.
    return a.names.insert(storeName).second;
}

void markBack(const std::string& storeName)
{
    AwayStores& a = awayStores();
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        // Nothing erased means the store was not away, so an ordinary open prints nothing.
        if (a.names.erase(storeName) == 0)
            return;
    }
    std::fprintf(stderr, "Database available again: %s\n", forPeople(storeName).c_str());
}

}

bool isServerName(const std::string& storeName)
{
    for (const char* scheme : {"postgresql://", "postgres://"}) {
        // Searching backwards from position 0 can match only there, which makes this a prefix
        // test. It is case-sensitive, and neither scheme is a prefix of the other, so both are
        // tried.
        if (storeName.rfind(scheme, 0) == 0)
            return true;
    }
    return false;
}

Failure failureOf(const std::string& storeName, int resultCode)
{
    return isServerName(storeName) ? engine::serverFailure(resultCode) : engine::fileFailure(resultCode);
}

std::string codeText(int resultCode)
{
    // Caught first, since sqlite3_errstr knows only SQLite's own codes.
    if (resultCode == engine::commitUnanswered)
        return "the connection was lost before the change was confirmed, so it may have been made";
    return sqlite3_errstr(resultCode);
}

Connection::Connection(const std::string& storeName, Open mode) : storeName_(storeName)
{
    // This branch returns with counted_ still false, so the destructor gives back no place at the
    // gate.
    if (isServerName(storeName)) {
        session_ = engine::openServer(storeName);
        openCode_ = session_->openCode();
        noteOpen(storeName);
        return;
    }
    if (!enterGate()) {
        // No session exists on this path; the caller sees the same code as for a store locked too
        // long.
        openCode_ = SQLITE_BUSY;
        return;
    }
    // The place is held even if the open below gives a failure code; the destructor returns it
    // either way.
    counted_ = true;
    session_ = engine::openFile(storeName, mode);
    openCode_ = session_->openCode();
    noteOpen(storeName);
}

void Connection::noteOpen(const std::string& storeName)
{
    // Only success is noted here. A failed open is recorded by checkOpen.
    if (openCode_ == 0)
        markBack(storeName);
}

Connection::~Connection()
{
    // The file must be closed before the count drops, or a pause could begin while this process
    // still has it open.
    session_.reset();
    if (counted_)
        leaveGate();
}

ConnectionPause::ConnectionPause()
{
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    // Raised before waiting, so no new connection enters while the open ones drain.
    ++g.pauses;
    // Connections are short; one that outlives the wait belongs to this thread, which is not in it now.
    g.changed.wait_for(lock, std::chrono::milliseconds(busyTimeoutMs), [&] { return g.open == 0; });
}

ConnectionPause::~ConnectionPause()
{
    Gate& g = gate();
    {
        std::lock_guard<std::mutex> lock(g.mutex);
        // With two overlapping pauses, ending the first takes the count from 2 to 1 and starts no
        // linger; only the step to 0 does.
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
    if (session_ == nullptr)
        return sqlite3_errstr(openCode_);
    return session_->errorMessage();
}

bool Connection::checkOpen(int& resultCode) const
{
    if (isOpen())
        return true;
    // markAway comes before the message because its answer decides whether this failure is news.
    if (markAway(storeName_))
        std::fprintf(stderr, "Can't open database: %s\n", errorMessage().c_str());
    resultCode = openCode_;
    return false;
}

int Connection::run(const std::string& sql, const std::vector<std::string>& params,
                    std::vector<std::string>* rows)
{
    // Needs no open check: on a closed connection the statement does nothing and its code() is the
    // open code.
    Statement statement(*this, sql);
    for (size_t i = 0; i < params.size(); ++i)
        statement.bind(static_cast<int>(i) + 1, params[i]);

    // Every row is collected before anything is handed back, so a failure half way leaves nothing.
    std::vector<std::string> collected;
    while (statement.step()) {
        const int columns = statement.columnCount();
        for (int c = 0; c < columns; ++c)
            collected.emplace_back(statement.text(c));
    }
    // step() is false both at the end and on failure; only the code tells them apart.
    if (statement.code() != SQLITE_OK)
        return statement.code();

    // Cells are appended flat, row after row: two rows of three columns add six, the second row
    // starting at the fourth.
    if (rows != nullptr)
        rows->insert(rows->end(), std::make_move_iterator(collected.begin()),
                     std::make_move_iterator(collected.end()));
    return SQLITE_OK;
}

int Connection::runScript(const std::string& sql)
{
    if (!isOpen())
        return openCode_;
    return session_->runScript(sql);
}

long long Connection::changes() const
{
    return isOpen() ? session_->changes() : 0;
}

int Connection::now(long long& seconds)
{
    if (!isOpen())
        return openCode_;
    std::vector<std::string> cells;
    const int rc = run(session_->clock(), {}, &cells);
    if (rc != SQLITE_OK)
        return rc;
    if (cells.size() != 1)
        return SQLITE_ERROR;
    char* end = nullptr;
    seconds = std::strtoll(cells[0].c_str(), &end, 10);
    // The whole cell must be a number: "1700000000" passes, while an empty cell or "17x" gives
    // SQLITE_ERROR.
    return end != cells[0].c_str() && *end == '\0' ? SQLITE_OK : SQLITE_ERROR;
}

int Connection::localNow(const std::string& zoneName, long long& seconds, std::string& date, std::string& time)
{
    if (!isOpen())
        return openCode_;
    // An engine with a zoned clock gives seconds, date and time in one row. For one without, the
    // date and time are worked out below from a single reading of now(), so the three agree even
    // at midnight.
    if (const char* sql = session_->zonedClock()) {
        std::vector<std::string> cells;
        const int rc = run(sql, {zoneName}, &cells);
        if (rc != SQLITE_OK)
            return rc;
        if (cells.size() != 3)
            return SQLITE_ERROR;
        char* end = nullptr;
        seconds = std::strtoll(cells[0].c_str(), &end, 10);
        if (end == cells[0].c_str() || *end != '\0')
            return SQLITE_ERROR;
        date = cells[1];
        time = cells[2];
        return SQLITE_OK;
    }
    const auto zone = payroll::zoneOrRule(zoneName);
    if (!zone)
        return SQLITE_ERROR; // a stamp in a guessed zone would pay wrong hours
    if (const int rc = now(seconds); rc != SQLITE_OK)
        return rc;
    const payroll::Stamp stamp = payroll::stampAt(*zone, seconds);
    date = stamp.date;
    time = stamp.time;
    return SQLITE_OK;
}

const char* Connection::forUpdate() const
{
    return isOpen() ? session_->forUpdate() : "";
}

bool Connection::locksWholeStore() const
{
    // A closed connection gets the cautious answer, that gaps are needed.
    return !isOpen() || session_->locksWholeStore();
}

bool Connection::hasKioskFunctions()
{
    return isOpen() && session_->hasKioskFunctions();
}

Statement::Statement(Connection& connection, const std::string& sql, Rows rows)
{
    if (!connection.isOpen()) {
        openCode_ = connection.openCode();
        return;
    }
    cursor_ = connection.session_->prepare(sql, rows == Rows::many);
}

// Defined here because the header only declares Cursor, and unique_ptr needs the full type to
// delete it.
Statement::~Statement() = default;

int Statement::code() const
{
    return cursor_ != nullptr ? cursor_->code() : openCode_;
}

void Statement::bind(int index, const std::string& value)
{
    if (cursor_ != nullptr)
        cursor_->bind(index, value);
}

bool Statement::step()
{
    return cursor_ != nullptr && cursor_->step();
}

void Statement::reset()
{
    if (cursor_ != nullptr)
        cursor_->reset();
}

int Statement::columnCount() const
{
    return cursor_ != nullptr ? cursor_->columnCount() : 0;
}

std::string_view Statement::text(int column) const
{
    return cursor_ != nullptr ? cursor_->text(column) : std::string_view();
}

// Members are set in the order they are declared, so active_ can rely on beginCode_. The open
// check comes first because the begin text is asked of the session.
Transaction::Transaction(Connection& connection, Kind kind)
    : connection_(connection),
      beginCode_(!connection.isOpen() ? connection.openCode()
                                      : connection.run(kind == Kind::write ? connection.session_->beginWrite()
                                                                           : connection.session_->beginRead())),
      active_(beginCode_ == SQLITE_OK)
{
}

Transaction::~Transaction()
{
    // Also runs after a failed commit, which leaves active_ set.
    if (active_)
        connection_.run("ROLLBACK");
}

int Transaction::commit()
{
    // Tells a transaction that never began, which gives the begin failure, from one already
    // committed, which gives SQLITE_MISUSE.
    if (!active_)
        return beginCode_ != SQLITE_OK ? beginCode_ : SQLITE_MISUSE;
    const int rc = connection_.run("COMMIT");
    if (rc == SQLITE_OK)
        active_ = false;
    return rc;
}

}
