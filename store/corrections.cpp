// Corrections of punches: forgotten sign-outs, wrong stamps, missed and stray shifts, with a log of each.
#include "store/db.h"

#include "store/connection.h"
#include "store/engines/engine.h"
#include "store/upkeep.h"
#include "store/store_zone.h"
#include "domain/timezone.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using shifts::Problem;
using shifts::Stamp;

namespace {

/// The store's time zone: its stamps are read, checked and written on its clock.
class StoreZone
{
public:
    explicit StoreZone(std::shared_ptr<const payroll::TimeZone> zone) : zone_(zone), clock_(zone) {}

    // The stamp must already be known to parse, as the result is used unchecked; check() tests it
    // before calling. The reading chooses between the two instants of a wall time that comes twice
    // when the clock is put back.
    long long instant(const Stamp& stamp, payroll::Reading reading)
    {
        return clock_.instant(*payroll::parseMoment(stamp.date, stamp.time), reading);
    }

    /// False for a time the clock skipped when it was put forward.
    bool shows(const Stamp& stamp) { return stampAt(instant(stamp, payroll::Reading::earlier)) == stamp; }

    Stamp stampAt(long long seconds)
    {
        const payroll::Stamp stamp = payroll::stampAt(*zone_, seconds);
        return {stamp.date, stamp.time};
    }

    payroll::LocalTime& clock() { return clock_; }

private:
    std::shared_ptr<const payroll::TimeZone> zone_;
    payroll::LocalTime clock_;
};

/// The zone of the store on the connection, as the punches stamp in it.
int storeZone(store::Connection& connection, std::optional<StoreZone>& zone)
{
    std::string name;
    std::shared_ptr<const payroll::TimeZone> found;
    const int rc = store::workplaceZone(connection, name, found);
    if (rc == 0 && found)
        zone.emplace(found);
    // A store whose zone is not found is an error too, so callers may use zone whenever the result
    // is 0.
    return rc != 0 ? rc : found ? 0 : SQLITE_ERROR;
}

/// A shift of one employee as the history and the open record hold it.
struct Shift
{
    std::string row; // the completed history row's rowid; empty for the open record
    Stamp in;
    Stamp out;
};

/// The statement that makes the change log in a store made before it, taken from the engine's schema itself.
std::string correctionsTableSql(store::Connection& connection)
{
    const std::string schema = connection.session().schema();
    const auto start = schema.find("CREATE TABLE IF NOT EXISTS corrections");
    // The statement is cut at the first semicolon after its start, so the table's definition must
    // hold none of its own. If either end is not found the result is empty; a start that was not
    // found makes this search fail as well.
    const auto end = schema.find(';', start);
    return start == std::string::npos || end == std::string::npos ? std::string()
                                                                   : schema.substr(start, end - start);
}

// The work on one employee's shifts over one connection. readOpenRecord, or readShift which calls
// it, must come first: find, check, isOpen and isClosed all judge by the record it stored. Methods
// that reach the store return a result code, and check gives its verdict separately in problem, so
// a refusal there still returns 0.
class Change
{
public:
    Change(store::Connection& connection, const std::string& id) : c_(connection), id_(id) {}

    /// Reads the employee's open record, held against punches until the transaction ends.
    int readOpenRecord()
    {
        std::vector<std::string> row;
        const int rc = c_.run(std::string("select date_in, time_in, date_out, time_out from time_io where id = ?")
                                  + c_.forUpdate(),
                              {id_}, &row);
        // An employee without a record is no failure: the code stays 0, and isOpen and isClosed
        // are then both false.
        hasRecord_ = row.size() >= 4;
        if (hasRecord_) {
            record_.in = {row[0], row[1]};
            record_.out = {row[2], row[3]};
        }
        return rc;
    }

    // Open means a full sign-in and a wholly empty sign-out. A record with just a date or just a
    // time for its sign-out is neither open nor closed.
    bool isOpen() const
    {
        return hasRecord_ && !record_.in.date.empty() && !record_.in.time.empty() && record_.out.date.empty()
               && record_.out.time.empty();
    }
    bool isClosed() const
    {
        return hasRecord_ && !record_.in.date.empty() && !record_.in.time.empty() && !record_.out.date.empty()
               && !record_.out.time.empty();
    }
    const Shift& record() const { return record_; }

