/*
 * Works out the offset from UTC at an instant, from compiled zone files or POSIX TZ rules, and
 * writes instants as local stamps. named() checks the name, reads the file and passes its bytes to
 * fromTzif(), which fills a table of transitions and, when the file has one, a closing rule;
 * offsetAt() then picks between table and rule. RuleReader and Bytes are cursors that move forward
 * over their input. The chosen folder and the zones already read are shared between threads under
 * one mutex, while a finished TimeZone is handed out by named() as const and needs no lock.
 */
#include "domain/timezone.h"

#include "domain/payroll_time.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef OSTREL_ZONEINFO_DIR
#define OSTREL_ZONEINFO_DIR ""
#endif

namespace payroll {

namespace {

// Guards chosenFolder and zonesRead. It is not recursive, so code holding it must not call
// zoneFolder() or setZoneFolder(); named() therefore fetches the folder before it locks.
std::mutex zoneMutex;
std::string chosenFolder; // empty: the default
// Keyed by folder, a newline and the zone name, so a zone read from one folder is not returned
// after a switch to another. Entries are never removed, and failed look-ups are not kept.
std::map<std::string, std::shared_ptr<const TimeZone>> zonesRead;

std::string defaultZoneFolder()
{
    if (*OSTREL_ZONEINFO_DIR != '\0')
        return OSTREL_ZONEINFO_DIR;
#ifdef _WIN32
    // The Windows C runtime knows no zone names: the programs carry the zone files beside them.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // With too small a buffer the call cuts the path short and returns the buffer's size, so
        // only a smaller result means a whole path.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return "zoneinfo";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return (std::filesystem::path(path).parent_path() / "zoneinfo").u8string();
#else
    return "/usr/share/zoneinfo";
#endif
}

// Division that rounds down, where C++ rounds toward zero: floorDiv(-1, 86400) is -1, not 0, so a
// moment before the origin falls in the day before it.
long long floorDiv(long long a, long long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

bool isLeap(long long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// --- POSIX TZ rules ---------------------------------------------------------------

class RuleReader
{
public:
    explicit RuleReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }
    bool take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    /// A zone abbreviation: three or more letters, or anything but '>' between '<' and '>'.
    bool name()
    {
        if (take('<')) {
            const size_t close = text_.find('>', at_);
            if (close == std::string_view::npos || close == at_)
                return false;
            at_ = close + 1;
            return true;
        }
        const size_t from = at_;
        while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_])))
            ++at_;
        return at_ - from >= 3;
    }

    /// A number of at most maxDigits digits.
    bool number(long long& value, int maxDigits)
    {
        const size_t from = at_;
        value = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && static_cast<int>(at_ - from) < maxDigits)
            value = value * 10 + (text_[at_++] - '0');
        return at_ > from;
    }

    /// [+-]hh[:mm[:ss]] in seconds, hours up to maxHours.
    bool time(long long& seconds, long long maxHours)
    {
        long long sign = 1;
        if (take('-'))
            sign = -1;
        else
            take('+');
        long long h = 0;
        long long m = 0;
        long long s = 0;
        if (!number(h, 3) || h > maxHours)
            return false;
        if (take(':') && (!number(m, 2) || m > 59))
            return false;
        if (take(':') && (!number(s, 2) || s > 59))
            return false;
        // The sign covers the whole time, so "-3:30" is -(10800 + 1800) = -12600.
        seconds = sign * (h * 3600 + m * 60 + s);
        return true;
    }

    bool date(TimeZone::Rule::Date& date)
    {
        using Kind = TimeZone::Rule::Date::Kind;
        long long n = 0;
        if (take('J')) {
            if (!number(n, 3) || n < 1 || n > 365)
                return false;
            date.kind = Kind::julianNoLeap;
            date.day = static_cast<int>(n);
        } else if (take('M')) {
            long long m = 0;
            long long w = 0;
            long long d = 0;
            if (!number(m, 2) || m < 1 || m > 12 || !take('.') || !number(w, 1) || w < 1 || w > 5 || !take('.')
                || !number(d, 1) || d > 6)
                return false;
            date.kind = Kind::monthWeekDay;
            date.month = static_cast<int>(m);
            date.week = static_cast<int>(w);
            date.day = static_cast<int>(d);
        } else {
            if (!number(n, 3) || n > 365)
                return false;
            date.kind = Kind::zeroBased;
            date.day = static_cast<int>(n);
        }
        date.time = 7200;
        // Hours from -167 to 167, as zone files of version 3 allow.
        return !take('/') || time(date.time, 167);
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

std::optional<TimeZone::Rule> parseRule(std::string_view text)
{
    RuleReader r(text);
    TimeZone::Rule rule;
    long long west = 0;
    if (!r.name() || !r.time(west, 24))
        return std::nullopt;
    // The rule counts hours west of UTC as positive, the opposite of the offsets kept here:
    // "CET-1CEST" gives west -3600, so standard is 3600 and, with no offset of its own, daylight
    // is 7200.
    rule.standard = -west;
    if (r.atEnd())
        return rule;
    if (!r.name())
        return std::nullopt;
    rule.hasDaylight = true;
    rule.daylight = rule.standard + 3600;
    if (r.peek() != ',' && !r.atEnd()) {
        if (!r.time(west, 24))
            return std::nullopt;
        rule.daylight = -west;
    }
    if (r.atEnd()) {
        // No dates given: the rule the C libraries fall back on (the United States' since 2007).
        rule.start = {TimeZone::Rule::Date::Kind::monthWeekDay, 0, 3, 2, 7200};
        rule.end = {TimeZone::Rule::Date::Kind::monthWeekDay, 0, 11, 1, 7200};
        return rule;
    }
    if (!r.take(',') || !r.date(rule.start) || !r.take(',') || !r.date(rule.end) || !r.atEnd())
        return std::nullopt;
    return rule;
}

/// The day number of a rule's date in a year.
long long dayOf(const TimeZone::Rule::Date& date, long long year)
{
    using Kind = TimeZone::Rule::Date::Kind;
    const long long jan1 = dayNumber(year, 1, 1);
    switch (date.kind) {
    case Kind::julianNoLeap:
        // From day 60 (March 1) on, a leap year needs one more day to step over February 29: day
        // 60 is jan1 + 60 there and jan1 + 59 in other years.
        return jan1 + date.day - 1 + (isLeap(year) && date.day >= 60 ? 1 : 0);
    case Kind::zeroBased:
        return jan1 + date.day;
    case Kind::monthWeekDay:
        break;
    }
    const long long first = dayNumber(year, date.month, 1);
    const long long next = date.month == 12 ? dayNumber(year + 1, 1, 1) : dayNumber(year, date.month + 1, 1);
    const long long firstWeekday = (first + 6) % 7; // 0000-01-01 was a Saturday
    // Finds the first such weekday, then adds whole weeks. For M10.5.0 in 2024, October 1 is a
    // Tuesday (2), so the first Sunday is 5 days on, October 6; four weeks later is November 3,
    // and the loop steps back to October 27. Week 5 thus means the last one of the month.
    long long day = first + (date.day - firstWeekday + 7) % 7 + (date.week - 1) * 7LL;
    while (day >= next)
        day -= 7;
    return day;
}

long long ruleOffsetAt(const TimeZone::Rule& rule, long long instant)
{
    if (!rule.hasDaylight)
        return rule.standard;
    // Changes of the years around the instant, each with the offset it brings; the last one before it holds.
    struct Change
    {
        long long at;
        bool daylight;
    };
    std::vector<Change> changes;
    // An estimate that can miss by a year close to New Year; the window from two years before to
    // one after absorbs that. It also brings in an earlier change, needed where daylight time runs
    // across New Year.
    const long long year = 1970 + floorDiv(instant, 31556952); // a Gregorian year's average length
    for (long long y = year - 2; y <= year + 1; ++y) {
        const long long startWall = dayOf(rule.start, y) * secondsPerDay + rule.start.time;
        const long long endWall = dayOf(rule.end, y) * secondsPerDay + rule.end.time;
        // A change is given in the wall time in force just before it, so the start is taken back
        // by the standard offset and the end by the daylight one. With
        // "CET-1CEST,M3.5.0,M10.5.0/3" that makes 02:00 - 1 h and 03:00 - 2 h, both 01:00 UTC.
        changes.push_back({startWall - unixEpoch - rule.standard, true});
        changes.push_back({endWall - unixEpoch - rule.daylight, false});
    }
    // Where one year's end meets the next year's start (daylight all year), the start comes last and holds.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.at != b.at ? a.at < b.at : a.daylight < b.daylight;
    });
    bool daylight = false;
    for (const Change& c : changes) {
        if (c.at > instant)
            break;
        daylight = c.daylight;
    }
    return daylight ? rule.daylight : rule.standard;
}

