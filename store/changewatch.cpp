#include "store/changewatch.h"

#include <cerrno>
#include <utility>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <time.h>
#endif

namespace store {

namespace {

#if !defined(_WIN32)
std::int64_t nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

/// False when the file could not be looked at for another reason than not being there.
bool fileStampOf(const std::string& name, ChangeWatch::FileStamp& stamp)
{
    struct stat s;
    if (::stat(name.c_str(), &s) != 0) {
        stamp = {};
        return errno == ENOENT;
    }
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(s.st_dev);
    stamp.inode = static_cast<std::uint64_t>(s.st_ino);
    stamp.size = static_cast<std::int64_t>(s.st_size);
    stamp.modifiedNs = nanoseconds(s.st_mtim);
    return true;
}

std::int64_t wallClockNs()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}
#endif

}

bool ChangeWatch::FileStamp::operator==(const FileStamp& o) const
{
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size
        && modifiedNs == o.modifiedNs;
}

std::int64_t ChangeWatch::Stamp::newestNs() const
{
    return store.modifiedNs > wal.modifiedNs ? store.modifiedNs : wal.modifiedNs;
}

ChangeWatch::Stamp ChangeWatch::stampOf(const std::string& fileName)
{
    Stamp stamp;
#if !defined(_WIN32)
    // A store that is not there is no store to trust.
    stamp.known = fileStampOf(fileName, stamp.store) && stamp.store.exists && fileStampOf(fileName + "-wal", stamp.wal);
#endif
    return stamp;
}

ChangeWatch::Clocks ChangeWatch::realClocks()
{
#if defined(_WIN32)
    return {[] { return std::chrono::steady_clock::now(); }, [] { return std::int64_t{0}; }};
#else
    return {[] { return std::chrono::steady_clock::now(); }, wallClockNs};
#endif
}

ChangeWatch::ChangeWatch(std::string fileName, std::chrono::milliseconds longestTrust,
                         std::chrono::milliseconds fileTimeStep, Clocks clocks)
    : fileName_(std::move(fileName)), clocks_(std::move(clocks)), longestTrust_(longestTrust),
      fileTimeStepNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(fileTimeStep).count())
{
}

bool ChangeWatch::unchanged()
{
    const auto now = clocks_.steady();
    // Read before the stamp, so a write after it carries a later file time than anything stamped.
    pendingWallNs_ = clocks_.wallNs();
    pending_ = stampOf(fileName_);
    pendingAt_ = now;
    return trusted_ && pending_ == last_ && now - lastRead_ < longestTrust_;
}

void ChangeWatch::readDone(bool succeeded)
{
    // A stamp this close to the moment it was taken could stay the same through the next write.
    trusted_ = succeeded && pending_.known && pending_.newestNs() + fileTimeStepNs_ < pendingWallNs_;
    if (trusted_) {
        last_ = pending_;
        lastRead_ = pendingAt_;
    }
}

}
