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
    std::string db = "staff.db";
    std::vector<std::string> operands;         // words that are not options (backup's DEST)
    std::map<std::string, std::string> values; // options given with a value, by name
    std::set<std::string> flags;               // options given without one

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::string value(const std::string& option) const
    {
        const auto found = values.find(option);
        return found == values.end() ? std::string() : found->second;
    }
};

int backup(const Options& options);
int check(const Options& options);
int payroll(const Options& options);

}
