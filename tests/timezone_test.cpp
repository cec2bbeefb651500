// The zone arithmetic on its own: compiled zone files and POSIX rules read without the process's TZ.
#include "domain/payroll_time.h"
#include "domain/timezone.h"
#include "tests/support/local_zone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

using payroll::TimeZone;

namespace {

// Turns a UTC calendar time into seconds since 1970, the scale the tests pass to offsetAt and
// localtime_r. Subtracting unixEpoch moves the day count's origin to 1970, so utc(2024, 3, 31, 1)
// gives 1711846800 and earlier dates come out negative.
long long utc(int year, int month, int day, int hour, int minute = 0)
{
    return payroll::dayNumber(year, month, day) * payroll::secondsPerDay - payroll::unixEpoch + hour * 3600LL
           + minute * 60LL;
}

// A failed lookup is reported with its reason but does not stop the test: the null pointer is
// still returned, so the loops assert it before using it.
std::shared_ptr<const TimeZone> zone(const std::string& name)
{
    std::string why;
    auto z = TimeZone::named(name, &why);
    EXPECT_TRUE(z) << name << ": " << why;
    return z;
}

}

TEST(ZoneFile, KnownTransitions)
{
    struct Case
    {
        const char* zone;
        long long change; // the first instant of the new offset
        long long before;
        long long after;
    };
    // Changes are given in UTC, offsets in seconds east of it. Berlin's clock reaches 02:00 at
    // 01:00 UTC on 31 March 2024 and jumps to 03:00, so the offset goes from 3600 to 7200.
    // Sydney's 16:00 UTC on 6 April is already 03:00 on the 7th there, and falls back to 02:00.
    const Case cases[] = {
        {"Europe/Berlin", utc(2024, 3, 31, 1), 3600, 7200},
        {"Europe/Berlin", utc(2024, 10, 27, 1), 7200, 3600},
        {"Europe/Berlin", utc(1980, 4, 6, 1), 3600, 7200},        // the first summer time after the war years
        {"America/New_York", utc(2024, 3, 10, 7), -18000, -14400},
        {"America/New_York", utc(2024, 11, 3, 6), -14400, -18000},
        {"Australia/Sydney", utc(2024, 4, 6, 16), 39600, 36000},  // the southern autumn
        {"Australia/Sydney", utc(2024, 10, 5, 16), 36000, 39600},
        {"America/Havana", utc(2024, 3, 10, 5), -18000, -14400},  // midnight skipped
        {"America/Havana", utc(2024, 11, 3, 5), -14400, -18000},  // midnight shown twice
        // Past the files' tables: the closing rule gives the changes.
        {"Europe/Berlin", utc(2100, 3, 28, 1), 3600, 7200},
        {"Europe/Berlin", utc(2100, 10, 31, 1), 7200, 3600},
        {"America/New_York", utc(2200, 3, 9, 7), -18000, -14400},
    };
    for (const Case& c : cases) {
        const auto z = zone(c.zone);
        ASSERT_TRUE(z);
        // The second before and the change itself pin the boundary exactly; an offset applied one
        // second early or late fails one of the two.
        EXPECT_EQ(z->offsetAt(c.change - 1), c.before) << c.zone << " at " << c.change;
        EXPECT_EQ(z->offsetAt(c.change), c.after) << c.zone << " at " << c.change;
    }
    EXPECT_EQ(zone("Asia/Kolkata")->offsetAt(utc(2024, 6, 1, 0)), 19800);
    EXPECT_EQ(zone("UTC")->offsetAt(utc(2024, 6, 1, 0)), 0);
}

