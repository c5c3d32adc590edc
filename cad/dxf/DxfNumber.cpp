#include "cad/dxf/DxfNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace CADIO {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Exact powers of ten that a double holds.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common form "-123.456" (at most 15 digits, no exponent) without a
// general conversion: the digits as an integer and the power of ten are
// both exact doubles, so one division rounds correctly, to the same value
// from_chars gives. False when text has another form.
bool simpleDecimal(const char* text, double& value)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // At most 15 digits in all, leading zeros counted: fewer forms are
    // taken here than could be, and the rest go the general way, which
    // rounds them to the same value.
    std::uint64_t digits = 0;
    const char* start = p;
    for (unsigned d; (d = static_cast<unsigned>(*p) - '0') < 10; ++p)
        digits = digits * 10 + d;
    int count = static_cast<int>(p - start);
    int fraction = 0;
    if (*p == '.') {
        const char* first = ++p;
        for (unsigned d; (d = static_cast<unsigned>(*p) - '0') < 10; ++p)
            digits = digits * 10 + d;
        fraction = static_cast<int>(p - first);
        count += fraction;
    }
    if (count == 0 || count > 15 || *p == 'e' || *p == 'E')
        return false;
    const double magnitude = static_cast<double>(digits) / kPowersOfTen[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Parses a double at the start of text after blanks and an optional '+'.
bool leadingDouble(const char* text, double& value)
{
    while (isBlank(*text))
        ++text;
    if (*text == '+')
        ++text;
    if (simpleDecimal(text, value))
        return true;
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: keep the sign, saturate or flush.
        const bool negative = *text == '-';
        double magnitude = std::numeric_limits<double>::max();
        for (const char* p = text; p < result.ptr; ++p)
            if ((*p == 'e' || *p == 'E') && p[1] == '-')
                magnitude = 0.0;
        value = negative ? -magnitude : magnitude;
        return true;
    }
    return result.ec == std::errc() && std::isfinite(value);
}

} // namespace

bool parsePlainDecimal(const char* text, double& value) { return simpleDecimal(text, value); }

double parseDouble(const char* text)
{
    double value = 0.0;
    return leadingDouble(text, value) ? value : 0.0;
}

double parseIntegerPart(const char* text)
{
    const double value = std::trunc(parseDouble(text));
    return value == 0.0 ? 0.0 : value;
}

std::int32_t parseInt(const char* text, std::int32_t lo, std::int32_t hi)
{
    const double value = std::trunc(parseDouble(text));
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return static_cast<std::int32_t>(value);
}

bool parseGroupCode(const char* text, int& code)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    // The common form: up to four digits and the end of the line.
    if (*text >= '0' && *text <= '9') {
        int value = 0;
        const char* p = text;
        while (*p >= '0' && *p <= '9' && p - text < 4)
            value = value * 10 + (*p++ - '0');
        if (*p == '\0') {
            code = value;
            return true;
        }
    }
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, code);
    if (result.ec != std::errc() || result.ptr == text)
        return false;
    for (const char* p = result.ptr; p < end; ++p)
        if (!isBlank(*p))
            return false;
    return true;
}

} // namespace CADIO
