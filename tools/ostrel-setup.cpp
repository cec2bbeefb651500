// ostrel-setup: creates and maintains a store, and runs the payroll without a window.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "store/store_conf.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

using namespace setup;

namespace {

// The order here is the order in which usage prints the commands, and findCommand searches this
// list, so a command left out of it is refused as an unknown argument. The option table and
// operandsOf refer to commands by name: a new command needs its name in the row of any option it
// takes and, if it takes words of its own, in operandsOf as well.
const Command* const commands[] = {&initCommand,    &passwdCommand,  &backupCommand, &restoreCommand,
                                   &checkCommand,   &payrollCommand, &copyCommand,   &kioskRoleCommand,
                                   &timeZoneCommand, &exceptionsCommand, &signOutCommand, &correctCommand,
                                   &correctionsCommand};

/// Each line of text after the first, indented by that many blanks.
std::string indented(const std::string& text, size_t blanks)
{
    std::string lines;
    for (const char c : text) {
        lines += c;
        // Blanks follow a line end at once, so a text that ended in one would leave trailing
        // blanks. That is why usage adds the last line end itself.
        if (c == '\n')
            lines += std::string(blanks, ' ');
    }
    return lines;
}

/// A command's name in a column as wide as the longest, "corrections", and a blank.
std::string nameColumn(const Command& command)
{
    // "sign-out" has 8 letters and gets 4 blanks. A name of 12 letters or more still gets one
    // blank, because the unsigned subtraction would otherwise wrap to a huge count.
    const size_t width = 12;
    const std::string name = command.name;
    return name + std::string(width > name.size() ? width - name.size() : 1, ' ');
}

std::string usage()
{
    const std::string head = "  ostrel-setup ";
    std::string text = "Usage:\n";
    // Further synopsis lines start under the first: 15 characters of head plus 12 of name column
    // make 27 blanks, as for the three lines of correct.
    for (const Command* c : commands)
        text += head + nameColumn(*c) + indented(c->synopsis, head.size() + nameColumn(*c).size()) + "\n";
    text += head + "[COMMAND] --help\n\n";
    for (const Command* c : commands)
        text += nameColumn(*c) + indented(c->summary, nameColumn(*c).size()) + "\n";
    return text + "\n"
                  "STORE is a store file or the postgresql:// URI of a store on a PostgreSQL server.\n"
                  "Without --db a command works on the store of the working directory: the server\n"
                  "that its store.conf names, else \"staff.db\".\n"
                  "\n"
                  "The password is asked twice on the terminal without echo, or read as one line\n"
                  "from standard input with --password-stdin. An empty password is refused.\n"
                  "\n"
           + plainExitStatus;
}

std::string help(const Command& command)
{
    return std::string("Usage: ostrel-setup ") + command.name + " "
           + (command.helpSynopsis != nullptr ? command.helpSynopsis : command.synopsis) + "\n\n" + command.details
           + "\n" + (command.exitStatus != nullptr ? command.exitStatus : plainExitStatus);
}

// One row of the option table that steers parse. A null needs makes the option a flag; otherwise
// the next word is its value, and the text completes the refusal, as in "--from needs a date
// (YYYY-MM-DD)".
struct OptionSpec
{
    const char* name;
    const char* needs;                 // what its value is, or null for an option without one
    std::vector<std::string> commands; // the commands that take it
};

// Names are matched whole, so a value has to be a separate word: "--from=2024-01-01" is refused as
// an unknown argument.
const OptionSpec optionSpecs[] = {
    {"--db", "a file name or a postgresql:// URI",
     {"init", "passwd", "backup", "restore", "check", "payroll", "kiosk-role", "time-zone", "exceptions", "sign-out",
      "correct", "corrections"}},
    {"--time-zone", "a time zone name (such as Europe/Berlin)", {"init"}},
    {"--password-stdin", nullptr, {"init", "passwd"}},
    {"--sample-data", nullptr, {"init"}},
    {"--from", "a date (YYYY-MM-DD)", {"payroll", "exceptions", "corrections"}},
    {"--to", "a date (YYYY-MM-DD)", {"payroll", "exceptions", "corrections"}},
    {"--longer-than", "a number of hours", {"exceptions"}},
    {"--at", "a date and time (\"YYYY-MM-DD HH:MM:SS\")", {"sign-out"}},
    {"--shift", "a date and time (\"YYYY-MM-DD HH:MM:SS\")", {"correct"}},
    {"--in", "a date and time (\"YYYY-MM-DD HH:MM:SS\")", {"correct"}},
    {"--out", "a date and time (\"YYYY-MM-DD HH:MM:SS\")", {"correct"}},
    {"--remove", nullptr, {"correct"}},
    {"--reason", "a text", {"sign-out", "correct"}},
    {"--regular-rate", "a number", {"payroll"}},
    {"--overtime-rate", "a number", {"payroll"}},
    {"--regular-hours", "a number", {"payroll"}},
    {"--all", nullptr, {"payroll"}},
    {"--dept", "a department name", {"payroll"}},
    {"--id", "an employee ID", {"payroll"}},
    {"--places", "0, 2 or 3", {"payroll"}},
    {"--no-holiday-overtime", nullptr, {"payroll"}},
    {"--header", nullptr, {"payroll"}},
    {"--csv", "a file name", {"payroll"}},
    {"--statements", "a folder", {"payroll"}},
};

// Returns null for an unknown name and also for the empty one, which main passes when the command
// line held no command.
const Command* findCommand(const std::string& name)
{
    for (const Command* c : commands)
        if (name == c->name)
            return c;
    return nullptr;
}

const OptionSpec* findOption(const std::string& name)
{
    for (const auto& o : optionSpecs)
        if (name == o.name)
            return &o;
    return nullptr;
}

bool takes(const OptionSpec& option, const std::string& command)
{
    return std::find(option.commands.begin(), option.commands.end(), command) != option.commands.end();
}

/// The commands that take an option as a refusal names them: "init", "init and passwd", "a, b and c".
std::string commandList(const OptionSpec& option)
{
    std::string text;
    for (size_t i = 0; i < option.commands.size(); ++i)
        text += (i == 0 ? "" : i + 1 == option.commands.size() ? " and " : ", ") + option.commands[i];
    return text;
}

/// How many words that are not options a command takes: backup's DEST, restore's BACKUP, copy's SRC and DEST,
/// kiosk-role's and time-zone's NAME, the employee's ID of sign-out and correct.
size_t operandsOf(const std::string& command)
{
    // The count is 0 while no command has been read, so in "1001 sign-out" the ID is refused as an
    // unknown argument: operands have to follow their command.
    if (command == "copy")
        return 2;
    return command == "backup" || command == "restore" || command == "kiosk-role" || command == "time-zone"
                   || command == "sign-out" || command == "correct"
               ? 1
               : 0;
}

/// Reads the command line into options; an empty text means it is well formed.
std::string parse(const std::vector<std::string>& args, Options& options, bool& help)
{
    std::string problem;
    // Keeps the first problem and lets the loop run on, so a --help further along is still seen
    // and main can answer it instead of the refusal.
    const auto note = [&problem](const std::string& text) {
        if (problem.empty())
            problem = text;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (const OptionSpec* option = findOption(a)) {
            if (option->needs == nullptr) {
                options.flags.insert(a);
            } else if (i + 1 >= args.size() || args[i + 1].empty()) {
                // The index stays where it is, so an empty value is visited next as a word of its
                // own; the complaint about it is dropped because this one came first.
                note(a + " needs " + option->needs);
            } else if (a == "--db") {
                options.db = args[++i];
                // Tells main to keep this name instead of choosing the store of the working
                // directory.
                options.dbGiven = true;
            } else if (!options.values.emplace(a, args[++i]).second) {
                // The second value has been consumed although emplace kept the first, so it is not
                // read again as an operand.
                note(a + " is given twice");
            }
        } else if (options.command.empty() && findCommand(a) != nullptr) {
            // Just the first command name counts as the command. In "backup check" the second word
            // becomes backup's operand.
            options.command = a;
        } else if (options.operands.size() < operandsOf(options.command) && !a.empty() && a[0] != '-') {
            options.operands.push_back(a);
        } else {
            note("unknown argument '" + a + "'");
        }
    }
    // No command and no problem also gives an empty text; main recognises that case by the null
    // command and prints the usage.
    if (!problem.empty() || options.command.empty())
        return problem;
    // Whether an option suits the command is settled after the loop, because options may come
    // before the command, as in "--from 2024-01-01 payroll".
    std::vector<std::string> given(options.flags.begin(), options.flags.end());
    for (const auto& [name, value] : options.values)
        given.push_back(name);
    for (const auto& name : given) {
        // The pointer cannot be null: the names in flags and values got there through a findOption
        // that succeeded.
        const OptionSpec& option = *findOption(name);
        if (!takes(option, options.command))
            return name + " goes with " + commandList(option) + " only";
    }
    return {};
}

}

int main(int argc, char** argv)
{
    Options options;
    bool helpWanted = false;
    const std::string problem = parse(std::vector<std::string>(argv + 1, argv + argc), options, helpWanted);
    // The command may be known even when parse found a problem, and the refusal then shows that
    // command's help instead of the whole usage.
    const Command* command = findCommand(options.command);
    // Help comes before any problem and counts as success on standard output, while refusals go to
    // standard error with badUsage.
    if (helpWanted) {
        std::cout << (command != nullptr ? help(*command) : usage());
        return ok;
    }
    if (!problem.empty()) {
        std::cerr << "ostrel-setup: " << problem << "\n" << (command != nullptr ? help(*command) : usage());
        return badUsage;
    }
    if (command == nullptr) {
        std::cerr << usage();
        return badUsage;
    }
    // A command without --db in its row, such as copy with its SRC and DEST operands, skips this
    // choice, so a problem in choosing the store does not stop it.
    if (!options.dbGiven && takes(*findOption("--db"), options.command)) {
        // The store the kiosk and the console would use here, so the tool never works on another one.
        const store::StoreChoice choice = store::chooseStore(".");
        if (!choice.problem.empty())
            return fail(choice.problem);
        options.db = choice.name;
    }
    return command->run(options);
}
