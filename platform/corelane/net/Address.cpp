/*
 * Parses and prints IPv4 "ip:port" text. readNumber checks one bounded decimal field, isPlainIp
 * splits on dots and needs exactly four fields of 0..255, and parse splits at the last colon and
 * fills the address only when both halves pass. The text constructor relies on parse leaving its
 * default, empty address untouched on failure.
 */
#include "platform/corelane/net/Address.h"

namespace yake {
namespace net {

namespace {

// A decimal number of 1..maxDigits digits not above maxValue.
bool readNumber(const std::string& s, unsigned maxValue, std::size_t maxDigits, unsigned& out)
{
    // The digit cap is checked before any arithmetic, so with at most five digits v stays below
    // 100000 and cannot overflow.
    if (s.empty() || s.size() > maxDigits)
        return false;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > maxValue)
        return false;
    out = v;
    return true;
}

} // namespace

Address::Address(const std::string& ip, std::uint16_t port) : ip_(ip), port_(port) {}

Address::Address(const std::string& text)
{
    parse(text, *this);
}

bool Address::isPlainIp(const std::string& text)
{
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        // Each piece between dots goes through readNumber, including the empty piece from "1..2.3"
        // or a trailing dot, which it rejects.
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        unsigned v = 0;
        if (!readNumber(part, 255, 3, v))
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

bool Address::parse(const std::string& text, Address& out)
{
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string ip = text.substr(0, colon);
    unsigned port = 0;
    if (!isPlainIp(ip) || !readNumber(text.substr(colon + 1), 65535, 5, port))
        return false;
    out.ip_ = ip;
    out.port_ = static_cast<std::uint16_t>(port);
    return true;
}

std::string Address::toString() const
{
    return ip_ + ":" + std::to_string(port_);
}

} // namespace net
} // namespace yake
