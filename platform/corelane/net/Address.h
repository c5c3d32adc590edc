#pragma once

#include <cstdint>
#include <string>

namespace yake {
namespace net {

/// An IPv4 address and a port, read from text of the form "ip:port".
class Address {
public:
    Address() = default;
    Address(const std::string& ip, std::uint16_t port);
    /// Text "ip:port"; text that is not of that form leaves the address empty (ip "", port 0).
    explicit Address(const std::string& text);

    /// Reads "ip:port"; false (and `out` untouched) unless the IP is a plain dotted
    /// IPv4 address and the port a decimal number of 0..65535.
    static bool parse(const std::string& text, Address& out);
    /// True for a plain dotted IPv4 address ("127.0.0.1"), with no port, name or blanks.
    static bool isPlainIp(const std::string& text);

    const std::string& ip() const { return ip_; }
    std::uint16_t port() const { return port_; }
    void setPort(std::uint16_t port) { port_ = port; }
    bool valid() const { return !ip_.empty(); }
    std::string toString() const;

private:
    std::string ip_;
    std::uint16_t port_ = 0;
};

} // namespace net
} // namespace yake
