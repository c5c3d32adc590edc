#pragma once
// Internal to the DXF pair reader's files: a reader handle locked for one
// operation, and the test for a "0 NAME" pair.

#include "cad/dxf/DxfReader.h"

#include <cstring>

namespace CADIO {
namespace reader_detail {

// Locks a reader handle for one operation.
class LockedReader {
public:
    explicit LockedReader(HGLOBAL handle)
        : mHandle(handle), mReader(static_cast<tag_READER*>(GlobalLock(handle))) {}
    ~LockedReader()
    {
        if (mReader)
            GlobalUnlock(mHandle);
    }
    LockedReader(const LockedReader&) = delete;
    LockedReader& operator=(const LockedReader&) = delete;
    tag_READER* get() const { return mReader; }
    explicit operator bool() const { return mReader != nullptr; }
    tag_READER* operator->() const { return mReader; }

private:
    HGLOBAL mHandle;
    tag_READER* mReader;
};

inline bool isValue(const tag_READER* r, const char* name)
{
    return r->code == 0 && r->value[0] == name[0] && std::strcmp(r->value, name) == 0;
}

} // namespace reader_detail
} // namespace CADIO
