#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

/// The rules of Berlin written out, so a test needs no zone files: CET, CEST from the last Sunday of March
/// at 02:00 to the last Sunday of October at 03:00.
inline const char* const berlinZone = "CET-1CEST,M3.5.0,M10.5.0/3";

/// A zone whose clock changes at midnight: UTC-3, and UTC-2 from the second Sunday of March at 00:00
/// (midnight skipped) to the first Sunday of November at 01:00 (midnight shown twice).
inline const char* const midnightZone = "AAA3BBB,M3.2.0/0,M11.1.0/1";

#if defined(_WIN32)
// The C runtime's TZ is read from its own copy of the environment, which _putenv_s changes.
inline int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
#define tzset _tzset
#endif

/// Sets the local time zone (TZ) for this process and the programs it starts, and puts the one before back.
class LocalZone
{
public:
    explicit LocalZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~LocalZone()
    {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<std::string> previous_;
};
