#pragma once

#include "domain/payroll_time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Corrections of punches: the rules a corrected, added or removed shift must keep, and their words.
namespace shifts {

/// A local date "YYYY-MM-DD" and time "HH:MM:SS" as the history stores them; both empty for none.
struct Stamp
{
    std::string date;
    std::string time;

    bool empty() const { return date.empty() && time.empty(); }
    bool operator==(const Stamp& other) const { return date == other.date && time == other.time; }
    bool operator!=(const Stamp& other) const { return !(*this == other); }
};

/// "YYYY-MM-DD HH:MM:SS" of a real date and time of day; nothing for any other text.
std::optional<Stamp> parseStamp(std::string_view text);
/// The stamp as parseStamp reads it; empty for none.
std::string stampText(const Stamp& stamp);

/// Why a change of a shift was not made.
enum class Problem
{
    none,
    noReason,   // the reason is blank
    badStamp,   // not a real date and time
    notOnClock, // a time the clock skipped when it was put forward
    reversed,   // the sign-out is not after the sign-in
    future,     // a stamp after now
    overlap,    // it overlaps another shift of the employee
    notFound,   // no such shift, or no such employee
    notOpen,    // a sign-out for an employee who is not signed in
    unchanged,  // the new stamps are the old ones
    storeFailed // the store could not be read or written
};

/// The sentence the console and the setup tool give for a refusal.
std::string problemText(Problem problem);

/// A reason counts when it holds more than blanks.
bool hasReason(const std::string& reason);

/// Why a shift is listed among the exceptions.
enum class Exception
{
    openTooLong, // still signed in after the threshold
    tooLong,     // a completed shift longer than the threshold
    reversed     // signs out before it signs in
};

/// The reason column of an exception, with its length in hours where it has one.
std::string exceptionText(Exception kind, long long seconds);

/// The hours after which a shift is listed unless asked otherwise: a forgotten sign-out by the next morning.
inline constexpr const char* defaultThresholdHours = "12";

/// A threshold in hours ("12", "12.5") as seconds; nothing for a text that is not a positive number.
std::optional<long long> thresholdSeconds(std::string_view hours);

/// A shift's real time; an open one ends at openEnd.
struct Span
{
    long long start;
    long long end;
};
inline constexpr long long openEnd = 0x7fffffffffffffffLL;

/// True when two shifts share any moment (touching ends do not count).
bool overlaps(const Span& a, const Span& b);

/// The first of the others that the span overlaps; nothing when none does.
std::optional<size_t> firstOverlap(const Span& span, const std::vector<Span>& others);

}
