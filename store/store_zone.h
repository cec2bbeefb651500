#pragma once

#include <memory>
#include <string>

namespace payroll {
class TimeZone;
}

namespace store {

class Connection;

/// The config key of the workplace's time zone: an IANA name such as "Europe/Berlin".
inline constexpr const char* zoneSetting = "timezone";

/// The store's own zone name; empty when the store has none (a store of an older version).
int readZoneName(Connection& connection, std::string& name);

/// The zone a store's dates and times are written and paid in: its own, else this program's own (an IANA
/// name or a POSIX rule), else UTC. SQLITE_ERROR, with a line on standard error, when the store names a
/// zone the zone files do not have: nothing may then be stamped or paid in a guessed zone.
int workplaceZone(Connection& connection, std::string& name, std::shared_ptr<const payroll::TimeZone>& zone);

/// Why a name cannot be a store's zone (unknown to the zone files or, on a server, to the server), or empty.
std::string zoneNameProblem(Connection& connection, const std::string& name);

/// Makes name the store's zone, replacing the one it had. The engine's code; error says why on a failure.
int writeZone(Connection& connection, const std::string& name, std::string& error);

/// What a program that writes to the store finds when it opens it.
struct ZoneSettling
{
    int code = 0;             // the engine's code of a read or write that failed
    std::string storeZone;    // the store's zone, as it is now (empty: still none)
    std::string programZone;  // this program's own
    bool adopted = false;     // the store had none and has taken the program's now
    std::string notAdopted;   // why a store without a zone did not take the program's
};

/// Reads the store's zone; a store without one takes this program's own zone, once (the first program that
/// opens it for writing sets it; the others then find it set).
ZoneSettling settleZone(const std::string& storeName);

/// The one line a program says about its zone and the store's, or empty when they agree.
std::string zoneNotice(const ZoneSettling& settling);

}