// The C library reads the same files: with TZ naming a zone, it must agree at every sampled instant,
// inside the table and past it, in either hemisphere, with negative summer time and with changes at midnight.
TEST(ZoneFile, AgreesWithTheCLibraryOverThreeCenturies)
{
    for (const char* name : {"Europe/Berlin", "America/New_York", "Australia/Sydney", "America/Havana",
                             "Europe/Dublin", "Africa/Casablanca", "America/Sao_Paulo", "Pacific/Apia",
                             "Asia/Tehran", "America/St_Johns"}) {
        const auto z = zone(name);
        ASSERT_TRUE(z);
        // The leading colon makes the C library take the text as a zone file's name, not as a
        // POSIX rule. The object has to outlive the sampling loop, since localtime_r depends on
        // the process's zone.
        LocalZone local((std::string(":") + name).c_str());
        // Stops a zone after five mismatches, so one wrong rule does not flood the output with
        // thousands of failures.
        int wrong = 0;
        // A little over a day per step, so the steps drift through every hour of the day.
        for (long long t = utc(1901, 1, 1, 0); t < utc(2199, 1, 1, 0) && wrong < 5; t += 86400 + 1234) {
            const std::time_t tt = static_cast<std::time_t>(t);
            std::tm tm{};
            localtime_r(&tt, &tm);
            if (tm.tm_gmtoff != z->offsetAt(t)) {
                ADD_FAILURE() << name << " at " << t << ": C library " << tm.tm_gmtoff << ", ours "
                              << z->offsetAt(t);
                ++wrong;
            }
        }
    }
}

TEST(ZoneFile, NamesThatAreNoZoneAreRefused)
{
    // Besides unknown names, this covers a folder, files beside the zones that are not compiled
    // zones, paths leading out of the folder, and spellings such as "Europe//Berlin" that the file
    // system itself would resolve to a real zone. The last entry is a valid rule, which fromRule
    // accepts but a lookup by name must not.
    for (const char* name : {"Mars/Olympus_Mons", "", "Europe", "zone.tab", "tzdata.zi", "../../etc/passwd",
                             "/etc/passwd", "Europe/../Europe/Berlin", "Europe//Berlin", "Europe/Berlin/",
                             "right/Europe/Berlin", "Europe/Berlin;rm", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        std::string why;
        EXPECT_FALSE(TimeZone::named(name, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
}

TEST(ZoneFile, DamagedFilesAreRefused)
{
    std::ifstream in("/usr/share/zoneinfo/Europe/Berlin", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 100u);
    // The undamaged bytes must parse first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(TimeZone::fromTzif(whole, "whole"));
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::string badMagic = whole;
    badMagic[0] = 'X';
    // The file ends with a newline, the closing rule and another newline. Searching back from size
    // - 2 skips the last newline and finds the one before the rule, so the cut removes the whole
    // footer and leaves the tables intact.
    std::string noFooter = whole.substr(0, whole.rfind('\n', whole.size() - 2));
    std::string badFooter = whole;
    // Here the opening newline stays (+ 1) and just the rule's first three characters are
    // overwritten, so the footer is present but unreadable.
    badFooter.replace(badFooter.rfind('\n', badFooter.size() - 2) + 1, 3, "1?!");
    const Case cases[] = {
        {"empty", ""},
        {"not a zone file", "TZjf" + whole.substr(4)},
        {"wrong magic", badMagic},
        {"cut in the header", whole.substr(0, 30)},
        {"cut in the data", whole.substr(0, whole.size() / 2)},
        {"no closing rule", noFooter},
        {"a closing rule that is no rule", badFooter},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(TimeZone::fromTzif(c.bytes, c.what)) << c.what;
}

TEST(ZoneFile, TheFolderIsOneSetting)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("ostrel-zones-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Work");
    std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Tokyo", folder / "Work" / "Place");
    payroll::setZoneFolder(folder.string());
    EXPECT_EQ(payroll::zoneFolder(), folder.string());
    const auto place = TimeZone::named("Work/Place");
    EXPECT_FALSE(TimeZone::named("Europe/Berlin")); // only the folder set is read
    // The setting and the folder are put back before the fatal assertion, which would leave the
    // test early and let later tests look in the wrong folder. The zone already loaded must keep
    // working after its file is gone.
    payroll::setZoneFolder("");
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->offsetAt(utc(2024, 1, 1, 0)), 9 * 3600);
    EXPECT_TRUE(TimeZone::named("Europe/Berlin"));
}

TEST(ZoneRule, PosixRules)
{
    struct Case
    {
        const char* rule;
        long long at;
        long long offset;
    };
    // POSIX offsets count westward, so "CET-1" means +3600. M3.5.0 is the last Sunday of March, at
    // 02:00 local time unless a slash gives another hour. With M3.2.0/-1 the change falls an hour
    // before midnight on 10 March 2024: 23:00 on the 9th at -3 hours, which is 02:00 UTC on the
    // 10th. J365/25 ends at 01:00 summer time on 1 January, the very instant 0/0 starts the next
    // year's, so no gap appears.
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2024, 3, 31, 0, 59), 3600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2024, 3, 31, 1), 7200},
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2024, 10, 27, 1), 3600},
        {"<+0330>-3:30", utc(2024, 6, 1, 0), 12600},
        {"EST5EDT", utc(2024, 3, 10, 7), -14400},                        // no dates: the usual rule
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2024, 1, 1, 0), 39600},     // summer across the new year
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2024, 7, 1, 0), 36000},
        {"EST5EDT,0/0,J365/25", utc(2024, 7, 1, 0), -14400},             // summer all year
        {"EST5EDT,0/0,J365/25", utc(2025, 1, 1, 5), -14400},
        {"XXX3YYY,M3.2.0/-1,M11.1.0/25", utc(2024, 3, 10, 1, 59), -10800},  // hours outside the day
        {"XXX3YYY,M3.2.0/-1,M11.1.0/25", utc(2024, 3, 10, 2), -7200},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", utc(2024, 7, 1, 0), 3600},        // "daylight" in winter
        {"IST-1GMT0,M10.5.0,M3.5.0/1", utc(2024, 12, 1, 0), 0},
    };
    for (const Case& c : cases) {
        const auto z = TimeZone::fromRule(c.rule);
        ASSERT_TRUE(z) << c.rule;
        EXPECT_EQ(z->offsetAt(c.at), c.offset) << c.rule << " at " << c.at;
    }
    // Each breaks one part of the grammar: a name under three letters, a missing offset, missing
    // dates or a single one, month 13, an offset of 99 hours, an unclosed bracket, and J0, as J
    // days count from 1.
    for (const char* bad : {"", "C", "CET", "CET-1CEST,", "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,M3.5.0",
                            "CET-99", "<CET-1", "CET-1CEST,J0,J10"})
        EXPECT_FALSE(TimeZone::fromRule(bad)) << bad;
}