// --- compiled zone files ---------------------------------------------------------

class Bytes
{
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
    size_t at() const { return at_; }
    bool has(size_t n) const { return at_ <= bytes_.size() && bytes_.size() - at_ >= n; }
    bool skip(size_t n)
    {
        if (!has(n))
            return false;
        at_ += n;
        return true;
    }
    // Reads width bytes, highest first. Callers must check has() beforehand, as the end is not
    // tested here. Four-byte values go through int32_t so that a negative one keeps its sign when
    // widened.
    long long big(int width)
    {
        unsigned long long v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes_[at_++]);
        if (width == 4)
            return static_cast<int32_t>(static_cast<uint32_t>(v));
        return static_cast<long long>(v);
    }
    unsigned char byte() { return static_cast<unsigned char>(bytes_[at_++]); }
    std::string_view rest() const { return bytes_.substr(at_); }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

struct Counts
{
    long long isut, isstd, leap, time, type, chars;
};

bool header(Bytes& b, char& version, Counts& c)
{
    if (!b.has(44) || b.rest().substr(0, 4) != "TZif")
        return false;
    b.skip(4);
    version = static_cast<char>(b.byte());
    b.skip(15);
    // A braced list is evaluated left to right, so the counts are read in file order, and the
    // fields of Counts must stay in that order.
    c = {b.big(4), b.big(4), b.big(4), b.big(4), b.big(4), b.big(4)};
    // The cap keeps the sums in blockSize() from overflowing and limits what fromTzif() allocates.
    const auto sane = [](long long n) { return n >= 0 && n < 100000; };
    return sane(c.isut) && sane(c.isstd) && sane(c.leap) && sane(c.time) && sane(c.type) && sane(c.chars);
}

