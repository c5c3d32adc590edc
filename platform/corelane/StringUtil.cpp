/*
 * Parses configuration text into numbers, vectors and colours. Tokens are split at the same six
 * blank characters that trim strips. Each token is read whole by std::from_chars, so the locale
 * plays no part. Any bad token, or the wrong count of numbers, gives the caller's default instead
 * of a partial value.
 */
#include "platform/corelane/StringUtil.h"

#include <charconv>
#include <vector>

namespace yake {
namespace {

const char* const kBlanks = " \t\r\n\v\f";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Reads one whole token as a number; a leading '+' is allowed.
bool readNumber(const std::string& token, math::Real& out)
{
    const char* first = token.data();
    const char* last = first + token.size();
    // from_chars rejects a leading '+', so it is skipped here. A lone "+" then leaves nothing and
    // fails.
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    math::Real value = 0;
    // general accepts both "1.5" and "2e3". The res.ptr check rejects trailing text, so "1.5x"
    // fails.
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    out = value;
    return true;
}

// Splits at blanks and reads each token; false when any token is not a number.
bool readNumbers(const std::string& s, std::vector<math::Real>& out)
{
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i]))
            ++i;
        // Trailing blanks end the loop here instead of producing an empty token. An all-blank
        // string gives no numbers and true, and the callers' count checks then reject it.
        if (i == s.size())
            break;
        std::size_t j = i;
        while (j < s.size() && !isBlank(s[j]))
            ++j;
        math::Real v = 0;
        if (!readNumber(s.substr(i, j - i), v))
            return false;
        out.push_back(v);
        i = j;
    }
    return true;
}

} // namespace

std::string StringUtil::trim(const std::string& s)
{
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    const auto last = s.find_last_not_of(kBlanks);
    // last is looked up only once a non-blank exists, so last >= first. "  ab " gives first 2 and
    // last 3, which is a length of 2.
    return s.substr(first, last - first + 1);
}

math::Real StringUtil::parseReal(const std::string& s, math::Real defaultValue)
{
    math::Real v = 0;
    return readNumber(trim(s), v) ? v : defaultValue;
}

math::Vector3 StringUtil::parseVector3(const std::string& s, const math::Vector3& defaultValue)
{
    std::vector<math::Real> n;
    if (!readNumbers(s, n) || n.size() != 3)
        return defaultValue;
    return {n[0], n[1], n[2]};
}

math::Vector4 StringUtil::parseVector4(const std::string& s, const math::Vector4& defaultValue)
{
    std::vector<math::Real> n;
    if (!readNumbers(s, n) || n.size() != 4)
        return defaultValue;
    return {n[0], n[1], n[2], n[3]};
}

math::Color StringUtil::parseColor(const std::string& s, const math::Color& defaultValue)
{
    std::vector<math::Real> n;
    if (!readNumbers(s, n) || (n.size() != 3 && n.size() != 4))
        return defaultValue;
    // "1 0.5 0" gives the opaque colour (1, 0.5, 0, 1).
    return {n[0], n[1], n[2], n.size() == 4 ? n[3] : math::Real(1)};
}

} // namespace yake
