/*
 * Answers login and registration requests on the network thread. start() registers the four
 * message types and subscribes handlers on channel 3. Each handler first screens the request
 * cheaply: client version, field sizes, throttle, an already open session and unknown names. Only
 * when that leaves a password to hash does it hand the hashing to a worker through offThread, then
 * finishes on the network thread. logIn and registerAccount run the same screen, hash and finish
 * steps within one call. Sessions map each peer to its account and a keyed digest of its clear
 * password, under a recursive mutex because finishLogIn calls logOut while holding it.
 */
#include "tools/collab_server/LogInServerService.h"

#include <memory>
#include <stdexcept>

#include <sodium.h>

#include "collab/IEncryptLinearity.h"
#include "collab/INetClientHost.h"
#include "collab/LogInMessages.h"
#include "collab/MessageFactory.h"
#include "tools/collab_server/AccountStore.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/FieldBounds.h"
#include "tools/collab_server/PasswordHash.h"

namespace collab_server {

namespace {

const char* const kChannel = "LogInServerService";
constexpr yake::net::ChannelId kLogInChannel = 3;

// The clear password: "liner" undone with the user name as key.
bool unscramble(const std::string& userName, const std::string& scrambled, std::string& clear)
{
    // A false result from decrypt is treated by every caller just like a wrong password.
    Encrypt::IEncryptLinearity liner;
    return liner.decrypt(userName, scrambled, clear);
}

std::string from(const std::string& ip)
{
    // Empty when no address is known, as in direct test calls, so such log lines carry no source.
    return ip.empty() ? std::string() : " from " + ip;
}

// What a worker finds out about a password (`clear`: the password, kept
// only until its proof is taken on the network thread).
struct Check {
    bool matches = false;
    // Set only when the password matched and needsRehash says the stored hash does not fit the
    // current cost.
    std::string newHash;
    std::string clear;
};

// Runs on a worker. clear may be filled even on a mismatch (when unscrambling worked), so every
// caller wipes it afterwards.
Check checkPassword(const std::string& userName, const std::string& scrambled, const std::string& salt,
                    const std::string& hash, const HashCost& cost)
{
    Check c;
    c.matches = unscramble(userName, scrambled, c.clear) && PasswordHash::verify(salt, hash, c.clear);
    // The clear password already in hand is reused, so a cost change takes effect at the account's
    // next successful login.
    if (c.matches && PasswordHash::needsRehash(hash, cost))
        c.newHash = PasswordHash::hash(c.clear, cost);
    return c;
}

std::string hashOf(const collab::UserRegInfo& info, const HashCost& cost)
{
    std::string clear;
    // When unscrambling fails, the empty result is passed on as is to registerHashed, whose answer
    // is sent.
    return unscramble(info.userName, info.password, clear) ? PasswordHash::hash(clear, cost) : std::string();
}

} // namespace

LogInServerService::LogInServerService(CollabServer& server, AccountStore& accounts, ThrottleLimits limits)
    : server_(server), accounts_(accounts), throttle_(limits)
{
    // sodium_init must succeed before randombytes_buf and crypto_generichash are used; a negative
    // result makes construction throw.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    // A fresh random key per service instance, so proofs can only be compared within this run.
    randombytes_buf(proofKey_, sizeof proofKey_);
}

LogInServerService::Proof LogInServerService::proofOf(const std::string& clear) const
{
    Proof p{};
    // A keyed BLAKE2b digest of the clear password; thanks to the key, a session does not hold a
    // plain hash of the password.
    crypto_generichash(p.data(), p.size(), reinterpret_cast<const unsigned char*>(clear.data()), clear.size(),
                       proofKey_, sizeof proofKey_);
    return p;
}

void LogInServerService::start(yake::net::IServiceHost& host)
{
    // Without an event connection the messages cannot be registered, and the service stays idle
    // with no subscriptions.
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
            // Action 0 is a logout. It gets no reply message, only the handled_ signal.
            if (msg.action == 0) {
                logOut(peer);
                handled_(peer);
                return;
            }
            if (msg.action != 1) {
                collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": unknown login action ignored");
                return;
            }
            const std::string ip = server_.peerIp(peer);
            std::string salt, hash;
            int answer = 0;
            // Early answers (old version, oversize fields, throttled, session already open,
            // unknown name) are sent at once, with no hashing.
            if (screenLogIn(peer, msg.userName, msg.password, msg.parameter, ip, salt, hash, answer)) {
                server_.send(peer, collab::s2cEvtLogInMsg(answer));
                handled_(peer);
                return;
            }
            // Shared so that the worker writes and the network-thread completion reads the same
            // Check; e is captured so the message stays alive until both have run.
            auto check = std::make_shared<Check>();
            const bool queued = server_.offThread(
                peer,
                [check, e, salt, hash, cost = accounts_.hashCost()] {
                    const auto& m = static_cast<const collab::c2sEvtLogInMsg&>(*e);
                    *check = checkPassword(m.userName, m.password, salt, hash, cost);
                },
                [this, check, e, peer, ip] {
                    const auto& m = static_cast<const collab::c2sEvtLogInMsg&>(*e);
                    // A proof is taken only on a match, before the password is wiped. The Proof{}
                    // of a mismatch is never stored, because finishLogIn opens a session only on a
                    // match.
                    const Proof proof = check->matches ? proofOf(check->clear) : Proof{};
                    // The clear password is wiped as soon as the proof exists, so it does not stay
                    // in memory.
                    sodium_memzero(&check->clear[0], check->clear.size());
                    server_.send(peer, collab::s2cEvtLogInMsg(finishLogIn(peer, m.userName, check->matches,
                                                                          check->newHash, proof, ip)));
                    handled_(peer);
                });
            // offThread returned false, so no hashing happens; the client gets -1 and handled_
            // still fires.
            if (!queued) {
                collab::logInfo(kChannel, "login of '" + msg.userName + "' from peer " + std::to_string(peer) +
                                              from(ip) + " refused: too many hashes of this address waiting: -1");
                server_.send(peer, collab::s2cEvtLogInMsg(-1));
                handled_(peer);
            }
        });
    group_ += host.subscribeToNetEvent(
        collab::kRegisterRequest, kLogInChannel,
        [this](const yake::net::IServiceHost::EventPtr& e, yake::net::ChannelId, yake::net::PeerId peer) {
            const auto& msg = static_cast<const collab::c2sEvtUserRegMsg&>(*e);
            const std::string ip = server_.peerIp(peer);
            // A non-zero early result is the reply itself; registration, unlike login, fires no
            // handled_ signal.
            const int early = screenRegistration(msg.info, ip);
            if (early != 0) {
                server_.send(peer, collab::s2cEvtUserRegMsg(early));
                return;
            }
            auto hash = std::make_shared<std::string>();
            const bool queued = server_.offThread(
                peer,
                [hash, e, cost = accounts_.hashCost()] {
                    *hash = hashOf(static_cast<const collab::c2sEvtUserRegMsg&>(*e).info, cost);
                },
                [this, hash, e, peer, ip] {
                    const auto& info = static_cast<const collab::c2sEvtUserRegMsg&>(*e).info;
                    server_.send(peer, collab::s2cEvtUserRegMsg(finishRegistration(info, *hash, ip)));
                });
            if (!queued) {
                collab::logInfo(kChannel, "registration of '" + msg.info.userName + "'" + from(ip) +
                                              ": -3 (too many hashes of this address waiting)");
                // A job that cannot be queued is answered with kInvalid, the same code
                // screenRegistration gives when an address made too many accounts.
                server_.send(peer, collab::s2cEvtUserRegMsg(AccountStore::kInvalid));
            }
        });
    // A peer that disconnects loses its session, so its account can then open a new session from
    // another peer.
    group_ += server_.connectPeerLeft([this](yake::net::PeerId peer) { logOut(peer); });
}

