// exceptions, sign-out, correct and corrections: punches corrected from the command line, with the same
// store operations as the console's Corrections page.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "domain/CSV.h"
#include "domain/payroll_time.h"
#include "domain/shiftcheck.h"
#include "store/db.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace setup {

namespace {

/// Rows of cells as CSV records on standard output, quoted as the console's CSV files are.
int writeRows(const std::vector<std::string>& cells, size_t columns)
{
#ifdef _WIN32
    // Text mode on Windows would turn each line feed into a carriage return and line feed; binary
    // mode writes the records as CSV::appendRecord built them.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::string text;
    // The views point into cells without copying; the record is reused for the next row once
    // appendRecord has added it to the text.
    std::vector<std::string_view> record(columns);
    // The flat list is cut into rows of the given width: 14 cells in 7 columns give two records.
    // An empty list writes nothing and still succeeds, and cells short of a full row are left out.
    for (size_t at = 0; at + columns <= cells.size(); at += columns) {
        for (size_t c = 0; c < columns; ++c)
            record[c] = cells[at + c];
        CSV::appendRecord(text, record.data(), columns);
    }
    // The flush comes before the test so that a failed write, such as on a full disk, shows in the
    // exit status instead of being lost when the program ends.
    std::cout << text << std::flush;
    if (!std::cout)
        return fail("cannot write to standard output");
    return ok;
}

/// Checks --from and --to; an empty text when both are dates or absent.
std::string rangeProblem(const Options& options)
{
    // An absent option reads as an empty text and passes, which leaves that end of the range open.
    for (const char* option : {"--from", "--to"}) {
        const std::string text = options.value(option);
        if (!text.empty() && !payroll::parseDate(text))
            return std::string(option) + " '" + text + "' is not a date (YYYY-MM-DD)";
    }
    // Dates in the form YYYY-MM-DD sort as text the way they do in time: "2024-09-30" is below
    // "2024-10-01". Equal dates pass and make a range of one day.
    if (options.values.count("--from") != 0 && options.values.count("--to") != 0
        && options.value("--from") > options.value("--to"))
        return "--from comes after --to";
    return {};
}

/// Reads a stamp option; false (with the refusal said) when it is given and not a stamp.
bool readStamp(const Options& options, const char* option, shifts::Stamp& stamp)
{
    // An option that was not given counts as read and leaves the stamp untouched. correct relies
    // on this for the stamps its caller may omit.
    const std::string text = options.value(option);
    if (text.empty())
        return true;
    const auto parsed = shifts::parseStamp(text);
    if (!parsed) {
        std::cerr << "ostrel-setup: " << option << " '" << text << "' is not a date and time (\"YYYY-MM-DD HH:MM:SS\")\n";
        return false;
    }
    stamp = *parsed;
    return true;
}

// Turns the outcome of a store operation into output and exit status. The callers build the
// success text before the outcome is known, so it is printed here only when the problem is none.
int done(shifts::Problem problem, const std::string& what)
{
    if (problem != shifts::Problem::none)
        return fail(shifts::problemText(problem));
    std::cout << what << "\n";
    return ok;
}

// The options are checked before the store is opened, so a malformed date or threshold is refused
// without touching it.
int exceptions(const Options& options)
{
    if (const std::string problem = rangeProblem(options); !problem.empty())
        return fail(problem);
    // The default is a text as well and takes the same path through thresholdSeconds as a given
    // value.
    const std::string hours = options.values.count("--longer-than") ? options.value("--longer-than") : shifts::defaultThresholdHours;
    const auto threshold = shifts::thresholdSeconds(hours);
    if (!threshold)
        return fail("--longer-than '" + hours + "' is not a number of hours above 0");
    if (const std::string problem = storeProblem(options.db); !problem.empty())
        return fail(problem);
    SQLiteDB db(options.db);
    // The return value says whether the query worked and resultCode says why not; the rows are
    // left in db.results as one flat list.
    if (!db.getExceptions(options.value("--from"), options.value("--to"), *threshold))
        return fail("cannot read " + shown(options.db) + ": " + reason(db.resultCode));
    return writeRows(db.results, SQLiteDB::exceptionColumns);
}

// A missing ID, --at or --reason is wrong usage, while a stamp that is present but unreadable is a
// refusal, so the two end with different exit statuses.
int signOut(const Options& options)
{
    if (options.operands.empty()) {
        std::cerr << "ostrel-setup: sign-out needs the employee's ID\n";
        return badUsage;
    }
    shifts::Stamp at;
    // parse checks that an option goes with the command, not that a needed one is there, so this
    // has to be checked here.
    if (options.values.count("--at") == 0 || options.values.count("--reason") == 0) {
        std::cerr << "ostrel-setup: sign-out needs --at and --reason (see ostrel-setup sign-out --help)\n";
        return badUsage;
    }
    if (!readStamp(options, "--at", at))
        return refused;
    if (const std::string problem = storeProblem(options.db); !problem.empty())
        return fail(problem);
    const std::string& id = options.operands.front();
    SQLiteDB db(options.db);
    return done(db.signOut(id, at, options.value("--reason")), "Signed out " + id + " at " + shifts::stampText(at) + ".");
}

// Serves three forms, told apart by the options given: --shift with --remove removes, --shift with
// new stamps corrects, and --in with --out but no --shift adds. The three checks below turn away
// other mixtures before any stamp is read or the store is opened.
int correct(const Options& options)
{
    if (options.operands.empty()) {
        std::cerr << "ostrel-setup: correct needs the employee's ID\n";
        return badUsage;
    }
    if (options.values.count("--reason") == 0) {
        std::cerr << "ostrel-setup: correct needs --reason (see ostrel-setup correct --help)\n";
        return badUsage;
    }
    const bool remove = options.has("--remove");
    const bool named = options.values.count("--shift") != 0;
    const bool newIn = options.values.count("--in") != 0;
    const bool newOut = options.values.count("--out") != 0;
    // From here on --remove implies a named shift and no new stamps, which the call to removeShift
    // depends on.
    if (remove && (!named || newIn || newOut)) {
        std::cerr << "ostrel-setup: --remove goes with --shift alone\n";
        return badUsage;
    }
    if (!remove && named && !newIn && !newOut) {
        std::cerr << "ostrel-setup: give --in, --out or both, or --remove\n";
        return badUsage;
    }
    // "--in A" alone stops here, while "--shift S --out B" passes: a named shift may change one
    // end, a new one needs both.
    if (!named && !(newIn && newOut)) {
        std::cerr << "ostrel-setup: a missed shift needs both --in and --out (or name a shift with --shift)\n";
        return badUsage;
    }
    // A stamp whose option is absent stays as constructed here. With --shift and --out alone,
    // correctShift receives such an untouched stamp for the sign-in.
    shifts::Stamp shift;
    shifts::Stamp in;
    shifts::Stamp out;
    // Reading stops at the first malformed stamp, so one refusal is printed even if several are
    // wrong.
    if (!readStamp(options, "--shift", shift) || !readStamp(options, "--in", in) || !readStamp(options, "--out", out))
        return refused;
    if (const std::string problem = storeProblem(options.db); !problem.empty())
        return fail(problem);
    const std::string& id = options.operands.front();
    // Within this function the name hides the reason() that exceptions and corrections call to
    // describe a result code.
    const std::string reason = options.value("--reason");
    SQLiteDB db(options.db);
    if (remove)
        return done(db.removeShift(id, shift, reason),
                    "Removed the shift of " + id + " from " + shifts::stampText(shift) + ".");
    // Both stamps are known to be given here, because the checks above refuse an unnamed shift
    // without them.
    if (!named)
        return done(db.addShift(id, in, out, reason), "Added a shift of " + id + " from " + shifts::stampText(in)
                                                          + " to " + shifts::stampText(out) + ".");
    return done(db.correctShift(id, shift, in, out, reason),
                "Corrected the shift of " + id + " from " + shifts::stampText(shift) + ".");
}

int corrections(const Options& options)
{
    if (const std::string problem = rangeProblem(options); !problem.empty())
        return fail(problem);
    if (const std::string problem = storeProblem(options.db); !problem.empty())
        return fail(problem);
    SQLiteDB db(options.db);
    db.getCorrections(options.value("--from"), options.value("--to"));
    // getCorrections is judged by resultCode alone, where zero means success, so this has to be
    // tested before the rows are used.
    if (db.resultCode != 0)
        return fail("cannot read " + shown(options.db) + ": " + reason(db.resultCode));
    return writeRows(db.results, SQLiteDB::correctionColumns);
}

}

