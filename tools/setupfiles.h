#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace store {
class Connection;
}

namespace setup {

enum Exit { ok = 0, refused = 1, badUsage = 2 };

/// Writes "ostrel-setup: message" to standard error and gives the refusal's exit status.
int fail(const std::string& message);

/// The engine's words for a result code; -1 is the one code of our own, a hash that could not be made.
std::string reason(int code);

enum class Kind { missing, empty, file, folder, link, other, unreachable };

struct Found
{
    Kind kind;
    int error = 0;
};

/// What stands at a name; links are reported as links unless followed.
Found look(const std::string& name, bool followLinks = true);

std::string folderOf(const std::string& file);

/// Zero when the current user may write there, otherwise the reason as an errno value.
int writeRefusal(const std::string& name);

/// Why no new file can be made in the folder: it is missing or no folder, or, when mustWrite, this user
/// may not write there. An empty text when it can.
std::string folderProblem(const std::string& folder, bool mustWrite);

/// Why no store can stand at the name (missing, empty, a folder...), or an empty text when a file does.
std::string storeFileProblem(const std::string& db);

/// Why the file is not a store that can be read, or an empty text when it is one.
std::string storeContentProblem(const std::string& db);

/// Why no new copy of a store can be made at the file name dest: something is there already, it is a folder,
/// or its folder is missing or cannot be written. An empty text when it can.
std::string newCopyProblem(const std::string& dest);

/// Copies every row of the store source (a file or a server) as one snapshot into the empty new file dest,
/// with the file written out in full. An empty text means done.
std::string copyIntoNewFile(const std::string& source, const std::string& dest);

/// A store as messages name it: a file by its name, a server by its URI without the password.
std::string shown(const std::string& db);

/// Why db, a store file or a server's postgresql:// URI, is not a store that can be read (missing, not
/// reached, no store in it...), or an empty text when it is one.
std::string storeProblem(const std::string& db);

/// The counts the tool names after a store, or an empty text when they cannot be read.
std::string countsOf(store::Connection& connection);
std::string countsOf(const std::string& db);

/// Why the store's tables cannot be made in the server's database db on connection: it cannot be reached
/// or read, or already holds some of them. An empty text when they can.
std::string newServerStoreProblem(store::Connection& connection, const std::string& db);

/// A new file under a hidden name beside the final one that names the command and the process writing
/// it ("dir/.staff.db.init-4711-Ab3xYz.tmp"), created with mode (less what the umask takes away) and
/// removed with its companions (-wal, -shm, -journal) on every way out unless kept.
class TempFile
{
public:
    TempFile(const std::string& finalName, const std::string& command, int mode)
        : finalName_(finalName), command_(command), mode_(mode)
    {
    }
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    /// Creates the empty file under a name nobody else has; zero or the errno value of the failure.
    int create();

    const std::string& name() const { return name_; }
    /// The file under the temporary name is no longer ours to remove.
    void keep() { keep_ = true; }

private:
    std::string finalName_;
    std::string command_;
    int mode_;
    std::string name_;
    bool created_ = false;
    bool keep_ = false;
};

/// Removes from folder the temporary files of command (and their companions) whose process has ended:
/// what a killed run left. A running one's files stay. How many files were removed.
int clearLeftovers(const std::string& folder, const std::string& command);

enum class Placed { done, taken, failed };

struct Move
{
    Placed placed;
    std::string reason;
    bool tempHoldsOther = false; // the temporary name now holds a file that is not ours
};

/// Moves a finished file to its name without ever replacing a file there; with replaceEmpty an empty
/// file (what a program leaves where no store was) is replaced.
Move moveIntoPlace(const std::string& from, const std::string& to, bool replaceEmpty);
/// The same for a temporary file, which is no longer removed once it is in place or once its name
/// holds a file that is not ours.
Move moveIntoPlace(TempFile& temp, const std::string& to, bool replaceEmpty);

/// Gives a finished temporary file its name as moveIntoPlace does; an empty text when done, otherwise why not,
/// naming the file as what ("the copy") and what is never done to a file already there ("overwrite it").
std::string placeProblem(TempFile& temp, const std::string& to, bool replaceEmpty, const std::string& what,
                         const std::string& neverDone);

/// Writes a file whole or not at all: write(tempName) fills a temporary file of command beside name,
/// made with mode, which then replaces it. Only a missing name or a regular file is replaced. An empty
/// text means done.
/// The most bytes a temporary's name adds to the name of the file it becomes, for that command.
std::size_t tempNameExtra(const std::string& command);

std::string writeWhole(const std::string& name, const std::string& command, int mode,
                       const std::function<bool(const std::string&)>& write);

}
