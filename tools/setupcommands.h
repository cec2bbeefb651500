#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace setup {

/// The command line, already checked against the options each command takes.
struct Options
{
    std::string command;
    std::string db = "staff.db";               // a store file or a server's postgresql:// URI
    bool dbGiven = false;                      // else db is the store the working directory's programs use
    std::vector<std::string> operands;         // words that are not options (backup's DEST, copy's SRC DEST...)
    std::map<std::string, std::string> values; // options given with a value, by name
    std::set<std::string> flags;               // options given without one

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::string value(const std::string& option) const
    {
        const auto found = values.find(option);
        return found == values.end() ? std::string() : found->second;
    }
};

/// The exit status line of a command that says no more than done, refused or wrong usage.
inline constexpr const char* plainExitStatus = "Exit status: 0 done, 1 refused or failed, 2 wrong usage.\n";

/// One command of the tool, with the texts its help and the general usage are made of.
struct Command
{
    const char* name;
    const char* synopsis;     // its options, as the general usage lists them; a line end starts another line
    const char* summary;      // what it does, as the general usage says it; a line end starts another line
    const char* helpSynopsis; // its options at the head of its own help, where they differ from synopsis
    const char* details;      // its own help after the usage line
    const char* exitStatus;   // its exit status line, where it is not plainExitStatus
    int (*run)(const Options&);
};

extern const Command initCommand;
extern const Command passwdCommand;
extern const Command backupCommand;
extern const Command restoreCommand;
extern const Command checkCommand;
extern const Command payrollCommand;
extern const Command copyCommand;
extern const Command kioskRoleCommand;
extern const Command exceptionsCommand;
extern const Command signOutCommand;
extern const Command correctCommand;
extern const Command correctionsCommand;
extern const Command timeZoneCommand;

}

namespace store {
class Connection;
}

namespace setup {

/// The line that names a store's time zone (or says it has none), ending in a line end.
std::string zoneLine(store::Connection& connection, const std::string& name);

}
