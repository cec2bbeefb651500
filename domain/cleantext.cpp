/*
 * Checks text for valid UTF-8 and NUL bytes, makes faulty text displayable, and checks month-day
 * dates. sequenceLength judges one character at a time, and both isValidUtf8 and shown advance by
 * the length it returns. They part on 0, where the first gives up and the second puts in a
 * replacement character and goes on.
 */
#include "domain/cleantext.h"

namespace cleantext {

namespace {

/// The length of the valid UTF-8 sequence that starts at p, or 0 when none does.
int sequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = *p;
    if (c < 0x80)
        return 1;
    int more = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    if (c >= 0xc2 && c <= 0xdf) {
        more = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
        more = 2;
        low = c == 0xe0 ? 0xa0 : 0x80;
        high = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        more = 3;
        low = c == 0xf0 ? 0x90 : 0x80;
        high = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length test comes first, so no byte at or past end is read. E0 80 80 fails here: its
    // second byte lies below 0xa0.
    if (end - p <= more || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i <= more; ++i)
        if ((p[i] & 0xc0) != 0x80)
            return 0;
    return more + 1;
}

}

bool isValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const int length = sequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::string shown(std::string_view text)
{
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const int length = *p == 0 ? 0 : sequenceLength(p, end);
        if (length == 0) {
            out += "\xef\xbf\xbd"; // U+FFFD, the replacement character
            // Only one byte is skipped, so good text after a fault is kept: E2 82 41 gives two
            // replacement characters and then "A".
            ++p;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        p += length;
    }
    return out;
}

Fault faultOf(std::string_view text)
{
    // A NUL byte is valid UTF-8, so it needs its own test; text with both faults reports nul.
    if (text.find('\0') != std::string_view::npos)
        return Fault::nul;
    return isValidUtf8(text) ? Fault::none : Fault::invalidUtf8;
}

std::string describe(Fault fault)
{
    switch (fault) {
    case Fault::none:
        break;
    case Fault::invalidUtf8:
        return "is not valid UTF-8";
    case Fault::nul:
        return "holds a NUL byte";
    }
    return {};
}

bool isMonthDay(std::string_view date)
{
    const auto digit = [&date](std::size_t i) { return date[i] >= '0' && date[i] <= '9'; };
    if (date.size() != 5 || date[2] != '-' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
        return false;
    const int month = (date[0] - '0') * 10 + (date[1] - '0');
    const int day = (date[3] - '0') * 10 + (date[4] - '0');
    // February has its 29th: the day recurs in every leap year.
    static const int longest[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month's range is tested before it indexes the table. "02-29" passes; "02-30" and "13-01"
    // do not.
    return month >= 1 && month <= 12 && day >= 1 && day <= longest[month - 1];
}

}
