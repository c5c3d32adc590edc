#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/corelane/net/NetEvent.h"

namespace collab {

/// Ids of the talk catalogue (channel 2).
enum TalkMessageId : yake::net::NetEvent::id_type {
    kTalkRequest = 80,
    kTalkLine = 81,
    kNewClient = 82,
    kClientList = 83,
    kClientDisconnect = 84,
};

constexpr std::uint8_t kTalkChannel = 2;
/// Longest chat line the server relays.
constexpr std::size_t kMaxTalkBytes = 64 * 1024;

/// 80: target client id (-1 everybody), sender client id, text.
class c2sEvtTalkMsg : public yake::net::NetEvent {
public:
    c2sEvtTalkMsg() : NetEvent(kTalkRequest) {}
    c2sEvtTalkMsg(std::int32_t sender, std::int32_t target, std::string text)
        : NetEvent(kTalkRequest), senderId(sender), targetId(target), text(std::move(text))
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t senderId = 0;
    std::int32_t targetId = -1;
    std::string text;
};

/// 81: sender client id, receiver client id, text, public flag.
class s2cEvtTalkMsg : public yake::net::NetEvent {
public:
    s2cEvtTalkMsg() : NetEvent(kTalkLine) {}
    s2cEvtTalkMsg(std::int32_t sender, std::int32_t receiver, bool isPublic, std::string text)
        : NetEvent(kTalkLine), senderId(sender), receiverId(receiver), isPublic(isPublic), text(std::move(text))
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t senderId = 0;
    std::int32_t receiverId = 0;
    bool isPublic = false;
    std::string text;
};

/// 82: own client id, new client's id, new client's name.
class s2cEvtNewClientMsg : public yake::net::NetEvent {
public:
    s2cEvtNewClientMsg() : NetEvent(kNewClient) {}
    s2cEvtNewClientMsg(std::int32_t own, std::int32_t client, std::string name)
        : NetEvent(kNewClient), ownId(own), clientId(client), name(std::move(name))
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t ownId = 0;
    std::int32_t clientId = 0;
    std::string name;
};

/// 83: count, own client id, then count entries of client id and name.
class s2cEvtClientListMsg : public yake::net::NetEvent {
public:
    using Entry = std::pair<std::int32_t, std::string>;

    s2cEvtClientListMsg() : NetEvent(kClientList) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t ownId = 0;
    std::vector<Entry> clients;
};

/// 84: own client id (not used), id of the client that left.
class s2cEvtClientDisconnectMsg : public yake::net::NetEvent {
public:
    s2cEvtClientDisconnectMsg(std::int32_t own = 0, std::int32_t left = 0)
        : NetEvent(kClientDisconnect), ownId(own), clientId(left)
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t ownId = 0;
    std::int32_t clientId = 0;
};

} // namespace collab
