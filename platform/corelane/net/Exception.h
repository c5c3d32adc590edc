#pragma once

#include <stdexcept>
#include <string>

namespace yake {
namespace net {

/// Raised by the network layer for set-up faults (no socket, no ENet); never for
/// received data, which is dropped and logged instead.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& what) : std::runtime_error(what) {}
};

} // namespace net
} // namespace yake
