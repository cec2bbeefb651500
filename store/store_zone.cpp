/*
 * Keeps the workplace's time zone as one row of the config table and decides which zone applies
 * while that row is missing or empty. A name is judged by zoneNameProblem, against the zone files
 * and, where the engine has a query for it, against the server, before writeZone or settleZone
 * stores it. settleZone opens a connection of its own, fills a store that has no zone and reports
 * what it found, which zoneNotice turns into one line. workplaceZone only reads: the zone it falls
 * back to is not written to the store.
 */
#include "store/store_zone.h"

#include "domain/timezone.h"
#include "store/connection.h"
#include "store/engines/engine.h"

#include <sqlite3.h>

#include <iostream>
#include <vector>

namespace store {

namespace {

// A new setting takes the next free id: older versions read settings by key and keep their own rows.
const char* const insertZone =
    "insert into config (id, key, value) select (select coalesce(max(id), 0) + 1 from config), 'timezone', ?1"
    " where not exists (select 1 from config where key = 'timezone')";

}

int readZoneName(Connection& connection, std::string& name)
{
    std::vector<std::string> cells;
    const int rc = connection.run("select value from config where key = 'timezone'", {}, &cells);
    // A missing row and an empty value both give an empty name. On a failed read name keeps what
    // the caller had in it, so the code must be looked at first.
    if (rc == SQLITE_OK)
        name = cells.empty() ? std::string() : cells.front();
    return rc;
}

int workplaceZone(Connection& connection, std::string& name, std::shared_ptr<const payroll::TimeZone>& zone)
{
    if (const int rc = readZoneName(connection, name); rc != SQLITE_OK)
        return rc;
    if (!name.empty()) {
        std::string why;
        zone = payroll::TimeZone::named(name, &why);
        if (!zone) {
            std::cerr << "The store's time zone cannot be used: " << why << "\n";
            return SQLITE_ERROR;
        }
        return SQLITE_OK;
    }
    name = payroll::programZoneName();
    zone = payroll::zoneOrRule(name);
    // name changes together with zone, so the caller never gets one zone's name with another's
    // rules.
    if (!zone) {
        name = "UTC";
        zone = payroll::zoneOrRule(name);
    }
    return SQLITE_OK;
}

std::string zoneNameProblem(Connection& connection, const std::string& name)
{
    std::string why;
    if (!payroll::TimeZone::named(name, &why))
        return why;
    // Without a query from the engine, or on a closed connection, the zone files' answer above is
    // the whole check.
    if (const char* zoneKnown = connection.isOpen() ? connection.session().zoneKnown() : nullptr) {
        // A savepoint keeps a refusal from ending a transaction the caller is in.
        const bool inner = connection.run("SAVEPOINT zone_name") == SQLITE_OK;
        std::vector<std::string> known;
        const int rc = connection.run(zoneKnown, {name}, &known);
        // When SAVEPOINT itself was refused, as PostgreSQL does outside a transaction, there is
        // nothing to release or roll back to.
        if (inner)
            connection.run(rc == SQLITE_OK ? "RELEASE zone_name" : "ROLLBACK TO zone_name");
        if (rc != SQLITE_OK)
            return "cannot ask the server about the time zone: " + connection.errorMessage();
        if (known.empty() || known.front() == "0")
            return "the server does not know the time zone '" + name + "'";
    }
    return {};
}

int writeZone(Connection& connection, const std::string& name, std::string& error)
{
    error = zoneNameProblem(connection, name);
    if (!error.empty())
        return SQLITE_MISUSE;
    Transaction write(connection);
    int rc = write.beginCode();
    if (rc == SQLITE_OK)
        rc = connection.run("update config set value = ?1 where key = 'timezone'", {name});
    // An existing row is updated in place and keeps its id; only when the update touched no row is
    // a new one inserted.
    if (rc == SQLITE_OK && connection.changes() == 0)
        rc = connection.run(insertZone, {name});
    if (rc == SQLITE_OK)
        rc = write.commit();
    if (rc != SQLITE_OK)
        error = connection.errorMessage();
    return rc;
}

ZoneSettling settleZone(const std::string& storeName)
{
    ZoneSettling s;
    s.programZone = payroll::programZoneName();
    Connection connection(storeName);
    if (!connection.isOpen()) {
        s.code = connection.openCode();
        return s;
    }
    s.code = readZoneName(connection, s.storeZone);
    // A zone the store already has ends the work here, even when it differs from the program's.
    if (s.code != SQLITE_OK || !s.storeZone.empty())
        return s;
    if (s.programZone.empty()) {
        s.notAdopted = "this program's own zone has no name";
        return s;
    }
    s.notAdopted = zoneNameProblem(connection, s.programZone);
    if (!s.notAdopted.empty())
        return s;
    {
        Transaction write(connection);
        s.code = write.beginCode();
        if (s.code == SQLITE_OK)
            s.code = connection.run(insertZone, {s.programZone});
        // The insert adds no row when another program has set the key meanwhile; changes() is then
        // 0 and adopted stays false.
        s.adopted = s.code == SQLITE_OK && connection.changes() == 1;
        if (s.code == SQLITE_OK)
            s.code = write.commit();
        if (s.code != SQLITE_OK) {
            s.adopted = false;
            s.notAdopted = connection.errorMessage();
        }
    }
    // Another program may have set it first: the store's own is what counts.
    const int rc = readZoneName(connection, s.storeZone);
    // A write error is dropped when the second read finds a zone after all: a commit that fails
    // with SQLITE_BUSY, followed by a read that gives "Europe/Berlin", ends with SQLITE_OK. While
    // the store still has no zone, the write's error stays.
    if (s.code == SQLITE_OK || (rc == SQLITE_OK && !s.storeZone.empty()))
        s.code = rc;
    return s;
}

std::string zoneNotice(const ZoneSettling& s)
{
    if (s.code != SQLITE_OK && s.storeZone.empty())
        return {};
    const std::string own = s.programZone.empty() ? std::string("unknown") : s.programZone;
    if (s.adopted)
        return "The store had no time zone; it now keeps this program's, " + s.storeZone
               + ", for every punch and payroll.";
    if (s.storeZone.empty())
        return "The store has no time zone and did not take this program's (" + own + "): " + s.notAdopted
               + ". Times are written in " + own + ".";
    // The names are compared as text, and an unnamed program zone differs from every store zone,
    // so it is reported as "unknown".
    if (s.storeZone != s.programZone)
        return "This program's time zone is " + own + "; punches and payroll use the store's, " + s.storeZone
               + ".";
    return {};
}

}
