/*
 * Does exact decimal arithmetic for payroll figures on 128-bit fractions and turns them from and
 * into text. Text enters through parseDecimal, which builds a numerator and a power-of-ten
 * denominator; the operators then combine values, and fixed rounds once, at the end. New fractions
 * with a computed denominator go through Exact::fraction, which restores lowest terms and a
 * positive denominator, and the comparison and equality rely on that form. A step that would
 * overflow throws TooLarge instead of wrapping.
 */
#include "domain/payroll_number.h"

#include <algorithm>

namespace payroll {

namespace {

using Int = Exact::Int;

// Up to 38 decimal digits always fit a signed 128-bit integer.
constexpr int maxDigits = 38;

Int mul(Int a, Int b)
{
    Int r;
    if (__builtin_mul_overflow(a, b, &r))
        throw TooLarge{};
    return r;
}

Int add(Int a, Int b)
{
    Int r;
    if (__builtin_add_overflow(a, b, &r))
        throw TooLarge{};
    return r;
}

Int sub(Int a, Int b)
{
    Int r;
    if (__builtin_sub_overflow(a, b, &r))
        throw TooLarge{};
    return r;
}

// Negating through sub matters for the lowest 128-bit value, which has no positive counterpart: it
// throws instead of overflowing.
Int absolute(Int a)
{
    return a < 0 ? sub(0, a) : a;
}

// Euclid's algorithm on magnitudes, so the result is never negative. With one argument zero it
// returns the other's magnitude, which is how fraction(0, 7) becomes 0/1.
Int gcd(Int a, Int b)
{
    a = absolute(a);
    b = absolute(b);
    while (b != 0) {
        const Int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Expects an exponent of zero or more. The plain multiplication cannot overflow, because the check
// above the loop stops at 10^38, which still fits.
Int powerOfTen(long long exponent)
{
    if (exponent > maxDigits)
        throw TooLarge{};
    Int r = 1;
    for (long long i = 0; i < exponent; ++i)
        r *= 10;
    return r;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string digitsOf(Int value)
{
    // Digits come out lowest first and are reversed afterwards. The do loop runs at least once, so
    // 0 gives "0" and not an empty text; the value must not be negative.
    std::string text;
    do {
        text.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    std::reverse(text.begin(), text.end());
    return text;
}

}

Exact Exact::fraction(Int num, Int den)
{
    if (den == 0)
        throw TooLarge{};
    // The sign moves to the numerator, so the sign of a value can be read from num_ alone.
    if (den < 0) {
        num = sub(0, num);
        den = sub(0, den);
    }
    const Int g = gcd(num, den);
    Exact e;
    e.num_ = g > 1 ? num / g : num;
    e.den_ = g > 1 ? den / g : den;
    return e;
}

Exact Exact::operator+(const Exact& other) const
{
    // Scaling by the least common denominator keeps the intermediate products small: for 1/4 +
    // 1/6, g is 2, the numerators become 3 and 2, and the result is 5/12.
    const Int g = gcd(den_, other.den_);
    const Int left = mul(num_, other.den_ / g);
    const Int right = mul(other.num_, den_ / g);
    return fraction(add(left, right), mul(den_, other.den_ / g));
}

Exact Exact::operator-(const Exact& other) const
{
    Exact negated;
    negated.num_ = sub(0, other.num_);
    negated.den_ = other.den_;
    return *this + negated;
}

Exact Exact::operator*(const Exact& other) const
{
    // Cross-reduce first so that products of already reduced fractions stay small.
    const Int g1 = std::max<Int>(gcd(num_, other.den_), 1);
    const Int g2 = std::max<Int>(gcd(other.num_, den_), 1);
    // For 3/4 * 8/9, g1 is 3 and g2 is 4, which leaves (1 * 2) / (1 * 3) = 2/3 without ever
    // forming 24/36.
    return fraction(mul(num_ / g1, other.num_ / g2), mul(den_ / g2, other.den_ / g1));
}

bool Exact::operator<(const Exact& other) const
{
    // The denominator is positive, so the sign of the difference decides. Since it subtracts, a
    // comparison can throw TooLarge as well.
    return (*this - other).num_ < 0;
}

std::string Exact::fixed(int places) const
{
    const bool negative = num_ < 0;
    const Int magnitude = absolute(num_);
    Int remainder = magnitude % den_;
    std::string whole = digitsOf(magnitude / den_);
    std::string fraction;
    // Long division, one digit per place: 2/3 to two places gives 6, then 6, with remainder 2. The
    // rounding test compares that with 3 - 2 rather than doubling it, which could overflow, and
    // the text becomes "0.67".
    for (int i = 0; i < places; ++i) {
        remainder = mul(remainder, 10);
        fraction.push_back(static_cast<char>('0' + static_cast<int>(remainder / den_)));
        remainder %= den_;
    }

    // Exactly half or more of the last place rounds away from zero.
    if (remainder >= den_ - remainder) {
        // The carry runs through the fraction and on into the whole part. For 9.995 to two places,
        // "99" becomes "00", "9" becomes "0", and the carry left over puts a 1 in front: "10.00".
        bool carry = true;
        for (auto it = fraction.rbegin(); carry && it != fraction.rend(); ++it) {
            carry = *it == '9';
            *it = carry ? '0' : static_cast<char>(*it + 1);
        }
        for (auto it = whole.rbegin(); carry && it != whole.rend(); ++it) {
            carry = *it == '9';
            *it = carry ? '0' : static_cast<char>(*it + 1);
        }
        if (carry)
            whole.insert(whole.begin(), '1');
    }

    // The sign is settled only after rounding, so -0.004 to two places gives "0.00" and not
    // "-0.00".
    const bool zero = whole.find_first_not_of('0') == std::string::npos
                      && fraction.find_first_not_of('0') == std::string::npos;
    std::string text = negative && !zero ? "-" + whole : whole;
    if (places > 0)
        text += "." + fraction;
    return text;
}

std::optional<Exact> parseDecimal(const std::string& text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    std::string digits; // integer part and fraction together, without the point
    long long fractionDigits = 0;
    for (; i < n && isDigit(text[i]); ++i)
        digits.push_back(text[i]);
    if (i < n && text[i] == '.') {
        for (++i; i < n && isDigit(text[i]); ++i, ++fractionDigits)
            digits.push_back(text[i]);
    }
    // A sign or a point without any digit is not a number, while "5." and ".5" both pass.
    if (digits.empty())
        return std::nullopt;

    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i >= n || !isDigit(text[i]))
            return std::nullopt;
        // Saturates far beyond any scale 128 bits can hold, so a long exponent cannot wrap around.
        for (; i < n && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000000LL);
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < n && isBlank(text[i]))
        ++i;
    if (i != n)
        return std::nullopt;

    // value = digits x 10^scale; zeros at either end carry no information.
    long long scale = exponent - fractionDigits;
    // Stripping zeros leaves only significant digits for the length check below. "12.50" starts as
    // digits 1250 with scale -2, becomes 125 with scale -1, and ends as 125/10, reduced to 25/2.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    // Zero returns before its scale is used, so "0e999" is 0 and does not throw.
    if (digits.empty())
        return Exact{};
    if (digits.size() > static_cast<size_t>(maxDigits))
        throw TooLarge{};

    Int mantissa = 0;
    for (char c : digits)
        mantissa = mantissa * 10 + (c - '0');
    if (negative)
        mantissa = -mantissa;
    if (scale >= 0)
        return Exact::fraction(mul(mantissa, powerOfTen(scale)), 1);
    return Exact::fraction(mantissa, powerOfTen(-scale));
}

int parsePlaces(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Capping at every step keeps a long run of digits from overflowing the int. Reading stops at
    // the first other character, so "2.9" gives 2.
    int places = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        places = std::min(places * 10 + (text[i] - '0'), 30);
    return negative ? 0 : places;
}

}
