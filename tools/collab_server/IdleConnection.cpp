/*
 * A client-side test connection over ENet that connects to a server port from a chosen source
 * address, sends encoded events and queues incoming packets. Nothing runs in the background:
 * packets arrive only while `poll` runs, and `waitUntilConnected`, `next` and `nextWith` call it
 * until their deadlines. Helpers build a registration or a login with the scrambled password and
 * wait for the matching result. `dropped_` ends every wait once an address failed to parse, the
 * connect could not start or the server disconnected.
 */
#include "tools/collab_server/IdleConnection.h"

#include <enet/enet.h>

#include <chrono>

#include "collab/IEncrypt.h"
#include "collab/LogInMessages.h"
#include "platform/corelane/net/BitReader.h"
#include "platform/corelane/net/NetEventConnection.h"

namespace collab_server {

IdleConnection::IdleConnection(const std::string& sourceIp, const std::string& serverIp, std::uint16_t port)
{
    ENetAddress source{};
    ENetAddress server{};
    if (enet_address_set_host_ip(&source, sourceIp.c_str()) != 0 ||
        enet_address_set_host_ip(&server, serverIp.c_str()) != 0) {
        dropped_ = true;
        return;
    }
    // Port 0 lets the source take any free port, so only the host part is fixed.
    source.port = 0;
    server.port = port;
    // The host allows one peer and four channels, with no bandwidth limits.
    host_ = enet_host_create(&source, 1, 4, 0, 0);
    if (host_)
        peer_ = enet_host_connect(host_, &server, 4, 0);
    if (!peer_)
        dropped_ = true;
}

IdleConnection::~IdleConnection()
{
    close();
}

void IdleConnection::poll(int ms)
{
    if (!host_)
        return;
    ENetEvent e;
    int wait = ms;
    // Only the first call waits up to ms. After an event, the loop drains the rest without
    // waiting.
    while (enet_host_service(host_, &e, static_cast<enet_uint32>(wait)) > 0) {
        wait = 0;
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            connected_ = true;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            connected_ = false;
            dropped_ = true;
            peer_ = nullptr;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            // Each received packet is copied into the queue and the ENet packet is freed at once.
            received_.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
            enet_packet_destroy(e.packet);
        }
    }
}

bool IdleConnection::waitUntilConnected(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!connected_ && !dropped_ && std::chrono::steady_clock::now() < until)
        poll(10);
    return connected_;
}

int IdleConnection::nextResult(std::uint8_t id, int ms)
{
    std::vector<std::uint8_t> p;
    if (!nextWith(id, p, ms))
        return kNoAnswer;
    collab::ResultMsg m(id, kNoAnswer);
    // The first byte is the id that nextWith already matched, so unpacking starts after it. A
    // packet that does not unpack gives kNoAnswer, the same as a missing reply.
    yake::net::BitReader r(p.data() + 1, p.size() - 1);
    return m.unpack(r) ? m.result : kNoAnswer;
}

std::string IdleConnection::scrambled(const std::string& name, const std::string& password)
{
    std::string out;
    // The password is scrambled together with the name before it is sent, so the server gets the
    // form a client would produce.
    Encrypt::encrypt("liner", name, password, out);
    return out;
}

collab::UserRegInfo IdleConnection::account(const std::string& name, const std::string& password)
{
    collab::UserRegInfo info;
    info.userName = name;
    info.email = name + "@example.org";
    info.password = scrambled(name, password);
    return info;
}

int IdleConnection::registerAccount(const collab::UserRegInfo& info, int ms)
{
    return send(collab::c2sEvtUserRegMsg(info)) ? nextResult(collab::kRegisterReply, ms) : kNoAnswer;
}

int IdleConnection::logIn(const std::string& name, const std::string& password, int ms)
{
    // A reply is awaited only when the send succeeded. Otherwise the call returns kNoAnswer at
    // once.
    return send(collab::c2sEvtLogInMsg(name, scrambled(name, password), 1, 1)) ? nextResult(collab::kLogInReply, ms)
                                                                               : kNoAnswer;
}

bool IdleConnection::send(const std::vector<std::uint8_t>& bytes, std::uint8_t channel)
{
    if (!peer_ || !connected_)
        return false;
    // Packets are reliable. On a failed send the packet is destroyed here, because ENet did not
    // take it.
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!p || enet_peer_send(peer_, channel, p) != 0) {
        if (p)
            enet_packet_destroy(p);
        return false;
    }
    // Flushing sends the packet now instead of at the next service call.
    enet_host_flush(host_);
    return true;
}

std::size_t IdleConnection::unsent() const
{
    if (!peer_)
        return 0;
    // Counts commands queued but not yet sent plus reliable ones sent but not yet acknowledged, so
    // 0 means ENet holds nothing more for the server.
    return enet_list_size(&peer_->outgoingCommands) + enet_list_size(&peer_->sentReliableCommands);
}

bool IdleConnection::send(const yake::net::NetEvent& event, std::uint8_t channel)
{
    yake::net::IPacketConnection::Bytes bytes;
    return yake::net::NetEventConnection::encode(event, bytes) && send(bytes, channel);
}

bool IdleConnection::next(std::vector<std::uint8_t>& packet, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (received_.empty() && host_ && !dropped_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Polls in slices of at most 10 ms so the deadline is not overshot by much. After a drop,
        // packets already queued are still returned.
        poll(static_cast<int>(left.count() < 10 ? left.count() : 10));
    }
    if (received_.empty())
        return false;
    packet = std::move(received_.front());
    received_.pop_front();
    return true;
}

bool IdleConnection::nextWith(std::uint8_t id, std::vector<std::uint8_t>& packet, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Packets with other ids are discarded while searching. Once time runs out, next is called
        // with 0 and returns a queued packet or false.
        if (!next(packet, static_cast<int>(left.count() > 0 ? left.count() : 0)))
            return false;
        if (!packet.empty() && packet[0] == id)
            return true;
    }
}

void IdleConnection::close()
{
    if (peer_) {
        // Disconnects without waiting for the server's acknowledgement. The host is flushed before
        // it is destroyed so the disconnect notice goes out.
        enet_peer_disconnect_now(peer_, 0);
        peer_ = nullptr;
    }
    if (host_) {
        enet_host_flush(host_);
        enet_host_destroy(host_);
        host_ = nullptr;
    }
    connected_ = false;
}

} // namespace collab_server