    /// Reads the open record, then the shift that signs in at in.
    int readShift(const Stamp& in, std::optional<Shift>& shift)
    {
        const int rc = readOpenRecord();
        return rc != 0 ? rc : find(in, shift);
    }

    /// The employee's shift that signs in at the stamp: the latest completed row, else the open record.
    int find(const Stamp& in, std::optional<Shift>& shift)
    {
        std::vector<std::string> row;
        // A completed shift has two rows in the history: one from the sign-in with an empty
        // sign-out, and one with both stamps. The test on date_out passes over the first kind.
        const int rc = c_.run("select rowid, date_out, time_out from logs_time_io where id = ? and date_in = ?"
                              " and time_in = ? and date_out <> '' order by rowid desc limit 1",
                              {id_, in.date, in.time}, &row);
        if (rc != 0)
            return rc;
        // The rowid is what later tells a completed shift from the open record, whose row stays
        // empty. When neither matches, shift stays unset with code 0, and the callers report
        // notFound.
        if (row.size() >= 3)
            shift = Shift{row[0], in, {row[1], row[2]}};
        else if (isOpen() && record_.in == in)
            shift = Shift{"", in, {}};
        return 0;
    }

    /// Checks the shift as it would be after the change; except names the shift it replaces.
    int check(StoreZone& zone, const Stamp& in, const Stamp& out, const std::optional<Shift>& except, Problem& problem)
    {
        // The tests run in a needed order: a stamp must parse before it can be turned into an
        // instant, and both instants must be known before they are compared. The sign-in must be
        // given; only the sign-out may be empty, for a shift still open.
        problem = Problem::none;
        for (const Stamp* s : {&in, &out}) {
            if (s->empty())
                continue;
            // The time must be the full "HH:MM:SS"; "8:00:00" has seven characters and is refused.
            // Stored stamps are matched and sorted as text, where a shorter form would not compare
            // properly.
            if (s->time.size() != 8 || !payroll::parseMoment(s->date, s->time)) {
                problem = Problem::badStamp;
                return 0;
            }
            // Where the clock jumps from 02:00 to 03:00, 02:30 parses but never happened, and it
            // comes back from its instant as another time.
            if (!zone.shows(*s)) {
                problem = Problem::notOnClock;
                return 0;
            }
        }
        // The sign-in takes the earlier reading and the sign-out the later, so a shift across a
        // clock put back is not taken for reversed. If 02:00 becomes 01:00 again, in at 01:50 and
        // out at 01:10 make 20 minutes.
        const shifts::Span span{zone.instant(in, payroll::Reading::earlier),
                                out.empty() ? shifts::openEnd : zone.instant(out, payroll::Reading::later)};
        // A shift of no length is refused along with a reversed one.
        if (span.end <= span.start) {
            problem = Problem::reversed;
            return 0;
        }
        long long now = 0;
        int rc = c_.now(now);
        if (rc != 0)
            return rc;
        // openEnd is a marker, not a moment, so it is kept out of the comparison with the store's
        // clock. A stamp equal to now is allowed.
        if (span.start > now || (span.end != shifts::openEnd && span.end > now)) {
            problem = Problem::future;
            return 0;
        }

        std::vector<shifts::Span> others;
        {
            store::Statement rows(c_, "select rowid, date_in, time_in, date_out, time_out from logs_time_io"
                                      " where id = ? and date_out <> ''");
            rows.bind(1, id_);
            while (rows.step()) {
                // The shift being changed must not be held against its own new times. When it is
                // the open record its row is empty and matches no rowid, so no history row is left
                // out.
                if (except && except->row == rows.text(0))
                    continue;
                const auto other = payroll::recordSpan(zone.clock(), rows.text(1), rows.text(2), rows.text(3), rows.text(4));
                // Rows that cannot be read as a span, or whose end is not after their start, cover
                // no time and cannot overlap.
                if (other && other->end > other->start)
                    others.push_back({other->start, other->end});
            }
            // A read that broke off would otherwise pass for a history without overlaps.
            if (rows.code() != 0)
                return rows.code();
        }
        // An open record counts as running without end: with one open since 08:00, a shift from
        // 09:00 to 10:00 overlaps it, while 06:00 to 07:00 does not. It is left out when it is the
        // very shift being changed.
        const bool replacesOpen = except && except->row.empty();
        if (isOpen() && !replacesOpen && payroll::parseMoment(record_.in.date, record_.in.time))
            others.push_back({zone.instant(record_.in, payroll::Reading::earlier), shifts::openEnd});
        if (shifts::firstOverlap(span, others))
            problem = Problem::overlap;
        return 0;
    }