size_t blockSize(const Counts& c, int timeWidth)
{
    // A transition takes a time and a one-byte type index; a type takes 6 bytes (offset, flag,
    // abbreviation index). With 2 transitions, 2 types, 8 abbreviation bytes, 8-byte times and the
    // other counts zero: 16 + 2 + 12 + 8 = 38.
    return static_cast<size_t>(c.time * timeWidth + c.time + c.type * 6 + c.chars + c.leap * (timeWidth + 4)
                               + c.isstd + c.isut);
}

}

std::string zoneFolder()
{
    std::lock_guard<std::mutex> lock(zoneMutex);
    return chosenFolder.empty() ? defaultZoneFolder() : chosenFolder;
}

void setZoneFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(zoneMutex);
    chosenFolder = folder;
}

bool isZoneNameShape(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/')
        return false;
    size_t partStart = 0;
    // Runs one past the end so that the last part is checked as well.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string_view part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..")
                return false;
            partStart = i + 1;
            continue;
        }
        const char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '+' && c != '.')
            return false;
    }
    return true;
}

std::optional<TimeZone> TimeZone::fromTzif(std::string_view bytes, std::string name, std::string* error)
{
    const auto refuse = [&](const char* why) -> std::optional<TimeZone> {
        if (error != nullptr)
            *error = why;
        return std::nullopt;
    };
    Bytes b(bytes);
    char version = 0;
    Counts c{};
    if (!header(b, version, c))
        return refuse("not a compiled zone file");
    int timeWidth = 4;
    if (version != '\0') {
        // Version 2 and later repeat the data with 64-bit times and end with a rule for later times.
        if (!b.skip(blockSize(c, 4)) || !header(b, version, c))
            return refuse("a compiled zone file cut short");
        timeWidth = 8;
    }
    // At least one type must exist, since offsets[0] is read below.
    if (c.type < 1 || (c.isstd != 0 && c.isstd != c.type) || (c.isut != 0 && c.isut != c.type))
        return refuse("a compiled zone file with inconsistent counts");
    if (c.leap != 0)
        return refuse("a zone file that counts leap seconds");
    // This check covers the reads up to the closing rule, which have no bounds checks of their
    // own.
    if (!b.has(blockSize(c, timeWidth)))
        return refuse("a compiled zone file cut short");

    TimeZone zone;
    zone.name_ = std::move(name);
    std::vector<long long> times(static_cast<size_t>(c.time));
    for (auto& t : times)
        t = b.big(timeWidth);
    std::vector<int> typeOf(static_cast<size_t>(c.time));
    for (auto& i : typeOf)
        i = b.byte();
    std::vector<long long> offsets(static_cast<size_t>(c.type));
    for (auto& o : offsets) {
        o = b.big(4);
        b.skip(2); // isdst and the abbreviation's index: the offset alone decides the clock
        if (o <= -25 * 3600 || o >= 26 * 3600)
            return refuse("a compiled zone file with an impossible offset");
    }
    b.skip(static_cast<size_t>(c.chars + c.isstd + c.isut));
    for (size_t i = 0; i < times.size(); ++i) {
        // A type index past the table would read outside offsets, and the binary search in
        // offsetAt() needs rising times.
        if (typeOf[i] >= c.type || (i > 0 && times[i] <= times[i - 1]))
            return refuse("a compiled zone file with disordered transitions");
        zone.transitions_.push_back(times[i]);
        zone.offsetAfter_.push_back(offsets[static_cast<size_t>(typeOf[i])]);
    }
    zone.offsetBefore_ = offsets[0];

    if (timeWidth == 8) {
        const std::string_view rest = b.rest();
        if (rest.size() < 2 || rest[0] != '\n')
            return refuse("a compiled zone file without its closing rule");
        const size_t close = rest.find('\n', 1);
        if (close == std::string_view::npos)
            return refuse("a compiled zone file without its closing rule");
        // The rule stands between two newlines. An empty one is accepted and leaves rule_ unset,
        // so the last transition's offset holds from there on.
        const std::string_view footer = rest.substr(1, close - 1);
        if (!footer.empty()) {
            zone.rule_ = parseRule(footer);
            if (!zone.rule_)
                return refuse("a compiled zone file whose closing rule cannot be read");
        }
    }
    return zone;
}

