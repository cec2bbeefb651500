/*
 * Turns text into checked stamps and thresholds, decides whether shifts collide, and words each
 * refusal or exception. Nothing here keeps state or reads a store or clock: text that cannot be
 * read comes back as nullopt, and a refusal is a Problem that problemText turns into a sentence.
 * Shifts are compared as Span seconds, so stamps must be converted to instants first.
 */
#include "domain/shiftcheck.h"

#include <cctype>
#include <cstdio>

namespace shifts {

std::optional<Stamp> parseStamp(std::string_view text)
{
    if (text.size() != 19 || text[10] != ' ')
        return std::nullopt;
    Stamp stamp{std::string(text.substr(0, 10)), std::string(text.substr(11))};
    // parseMoment also takes HH:MM; the history always holds seconds.
    if (stamp.time.size() != 8 || !payroll::parseMoment(stamp.date, stamp.time))
        return std::nullopt;
    return stamp;
}

std::string stampText(const Stamp& stamp)
{
    return stamp.empty() ? std::string() : stamp.date + " " + stamp.time;
}

std::string problemText(Problem problem)
{
    // There is no default label, so a compiler can warn about an enumerator without a sentence.
    // storeFailed breaks out to the text after the switch, which also answers for a value outside
    // the enum.
    switch (problem) {
    case Problem::none:
        return {};
    case Problem::noReason:
        return "Give a reason for the change.";
    case Problem::badStamp:
        return "A date or time is not a real one (YYYY-MM-DD HH:MM:SS).";
    case Problem::notOnClock:
        return "That time does not exist on the store's clock: it was skipped when the clock was put forward.";
    case Problem::reversed:
        return "The sign-out must come after the sign-in.";
    case Problem::future:
        return "A stamp lies in the future.";
    case Problem::overlap:
        return "The shift overlaps another shift of the same employee.";
    case Problem::notFound:
        return "No such shift or employee.";
    case Problem::notOpen:
        return "The employee is not signed in.";
    case Problem::unchanged:
        return "The new stamps are the same as the old ones.";
    case Problem::storeFailed:
        break;
    }
    return "The store could not be read or written; nothing was changed.";
}

bool hasReason(const std::string& reason)
{
    for (const char c : reason)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return true;
    return false;
}

namespace {

std::string hoursText(long long seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f h", static_cast<double>(seconds) / 3600.0);
    return text;
}

}

std::string exceptionText(Exception kind, long long seconds)
{
    switch (kind) {
    case Exception::openTooLong:
        return "signed in for " + hoursText(seconds) + ", no sign-out";
    case Exception::tooLong:
        return "shift of " + hoursText(seconds);
    case Exception::reversed:
        break;
    }
    return "signs out before it signs in";
}

std::optional<long long> thresholdSeconds(std::string_view hours)
{
    // Digits with at most one point: no sign, exponent or blanks, so "1e9" or " 12" are refused.
    long long whole = 0;
    long long fraction = 0;
    long long scale = 1;
    bool point = false;
    bool digit = false;
    for (const char c : hours) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
            if (point) {
                if (scale < 1000000) {
                    // Six decimals count; later digits are still checked but dropped, so fraction
                    // * 3600 cannot overflow.
                    fraction = fraction * 10 + (c - '0');
                    scale *= 10;
                }
            } else {
                whole = whole * 10 + (c - '0');
                if (whole > 1000000)
                    return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    // "12.5" gives 12 * 3600 + 5 * 3600 / 10 = 45000. The division rounds down, so "0.0001" gives
    // 0 and is refused.
    const long long seconds = whole * 3600 + fraction * 3600 / scale;
    if (!digit || seconds <= 0)
        return std::nullopt;
    return seconds;
}

bool overlaps(const Span& a, const Span& b)
{
    // A span holds its start but not its end: 8 to 12 and 12 to 16 do not overlap, as 12 < 12 is
    // false.
    return a.start < b.end && b.start < a.end;
}

// The result is an index into others. A span of some length overlaps itself, so a shift being
// corrected must be left out of the list.
std::optional<size_t> firstOverlap(const Span& span, const std::vector<Span>& others)
{
    for (size_t i = 0; i < others.size(); ++i)
        if (overlaps(span, others[i]))
            return i;
    return std::nullopt;
}

}
