#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace payroll {

/// The folder of compiled zone files (one TZif file per IANA name): the one setting a platform points at.
/// By default /usr/share/zoneinfo, or where the build says; on Windows a "zoneinfo" folder beside the program.
std::string zoneFolder();
/// Points every later look-up of a zone by name at another folder; an empty name puts the default back.
void setZoneFolder(const std::string& folder);

/// True when a name has the shape of an IANA zone name ("Europe/Berlin", "UTC", "Etc/GMT+5"): letters,
/// digits, "_", "-", "+" and "." in parts joined by "/", none of them "." or "..", so it names a file
/// inside the zone folder and nowhere else.
bool isZoneNameShape(std::string_view name);

/// The rules of one time zone, read from its compiled zone file or from a POSIX TZ rule, without the
/// process's TZ and without the C library knowing any zone names.
class TimeZone
{
public:
    /// The zone of that IANA name from the zone folder; null, with the reason in error, when the name
    /// has not the shape of one or its file is missing or not a sound zone file. Zones are kept once read.
    static std::shared_ptr<const TimeZone> named(const std::string& name, std::string* error = nullptr);
    /// A zone from the bytes of a compiled zone file (version 1 to 4; leap seconds are refused).
    static std::optional<TimeZone> fromTzif(std::string_view bytes, std::string name, std::string* error = nullptr);
    /// A zone from a POSIX TZ rule such as "CET-1CEST,M3.5.0,M10.5.0/3".
    static std::optional<TimeZone> fromRule(std::string_view rule);

    const std::string& name() const { return name_; }
    /// Local time minus UTC, in seconds, at an instant (seconds since 1970-01-01 00:00:00 UTC).
    long long offsetAt(long long instant) const;

    /// A rule of the POSIX TZ form: a standard offset, and a daylight offset between two yearly dates.
    struct Rule
    {
        /// A yearly date: Jn (day n of 365, never Feb 29), n (day n from 0, leap day counted) or Mm.w.d.
        struct Date
        {
            enum class Kind { julianNoLeap, zeroBased, monthWeekDay } kind = Kind::monthWeekDay;
            int day = 0; // n, or d (0 Sunday)
            int month = 0;
            int week = 0;
            long long time = 7200; // local seconds after the day's midnight, may be negative or past a day
        };
        long long standard = 0; // local minus UTC
        bool hasDaylight = false;
        long long daylight = 0;
        Date start;
        Date end;
    };

private:
    std::string name_;
    std::vector<long long> transitions_; // instants, ascending
    std::vector<long long> offsetAfter_; // the offset from each transition on
    long long offsetBefore_ = 0;         // before the first transition
    std::optional<Rule> rule_;           // after the last transition, when the file gives one
};

/// This program's own zone as its name: TZ when set (a POSIX rule stays as written), else /etc/timezone,
/// else the zone the /etc/localtime link names; empty when none of them tells.
std::string programZoneName();

/// The zone a name stands for: an IANA name from the zone folder, else a POSIX TZ rule; null when neither.
std::shared_ptr<const TimeZone> zoneOrRule(const std::string& name);

/// A moment as a store writes it, on a zone's clock: "YYYY-MM-DD" and "HH:MM:SS".
struct Stamp
{
    std::string date;
    std::string time;
};
Stamp stampAt(const TimeZone& zone, long long instant);

}
