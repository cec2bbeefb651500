#include "store/changewatch.h"

#include <cerrno>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <time.h>
#endif

namespace store {

namespace {

#if defined(_WIN32)
/// A file time (100 ns steps since 1601) in nanoseconds since 1970, as the wall clock below.
std::int64_t nanoseconds(const FILETIME& t)
{
    const std::int64_t ticks = (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return (ticks - 116444736000000000LL) * 100;
}

/// False when the file could not be looked at for another reason than not being there.
bool fileStampOf(const std::string& name, ChangeWatch::FileStamp& stamp)
{
    stamp = {};
    // No rights asked and every sharing allowed: the look never stands in the way of the store's own opens.
    HANDLE file = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!read)
        return false;
    // The volume and the file's index stand for the device and the inode: a file put in its place differs.
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modifiedNs = nanoseconds(info.ftLastWriteTime);
    return true;
}

std::int64_t wallClockNs()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return nanoseconds(now);
}
#else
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
    // A store that is not there is no store to trust.
    stamp.known = fileStampOf(fileName, stamp.store) && stamp.store.exists && fileStampOf(fileName + "-wal", stamp.wal);
    return stamp;
}

ChangeWatch::Clocks ChangeWatch::realClocks()
{
    return {[] { return std::chrono::steady_clock::now(); }, wallClockNs};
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
