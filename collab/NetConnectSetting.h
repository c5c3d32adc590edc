#pragma once

#include <functional>
#include <string>

namespace collab {

/// What the program read for the server connection: whether the "NetConnectSet"
/// file and its "Setting" section exist, and the "IpPort" value (an IP alone).
/// The program fills it from its configuration, so this library needs none.
struct NetConnectSetting {
    bool fileFound = false;
    bool sectionFound = false;
    std::string ipPort;

    static NetConnectSetting forIp(const std::string& ip) { return NetConnectSetting{true, true, ip}; }
};

using NetConnectSource = std::function<NetConnectSetting()>;

} // namespace collab
