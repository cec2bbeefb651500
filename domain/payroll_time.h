#pragma once

#include "domain/timezone.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace payroll {

constexpr long long secondsPerDay = 86400;

/// Days from 0000-01-01 in the proleptic Gregorian calendar (the engine's calendar too).
constexpr long long dayNumber(long long year, int month, int day)
{
    // Counting years from March puts the leap day last.
    const long long y = month <= 2 ? year - 1 : year;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    const long long dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra + 60; // 0000-03-01 is day 60 of a leap year 0
}

/// Wall-clock seconds of 1970-01-01 00:00:00, where real time is counted from.
constexpr long long unixEpoch = dayNumber(1970, 1, 1) * secondsPerDay;

/// Seconds from 0000-01-01 00:00:00 to a local date "YYYY-MM-DD" and time "HH:MM:SS" (or "HH:MM"),
/// read as plain calendar values; nothing when either is not a real date or time of day.
std::optional<long long> parseMoment(std::string_view date, std::string_view time);

/// Day number (days from 0000-01-01) of a real date "YYYY-MM-DD".
std::optional<long long> parseDate(std::string_view date);

/// "YYYY-MM-DD" of a day number.
std::string dateText(long long day);

/// The days between fromDate and toDate (compared as text, both included) that fall on one of the
/// recurring holidays "MM-DD", in every calendar year the range covers. A month and day that is not
/// a real date in some year is skipped for that year. Ascending, each day once.
std::vector<long long> placeHolidays(const std::vector<std::string>& monthDays, const std::string& fromDate,
                                     const std::string& toDate);

/// How a local time that the clock showed twice (the hour repeated when it is put back) or never (the hour
/// skipped when it is put forward) is read: as the earlier or the later of the two instants it can mean.
enum class Reading { earlier, later };

/// Real time under a time zone's rules, in seconds since 1970-01-01 00:00:00 UTC; without a zone the clock
/// face counts as UTC. One object per thread: it keeps the offsets it has looked up.
class LocalTime
{
public:
    explicit LocalTime(std::shared_ptr<const TimeZone> zone);

    /// Local minus UTC at an instant.
    long long offsetAt(long long instant) const;

    /// The instant of a local wall-clock time given in seconds as parseMoment gives them.
    long long instant(long long wall, Reading reading);
    /// The first instant whose local date is the day (a day number), also where the clock skips or repeats
    /// its midnight.
    long long dayStart(long long day);

private:
    /// The offsets (local minus UTC) in force a day before and a day after a local day.
    struct Offsets
    {
        long long before;
        long long after;
    };
    const Offsets& offsets(long long day);
    std::shared_ptr<const TimeZone> zone_;
    std::unordered_map<long long, Offsets> days_;
};

/// A closed record's real time: from its sign-in to its sign-out, each read by the rule for its role.
struct Span
{
    long long start;
    long long end;
};

/// Nothing when a date or time is not a real one. The end can lie before the start (the clock was set back).
std::optional<Span> recordSpan(LocalTime& clock, std::string_view dateIn, std::string_view timeIn,
                               std::string_view dateOut, std::string_view timeOut);

/// The real time of each of the days listed (ascending day numbers): every instant whose local date it is.
std::vector<Span> daySpans(LocalTime& clock, const std::vector<long long>& days);

/// How much of [start, end) lies inside the spans (ascending, not overlapping).
long long holidaySeconds(long long start, long long end, const std::vector<Span>& spans);

}