void LogInServerService::stop()
{
    // The subscriptions are dropped before the sessions are cleared, so no new login handler adds
    // a session after the clear.
    group_.clear();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sessions_.clear();
}

std::string LogInServerService::userOf(yake::net::PeerId peer) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sessions_.find(peer);
    return it == sessions_.end() ? std::string() : it->second.user;
}

bool LogInServerService::screenLogIn(yake::net::PeerId peer, const std::string& userName,
                                     const std::string& scrambled, int parameter, const std::string& ip,
                                     std::string& salt, std::string& hash, int& answer)
{
    // One clock reading serves every throttle call of this screening.
    const auto now = LoginThrottle::Clock::now();
    const std::string who = "login from peer " + std::to_string(peer) + from(ip);
    // -1 is the answer for every refusal below; only an old client version gets -2.
    answer = -1;
    // The version check comes first and is not counted by the throttle.
    if (parameter < kMinClientVersion) {
        answer = -2;
        return true;
    }
    if (userName.size() > FieldBounds::kLine || scrambled.size() > FieldBounds::kLine) {
        collab::logInfo(kChannel, who + " refused: a user name or password of more than " +
                                      std::to_string(FieldBounds::kLine) + " bytes");
        // Counted as a failure under the name cut to the bound, so the throttle never keys on an
        // oversized string.
        if (throttle_.failed(ip, userName.substr(0, FieldBounds::kLine), now))
            collab::logInfo(kChannel, "failed logins" + from(ip) + " are held back now");
        return true;
    }
    std::string why;
    // While the throttle holds this address and name, the request is refused without even a
    // session comparison; why is filled for the log.
    if (throttle_.holds(ip, userName, now, &why)) {
        collab::logInfo(kChannel, who + " of '" + userName + "' refused without a check: " + why);
        return true;
    }
    {
        // An account logged in already (so it exists): its session's password
        // decides, as the hash would (the answer is 0 for it, -1 for any other),
        // without hashing or reading the store.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto& s : sessions_) {
            if (s.second.user != userName)
                continue;
            std::string clear;
            // Compared in constant time with the digest kept when the session opened. For example,
            // if an account is logged in on peer 4 with password p, a login with p from peer 9
            // answers 0 and opens no session for peer 9.
            const bool same = unscramble(userName, scrambled, clear) &&
                              sodium_memcmp(proofOf(clear).data(), s.second.proof.data(), s.second.proof.size()) == 0;
            sodium_memzero(&clear[0], clear.size());
            if (same) {
                throttle_.succeeded(ip, userName);
                answer = 0;
            } else if (throttle_.failed(ip, userName, now)) {
                collab::logInfo(kChannel, "failed logins of '" + userName + "'" + from(ip) + " are held back now");
            }
            collab::logInfo(kChannel, "login of '" + userName + "' from peer " + std::to_string(peer) + from(ip) + ": " +
                                          std::to_string(answer) + " (logged in already; no hash)");
            return true;
        }
    }
    // Unknown names count as failures just like wrong passwords, so probing for names is throttled
    // too.
    if (userName.empty() || !accounts_.credentials(userName, salt, hash)) {
        collab::logInfo(kChannel, who + ": unknown user name '" + userName + "': -1");
        if (throttle_.failed(ip, userName, now))
            collab::logInfo(kChannel, "failed logins" + from(ip) + " are held back now");
        return true;
    }
    // false: salt and hash are filled, and the caller must run the hash check.
    return false;
}

