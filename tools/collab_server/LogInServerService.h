#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <boost/signals2/signal.hpp>

#include "collab/UserRegInfo.h"
#include "platform/corelane/SignalConnectionGroup.h"
#include "platform/corelane/net/IService.h"
#include "platform/corelane/net/SendOptions.h"
#include "tools/collab_server/LoginThrottle.h"

namespace collab_server {

class AccountStore;
class CollabServer;

/// The server's side of login (92 → 93) and registration (94 → 95). Keeps which
/// peer is logged in as which account; a peer that leaves is logged out.
/// Fields are bounded before any work; failed logins and new accounts are
/// throttled per source address; passwords are hashed on the server's
/// workers, and the answer (with the "already logged in" check) is made on
/// the network thread once the hash is done. A login for an account that is
/// logged in already is answered without a hash: it is compared with the
/// password that logged that session in (a keyed digest of it, the key
/// random per run), which is the one the stored hash accepts.
class LogInServerService : public yake::net::IService {
public:
    /// The lowest login parameter (client version) accepted; below it the answer is -2.
    static constexpr int kMinClientVersion = 1;

    LogInServerService(CollabServer& server, AccountStore& accounts, ThrottleLimits limits = ThrottleLimits());

    void start(yake::net::IServiceHost& host) override;
    void stop() override;

    /// The account a peer is logged in as ("" when none).
    std::string userOf(yake::net::PeerId peer) const;
    /// Handlers for a 92 that was answered (a login, once its hash is done)
    /// or taken (a logout), on the network thread.
    boost::signals2::connection connectLogInHandled(std::function<void(yake::net::PeerId)> handler)
    {
        return handled_.connect(std::move(handler));
    }

    /// The answers, apart from the network and its workers (tests call these
    /// directly); `ip` is the source address the throttles count by.
    int logIn(yake::net::PeerId peer, const std::string& userName, const std::string& scrambled, int parameter,
              const std::string& ip = std::string());
    int registerAccount(const collab::UserRegInfo& info, const std::string& ip = std::string());
    void logOut(yake::net::PeerId peer);

private:
    // A keyed digest of a clear password (what a session keeps of it).
    using Proof = std::array<unsigned char, 32>;
    Proof proofOf(const std::string& clear) const;
    struct Session {
        std::string user;
        Proof proof{};
    };
    // A login's answer when it needs no hashing (true, in `answer`); else the
    // stored credentials the hash must check.
    bool screenLogIn(yake::net::PeerId peer, const std::string& userName, const std::string& scrambled, int parameter,
                     const std::string& ip, std::string& salt, std::string& hash, int& answer);
    // The answer once the password was checked (`newHash`: a replacement, or
    // ""; `proof`: of the password, kept by the session it opens).
    int finishLogIn(yake::net::PeerId peer, const std::string& userName, bool matches, const std::string& newHash,
                    const Proof& proof, const std::string& ip);
    // A registration's answer before hashing (0: hash and store).
    int screenRegistration(const collab::UserRegInfo& info, const std::string& ip);
    int finishRegistration(const collab::UserRegInfo& info, const std::string& hash, const std::string& ip);

    CollabServer& server_;
    AccountStore& accounts_;
    LoginThrottle throttle_;
    // Logins and leaves arrive on the network thread, stop() on the caller's.
    mutable std::recursive_mutex mutex_;
    std::map<yake::net::PeerId, Session> sessions_;
    unsigned char proofKey_[32];
    yake::SignalConnectionGroup group_;
    boost::signals2::signal<void(yake::net::PeerId)> handled_;
};

} // namespace collab_server
