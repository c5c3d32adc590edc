/*
 * Tests drive the client through its public calls and feed server messages through deliver, which
 * passes them to SceneNetEvents::handle with the same client and scene. sentIds and sentAt read
 * back what went out. lockResult answers our own request as client 5, while lockedElsewhere
 * reports a lock or unlock by client 7.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "collab/ISceneNetService.h"
#include "collab/SceneMessages.h"
#include "platform/corelane/net/NetEventConnection.h"
#include "scene3d/net/I3DSceneNet.h"
#include "scene3d/net/SceneNetEvents.h"
#include "tests/scene3d/net/FakeNetScene.h"

// A joined client (id 5) over a fake scene; what it sends is encoded and
// decoded again, so each sent message also passes the wire.
class NetFixture : public ::testing::Test
{
protected:
    FakeNetScene scene;
    I3DSceneNet net;
    yake::net::NetEventConnection codec;
    std::vector<yake::net::INetEventConnection::EventPtr> sent;

    void SetUp() override
    {
        // The message types must be registered with the codec before decode can rebuild them.
        collab::ISceneNetService::registerMessages(codec);
        net.setScene(&scene);
        net.setSender([this](const yake::net::NetEvent& e) {
            yake::net::IPacketConnection::Bytes bytes;
            // On an encode failure the sender returns false and nothing is added to sent.
            if (!yake::net::NetEventConnection::encode(e, bytes))
                return false;
            sent.push_back(codec.decode(bytes));
            return true;
        });
        net.setActive(true);
        net.setClientId(5);
    }

    // A model of this scene known to the server as `netId`.
    int model(int local, int netId, yake::math::Vector3 p = {})
    {
        scene.models[local].position = p;
        // Without this mapping tryLock answers -1, as the unmapped model 3 in
        // TryLockAnswersByState shows.
        net.mapIds(local, netId);
        return local;
    }

    std::vector<int> sentIds() const
    {
        std::vector<int> ids;
        for (const auto& e : sent)
            ids.push_back(e->id());
        return ids;
    }

    template <class T>
    const T& sentAt(std::size_t i) const
    {
        // at() throws for a bad index and the reference dynamic_cast throws std::bad_cast for a
        // wrong type, so a mismatch fails the test.
        return dynamic_cast<const T&>(*sent.at(i));
    }

    void deliver(const yake::net::NetEvent& e) { SceneNetEvents::handle(net, scene, e.id(), e); }
    void lockResult(int netId, bool ok) { deliver(collab::s2cEvtModelLockResultMsg(5, netId, ok)); }
    void lockedElsewhere(int netId, bool lock) { deliver(collab::s2cEvtModelLockAndUnlockMsg(7, netId, lock)); }
};