    /// Points the sign-in row of a shift at its new sign-in; a completed row names the latest before it.
    int moveSignInRow(const Stamp& oldIn, const Stamp& newIn, const std::string& beforeRow)
    {
        std::vector<std::string> row;
        // A sign-in row is written before its completed row, so for a completed shift the search
        // stays below that rowid. With sign-in rows 7 and 9 of the same stamp and the completed
        // row 8, row 7 is taken. The open record has no completed row, so the latest match is its
        // own.
        int rc = beforeRow.empty()
                     ? c_.run("select max(rowid) from logs_time_io where id = ? and date_in = ? and time_in = ?"
                              " and date_out = ''",
                              {id_, oldIn.date, oldIn.time}, &row)
                     : c_.run("select max(rowid) from logs_time_io where id = ? and date_in = ? and time_in = ?"
                              " and date_out = '' and rowid < ?",
                              {id_, oldIn.date, oldIn.time, beforeRow}, &row);
        // max() over no rows still gives one row, whose NULL arrives as empty text. A shift
        // without a sign-in row is left at that, with code 0.
        if (rc != 0 || row.empty() || row[0].empty())
            return rc;
        // An empty new sign-in means the shift is being removed.
        if (newIn.empty())
            return c_.run("delete from logs_time_io where rowid = ?", {row[0]});
        return c_.run("update logs_time_io set date_in = ?, time_in = ?, remarks = '*' where rowid = ?",
                      {newIn.date, newIn.time, row[0]});
    }

    // Only updates: for an employee without a record it changes nothing. Two empty stamps clear
    // the record, so it is neither open nor closed.
    int setOpenRecord(const Stamp& in, const Stamp& out)
    {
        return c_.run("update time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ? where id = ?",
                      {in.date, in.time, out.date, out.time, id_});
    }

    // An empty before stands for a shift that was added, an empty after for one that was removed.
    // The entry is stamped by the store's clock in the store's zone, not by this computer's.
    int log(StoreZone& zone, const Shift& before, const Shift& after, const std::string& reason)
    {
        // Made by the first correction of a store older than it; only when missing, as that needs more rights.
        bool present = false;
        // Each step runs only if the one before it succeeded, and the first failure's code is
        // returned.
        int rc = store::hasTable(c_, "corrections", present);
        if (rc == 0 && !present)
            rc = c_.run(correctionsTableSql(c_));
        long long now = 0;
        if (rc == 0)
            rc = c_.now(now);
        if (rc != 0)
            return rc;
        return c_.run("insert into corrections (id, changed, old_date_in, old_time_in, old_date_out, old_time_out,"
                      " new_date_in, new_time_in, new_date_out, new_time_out, reason)"
                      " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {id_, shifts::stampText(zone.stampAt(now)), before.in.date, before.in.time, before.out.date,
                       before.out.time, after.in.date, after.in.time, after.out.date, after.out.time, reason});
    }

private:
    store::Connection& c_;
    std::string id_;
    bool hasRecord_ = false;
    Shift record_;
};

}

shifts::Problem SQLiteDB::correctShift(std::string id, Stamp oldIn, Stamp newIn, Stamp newOut, std::string reason)
{
    return changeShift(id, &oldIn, newIn, newOut, reason);
}

