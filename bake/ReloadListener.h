#pragma once

namespace bake {

/// Stored by the baker for its caller; nothing calls it.
class ReloadListener {
public:
    virtual ~ReloadListener() = default;
};

} // namespace bake