std::optional<TimeZone> TimeZone::fromRule(std::string_view rule)
{
    auto parsed = parseRule(rule);
    if (!parsed)
        return std::nullopt;
    TimeZone zone;
    zone.name_ = std::string(rule);
    zone.rule_ = parsed;
    zone.offsetBefore_ = parsed->standard;
    return zone;
}

std::shared_ptr<const TimeZone> TimeZone::named(const std::string& name, std::string* error)
{
    const auto refuse = [&](const std::string& why) -> std::shared_ptr<const TimeZone> {
        if (error != nullptr)
            *error = why;
        return nullptr;
    };
    if (!isZoneNameShape(name))
        return refuse("'" + name + "' is not the name of a time zone");
    const std::string folder = zoneFolder();
    const std::string key = folder + '\n' + name;
    {
        std::lock_guard<std::mutex> lock(zoneMutex);
        const auto found = zonesRead.find(key);
        if (found != zonesRead.end())
            return found->second;
    }
    const std::filesystem::path file = std::filesystem::u8path(folder) / std::filesystem::u8path(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return refuse("no time zone is named '" + name + "' (nothing in " + folder + ")");
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    constexpr size_t largest = 1 << 20;
    // One byte beyond the limit is asked for, so a file that is too large shows up as a read
    // longer than largest.
    bytes.resize(largest + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > largest)
        return refuse("no time zone is named '" + name + "' (its file is too large to be one)");
    std::string why;
    auto zone = fromTzif(bytes, name, &why);
    if (!zone)
        return refuse("no time zone is named '" + name + "' (" + why + ")");
    auto shared = std::make_shared<const TimeZone>(std::move(*zone));
    // The file was read without the lock, so two threads may both have built this zone; emplace
    // keeps the entry that came first, and both callers get that one.
    std::lock_guard<std::mutex> lock(zoneMutex);
    return zonesRead.emplace(key, shared).first->second;
}

long long TimeZone::offsetAt(long long instant) const
{
    if (transitions_.empty())
        return rule_ ? ruleOffsetAt(*rule_, instant) : offsetBefore_;
    if (instant < transitions_.front())
        return offsetBefore_;
    if (instant > transitions_.back() && rule_)
        return ruleOffsetAt(*rule_, instant);
    // Finds the first transition after the instant; the one before it is in force. With
    // transitions at 100 and 200, instant 100 gives index 1 and so offsetAfter_[0]. The test
    // against front() above keeps the index from going below zero.
    const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), instant);
    return offsetAfter_[static_cast<size_t>(after - transitions_.begin()) - 1];
}

