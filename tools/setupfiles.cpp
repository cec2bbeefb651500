/*
 * Sorts what stands at a name, builds files under temporary names and moves them into place, so
 * that a store appears whole or not at all. The file checks turn the answer of look() into a
 * sentence for the user, and an empty text means go on. A caller makes a TempFile, calls create(),
 * fills the file by its name and passes it to placeProblem(); until keep() is called, the
 * destructor deletes it. The name pattern is shared by create(), clearLeftovers() and
 * tempNameExtra(), so the three must change together. Servers are checked over a store::Connection
 * instead.
 */
#include "tools/setupfiles.h"

#include "store/connection.h"
#include "store/copyrows.h"
#include "store/failure.h"
#include "store/schema.h"
#include "store/store_conf.h"
#include "store/upkeep.h"
#include "platform/fileaccess.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <regex>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace setup {

// Returns the status instead of exiting, so a command can write "return fail(...)" and its
// TempFile is still destroyed, and its file removed, on the way out.
int fail(const std::string& message)
{
    std::cerr << "ostrel-setup: " << message << "\n";
    return refused;
}

std::string reason(int code)
{
    if (code == -1)
        return "the password could not be hashed (not enough memory)";
    return store::codeText(code);
}

Found look(const std::string& name, bool followLinks)
{
    struct stat st{};
#ifdef _WIN32
    (void)followLinks;
    const int rc = ::stat(name.c_str(), &st);
#else
    // lstat describes the link itself, so a link whose target is gone is still seen as a link;
    // stat would fail with ENOENT and make the name look free.
    const int rc = followLinks ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
#endif
    // Only ENOENT means that nothing stands there. A path that runs through a regular file, such
    // as a.db/b.db, fails with ENOTDIR and comes back as unreachable, with the errno kept so
    // callers can tell that case apart.
    if (rc != 0)
        return {errno == ENOENT ? Kind::missing : Kind::unreachable, errno};
    if (S_ISDIR(st.st_mode))
        return {Kind::folder};
#ifndef _WIN32
    if (S_ISLNK(st.st_mode))
        return {Kind::link};
#endif
    if (!S_ISREG(st.st_mode))
        return {Kind::other};
    // An empty file is what a program leaves when it opens a store that is not there yet: no store at all.
    return {st.st_size == 0 ? Kind::empty : Kind::file};
}

std::string folderOf(const std::string& file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    // A bare "staff.db" has an empty parent path, which cannot be opened as a folder, so it
    // becomes "."; "data/staff.db" gives "data".
    return folder.empty() ? "." : folder;
}

int writeRefusal(const std::string& name)
{
#ifdef _WIN32
    // By the ACL: the C runtime's access() sees only the read-only flag, which means nothing on a folder.
    return platform::writeRefusal(name);
#else
    return access(name.c_str(), W_OK) == 0 ? 0 : errno;
#endif
}

std::string folderProblem(const std::string& folder, bool mustWrite)
{
    const Found where = look(folder);
    if (where.kind == Kind::missing)
        return "the folder " + folder + " does not exist";
    if (where.kind != Kind::folder)
        return folder + " is not a folder";
    // writeWhole stops here: a missing permission then shows up when its temporary file is
    // created, with the errno of that attempt.
    if (!mustWrite)
        return {};
    if (const int refusal = writeRefusal(folder))
        return "the folder " + folder + " is not writable (" + std::strerror(refusal) + ")";
    return {};
}

std::string storeFileProblem(const std::string& db)
{
    // Links are followed, unlike in newCopyProblem: an existing store may be reached through a
    // link, and a link whose target is gone counts as missing.
    const Found found = look(db);
    switch (found.kind) {
    case Kind::file:
        return {};
    case Kind::missing:
        return db + " does not exist; create it with 'ostrel-setup init'";
    case Kind::empty:
        return db + " is empty (no store has been made in it yet); create one with 'ostrel-setup init'";
    case Kind::folder:
        return db + " is a folder, not a store; give the store's file name with --db";
    case Kind::link: // followed above, never reported
    case Kind::other:
        return db + " is not a regular file, so it cannot be a store";
    case Kind::unreachable:
        break;
    }
    return "cannot reach " + db + ": " + std::strerror(found.error);
}

std::string storeContentProblem(const std::string& db)
{
    int code = 0;
    if (store::isStore(db, code))
        return {};
    // A false answer has two meanings that the user must be able to tell apart: the file was
    // examined and is something else, or it could not be read. The failure class decides which;
    // only the second message carries the engine's words for the code.
    const store::Failure failure = store::failureOf(db, code);
    if (failure == store::Failure::none || failure == store::Failure::cannotRun || failure == store::Failure::notAStore)
        return db + " is not an Ostrel store";
    return "cannot read " + db + ": " + reason(code);
}

