#pragma once
// Numbers in DXF value lines, read independently of the process's locale and
// with range checks. Text that is not a number reads as 0, as a C conversion
// would; values out of range are clamped.

#include <cstdint>

namespace CADIO {

// A decimal floating-point value ("0.5", "  -1.0E+20", "+3"); 0 for garbage.
double parseDouble(const char* text);
// A plain decimal ("-123.456": at most 15 digits, no exponent) at text, up
// to the first character that cannot continue it, as parseDouble reads it
// after blanks and a '+'; false for any other form.
bool parsePlainDecimal(const char* text, double& value);
// The integer part of a decimal value, truncated toward zero ("1234.9" is
// 1234, "-0.5" is 0, "1.0E+20" is 1e20).
double parseIntegerPart(const char* text);
// An integer value within [lo, hi]; a fractional text truncates toward zero.
std::int32_t parseInt(const char* text, std::int32_t lo, std::int32_t hi);
// A group-code line: optional blanks, an integer, optional blanks. False when
// the line is not such a number or is outside the int range.
bool parseGroupCode(const char* text, int& code);

} // namespace CADIO
