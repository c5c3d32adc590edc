#include "tools/collab_server/LogInServerService.h"

#include "collab/IEncryptLinearity.h"
#include "collab/INetClientHost.h"
#include "collab/LogInMessages.h"
#include "collab/MessageFactory.h"
#include "tools/collab_server/AccountStore.h"
#include "tools/collab_server/CollabServer.h"

namespace collab_server {

namespace {

const char* const kChannel = "LogInServerService";
constexpr yake::net::ChannelId kLogInChannel = 3;

// The clear password: "liner" undone with the user name as key.
bool unscramble(const std::string& userName, const std::string& scrambled, std::string& clear)
{
    Encrypt::IEncryptLinearity liner;
    return liner.decrypt(userName, scrambled, clear);
}

} // namespace

void LogInServerService::start(yake::net::IServiceHost& host)
{
    auto connection = server_.eventConnection();
    if (!connection)
        return;
    collab::registerMessage<collab::c2sEvtLogInMsg>(*connection, collab::kLogInRequest);
    collab::registerMessage<collab::s2cEvtLogInMsg>(*connection, collab::kLogInReply);
    collab::registerMessage<collab::c2sEvtUserRegMsg>(*connection, collab::kRegisterRequest);
    collab::registerMessage<collab::s2cEvtUserRegMsg>(*connection, collab::kRegisterReply);

    group_ += host.subscribeToNetEvent(
        collab::kLogInRequest, kLogInChannel,
        [this](const yake::net::IServiceHost::EventPtr& e, yake::net::ChannelId, yake::net::PeerId peer) {
            const auto& msg = static_cast<const collab::c2sEvtLogInMsg&>(*e);
            if (msg.action == 0) {
                logOut(peer);
                return;
            }
            if (msg.action != 1) {
                collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": unknown login action ignored");
                return;
            }
            int result = logIn(peer, msg.userName, msg.password, msg.parameter);
            server_.send(peer, collab::s2cEvtLogInMsg(result));
        });
    group_ += host.subscribeToNetEvent(
        collab::kRegisterRequest, kLogInChannel,
        [this](const yake::net::IServiceHost::EventPtr& e, yake::net::ChannelId, yake::net::PeerId peer) {
            const auto& msg = static_cast<const collab::c2sEvtUserRegMsg&>(*e);
            std::string clear;
            int result = AccountStore::kInvalid;
            if (unscramble(msg.info.userName, msg.info.password, clear))
                result = accounts_.registerAccount(msg.info, clear);
            collab::logInfo(kChannel, "registration of '" + msg.info.userName + "': " + std::to_string(result));
            server_.send(peer, collab::s2cEvtUserRegMsg(result));
        });
    group_ += server_.connectPeerLeft([this](yake::net::PeerId peer) { logOut(peer); });
}

void LogInServerService::stop()
{
    group_.clear();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sessions_.clear();
}

std::string LogInServerService::userOf(yake::net::PeerId peer) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sessions_.find(peer);
    return it == sessions_.end() ? std::string() : it->second;
}

int LogInServerService::logIn(yake::net::PeerId peer, const std::string& userName, const std::string& scrambled,
                              int parameter)
{
    int result;
    std::string clear;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (parameter < kMinClientVersion) {
        result = -2;
    } else if (userName.empty() || !unscramble(userName, scrambled, clear) ||
               !accounts_.checkPassword(userName, clear)) {
        result = -1;
    } else {
        result = 1;
        for (const auto& s : sessions_)
            if (s.second == userName)
                result = 0;
    }
    if (result == 1) {
        logOut(peer); // a peer holds one account at a time
        sessions_[peer] = userName;
        server_.markLoggedIn(peer);
    }
    collab::logInfo(kChannel, "login of '" + userName + "' from peer " + std::to_string(peer) + ": " +
                                  std::to_string(result));
    return result;
}

void LogInServerService::logOut(yake::net::PeerId peer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sessions_.find(peer);
    if (it == sessions_.end())
        return;
    collab::logInfo(kChannel, "'" + it->second + "' logged out (peer " + std::to_string(peer) + ")");
    sessions_.erase(it);
    server_.markLoggedOut(peer);
}

} // namespace collab_server