int LogInServerService::finishLogIn(yake::net::PeerId peer, const std::string& userName, bool matches,
                                    const std::string& newHash, const Proof& proof, const std::string& ip)
{
    int result = -1;
    // The lock spans the open-session scan and the session insert, so two finishes for one account
    // cannot both find it free.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!matches) {
        if (throttle_.failed(ip, userName, LoginThrottle::Clock::now()))
            collab::logInfo(kChannel, "failed logins of '" + userName + "'" + from(ip) + " are held back now");
    } else {
        throttle_.succeeded(ip, userName);
        if (!newHash.empty() && accounts_.replaceHash(userName, newHash))
            collab::logInfo(kChannel, "the password hash of '" + userName + "' was renewed");
        // 1 opens a session. 0 means the password was right but the account already has a session,
        // for instance one opened by another peer while this hash ran; then no session is opened.
        result = 1;
        for (const auto& s : sessions_)
            if (s.second.user == userName)
                result = 0;
    }
    if (result == 1) {
        logOut(peer); // a peer holds one account at a time
        sessions_[peer] = Session{userName, proof};
        // The server is told only once the session is stored.
        server_.markLoggedIn(peer);
    }
    collab::logInfo(kChannel, "login of '" + userName + "' from peer " + std::to_string(peer) + from(ip) + ": " +
                                  std::to_string(result));
    return result;
}

