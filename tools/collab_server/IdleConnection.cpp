#include "tools/collab_server/IdleConnection.h"

#include <enet/enet.h>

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
    source.port = 0;
    server.port = port;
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
    while (enet_host_service(host_, &e, static_cast<enet_uint32>(wait)) > 0) {
        wait = 0;
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            connected_ = true;
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            connected_ = false;
            dropped_ = true;
            peer_ = nullptr;
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(e.packet);
        }
    }
}

void IdleConnection::close()
{
    if (peer_) {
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