std::string newCopyProblem(const std::string& dest)
{
    // Links are not followed, so even one that points nowhere takes the name and ends in the
    // default case as something that already exists.
    const Found there = look(dest, false);
    switch (there.kind) {
    case Kind::missing:
        break;
    case Kind::folder:
        return dest + " is a folder; give the copy's file name, such as "
               + (std::filesystem::path(dest) / "staff.db").string();
    case Kind::unreachable:
        // With ENOTDIR a part of the path is a file. The folder check below then names that part:
        // for a.db/copy.db it says that a.db is not a folder.
        if (there.error != ENOTDIR)
            return "cannot reach " + dest + ": " + std::strerror(there.error);
        break;
    default:
        return dest + " already exists; refusing to overwrite it";
    }
    if (const std::string problem = folderProblem(folderOf(dest), true); !problem.empty())
        return "cannot create " + dest + ": " + problem;
    return {};
}

std::string copyIntoNewFile(const std::string& source, const std::string& dest)
{
    std::string error;
    if (store::createSchema(dest, error) != 0)
        return "cannot make the tables of the copy: " + error;
    {
        // Both connections end with this block, so neither is still using dest when the checkpoint
        // runs on it.
        store::Connection from(source);
        store::Connection to(dest);
        if (store::copyRows(from, to, error) != 0)
            return "cannot copy " + shown(source) + ": " + error;
    }
    // The copy is renamed into place: everything must be in the file itself, none of it in its WAL.
    bool blocked = false;
    const int code = store::checkpoint(dest, blocked);
    // A blocked checkpoint can come with code 0, so both are tested; going by the code alone would
    // let a copy through whose last rows are still in the WAL.
    if (code != 0 || blocked)
        return "cannot write the copy out in full: " + (code != 0 ? reason(code) : "the checkpoint was blocked");
    return {};
}

std::string shown(const std::string& db)
{
    return store::forPeople(db);
}

std::string storeProblem(const std::string& db)
{
    // A file is looked at on the disk before any store call, because opening a name that does not
    // exist can leave an empty file there.
    if (!store::isServerName(db)) {
        if (const std::string problem = storeFileProblem(db); !problem.empty())
            return problem;
        return storeContentProblem(db);
    }
    {
        // Connects once just to have the server's own error text for the message; the connection
        // ends with the block, and isStore then works from the name.
        store::Connection connection(db);
        if (!connection.isOpen())
            return "cannot connect to " + shown(db) + ": " + connection.errorMessage();
    }
    int code = 0;
    if (store::isStore(db, code))
        return {};
    if (const store::Failure failure = store::failureOf(db, code);
        failure == store::Failure::none || failure == store::Failure::cannotRun)
        return shown(db) + " holds no Ostrel store; make one there with 'ostrel-setup init' or 'ostrel-setup copy'";
    return "cannot read " + shown(db) + ": " + reason(code);
}

std::string countsOf(store::Connection& connection)
{
    std::string employees;
    std::string historyRows;
    if (store::countRows(connection, employees, historyRows) != 0)
        return {};
    // The leading space lets the text be put straight after a store's name, and the empty text on
    // failure leaves that message readable without counts.
    return " (" + employees + " employees, " + historyRows + " history rows)";
}

std::string countsOf(const std::string& db)
{
    store::Connection connection(db);
    return countsOf(connection);
}

std::string newServerStoreProblem(store::Connection& connection, const std::string& db)
{
    if (!connection.isOpen())
        return "cannot connect to " + shown(db) + ": " + connection.errorMessage();
    std::vector<std::string> tables;
    if (store::storeTablesOnServer(connection, tables) != 0)
        return "cannot read " + shown(db) + ": " + connection.errorMessage();
    if (tables.empty())
        return {};
    std::string names;
    // The separator goes before every name but the first: two tables a and b give "a, b".
    for (const std::string& table : tables)
        names += (names.empty() ? "" : ", ") + table;
    return shown(db) + " already holds the store's tables (" + names + "); refusing to touch them";
}

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}

TempFile::~TempFile()
{
    // Without a successful create() the name in name_ may belong to somebody else's file, so
    // nothing is removed.
    if (!created_)
        return;
    std::error_code ignored;
    // The companions go even when the file is kept: they carry the temporary name, so after the
    // move they would belong to no store. Names that do not exist are no error to remove, and
    // other errors are dropped because a destructor must not throw.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        std::filesystem::remove(name_ + suffix, ignored);
    if (!keep_)
        std::filesystem::remove(name_, ignored);
}

