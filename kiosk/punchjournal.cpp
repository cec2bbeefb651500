/*
 * Keeps scans in an append-only text file, where a scan's state is never edited but follows from
 * the lines after it. record appends a scan line and settle appends a mark with the same punch id;
 * read replays the file from the top and matches marks to scans, and waiting filters its result.
 * Each append is synced before success is reported. Nothing is cached between calls, so the file
 * is the only shared state, and no lock guards it here: callers must not let calls on one path
 * overlap.
 */
#include "kiosk/punchjournal.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace punchjournal {

namespace {

constexpr char scanMark = 'P';
constexpr char sentMark = 'S';
constexpr char refusedMark = 'R';

// An ID may hold any byte, a tab or a line break included: it is kept as hexadecimal digits.
std::string hexOf(const std::string& bytes)
{
    // Lower case matters: bytesOf accepts no capital digits.
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps bytes above 127 from turning into negative indexes. Byte 0xE9 gives
    // 14 and 9, so "e9".
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Reverses hexOf, so "4a" becomes 4 * 16 + 10 = 74, the letter J. On false, bytes may hold a
// partly decoded value and must not be used.
bool bytesOf(const std::string& hex, std::string& bytes)
{
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char c = hex[j];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return false;
            value = value * 16 + static_cast<unsigned>(d);
        }
        bytes += static_cast<char>(value);
    }
    return true;
}

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    return out;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    // The slash stays in the result, so a file directly under the root gives "/" and not an empty
    // path. A bare file name gives the current folder.
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

#if defined(_WIN32)
bool appendSynced(const std::string& path, const std::string& line)
{
    const int fd = _open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return false;
    bool ok = _write(fd, line.data(), static_cast<unsigned>(line.size())) == static_cast<int>(line.size());
    // The call stands left of && so that it runs even after a failed write; the same order below
    // makes sure the descriptor is closed.
    ok = _commit(fd) == 0 && ok;
    return _close(fd) == 0 && ok;
}

bool removeSynced(const std::string& path)
{
    return std::remove(path.c_str()) == 0;
}
#else
// Syncs the folder that holds path, not path itself: a name added or removed there is a change to
// the folder.
bool syncFolder(const std::string& path)
{
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

// write may take only part of the bytes, so the loop goes on from where it stopped. A signal that
// interrupts it before anything is written is retried; other errors, or no progress, end it with
// false.
bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool appendSynced(const std::string& path, std::string line)
{
    struct stat before{};
    // This must be asked before the open, since O_CREAT makes the file and it would then always
    // seem to exist.
    const bool existed = ::stat(path.c_str(), &before) == 0;
    // Only this user and its group, like the store's own files.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0660);
    if (fd < 0)
        return false;
    // A line a power cut left without its end must not swallow the next one.
    struct stat now{};
    if (::fstat(fd, &now) == 0 && now.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, now.st_size - 1) == 1 && last != '\n')
            line.insert(line.begin(), '\n');
    }
    bool ok = writeAll(fd, line);
    // Sync and close run even when the write failed, so the descriptor never leaks, and one
    // failure among the three makes the result false.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // A new file's name is only kept once its folder is synced too.
    if (ok && !existed)
        ok = syncFolder(path);
    return ok;
}

bool removeSynced(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 && syncFolder(path);
}
#endif

}

std::string newPunchId()
{
    std::random_device random;
    std::string bytes;
    // Four draws of four bytes each make 16 bytes, which hexOf turns into 32 digits. These hold no
    // tab or line break, so the id can stand in a journal line as it is.
    for (int i = 0; i < 4; ++i) {
        const unsigned value = random();
        for (int b = 0; b < 4; ++b)
            bytes += static_cast<char>((value >> (8 * b)) & 0xff);
    }
    return hexOf(bytes);
}

std::string stampNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    // Both variants fill the caller's own tm instead of the C library's shared one, which another
    // thread could overwrite.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::vector<Entry> read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Entry> entries;
    size_t start = 0;
    // Only text closed by a line break is taken, so a cut-off tail is skipped. A missing file
    // reads as an empty string and gives no entries.
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::vector<std::string> f = fields(all.substr(start, end - start));
        // The number of fields and the mark must both fit; other lines are passed over without
        // stopping the read.
        if (f.size() == 4 && f[0].size() == 1 && f[0][0] == scanMark) {
            Entry e;
            e.punchId = f[1];
            e.scanStamp = f[2];
            if (!e.punchId.empty() && bytesOf(f[3], e.id))
                entries.push_back(e);
        } else if (f.size() == 2 && f[0].size() == 1 && (f[0][0] == sentMark || f[0][0] == refusedMark)) {
            for (Entry& e : entries) {
                // Only a waiting scan changes state, so the first mark for a punch id counts and a
                // repeated one has no effect.
                if (e.punchId == f[1] && e.state == Entry::State::waiting)
                    e.state = f[0][0] == sentMark ? Entry::State::sent : Entry::State::refused;
            }
        }
    }
    return entries;
}

std::vector<Entry> waiting(const std::string& path)
{
    std::vector<Entry> left;
    for (Entry& e : read(path)) {
        if (e.state == Entry::State::waiting)
            left.push_back(std::move(e));
    }
    return left;
}

bool record(const Entry& scan, const std::string& path)
{
    const std::string line = std::string(1, scanMark) + "\t" + scan.punchId + "\t" + scan.scanStamp + "\t"
                             + hexOf(scan.id) + "\n";
    return appendSynced(path, line);
}

bool settle(const std::string& punchId, Entry::State state, const std::string& path)
{
    // Every state but refused is written with the sent mark.
    const char mark = state == Entry::State::refused ? refusedMark : sentMark;
    if (!appendSynced(path, std::string(1, mark) + "\t" + punchId + "\n"))
        return false;
    // A refused scan stays in the file for the administrator to see.
    const std::vector<Entry> all = read(path);
    // With two scans kept, settling the first as sent leaves the file because the second still
    // waits; settling the second as sent removes it. One refused scan is enough to keep the file.
    for (const Entry& e : all) {
        if (e.state != Entry::State::sent)
            return true;
    }
    // If this fails the result is false although the mark is already on disk, so a later read
    // still sees the scan as sent.
    return removeSynced(path);
}

}
