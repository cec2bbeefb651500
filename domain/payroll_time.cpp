#include "domain/payroll_time.h"

#include <algorithm>

namespace payroll {

namespace {

bool isLeap(long long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(long long year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

/// The number written by `count` digits at `text[at]`, or -1.
int digits(std::string_view text, size_t at, size_t count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<long long> timeOfDay(std::string_view time)
{
    if (time.size() != 5 && time.size() != 8)
        return std::nullopt;
    const int hours = digits(time, 0, 2);
    const int minutes = digits(time, 3, 2);
    const int seconds = time.size() == 8 ? digits(time, 6, 2) : 0;
    if (time[2] != ':' || (time.size() == 8 && time[5] != ':'))
        return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return hours * 3600LL + minutes * 60LL + seconds;
}

/// "YYYY-MM-DD" of a year from 0 to 9999 and a real month and day.
std::string formatDate(long long year, long long month, long long day)
{
    std::string text = "0000-00-00";
    for (int i = 3; i >= 0; --i, year /= 10)
        text[i] = static_cast<char>('0' + year % 10);
    text[5] = static_cast<char>('0' + month / 10);
    text[6] = static_cast<char>('0' + month % 10);
    text[8] = static_cast<char>('0' + day / 10);
    text[9] = static_cast<char>('0' + day % 10);
    return text;
}

/// The year written by the first four characters, when they are digits.
std::optional<int> leadingYear(const std::string& text)
{
    const int year = digits(text, 0, 4);
    return year >= 0 ? std::optional<int>(year) : std::nullopt;
}

}

std::optional<long long> parseDate(std::string_view date)
{
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return std::nullopt;
    const int year = digits(date, 0, 4);
    const int month = digits(date, 5, 2);
    const int day = digits(date, 8, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return dayNumber(year, month, day);
}

std::optional<long long> parseMoment(std::string_view date, std::string_view time)
{
    const auto day = parseDate(date);
    const auto seconds = timeOfDay(time);
    if (!day || !seconds)
        return std::nullopt;
    return *day * secondsPerDay + *seconds;
}

std::string dateText(long long day)
{
    // Walk back from the day number: the inverse of dayNumber.
    const long long z = day - 60;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long d = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yearOfEra + era * 400 + (m <= 2 ? 1 : 0);
    return formatDate(y, m, d);
}

std::vector<long long> placeHolidays(const std::vector<std::string>& monthDays, const std::string& fromDate,
                                     const std::string& toDate)
{
    std::vector<std::pair<int, int>> dates;
    for (const std::string& md : monthDays) {
        const int month = md.size() == 5 && md[2] == '-' ? digits(md, 0, 2) : -1;
        const int day = month >= 0 ? digits(md, 3, 2) : -1;
        if (month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(2000, month))
            dates.emplace_back(month, day);
    }
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());

    // A date inside the range has a year no earlier than the range's first four digits and no later
    // than its last one's; ends that do not start with a year leave the bound open.
    const int firstYear = leadingYear(fromDate).value_or(0);
    const int lastYear = leadingYear(toDate).value_or(9999);
    std::vector<long long> days;
    for (int year = firstYear; year <= lastYear; ++year) {
        for (const auto& [month, day] : dates) {
            if (day > daysInMonth(year, month))
                continue;
            const std::string text = formatDate(year, month, day);
            if (fromDate <= text && toDate >= text)
                days.push_back(dayNumber(year, month, day));
        }
    }
    return days; // years ascend and each year's dates are sorted and distinct
}

namespace {

long long floorDiv(long long a, long long b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}

LocalTime::LocalTime(std::shared_ptr<const TimeZone> zone) : zone_(std::move(zone)) {}

long long LocalTime::offsetAt(long long instant) const
{
    return zone_ ? zone_->offsetAt(instant) : 0;
}

const LocalTime::Offsets& LocalTime::offsets(long long day)
{
    const auto found = days_.find(day);
    if (found != days_.end())
        return found->second;
    // A local day lies within 14 hours of its UTC day, so these two instants enclose it.
    const Offsets o{offsetAt((day - 1) * secondsPerDay - unixEpoch), offsetAt((day + 2) * secondsPerDay - unixEpoch)};
    return days_.emplace(day, o).first->second;
}

namespace {

/// The two instants a wall-clock face (read as UTC) can mean near a change from offset before to offset
/// after, and whether the clock really showed that face at each.
struct Candidates
{
    long long first;
    long long second;
    bool firstShown;
    bool secondShown;
};

Candidates candidatesOf(const LocalTime& clock, long long utcFace, long long before, long long after)
{
    const long long first = utcFace - before;
    const long long second = utcFace - after;
    return {first, second, clock.offsetAt(first) == before, clock.offsetAt(second) == after};
}

}

long long LocalTime::instant(long long wall, Reading reading)
{
    const long long utcFace = wall - unixEpoch;
    const Offsets& o = offsets(floorDiv(wall, secondsPerDay));
    if (o.before == o.after)
        return utcFace - o.before;
    // The zone changes near this day: each offset gives a candidate, right when the clock showed it then.
    const Candidates c = candidatesOf(*this, utcFace, o.before, o.after);
    if (c.firstShown != c.secondShown)
        return c.firstShown ? c.first : c.second;
    return reading == Reading::earlier ? std::min(c.first, c.second) : std::max(c.first, c.second);
}

long long LocalTime::dayStart(long long day)
{
    const long long utcMidnight = day * secondsPerDay - unixEpoch;
    const Offsets& o = offsets(day);
    if (o.before == o.after)
        return utcMidnight - o.before;
    const Candidates c = candidatesOf(*this, utcMidnight, o.before, o.after);
    if (c.firstShown != c.secondShown)
        return c.firstShown ? c.first : c.second;
    long long lo = std::min(c.first, c.second);
    if (c.firstShown)
        return lo; // midnight shown twice: the day begins with the first
    // Midnight skipped: the day begins when the clock jumps past it, found between the two candidates.
    long long hi = std::max(c.first, c.second);
    while (lo + 1 < hi) {
        const long long mid = lo + (hi - lo) / 2;
        if (mid + offsetAt(mid) >= utcMidnight)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

std::optional<Span> recordSpan(LocalTime& clock, std::string_view dateIn, std::string_view timeIn,
                               std::string_view dateOut, std::string_view timeOut)
{
    const auto in = parseMoment(dateIn, timeIn);
    const auto out = parseMoment(dateOut, timeOut);
    if (!in || !out)
        return std::nullopt;
    return Span{clock.instant(*in, Reading::earlier), clock.instant(*out, Reading::later)};
}

std::vector<Span> daySpans(LocalTime& clock, const std::vector<long long>& days)
{
    std::vector<Span> spans;
    spans.reserve(days.size());
    for (long long day : days)
        spans.push_back({clock.dayStart(day), clock.dayStart(day + 1)});
    return spans;
}

long long holidaySeconds(long long start, long long end, const std::vector<Span>& spans)
{
    long long total = 0;
    if (end <= start)
        return total;
    auto span = std::upper_bound(spans.begin(), spans.end(), start,
                                 [](long long at, const Span& s) { return at < s.end; });
    for (; span != spans.end() && span->start < end; ++span)
        total += std::min(end, span->end) - std::max(start, span->start);
    return total;
}

}
