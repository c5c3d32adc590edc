#pragma once

#include <cstdint>

#include "platform/corelane/net/BitReader.h"
#include "platform/corelane/net/BitWriter.h"

namespace yake {
namespace net {

/// One message of the event connection: a one-byte id that travels with it and a
/// payload the message writes in pack and reads back in unpack.
class NetEvent {
public:
    using id_type = std::uint8_t;

    explicit NetEvent(id_type id) : id_(id) {}
    virtual ~NetEvent() = default;

    virtual bool pack(BitWriter& out) const = 0;
    virtual bool unpack(BitReader& in) = 0;

    id_type id() const { return id_; }
    void setId(id_type id) { id_ = id; }

private:
    id_type id_;
};

} // namespace net
} // namespace yake
