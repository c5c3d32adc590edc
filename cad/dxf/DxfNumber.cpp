#include "cad/dxf/DxfNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace CADIO {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Parses a double at the start of text after blanks and an optional '+'.
bool leadingDouble(const char* text, double& value)
{
    while (isBlank(*text))
        ++text;
    if (*text == '+')
        ++text;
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
