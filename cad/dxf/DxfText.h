#pragma once
// Bounded text helpers of the DXF engine.

#include <cstddef>

namespace CADIO {

// Copies src into dst of the given size, cut to fit, always terminated.
void copyText(char* dst, std::size_t size, const char* src);
// ASCII case-insensitive equality of symbol-table names.
bool sameName(const char* a, const char* b);

} // namespace CADIO