// Changes one shift: the one signing in at oldIn, or the open record when oldIn is null. An empty
// newIn or newOut keeps the stamp there is. A refusal sets problem and returns SQLITE_ABORT before
// anything is written; any other nonzero code becomes storeFailed.
shifts::Problem SQLiteDB::changeShift(const std::string& id, const Stamp* oldIn, const Stamp& newIn,
                                      const Stamp& newOut, const std::string& reason)
{
    results.clear();
    if (!shifts::hasReason(reason))
        return Problem::noReason;
    Problem problem = Problem::none;
    const int rc = inOneTransaction([&](store::Connection& connection) {
        Change change(connection, id);
        std::optional<Shift> shift;
        int rc = oldIn != nullptr ? change.readShift(*oldIn, shift) : change.readOpenRecord();
        // Without oldIn only a record still open will do; a closed or missing one leaves shift
        // unset and ends as notOpen.
        if (rc == 0 && oldIn == nullptr && change.isOpen())
            shift = Shift{"", change.record().in, {}};
        if (rc != 0)
            return rc;
        if (!shift) {
            problem = oldIn != nullptr ? Problem::notFound : Problem::notOpen;
            return SQLITE_ABORT;
        }
        // For a shift from 08:00 to 17:00, a newOut of 18:00 alone gives 08:00 to 18:00. Since
        // empty means keep, a completed shift cannot be reopened this way.
        const Shift after{shift->row, newIn.empty() ? shift->in : newIn, newOut.empty() ? shift->out : newOut};
        // A change that alters neither stamp is refused, so it leaves no entry in the log.
        if (after.in == shift->in && after.out == shift->out) {
            problem = Problem::unchanged;
            return SQLITE_ABORT;
        }
        std::optional<StoreZone> zone;
        rc = storeZone(connection, zone);
        if (rc != 0)
            return rc;
        // The old shift goes along as the exception; without it, moving a sign-out from 17:00 to
        // 18:00 would overlap the shift's own former hours.
        rc = change.check(*zone, after.in, after.out, shift, problem);
        if (rc != 0 || problem != Problem::none)
            return rc != 0 ? rc : SQLITE_ABORT;

        // A completed shift may be held in three places: its completed row, its sign-in row, and
        // the open record if it was the employee's last. All that hold it must move together, or
        // find() and the kiosk would see different shifts.
        if (!shift->row.empty()) {
            rc = connection.run("update logs_time_io set date_in = ?, time_in = ?, date_out = ?, time_out = ?,"
                                " remarks = '*' where rowid = ?",
                                {after.in.date, after.in.time, after.out.date, after.out.time, shift->row});
            // Searched by the old sign-in, which the sign-in row still carries at this point.
            if (rc == 0 && after.in != shift->in)
                rc = change.moveSignInRow(shift->in, after.in, shift->row);
            // The open record closed by this shift follows it, so the kiosk's next punch is a sign-in as before.
            if (rc == 0 && change.isClosed() && change.record().in == shift->in && change.record().out == shift->out)
                rc = change.setOpenRecord(after.in, after.out);
        } else {
            // If only the sign-in moves, after.out is empty and the record stays open.
            rc = change.setOpenRecord(after.in, after.out);
            if (rc == 0 && after.in != shift->in)
                rc = change.moveSignInRow(shift->in, after.in, "");
            // Closing the open record writes the completed row a sign-out at the kiosk would have written.
            if (rc == 0 && !after.out.empty())
                rc = connection.run("insert into logs_time_io values (?, ?, ?, ?, ?, '*')",
                                    {id, after.in.date, after.in.time, after.out.date, after.out.time});
        }
        // Logged last, once every write before it has succeeded, with the stamps as they were and
        // as they are now.
        if (rc == 0)
            rc = change.log(*zone, *shift, after, reason);
        return rc;
    });
    // Asked before rc, because a refusal may come with a nonzero rc as well and would otherwise be
    // reported as storeFailed.
    if (problem != Problem::none)
        return problem;
    return rc == 0 ? Problem::none : Problem::storeFailed;
}

shifts::Problem SQLiteDB::signOut(std::string id, Stamp out, std::string reason)
{
    // changeShift takes an empty sign-out as one to keep, and would answer unchanged; here it is a
    // bad stamp. The reason is still judged first, as in the other corrections.
    if (out.empty())
        return shifts::hasReason(reason) ? Problem::badStamp : Problem::noReason;
    // The open record is read under the write lock: a punch just before makes this refuse, never undo it.
    return changeShift(id, nullptr, {}, out, reason);
}

