/*
 * Checks the two text rules of cleantext against tables of good and bad input. One is that text
 * must be strict UTF-8 without a NUL, where faultOf names the fault and isClean must agree with
 * it; the other is that a holiday is written as a real month and day.
 */
#include "domain/cleantext.h"

#include <gtest/gtest.h>

#include <string>

using cleantext::Fault;

TEST(CleanText, Utf8IsTakenOnlyInItsStrictForm)
{
    struct Case
    {
        // A std::string and not a C string, so that a row can hold a NUL and text after it by
        // giving its length.
        std::string text;
        Fault fault;
        const char* what;
    };
    // Overlong forms are refused because they spell a character a second way: C0 AF carries the
    // bits of 2F, the plain slash, and would slip past a search for that byte.
    const Case cases[] = {
        {"", Fault::none, "empty"},
        {"Ann Smith", Fault::none, "ASCII"},
        {"J\xc3\xbcrgen M\xc3\xbcller", Fault::none, "two-byte letters"},
        {"\xe2\x82\xac \xe6\x9d\xb1\xe4\xba\xac", Fault::none, "three-byte characters"},
        {"\xf0\x9f\x98\x80", Fault::none, "four bytes"},
        {"\xf4\x8f\xbf\xbf", Fault::none, "U+10FFFF, the last code point"},
        {"\xed\x9f\xbf", Fault::none, "U+D7FF, just below the surrogates"},
        {"\xff\xfe", Fault::invalidUtf8, "a byte order mark of UTF-16"},
        {"caf\xe9", Fault::invalidUtf8, "Latin-1"},
        {"\x80", Fault::invalidUtf8, "a lone continuation byte"},
        {"\xc3", Fault::invalidUtf8, "cut short at the end"},
        {"\xe2\x82", Fault::invalidUtf8, "three bytes cut short"},
        {"\xe2\x28\xa1", Fault::invalidUtf8, "a bad continuation"},
        {"\xc0\xaf", Fault::invalidUtf8, "overlong slash"},
        {"\xe0\x80\xaf", Fault::invalidUtf8, "overlong in three bytes"},
        {"\xf0\x80\x80\xaf", Fault::invalidUtf8, "overlong in four bytes"},
        {"\xed\xa0\x80", Fault::invalidUtf8, "a surrogate"},
        {"\xf4\x90\x80\x80", Fault::invalidUtf8, "past U+10FFFF"},
        {"\xf5\x80\x80\x80", Fault::invalidUtf8, "a lead byte no code point has"},
        {std::string("Ann\0Smith", 9), Fault::nul, "a NUL inside"},
        {std::string("\0", 1), Fault::nul, "a NUL alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cleantext::faultOf(c.text), c.fault);
        EXPECT_EQ(cleantext::isClean(c.text), c.fault == Fault::none);
    }
}

TEST(CleanText, OnlyRealMonthDaysAreHolidayDates)
{
    // With no year to go by, 02-29 has to be accepted.
    for (const char* good : {"01-01", "02-28", "02-29", "04-30", "12-31", "07-31", "11-30"})
        EXPECT_TRUE(cleantext::isMonthDay(good)) << good;
    // The form is exactly two digits, a hyphen and two digits; nothing is trimmed or padded, so
    // "1-05" and "12-25 " fail.
    for (const char* bad : {"02-30", "13-45", "00-10", "04-31", "06-31", "12-32", "01-00", "2026-12-24", "1-05",
                            "01-5", "12/25", "12-25 ", " 12-25", "", "ab-cd", "1a-01", "12--5"})
        EXPECT_FALSE(cleantext::isMonthDay(bad)) << "'" << bad << "'";
}