TEST(ZoneStamp, WallClockOfAnInstant)
{
    const auto berlin = zone("Europe/Berlin");
    // 22:30 UTC plus two hours of summer time passes midnight, so the date must move on with the
    // time.
    const payroll::Stamp summer = payroll::stampAt(*berlin, utc(2024, 7, 1, 22, 30));
    EXPECT_EQ(summer.date, "2024-07-02");
    EXPECT_EQ(summer.time, "00:30:00");
    // This instant is -1, one second before 1970. With the offset it becomes -18001, which must
    // round down to the previous day; rounding toward zero would give 1 January 1970.
    const payroll::Stamp old = payroll::stampAt(*zone("America/New_York"), utc(1969, 12, 31, 23, 59) + 59);
    EXPECT_EQ(old.date, "1969-12-31");
    EXPECT_EQ(old.time, "18:59:59");
}

TEST(ProgramZone, TheProgramsOwnZoneByName)
{
    {
        // The colon is not part of the name reported. Each setting has a block of its own, so one
        // LocalZone is destroyed before the next is made.
        LocalZone tz(":Europe/Berlin");
        EXPECT_EQ(payroll::programZoneName(), "Europe/Berlin");
    }
    {
        // A full path into the system's zone folder is cut down to the zone's name, a form
        // TimeZone::named can look up.
        LocalZone tz("/usr/share/zoneinfo/America/New_York");
        EXPECT_EQ(payroll::programZoneName(), "America/New_York");
    }
    {
        LocalZone tz(berlinZone);
        EXPECT_EQ(payroll::programZoneName(), berlinZone); // a rule stays a rule
        EXPECT_TRUE(payroll::zoneOrRule(payroll::programZoneName()));
    }
    {
        LocalZone tz("");
        EXPECT_EQ(payroll::programZoneName(), "UTC");
    }
}