shifts::Problem SQLiteDB::addShift(std::string id, Stamp in, Stamp out, std::string reason)
{
    results.clear();
    if (!shifts::hasReason(reason))
        return Problem::noReason;
    // Only a finished shift can be added, so both stamps are required.
    if (in.empty() || out.empty())
        return Problem::badStamp;
    Problem problem = Problem::none;
    const int rc = inOneTransaction([&](store::Connection& connection) {
        std::vector<std::string> staff;
        int rc = connection.run("select id from staff where id = ?", {id}, &staff);
        if (rc != 0)
            return rc;
        // Here notFound means the employee is not on the staff list, not that a shift is missing.
        if (staff.empty()) {
            problem = Problem::notFound;
            return SQLITE_ABORT;
        }
        Change change(connection, id);
        // Read before the check, which also compares the new shift with an open record. The record
        // itself is not changed, so a shift in progress goes on.
        rc = change.readOpenRecord();
        std::optional<StoreZone> zone;
        if (rc == 0)
            rc = storeZone(connection, zone);
        // Nothing is replaced, so every completed shift and the open record count as possible
        // overlaps.
        if (rc == 0)
            rc = change.check(*zone, in, out, std::nullopt, problem);
        if (rc != 0 || problem != Problem::none)
            return rc != 0 ? rc : SQLITE_ABORT;
        // Both rows a punch pair writes, so the kiosk's history lists the shift as it lists any other.
        rc = connection.run("insert into logs_time_io values (?, ?, ?, '', '', '*')", {id, in.date, in.time});
        // Written after the sign-in row so that it gets the higher rowid, the order moveSignInRow
        // relies on when the shift is corrected or removed later.
        if (rc == 0)
            rc = connection.run("insert into logs_time_io values (?, ?, ?, ?, ?, '*')",
                                {id, in.date, in.time, out.date, out.time});
        if (rc == 0)
            rc = change.log(*zone, Shift{}, Shift{"", in, out}, reason);
        return rc;
    });
    if (problem != Problem::none)
        return problem;
    return rc == 0 ? Problem::none : Problem::storeFailed;
}

shifts::Problem SQLiteDB::removeShift(std::string id, Stamp in, std::string reason)
{
    results.clear();
    if (!shifts::hasReason(reason))
        return Problem::noReason;
    Problem problem = Problem::none;
    const int rc = inOneTransaction([&](store::Connection& connection) {
        Change change(connection, id);
        std::optional<Shift> shift;
        int rc = change.readShift(in, shift);
        if (rc != 0)
            return rc;
        if (!shift) {
            problem = Problem::notFound;
            return SQLITE_ABORT;
        }
        // A completed shift loses both its history rows; an open one has just the sign-in row to
        // lose, besides its open record.
        if (!shift->row.empty()) {
            rc = connection.run("delete from logs_time_io where rowid = ?", {shift->row});
            // The completed row is already gone, but its rowid still serves as the upper limit for
            // finding the sign-in row.
            if (rc == 0)
                rc = change.moveSignInRow(shift->in, {}, shift->row);
            // The open record that this shift closed goes too: the next punch signs in.
            if (rc == 0 && change.isClosed() && change.record().in == shift->in && change.record().out == shift->out)
                rc = change.setOpenRecord({}, {});
        } else {
            rc = change.setOpenRecord({}, {});
            if (rc == 0)
                rc = change.moveSignInRow(shift->in, {}, "");
        }
        // Needed only to stamp the log entry: taking a shift away can cause no overlap, so there
        // is no check.
        std::optional<StoreZone> zone;
        if (rc == 0)
            rc = storeZone(connection, zone);
        if (rc == 0)
            rc = change.log(*zone, *shift, Shift{}, reason);
        return rc;
    });
    if (problem != Problem::none)
        return problem;
    return rc == 0 ? Problem::none : Problem::storeFailed;
}

