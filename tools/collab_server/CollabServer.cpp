#include "tools/collab_server/CollabServer.h"

#include "collab/INetClientHost.h"
#include "platform/corelane/net/Exception.h"
#include "platform/corelane/net/Net.h"

namespace collab_server {

namespace {
const char* const kChannel = "CollabServer";
}

CollabServer::CollabServer(std::string address) : address_(std::move(address)) {}

CollabServer::~CollabServer()
{
    stop();
}

bool CollabServer::onStart()
{
    if (!yake::net::Address::isPlainIp(address_)) {
        error_ = "not a plain IP address: '" + address_ + "'";
        return false;
    }
    try {
        if (!yake::net::initialize()) {
            error_ = "the network library could not be started";
            return false;
        }
        eventPackets_ = yake::net::createServerPacketConnection();
        filePackets_ = yake::net::createServerPacketConnection();
        yake::net::Address eventAddress(address_, kEventPort);
        yake::net::Address fileAddress(address_, kEventPort + 1);
        if (!eventPackets_->listen(eventAddress, kMaxClients) || !filePackets_->listen(fileAddress, kMaxClients)) {
            error_ = "cannot listen on " + eventAddress.toString() + " and " + fileAddress.toString() +
                     " (is another server running?)";
            onStop();
            return false;
        }
        events_ = yake::net::createEventConnection();
        events_->setEventHandler([this](const EventPtr& e, yake::net::ChannelId channel, yake::net::PeerId peer) {
            collab::logInfo(kChannel, "peer " + std::to_string(peer) + " sent event (" + std::to_string(e->id()) +
                                          ") on channel " + std::to_string(channel) + ".");
            dispatchNetEvent(e, channel, peer);
        });
        events_->setPeerHandlers(
            [](yake::net::PeerId peer) { collab::logInfo(kChannel, "peer " + std::to_string(peer) + " connected."); },
            [this](yake::net::PeerId peer) {
                collab::logInfo(kChannel, "peer " + std::to_string(peer) + " left.");
                peerLeft_(peer);
            });
        events_->addConnection(eventPackets_);
        events_->addConnection(filePackets_);
        events_->start();
        collab::logInfo(kChannel, "listening on " + eventAddress.toString() + " (events) and " +
                                      fileAddress.toString() + " (files).");
        return true;
    } catch (const yake::net::Exception& e) {
        error_ = e.what();
        onStop();
        return false;
    }
}

void CollabServer::onStop()
{
    if (events_) {
        events_->stop();
        events_.reset();
    }
    if (eventPackets_) {
        eventPackets_->stop();
        eventPackets_.reset();
    }
    if (filePackets_) {
        filePackets_->stop();
        filePackets_.reset();
    }
}

bool CollabServer::send(yake::net::PeerId peer, const yake::net::NetEvent& event, yake::net::ChannelId channel)
{
    auto events = events_;
    return events && events->sendEvent(event, yake::net::SendOptions().setChannel(channel).setPeerId(peer));
}

boost::signals2::connection CollabServer::connectPeerLeft(std::function<void(yake::net::PeerId)> handler)
{
    return peerLeft_.connect(std::move(handler));
}

} // namespace collab_server
