// time-zone: the workplace's time zone that a store keeps, shown or changed.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "store/connection.h"
#include "store/store_zone.h"

#include <iostream>
#include <string>

namespace setup {

/// The line check and time-zone give about a store's zone.
std::string zoneLine(store::Connection& connection, const std::string& name)
{
    std::string zone;
    // A non-zero result means the read failed. A store that simply has no zone reads without error
    // and leaves the string empty, so the two cases get different sentences.
    if (store::readZoneName(connection, zone) != 0)
        return name + ": cannot read the time zone: " + connection.errorMessage() + "\n";
    if (zone.empty())
        return name + ": no time zone set; the first kiosk or console that writes to it sets its own.\n";
    return name + ": time zone " + zone + ".\n";
}

namespace {

// Without an operand this prints the stored zone. With one it reads the old zone, writes the new
// one and reports both. Every failure leaves through fail, and ok is returned only after the
// result line is printed.
int timeZone(const Options& options)
{
    const std::string& db = options.db;
    const std::string name = shown(db);
    if (const std::string problem = storeProblem(db); !problem.empty())
        return fail(problem);
    // Showing needs no write access, so only a call with NAME opens the store for more than
    // reading.
    store::Connection connection(db, options.operands.empty() ? store::Connection::Open::readOnly
                                                              : store::Connection::Open::existing);
    if (!connection.isOpen())
        return fail((store::isServerName(db) ? "cannot connect to " : "cannot open ") + name + ": "
                    + connection.errorMessage());
    if (options.operands.empty()) {
        const std::string line = zoneLine(connection, name);
        // zoneLine returns only text, so a failed read is recognised by its wording: the phrase
        // here and the one in zoneLine must change together. The substr drops the newline that
        // ends the line.
        if (line.find(": cannot read") != std::string::npos)
            return fail(line.substr(0, line.size() - 1));
        std::cout << line;
        return ok;
    }
    const std::string& zone = options.operands.front();
    std::string before;
    // The old name has to be fetched before writeZone replaces it. If this read fails, the command
    // ends with nothing written.
    if (store::readZoneName(connection, before) != 0)
        return fail("cannot read " + name + ": " + connection.errorMessage());
    std::string error;
    if (store::writeZone(connection, zone, error) != 0)
        return fail("cannot set the time zone of " + name + ": " + error);
    // The old zone is named only when there was one and it differs: going from Europe/Berlin to
    // America/New_York adds " (was Europe/Berlin)", while setting the same zone again adds
    // nothing.
    std::cout << name << ": time zone " << zone
              << (before.empty() || before == zone ? std::string() : " (was " + before + ")") << ".\n";
    return ok;
}

}

// A const at namespace scope is local to its file by default; extern lets other files link to this
// one. They reach timeZone through the pointer stored here.
extern const Command timeZoneCommand = {
    "time-zone",
    "[--db STORE] [NAME]",
    "shows the workplace's time zone that the store keeps, or changes it to NAME\n"
    "(an IANA name such as Europe/Berlin).",
    nullptr,
    "Shows the time zone that the store STORE (default: the server that store.conf in the\n"
    "working directory names, else \"staff.db\"; a file or a postgresql:// URI) keeps for the\n"
    "workplace, or makes NAME its zone. Every entrance stamps punches on that zone's clock and\n"
    "every payroll counts real hours by its rules (summer time included), whatever zone the\n"
    "machine of the kiosk or the console keeps. NAME is an IANA name such as Europe/Berlin or\n"
    "America/New_York, as the zone files of this machine (and a server its own list) know it;\n"
    "any other name is refused and nothing changes.\n"
    "\n"
    "Times already stored keep their text: they are read in the new zone from then on. Change\n"
    "the zone of a store that was set up in the wrong one before it is used, or when the\n"
    "workplace moves. A store of an older version has none until the first kiosk or console\n"
    "that writes to it sets its own machine's zone, once, and says so.\n",
    nullptr,
    timeZone,
};

}