int LogInServerService::logIn(yake::net::PeerId peer, const std::string& userName, const std::string& scrambled,
                              int parameter, const std::string& ip)
{
    std::string salt, hash;
    int answer = 0;
    if (screenLogIn(peer, userName, scrambled, parameter, ip, salt, hash, answer))
        return answer;
    // The hash runs on the calling thread here, in place of a worker.
    Check c = checkPassword(userName, scrambled, salt, hash, accounts_.hashCost());
    const Proof proof = c.matches ? proofOf(c.clear) : Proof{};
    sodium_memzero(&c.clear[0], c.clear.size());
    return finishLogIn(peer, userName, c.matches, c.newHash, proof, ip);
}

int LogInServerService::screenRegistration(const collab::UserRegInfo& info, const std::string& ip)
{
    std::string why;
    // invalid gives 0 for an acceptable form; otherwise it gives an error code and fills why.
    int result = AccountStore::invalid(info, &why);
    // The creation throttle is only checked here; it is charged later, by created(), and only once
    // a registration succeeds.
    if (result == 0 && !throttle_.mayCreate(ip, LoginThrottle::Clock::now())) {
        why = "too many accounts made from this address within the hour";
        result = AccountStore::kInvalid;
    }
    // A name clash is caught before any hash is paid for; registerHashed then gives the answer
    // that is sent.
    if (result == 0)
        result = accounts_.taken(info);
    if (result != 0) {
        // The name is cut for the log, since an invalid form may carry an oversized one.
        collab::logInfo(kChannel, "registration of '" + info.userName.substr(0, FieldBounds::kLine) + "'" + from(ip) +
                                      ": " + std::to_string(result) + (why.empty() ? std::string() : " (" + why + ")"));
    }
    return result;
}

int LogInServerService::finishRegistration(const collab::UserRegInfo& info, const std::string& hash,
                                           const std::string& ip)
{
    const int result = accounts_.registerHashed(info, hash);
    // Only a registration that succeeds counts against the address's creation limit.
    if (result == AccountStore::kRegistered)
        throttle_.created(ip, LoginThrottle::Clock::now());
    collab::logInfo(kChannel, "registration of '" + info.userName + "'" + from(ip) + ": " + std::to_string(result));
    return result;
}

int LogInServerService::registerAccount(const collab::UserRegInfo& info, const std::string& ip)
{
    const int early = screenRegistration(info, ip);
    return early != 0 ? early : finishRegistration(info, hashOf(info, accounts_.hashCost()), ip);
}

void LogInServerService::logOut(yake::net::PeerId peer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sessions_.find(peer);
    // A peer with no session is left as it is, and markLoggedOut is not called.
    if (it == sessions_.end())
        return;
    collab::logInfo(kChannel, "'" + it->second.user + "' logged out (peer " + std::to_string(peer) + ")");
    sessions_.erase(it);
    server_.markLoggedOut(peer);
}

} // namespace collab_server