// A const object at namespace scope is private to its source file unless declared extern, and the
// command table of ostrel-setup refers to this one by name. The values are positional: the first
// null leaves the synopsis to serve in the help too, the second selects plainExitStatus. The 7
// values named in the text describe the rows that exceptions writes, so the two have to change
// together.
extern const Command exceptionsCommand = {
    "exceptions",
    "[--db STORE] [--from DATE] [--to DATE] [--longer-than HOURS]",
    "lists forgotten sign-outs, overlong shifts and shifts that sign out first.",
    nullptr,
    "Lists, as CSV on standard output (7 quoted values a line: ID, name, sign-in date and\n"
    "time, sign-out date and time, why it is listed), the shifts of STORE that need a look:\n"
    "  - an employee still signed in after more than HOURS (default 12);\n"
    "  - a completed shift longer than HOURS;\n"
    "  - a shift whose sign-out comes before its sign-in.\n"
    "Only shifts that sign in from --from to --to (both included; either may be left out)\n"
    "are listed, in the order of their sign-ins.\n",
    nullptr,
    exceptions,
};

// --at and --reason stand without brackets because signOut refuses to run without them.
extern const Command signOutCommand = {
    "sign-out",
    "[--db STORE] ID --at \"YYYY-MM-DD HH:MM:SS\" --reason TEXT",
    "signs out an employee who forgot to, at the time given.",
    nullptr,
    "Closes the open shift of the employee ID at the local date and time given with --at,\n"
    "as if the kiosk had signed them out then, so their next punch signs them in. The\n"
    "shift is refused when it would end before it begins or in the future, or overlap\n"
    "another shift of the employee, and when the time does not exist on the store's clock.\n"
    "The change goes into the change log with the reason (see 'corrections').\n",
    nullptr,
    signOut,
};