bool SQLiteDB::getExceptions(std::string fromDate, std::string toDate, long long thresholdSeconds)
{
    results.clear();
    // An empty date means no limit on that side: as text, these bounds sort before and after every
    // real date.
    const std::string from = fromDate.empty() ? "0000-00-00" : fromDate;
    const std::string to = toDate.empty() ? "9999-99-99" : toDate;
    // The sign-in is kept beside the seven output cells as the sort key.
    struct Row
    {
        Stamp in;
        std::vector<std::string> cells;
    };
    std::vector<Row> rows;
    const int rc = inOneTransaction(
        [&](store::Connection& connection) {
            long long now = 0;
            int rc = connection.now(now);
            if (rc != 0)
                return rc;
            std::optional<StoreZone> zone;
            rc = storeZone(connection, zone);
            if (rc != 0)
                return rc;
            payroll::LocalTime& clock = zone->clock();
            {
                // Shifts still open come first, in a block of their own so that this statement is
                // finished before the history is read. The left join keeps punches of people who
                // are not on the staff list, with an empty name.
                store::Statement open(connection,
                                      "select t.id, coalesce(s.name, ''), t.date_in, t.time_in from time_io t"
                                      " left join staff s on s.id = t.id where t.date_in <> '' and t.time_in <> ''"
                                      " and t.date_out = '' and t.time_out = '' and t.date_in between ? and ?");
                open.bind(1, from);
                open.bind(2, to);
                while (open.step()) {
                    // A stamp that does not parse has no age to measure, so the record is passed
                    // over.
                    const auto wall = payroll::parseMoment(open.text(2), open.text(3));
                    if (!wall)
                        continue;
                    const long long age = now - clock.instant(*wall, payroll::Reading::earlier);
                    // Strictly more than the threshold: at 43200 seconds, a shift open for exactly
                    // 12 hours is not listed, one second more is.
                    if (age > thresholdSeconds) {
                        Stamp in{std::string(open.text(2)), std::string(open.text(3))};
                        rows.push_back({in, {std::string(open.text(0)), std::string(open.text(1)), in.date, in.time,
                                             "", "", shifts::exceptionText(shifts::Exception::openTooLong, age)}});
                    }
                }
                if (open.code() != 0)
                    return open.code();
            }
            store::Statement done(connection,
                                  "select l.id, coalesce(s.name, ''), l.date_in, l.time_in, l.date_out, l.time_out"
                                  " from logs_time_io l left join staff s on s.id = l.id"
                                  " where l.date_out <> '' and l.date_in between ? and ? order by l.rowid",
                                  store::Statement::Rows::many);
            done.bind(1, from);
            done.bind(2, to);
            while (done.step()) {
                const auto span = payroll::recordSpan(clock, done.text(2), done.text(3), done.text(4), done.text(5));
                if (!span)
                    continue;
                const long long length = span->end - span->start;
                // A negative length is reported whatever the threshold. At 43200, a 9-hour shift
                // (32400) is skipped, a 13-hour one (46800) is too long, and 17:00 to 08:00 on the
                // same day (-32400) is reversed.
                if (length >= 0 && length <= thresholdSeconds)
                    continue;
                const auto kind = length < 0 ? shifts::Exception::reversed : shifts::Exception::tooLong;
                Stamp in{std::string(done.text(2)), std::string(done.text(3))};
                rows.push_back({in,
                                {std::string(done.text(0)), std::string(done.text(1)), in.date, in.time,
                                 std::string(done.text(4)), std::string(done.text(5)),
                                 shifts::exceptionText(kind, length)}});
            }
            return done.code();
        },
        true);
    // Rows are gathered aside, so after a failure results holds nothing rather than half a list.
    if (rc != 0)
        return false;
    // Merges the two lists by sign-in, compared as text. Equal sign-ins keep the order they were
    // read in: open records first, then completed rows by rowid.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.in.date, a.in.time) < std::tie(b.in.date, b.in.time);
    });
    for (auto& row : rows)
        results.insert(results.end(), row.cells.begin(), row.cells.end());
    return true;
}

// Selects by the same test as Change::isOpen, a full sign-in and a wholly empty sign-out, and
// lists the earliest sign-in first.
void SQLiteDB::getWhoIsIn()
{
    exe("select t.id, coalesce(s.name, ''), coalesce(s.dept, ''), t.date_in, t.time_in from time_io t"
        " left join staff s on s.id = t.id where t.date_in <> '' and t.time_in <> '' and t.date_out = ''"
        " and t.time_out = '' order by t.date_in, t.time_in, t.id");
}

// Both days are included. The "~" added to the last day sorts after the space that follows the
// date in a stamp, so "2024-05-31 23:59:59" is below "2024-05-31~" while the next day's stamps are
// above it.
void SQLiteDB::getCorrections(std::string fromDate, std::string toDate)
{
    results.clear();
    store::Connection connection(dbName);
    if (!connection.checkOpen(resultCode))
        return;
    bool present = false;
    resultCode = store::hasTable(connection, "corrections", present);
    // A store without the table has had no corrections logged: results stays empty and resultCode
    // is 0, which a caller can tell from a failed look-up.
    if (resultCode != 0 || !present)
        return;
    // changed is "YYYY-MM-DD HH:MM:SS": a day's changes sort between the day and the day after it.
    exeOn(connection,
          "select changed, id, old_date_in, old_time_in, old_date_out, old_time_out, new_date_in, new_time_in,"
          " new_date_out, new_time_out, reason from corrections where changed >= ? and changed < ? order by rowid",
          true, {fromDate.empty() ? "0000-00-00" : fromDate, toDate.empty() ? "9999-99-99 " : toDate + "~"});
}
