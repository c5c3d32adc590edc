#pragma once
// Internal to the DXF pair reader's files: a reader handle locked for one
// operation, and the test for a "0 NAME" pair.

#include "cad/dxf/DxfReader.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

namespace CADIO {
namespace reader_detail {

// Locks a reader handle for one operation.
using LockedReader = GlobalLocked<tag_READER>;

inline bool isValue(const tag_READER* r, const char* name)
{
    return r->code == 0 && r->value[0] == name[0] && std::strcmp(r->value, name) == 0;
}

} // namespace reader_detail
} // namespace CADIO
