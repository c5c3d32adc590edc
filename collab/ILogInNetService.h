#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "collab/UserRegInfo.h"
#include "platform/corelane/SignalConnectionGroup.h"
#include "platform/corelane/net/INetEventConnection.h"
#include "platform/corelane/net/IService.h"

namespace collab {

/// Login, logout and registration (92 to 95). The four result signals fire where
/// the host delivers events: after its hand-over, on the UI thread in the program.
class ILogInNetService : public yake::net::IService {
public:
    ILogInNetService() = default;
    ~ILogInNetService() override;

    boost::signals2::connection connectLogInOk(std::function<void()> handler);
    boost::signals2::connection connectLogInFailed(std::function<void(int)> handler);
    boost::signals2::connection connectRegisterOk(std::function<void()> handler);
    boost::signals2::connection connectRegisterFailed(std::function<void(int)> handler);

    void start(yake::net::IServiceHost& host) override;
    void stop() override;

    /// Empty until the service has started with a host that has a connection.
    std::shared_ptr<yake::net::INetEventConnection> eventConnection() const { return connection_; }

private:
    boost::signals2::signal<void()> logInOk_;
    boost::signals2::signal<void()> registerOk_;
    boost::signals2::signal<void(int)> registerFailed_;
    boost::signals2::signal<void(int)> logInFailed_;
    std::shared_ptr<yake::net::INetEventConnection> connection_;
    yake::SignalConnectionGroup group_;
};

/// Sends 92 with action 1 and `*parameter` (0 when null), the password scrambled
/// with "liner" keyed by the user name. Nothing is sent without a connection or
/// when a password comes with an empty user name; true when it was sent.
bool sendLogIn(const std::string& userName, ILogInNetService& service, const std::string& password,
               const int* parameter);
/// Sends 92 with empty name and password and action 0 and waits (at most a
/// second) until it has reached the server; true when it was sent.
bool sendLogOut(ILogInNetService& service);
/// Scrambles the record's password keyed by its user name, writes the scrambled
/// text back into `info` and sends 94. Nothing happens without a connection or
/// when a password comes with an empty user name; true when it was sent.
bool sendUserRegister(UserRegInfo& info, ILogInNetService& service);
/// The process-wide name of the logged-in account.
std::string& getCurrentUserName();

} // namespace collab
