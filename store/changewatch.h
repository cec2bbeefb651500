#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace store {

/// Tells a reader that polls the store whether anything may have been written since its last read, from
/// what the file system says of the file and its WAL, so an unchanged store need not be opened at all.
/// Whenever it cannot be sure (a file it cannot look at, a write too recent for the file times to tell
/// apart, a last read that failed or is too old) it answers that the store may have changed.
class ChangeWatch
{
public:
    /// The clocks it reads: a steady one for how long a read is trusted, and the wall clock that file times
    /// are written by (nanoseconds since 1970). Tests drive their own.
    struct Clocks
    {
        std::function<std::chrono::steady_clock::time_point()> steady;
        std::function<std::int64_t()> wallNs;
    };
    /// The computer's own clocks.
    static Clocks realClocks();

    /// File times move in steps of the file system's clock, down to 2 s on some: a file stamped within
    /// fileTimeStep of the moment it was looked at could be written again under the same time.
    explicit ChangeWatch(std::string fileName, std::chrono::milliseconds longestTrust = std::chrono::seconds(5),
                         std::chrono::milliseconds fileTimeStep = std::chrono::seconds(2),
                         Clocks clocks = realClocks());

    /// True when the store is surely as it was when the last successful read began. When false, the caller
    /// reads the store and then tells readDone whether that read succeeded.
    bool unchanged();
    void readDone(bool succeeded);

    /// What the file system says of one file; equal stamps mean the file was not written in between.
    struct FileStamp
    {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        // No change time: every connection opened as root changes the WAL's owner to the store's, unwritten.
        std::int64_t modifiedNs = 0;

        bool operator==(const FileStamp& o) const;
    };

    struct Stamp
    {
        bool known = false; // false: a file could not be looked at, or the platform cannot tell
        FileStamp store;
        FileStamp wal;

        bool operator==(const Stamp& o) const { return known && o.known && store == o.store && wal == o.wal; }
        /// The newest file time in the stamp (nanoseconds since 1970).
        std::int64_t newestNs() const;
    };

    /// The stamp of the store file and its WAL as they are now.
    static Stamp stampOf(const std::string& fileName);

private:
    std::string fileName_;
    Clocks clocks_;
    std::chrono::milliseconds longestTrust_;
    std::int64_t fileTimeStepNs_;
    bool trusted_ = false;
    Stamp last_;
    std::chrono::steady_clock::time_point lastRead_;
    Stamp pending_;
    std::int64_t pendingWallNs_ = 0;
    std::chrono::steady_clock::time_point pendingAt_;
};

}
