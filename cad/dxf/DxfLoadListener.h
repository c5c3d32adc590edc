#pragma once
// What a load reports besides the drawing it fills: the raw version value,
// the entity names met in the ENTITIES section, and why a load failed.

#include <cstdint>

namespace CADIO {

class DxfLoadListener {
public:
    virtual ~DxfLoadListener() = default;
    // The value of $ACADVER as written ("AC1015").
    virtual void onVersion(const char* raw) { (void)raw; }
    // One call per record name met in the ENTITIES section, read or not.
    virtual void onEntityName(const char* name) { (void)name; }
    // The load failed: a readable reason and the byte offset where it stopped.
    virtual void onError(const char* message, std::uint64_t offset) { (void)message; (void)offset; }
};

} // namespace CADIO