// For "init" this gives 1 + 1 + 4 + 1 + 9 + 1 + 6 + 4 = 27 bytes.
std::size_t tempNameExtra(const std::string& command)
{
    // "." NAME "." COMMAND "-" PID "-" TAG ".tmp", with the longest process number the clean-up takes.
    return 1 + 1 + command.size() + 1 + 9 + 1 + 6 + 4;
}

int TempFile::create()
{
    const std::filesystem::path final(finalName_);
    std::random_device seed;
    std::mt19937 random(seed());
    // Both bounds are inclusive. The alphabet has 62 characters and sizeof counts the closing zero
    // as well, so 63 - 2 = 61 is the last valid index.
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
#ifdef _WIN32
    const long pid = _getpid();
#else
    const long pid = getpid();
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tag;
        for (int i = 0; i < 6; ++i)
            tag += alphabet[pick(random)];
        // The process in the name tells the command's next run whether the file is still being written.
        name_ = (final.parent_path()
                 / ("." + final.filename().string() + "." + command_ + "-" + std::to_string(pid) + "-" + tag + ".tmp"))
                    .string();
#ifdef _WIN32
        const int fd = _open(name_.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        // O_EXCL makes the test for a free name and the creation one step, so two runs can never
        // share a file. The name lies in the final file's folder, which keeps the later rename
        // within one file system.
        const int fd = ::open(name_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode_));
#endif
        if (fd >= 0) {
#ifdef _WIN32
            _close(fd);
#else
            close(fd);
#endif
            created_ = true;
            return 0;
        }
        // Only a name already taken is worth another tag; a full disk or a missing permission
        // would fail the same way 100 times.
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

namespace {

/// Whether a process of that number exists; one of another user counts, as it may be writing.
bool processRunning(long pid)
{
#ifdef _WIN32
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Windows reports an invalid parameter when no process has that number. Any other refusal,
    // such as access denied, means there is one.
    if (process == nullptr)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    // An ended process can still be opened while somebody holds a handle to it, so its exit code
    // has to be asked as well.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Signal 0 is not delivered; kill only checks that the process exists and may be signalled.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

}

// The command goes into the pattern as it stands, so it must hold no characters special to a
// regular expression. The number has at most nine digits, which fit a 32-bit long, and never
// starts with 0, as kill() takes 0 for the caller's whole process group. From
// ".staff.db.init-4711-Ab3xYz.tmp-wal" it takes 4711.
int clearLeftovers(const std::string& folder, const std::string& command)
{
    // Only names TempFile makes: nothing else in the folder (the store and its -wal and -shm above all) matches.
    const std::regex ours("\\..+\\." + command + "-([1-9][0-9]{0,8})-[A-Za-z0-9]{6}\\.tmp(-wal|-shm|-journal)?");
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::smatch match;
        // The match must come first, as match[1] means nothing without one. If the number has
        // since gone to another process, the file stays until a later run.
        if (!std::regex_match(name, match, ours) || processRunning(std::stol(match[1].str())))
            continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == std::filesystem::file_type::regular
            && std::filesystem::remove(it->path(), ignored))
            ++removed;
    }
    return removed;
}

namespace {

#ifndef _WIN32
/// Gives the name to the file only if nothing stands there; -1 with errno set otherwise.
int placeNew(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two errors say that the file system or the kernel does not know the flag; any other,
    // EEXIST above all, is the real answer and goes to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    // Where the folder cannot rename without replacing, a hard link gives the same refusal.
    if (link(from.c_str(), to.c_str()) != 0)
        return -1;
    unlink(from.c_str());
    return 0;
}

/// The new store keeps the mode and owner of the empty file it replaces, so whoever could write that still can;
/// but other users get nothing, as the store holds the password hash and everybody's hours.
void adoptPermissions(const std::string& file, const std::string& model)
{
    struct stat st{};
    if (lstat(model.c_str(), &st) != 0)
        return;
    // The mask drops the bits of other users and keeps the rest: 0664 becomes 0660.
    chmod(file.c_str(), st.st_mode & 07770);
    // Giving a file to another owner usually needs privileges, so the second try changes the group
    // alone; -1 leaves the owner as it is.
    if (chown(file.c_str(), st.st_uid, st.st_gid) != 0 && chown(file.c_str(), -1, st.st_gid) != 0) {
        // Not allowed to give it away: it stays the current user's, like any store made where no file stood.
    }
}

/// Flushes a finished file to the disk, so the name never points at a file whose content is still in memory.
bool syncFile(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}
#endif

}

