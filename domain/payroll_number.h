#pragma once

#include <optional>
#include <string>

namespace payroll {

/// Thrown when a figure cannot be held exactly in 128 bits; the payroll run then gives no rows.
struct TooLarge
{
};

/// resultCode of a payroll run refused because a figure is too large: the engine's code for a value too big
/// (SQLITE_TOOBIG), so that no caller takes the empty result for a period without work.
constexpr int tooLargeCode = 18;

/// An exact fraction in 128-bit integers, always reduced and with a positive denominator.
/// Every step checks for overflow and throws TooLarge rather than lose a cent.
class Exact
{
public:
    using Int = __int128;

    Exact() = default;
    Exact(long long whole) : num_(whole) {}
    static Exact fraction(Int num, Int den);

    Exact operator+(const Exact& other) const;
    Exact operator-(const Exact& other) const;
    Exact operator*(const Exact& other) const;
    bool operator<(const Exact& other) const;
    bool operator>=(const Exact& other) const { return !(*this < other); }
    bool operator==(const Exact& other) const { return num_ == other.num_ && den_ == other.den_; }

    /// The value rounded to the nearest with halves away from zero, written with exactly
    /// `places` digits after the point (none and no point for 0). Zero never carries a sign.
    std::string fixed(int places) const;

private:
    Int num_ = 0;
    Int den_ = 1;
};

/// Reads a decimal number: optional blanks, an optional sign, digits with an optional point and
/// fraction (or a point and a fraction alone), an optional exponent, optional blanks.
/// Anything else gives no value; a well-formed number that needs more than 128 bits throws TooLarge.
std::optional<Exact> parseDecimal(const std::string& text);

/// Decimal places as the engine's round() reads a text: leading blanks, sign and digits,
/// anything else 0; below 0 counts as 0 and above 30 as 30.
int parsePlaces(const std::string& text);

}
