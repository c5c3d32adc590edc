#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/corelane/SignalConnectionGroup.h"
#include "platform/corelane/net/IService.h"
#include "platform/corelane/net/SendOptions.h"

namespace collab_server {

class AccountStore;
class CollabServer;

/// The server's side of login (92 → 93) and registration (94 → 95). Keeps which
/// peer is logged in as which account; a peer that leaves is logged out.
class LogInServerService : public yake::net::IService {
public:
    /// The lowest login parameter (client version) accepted; below it the answer is -2.
    static constexpr int kMinClientVersion = 1;

    LogInServerService(CollabServer& server, AccountStore& accounts) : server_(server), accounts_(accounts) {}

    void start(yake::net::IServiceHost& host) override;
    void stop() override;

    /// The account a peer is logged in as ("" when none).
    std::string userOf(yake::net::PeerId peer) const;

    /// The answers, apart from the network (tests call these directly).
    int logIn(yake::net::PeerId peer, const std::string& userName, const std::string& scrambled, int parameter);
    void logOut(yake::net::PeerId peer);

private:
    CollabServer& server_;
    AccountStore& accounts_;
    // Logins and leaves arrive on the network thread, stop() on the caller's.
    mutable std::recursive_mutex mutex_;
    std::map<yake::net::PeerId, std::string> sessions_;
    yake::SignalConnectionGroup group_;
};

} // namespace collab_server
