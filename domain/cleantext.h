#pragma once

#include <string>
#include <string_view>

/// Text the store keeps: valid UTF-8 without NUL, so a server takes it and no value is cut short.
namespace cleantext {

enum class Fault { none, invalidUtf8, nul };

/// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view text);

/// What keeps a text out of the store, the first fault found.
Fault faultOf(std::string_view text);

inline bool isClean(std::string_view text)
{
    return faultOf(text) == Fault::none;
}

/// The text for a message: each byte that is no part of valid UTF-8, and each NUL, as U+FFFD.
std::string shown(std::string_view text);

/// The fault in plain words ("is not valid UTF-8", "holds a NUL byte"); empty for none.
std::string describe(Fault fault);

/// A holiday date as the store keeps it and the payroll reads it: MM-DD naming a day of some year,
/// 02-29 included (it falls in leap years).
bool isMonthDay(std::string_view date);

}
