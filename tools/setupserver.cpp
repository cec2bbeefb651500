// copy and kiosk-role: a whole store moved between a file and a server, and a kiosk's own role on a server.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "store/connection.h"
#include "store/copyrows.h"
#include "store/kiosk_role.h"
#include "store/upkeep.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace setup {

namespace {

/// Into a database on a server: its tables and every row in one transaction.
int copyToServer(const std::string& source, const std::string& dest)
{
    std::string error;
    {
        // Both connections live only in this block, so they are gone before countsOf opens dest by
        // name for the message below.
        store::Connection to(dest);
        // The destination is checked on the same connection that then receives the rows, and
        // before the source is opened at all.
        if (const std::string problem = newServerStoreProblem(to, dest); !problem.empty())
            return fail(problem);
        store::Connection from(source);
        if (store::copyRows(from, to, error, true) != 0)
            return fail("cannot copy " + shown(source) + " to " + shown(dest) + ": " + error + "; nothing was copied");
    }
    // The counts are read back from dest, not from the source, so the message tells what arrived.
    std::cout << "Copied " << shown(source) << " to " << shown(dest) << countsOf(dest) << ".\n";
    return ok;
}

/// Into a new file: built under a hidden name beside it, which it takes only when whole.
int copyToFile(const std::string& source, const std::string& dest)
{
    // Refuses before anything is cleared or created in the destination's folder.
    if (const std::string problem = newCopyProblem(dest); !problem.empty())
        return fail(problem);
    const std::string folder = folderOf(dest);
    clearLeftovers(folder, "copy");
    // A store for the programs of the group, as init makes one.
    TempFile temp(dest, "copy", 0660);
    // create returns 0 or an errno value, which strerror turns into the reason.
    if (const int error = temp.create())
        return fail("cannot create " + dest + ": cannot make a file in the folder " + folder + " ("
                    + std::strerror(error) + ")");
    // Only the hidden file is filled here. The name dest is given by placeProblem further down, so
    // a failure at this point leaves no file of that name.
    if (const std::string problem = copyIntoNewFile(source, temp.name()); !problem.empty())
        return fail(problem + "; nothing was created");
    // Counted while the copy still stands under its hidden name; once placeProblem has run, the
    // file is to be found as dest.
    const std::string counts = countsOf(temp.name());
    if (const std::string problem = placeProblem(temp, dest, false, "the copy", "overwrite it"); !problem.empty())
        return fail(problem);
    std::cout << "Copied " << shown(source) << " to " << dest << counts << ".\n";
    return ok;
}

// Checks the operands and the source, then hands over to one of the two ways of copying. A wrong
// number of operands returns badUsage, a store that cannot be used goes through fail, so a script
// can tell the two apart.
int copy(const Options& options)
{
    if (options.operands.size() != 2) {
        std::cerr << "ostrel-setup: copy needs the store to copy (SRC) and the new store (DEST)\n";
        return badUsage;
    }
    const std::string& source = options.operands[0];
    const std::string& dest = options.operands[1];
    if (const std::string problem = storeProblem(source); !problem.empty())
        return fail(problem);
    // Only the kind of dest chooses the way. The source may be a file or a server in both, so a
    // copy from file to file also goes through copyToFile and copyIntoNewFile, unlike backup,
    // which copies a file's pages.
    return store::isServerName(dest) ? copyToServer(source, dest) : copyToFile(source, dest);
}

// Takes the role from the operand and the store from options.db, and leaves the grants themselves
// to grantKioskRole.
int kioskRole(const Options& options)
{
    if (options.operands.size() != 1) {
        std::cerr << "ostrel-setup: kiosk-role needs the name of the kiosks' database role (NAME)\n";
        return badUsage;
    }
    const std::string& role = options.operands.front();
    const std::string& db = options.db;
    // Tested before storeProblem, so a store file gets this explanation even when the file itself
    // is missing or damaged.
    if (!store::isServerName(db))
        return fail(shown(db) + " is a store file, which has no database roles; give the store on the server"
                                " with --db postgresql://...");
    if (const std::string problem = storeProblem(db); !problem.empty())
        return fail(problem);
    std::string error;
    std::vector<std::string> notes;
    if (store::grantKioskRole(db, role, error, &notes) != 0)
        return fail("cannot give " + role + " a kiosk's rights in " + shown(db) + ": " + error);
    std::cout << "The role " << role << " may now do in " << shown(db) << " what a kiosk does, and nothing more.\n";
    // Notes go to standard error and do not change the exit status: the rights have been given by
    // then.
    for (const std::string& note : notes)
        std::cerr << "ostrel-setup: note: " << note << "\n";
    return ok;
}

}

// extern is needed because a const object at namespace scope is otherwise visible in its own
// source file only. The two nullptr fields are those that payrollCommand fills with a longer usage
// text and with its own exit status text.
extern const Command copyCommand = {
    "copy",
    "SRC DEST",
    "copies a whole store from a file to a server or from a server to a new\n"
    "file (SRC and DEST each a file or a postgresql:// URI), all or nothing.",
    nullptr,
    "Copies every row of the store SRC into DEST, the new store: from a store file to a\n"
    "database on a PostgreSQL server, from a server to a new file, or between two files or\n"
    "two servers. SRC and DEST are each a file name or a postgresql:// URI. SRC is read as\n"
    "one moment of the store; stop the kiosks and the console first, or what they write\n"
    "after that moment stays behind in SRC.\n"
    "\n"
    "DEST gets all of it or nothing, and an existing store is never written over:\n"
    "  - a database on a server must not hold the store's tables yet; the tables and every\n"
    "    row are made in one transaction;\n"
    "  - a file must not exist yet; the copy is made under a hidden name beside it\n"
    "    (\".DEST.copy-PID-XXXXXX.tmp\") and takes the name DEST only when whole, readable and\n"
    "    writable by its owner and group only (less what the umask takes away).\n"
    "\n"
    "Moving a workplace's store to a server: 'ostrel-setup copy staff.db postgresql://...',\n"
    "then a store.conf holding that URI beside each program (see kiosk-role for the kiosks'\n"
    "own database role, which the new tables need granted again).\n",
    nullptr,
    copy,
};

// The function at the end receives NAME as the single operand and the URI in options.db; a default
// that turns out to be a store file is refused there.
extern const Command kioskRoleCommand = {
    "kiosk-role",
    "[--db URI] NAME",
    "lets the database role NAME do what a kiosk does in a store on a server, and\n"
    "nothing more.",
    nullptr,
    "Gives the existing database role NAME exactly what a kiosk needs in the store on a\n"
    "PostgreSQL server that URI names (default: the server that store.conf in the working\n"
    "directory names): read the staff, holidays, settings and punch history; read the open\n"
    "records and change their dates and times; add punch history rows; store the policy level.\n"
    "A kiosk connecting as NAME cannot delete or change the history, the staff, the holidays\n"
    "or the administrator password: the server refuses such a change with an error. Whatever\n"
    "else NAME had on the store's tables is taken back. Run it as the tables' owner; a\n"
    "superuser, the owner or a role with the owner's rights is refused as NAME, since no\n"
    "grant limits them. Create the role first (CREATE ROLE NAME LOGIN PASSWORD '...').\n",
    nullptr,
    kioskRole,
};

}
