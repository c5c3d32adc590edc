#pragma once

#include <string>

namespace bake {

/// Progress of a bake. Called from the bake thread and from every texel-pass
/// worker at once: implementations must be thread-safe. Results are ignored.
class BakeListener {
public:
    virtual ~BakeListener() = default;
    virtual bool outPutMessage(const std::string& text) = 0;
    virtual bool outDebugInfo(const std::string& text) = 0;
    virtual bool addTris(int count) = 0;
    virtual bool process(int) { return true; }
    virtual bool reconstructTris(int count) = 0;
    virtual bool addLightPoint(int count) = 0;
    virtual bool processLightPoint(int count) = 0;
};

} // namespace bake
