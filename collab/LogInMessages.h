#pragma once

#include <cstdint>
#include <string>

#include "collab/UserRegInfo.h"
#include "platform/corelane/net/NetEvent.h"

namespace collab {

/// Ids of the login catalogue.
enum LogInMessageId : yake::net::NetEvent::id_type {
    kLogInRequest = 92,
    kLogInReply = 93,
    kRegisterRequest = 94,
    kRegisterReply = 95,
};

/// 92: user name, password scrambled with "liner" keyed by the user name,
/// action (1 log in, 0 log out), login parameter.
class c2sEvtLogInMsg : public yake::net::NetEvent {
public:
    c2sEvtLogInMsg() : NetEvent(kLogInRequest) {}
    c2sEvtLogInMsg(std::string user, std::string scrambled, std::int32_t action, std::int32_t parameter)
        : NetEvent(kLogInRequest), userName(std::move(user)), password(std::move(scrambled)), action(action),
          parameter(parameter)
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::string userName;
    std::string password;
    std::int32_t action = 0;
    std::int32_t parameter = 0;
};

/// 93 and 95 carry one int32 result.
class ResultMsg : public yake::net::NetEvent {
public:
    ResultMsg(id_type id, std::int32_t result) : NetEvent(id), result(result) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t result = 0;
};

/// 93: the login result (1 accepted, -1 wrong name or password, 0 already logged in, -2 version too old).
class s2cEvtLogInMsg : public ResultMsg {
public:
    explicit s2cEvtLogInMsg(std::int32_t result = 0) : ResultMsg(kLogInReply, result) {}
};

/// 94: leading int32, then the record's strings in wire order (user name,
/// scrambled password, company profile, second reserved, hint question, hint
/// answer, full name, first reserved, position, e-mail, fixed phone, mobile
/// phone, location levels three, two, one, street address, post code, company
/// name, industry).
class c2sEvtUserRegMsg : public yake::net::NetEvent {
public:
    c2sEvtUserRegMsg() : NetEvent(kRegisterRequest) {}
    explicit c2sEvtUserRegMsg(UserRegInfo info) : NetEvent(kRegisterRequest), info(std::move(info)) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    UserRegInfo info;
};

/// 95: the registration result (1 registered, -1 name taken, -2 e-mail taken, other: invalid).
class s2cEvtUserRegMsg : public ResultMsg {
public:
    explicit s2cEvtUserRegMsg(std::int32_t result = 0) : ResultMsg(kRegisterReply, result) {}
};

} // namespace collab
