/*
 * Login, logout and registration, sent over the login channel through the service's event
 * connection. start takes the client host's connection, registers the four message types and turns
 * both replies into ok or failed signals. The free send functions need a started service: without
 * a connection they return false and send nothing. Passwords are scrambled with "liner" keyed by
 * the user name; an empty password is sent empty.
 */
#include "collab/ILogInNetService.h"

#include "collab/IEncrypt.h"
#include "collab/INetClientHost.h"
#include "collab/LogInMessages.h"
#include "collab/MessageFactory.h"
#include "platform/corelane/net/SendOptions.h"

namespace collab {

namespace {

const char* const kChannel = "ILogInNetService";
constexpr yake::net::ChannelId kLogInChannel = 3;

// False when there is no connection or when sendEvent reports failure.
bool send(ILogInNetService& service, const yake::net::NetEvent& event)
{
    auto connection = service.eventConnection();
    return connection && connection->sendEvent(event, yake::net::SendOptions().setChannel(kLogInChannel));
}

// Scrambles with "liner"; refuses a password with an empty key (the user name).
bool scramble(const std::string& userName, const std::string& password, std::string& out)
{
    // An empty password needs no key and goes out as an empty string.
    if (password.empty()) {
        out.clear();
        return true;
    }
    // The scrambler would refuse this case too; it is checked here so that the refusal is logged.
    if (userName.empty()) {
        logInfo(kChannel, "not sent: a password with an empty user name");
        return false;
    }
    return Encrypt::encrypt("liner", userName, password, out);
}

// 93 and 95: a result of 1 raises `ok`, any other `refused` with the result.
boost::signals2::connection subscribeResult(yake::net::IServiceHost& host, yake::net::NetEvent::id_type id,
                                            boost::signals2::signal<void()>& ok,
                                            boost::signals2::signal<void(int)>& refused)
{
    // The signals are captured by reference; they belong to the service, whose stop and destructor
    // clear group_.
    return host.subscribeToNetEvent(
        id, kLogInChannel,
        [&ok, &refused](const yake::net::IServiceHost::EventPtr& e, yake::net::ChannelId, yake::net::PeerId) {
            // Both replies are read as ResultMsg, so each registered reply type must be readable
            // as one.
            int result = static_cast<const ResultMsg&>(*e).result;
            if (result == 1)
                ok();
            else
                refused(result);
        });
}

} // namespace

ILogInNetService::~ILogInNetService()
{
    group_.clear();
}

boost::signals2::connection ILogInNetService::connectLogInOk(std::function<void()> handler)
{
    return logInOk_.connect(std::move(handler));
}

boost::signals2::connection ILogInNetService::connectLogInFailed(std::function<void(int)> handler)
{
    return logInFailed_.connect(std::move(handler));
}

boost::signals2::connection ILogInNetService::connectRegisterOk(std::function<void()> handler)
{
    return registerOk_.connect(std::move(handler));
}

boost::signals2::connection ILogInNetService::connectRegisterFailed(std::function<void(int)> handler)
{
    return registerFailed_.connect(std::move(handler));
}

void ILogInNetService::start(yake::net::IServiceHost& host)
{
    logInfo(kChannel, "starting ILogInNetService");
    auto* clientHost = dynamic_cast<INetClientHost*>(&host);
    // With a host that is not a client host, no messages are registered, yet the reply
    // subscriptions are still made.
    connection_ = clientHost ? clientHost->getEventConnection() : nullptr;
    if (connection_) {
        registerMessage<c2sEvtLogInMsg>(*connection_, kLogInRequest);
        registerMessage<s2cEvtLogInMsg>(*connection_, kLogInReply);
        registerMessage<c2sEvtUserRegMsg>(*connection_, kRegisterRequest);
        registerMessage<s2cEvtUserRegMsg>(*connection_, kRegisterReply);
    }
    group_ += subscribeResult(host, kLogInReply, logInOk_, logInFailed_);
    group_ += subscribeResult(host, kRegisterReply, registerOk_, registerFailed_);
}

void ILogInNetService::stop()
{
    logInfo(kChannel, "stopping service");
    group_.clear();
}

bool sendLogIn(const std::string& userName, ILogInNetService& service, const std::string& password,
               const int* parameter)
{
    if (!service.eventConnection())
        return false;
    std::string scrambled;
    if (!scramble(userName, password, scrambled))
        return false;
    // Action 1 is login; a null parameter sends 0.
    return send(service, c2sEvtLogInMsg(userName, scrambled, 1, parameter ? *parameter : 0));
}

bool sendLogOut(ILogInNetService& service)
{
    // Action 0 with empty fields is logout; nothing is scrambled.
    if (!send(service, c2sEvtLogInMsg(std::string(), std::string(), 0, 0)))
        return false;
    // The process usually ends right after this: let the packet reach the server
    // first, or the account would stay logged in there.
    auto connection = service.eventConnection();
    // A flush that times out is only logged; the result is still true, since the send succeeded.
    if (connection && !connection->waitUntilSent(INetClientHost::kLogOutFlushMs))
        logInfo(kChannel, "the logout may not have reached the server");
    return true;
}

bool sendUserRegister(UserRegInfo& info, ILogInNetService& service)
{
    if (!service.eventConnection())
        return false;
    std::string scrambled;
    if (!scramble(info.userName, info.password, scrambled))
        return false;
    // The scrambled text replaces the password in the caller's record, so sending the same record
    // again would scramble it twice. On refusal, the record is left unchanged.
    info.password = scrambled;
    return send(service, c2sEvtUserRegMsg(info));
}

std::string& getCurrentUserName()
{
    // A function-local static: one name per process, created on first use, and set through the
    // returned reference.
    static std::string name;
    return name;
}

} // namespace collab
