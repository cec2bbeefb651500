#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace payroll {

constexpr long long secondsPerDay = 86400;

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

/// How much of [start, end) lies inside the whole days listed (ascending day numbers).
long long holidaySeconds(long long start, long long end, const std::vector<long long>& days);

}