Move moveIntoPlace(const std::string& from, const std::string& to, bool replaceEmpty)
{
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return {Placed::done, {}};
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
        return {Placed::failed, "Windows error " + std::to_string(error)};
    if (!replaceEmpty || look(to).kind != Kind::empty)
        return {Placed::taken, {}};
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {Placed::done, {}};
    return {Placed::failed, "Windows error " + std::to_string(GetLastError())};
#else
    if (placeNew(from, to) == 0)
        return {Placed::done, {}};
    if (errno != EEXIST)
        return {Placed::failed, std::strerror(errno)};
    // Links are not followed, so a link to an empty file counts as taken and is left alone.
    if (!replaceEmpty || look(to, false).kind != Kind::empty)
        return {Placed::taken, {}};

    adoptPermissions(from, to);
#ifdef RENAME_EXCHANGE
    // Swapped in one step, so the name always holds a file; what came out is checked to be the empty one.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        // After the swap the temporary name holds whatever stood at the final one. If that got
        // content in the meantime, the second swap gives both files their names back.
        if (look(from, false).kind == Kind::empty) {
            unlink(from.c_str());
            return {Placed::done, {}};
        }
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
            return {Placed::taken, {}};
        // The new file now stands at the final name and somebody else's under the temporary one.
        // The true at the end makes the TempFile overload keep it instead of deleting it.
        return {Placed::failed,
                "a file appeared there while it was being replaced and is now " + from + ": " + std::strerror(errno),
                true};
    }
    if (errno != EINVAL && errno != ENOSYS)
        return {Placed::failed, std::strerror(errno)};
#endif
    if (look(to, false).kind != Kind::empty)
        return {Placed::taken, {}};
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return {Placed::failed, std::strerror(errno)};
    return {Placed::done, {}};
#endif
}

std::string writeWhole(const std::string& name, const std::string& command, int mode,
                       const std::function<bool(const std::string&)>& write)
{
    // A link is refused because a rename would replace the link itself and leave the file it
    // points to unchanged.
    const Found found = look(name, false);
    switch (found.kind) {
    case Kind::missing:
    case Kind::empty:
    case Kind::file:
        break;
    case Kind::folder:
        return "cannot write " + name + ": it is a folder";
    case Kind::link:
        return "cannot write " + name + ": it is a symbolic link (give the name of the file itself)";
    case Kind::other:
        return "cannot write " + name + ": it is not a regular file";
    case Kind::unreachable:
        return "cannot write " + name + ": " + std::strerror(found.error);
    }
    const std::string folder = folderOf(name);
    if (const std::string problem = folderProblem(folder, false); !problem.empty())
        return "cannot write " + name + ": " + problem;

    // From here until keep(), each return leaves the old file as it was and lets the destructor
    // remove the temporary one.
    TempFile temp(name, command, mode);
    if (const int error = temp.create())
        return "cannot write " + name + ": cannot make a file in the folder " + folder + " (" + std::strerror(error)
               + ")";
    if (!write(temp.name()))
        return "cannot write " + name + ": its content could not be written (the disk may be full)";
#ifdef _WIN32
    if (!MoveFileExA(temp.name().c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return "cannot write " + name + ": Windows error " + std::to_string(GetLastError());
#else
    if (!syncFile(temp.name()))
        return "cannot write " + name + ": " + std::strerror(errno);
    if (std::rename(temp.name().c_str(), name.c_str()) != 0)
        return "cannot write " + name + ": " + std::strerror(errno);
#endif
    temp.keep();
    return {};
}

Move moveIntoPlace(TempFile& temp, const std::string& to, bool replaceEmpty)
{
    const Move move = moveIntoPlace(temp.name(), to, replaceEmpty);
    // With Placed::taken, or a plain failure, the temporary file is still ours and stays marked
    // for removal.
    if (move.placed == Placed::done || move.tempHoldsOther)
        temp.keep();
    return move;
}

std::string placeProblem(TempFile& temp, const std::string& to, bool replaceEmpty, const std::string& what,
                         const std::string& neverDone)
{
    const Move move = moveIntoPlace(temp, to, replaceEmpty);
    switch (move.placed) {
    case Placed::done:
        break;
    case Placed::taken:
        return to + " already exists (it appeared while " + what + " was being made); refusing to " + neverDone;
    case Placed::failed:
        // When the temporary name holds another's file, the new one is already at the final name,
        // so "nothing was created" would be untrue.
        return "cannot move " + what + " into place as " + to + ": " + move.reason
               + (move.tempHoldsOther ? "" : "; nothing was created");
    }
    return {};
}

}