// The three synopsis lines match the three forms that correct accepts, so a change to its checks
// belongs here as well.
extern const Command correctCommand = {
    "correct",
    "[--db STORE] ID --shift STAMP [--in STAMP] [--out STAMP] --reason TEXT\n"
    "[--db STORE] ID --shift STAMP --remove --reason TEXT\n"
    "[--db STORE] ID --in STAMP --out STAMP --reason TEXT",
    "corrects, removes or adds a shift of an employee.",
    nullptr,
    "Changes the history of the employee ID; each STAMP is \"YYYY-MM-DD HH:MM:SS\", local time.\n"
    "  --shift STAMP names the shift by its sign-in as stored (the exceptions list shows it):\n"
    "      a completed shift, or else the employee's open one;\n"
    "  --in and --out set its new sign-in and sign-out (a sign-out closes an open shift);\n"
    "  --remove takes the shift out of the history and the payroll;\n"
    "  --in and --out without --shift add a shift the kiosk never saw.\n"
    "A change is refused when the shift would end before it begins or in the future,\n"
    "overlap another shift of the employee, or name a time the store's clock skipped. The\n"
    "payroll pays the corrected stamps; the kiosk's history marks the changed rows with *;\n"
    "the change log keeps the old and the new stamps with the reason (see 'corrections').\n",
    nullptr,
    correct,
};

// The 11 values are the time of the change, the ID, four cells of old stamps, four of new ones and
// the reason. They have to agree with correctionColumns, by which corrections cuts its rows.
extern const Command correctionsCommand = {
    "corrections",
    "[--db STORE] [--from DATE] [--to DATE]",
    "writes the change log of corrected punches as CSV.",
    nullptr,
    "Writes the change log of STORE as CSV on standard output, oldest first, one change a\n"
    "line with 11 quoted values: when it was made (\"YYYY-MM-DD HH:MM:SS\"), the employee's ID,\n"
    "the old sign-in date and time, the old sign-out date and time, the new ones, and the\n"
    "reason. An added shift has no old stamps, a removed one no new ones. Only changes made\n"
    "from --from to --to (both included; either may be left out) are written.\n",
    nullptr,
    corrections,
};

}