// TZ wins when set, then the /etc/localtime link, then the first line of /etc/timezone; on Windows
// only TZ is asked. A TZ value is returned without a shape check, since it may be a rule, so the
// result can still fail in zoneOrRule().
std::string programZoneName()
{
    const std::string folder = zoneFolder();
    const auto insideFolder = [&](std::string path) {
        // The longer root comes first, because the shorter one would also match and leave "posix/"
        // in front of the name.
        for (const std::string& root : {folder + "/posix/", folder + "/"}) {
            if (path.compare(0, root.size(), root) == 0)
                return path.substr(root.size());
        }
        return path;
    };
    if (const char* tz = std::getenv("TZ")) {
        std::string name = tz;
        if (name.empty())
            return "UTC"; // the C library's reading of an empty TZ
        if (name.front() == ':')
            name.erase(0, 1);
        return insideFolder(name);
    }
#ifndef _WIN32
    std::error_code ec;
    const std::filesystem::path link = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        const std::string target = link.string();
        // Searched for anywhere in the target, so relative links work too:
        // "../usr/share/zoneinfo/Europe/Berlin" gives "Europe/Berlin".
        const size_t at = target.find("zoneinfo/");
        if (at != std::string::npos) {
            std::string name = target.substr(at + 9);
            if (name.compare(0, 6, "posix/") == 0)
                name.erase(0, 6);
            if (isZoneNameShape(name))
                return name;
        }
    }
    std::ifstream file("/etc/timezone");
    std::string line;
    if (std::getline(file, line)) {
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\r' || c == '\t'; }),
                   line.end());
        if (isZoneNameShape(line))
            return line;
    }
#endif
    return {};
}

// A zone file wins when a text could be either, such as "EST5EDT". The reason for a failure is not
// passed on.
std::shared_ptr<const TimeZone> zoneOrRule(const std::string& name)
{
    if (auto zone = TimeZone::named(name))
        return zone;
    if (auto rule = TimeZone::fromRule(name))
        return std::make_shared<const TimeZone>(std::move(*rule));
    return nullptr;
}

Stamp stampAt(const TimeZone& zone, long long instant)
{
    const long long wall = instant + zone.offsetAt(instant) + unixEpoch;
    // Rounding down keeps second from going negative when wall is below zero, so the time of day
    // stays valid.
    const long long day = floorDiv(wall, secondsPerDay);
    const long long second = wall - day * secondsPerDay;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return {dateText(day), time};
}

}
