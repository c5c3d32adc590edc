#pragma once

namespace yake {
namespace net {

class IServiceHost;

/// A service of a host: started with the host (or at once when added to a running
/// host) and stopped with it.
class IService {
public:
    virtual ~IService() = default;
    virtual void start(IServiceHost& host) = 0;
    virtual void stop() = 0;
};

} // namespace net
} // namespace yake
