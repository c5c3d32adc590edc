#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/ISceneNetService.h"
#include "collab/ITalkNetService.h"
#include "collab/TalkMessages.h"
#include "scene3d/net/I3DSceneNet.h"
#include "tools/collab_soak/SoakScene.h"

namespace collab_soak {

/// One user of a shared scene as the program has it: an own connection host,
/// the real login, scene-edit and talk services, I3DSceneNet and the scene
/// events over a SoakScene. Events run when pump() drains the host.
class SoakClient {
public:
    SoakClient(const std::string& serverIp, std::string name);
    ~SoakClient();
    SoakClient(const SoakClient&) = delete;
    SoakClient& operator=(const SoakClient&) = delete;

    /// The scene every user opens: models "m1".. at local ids 1.., house
    /// parts "w1".. at local ids 501.., each with a plain texture.
    void openScene(int models, int parts);
    /// Connects, registers and logs in; false (with `error`) when the server
    /// does not answer in time.
    bool start(std::string& error);
    void join(const std::string& key);
    /// Runs the events handed over so far; how many ran.
    std::size_t pump();
    void stop();

    /// Sees every scene event before the scene does (counting, timing).
    std::function<void(unsigned, const yake::net::NetEvent&)> beforeScene;
    /// Every chat line that arrives.
    std::function<void(const collab::s2cEvtTalkMsg&)> onLine;

    const std::string& name() const { return name_; }
    int talkId() const { return talkId_; }
    /// The other logged-in users by talk id.
    const std::map<int, std::string>& contacts() const { return contacts_; }
    bool sendLine(int target, const std::string& text);

    collab::INetClientHost host;
    I3DSceneNet net;
    SoakScene scene;

private:
    bool pumpUntil(const std::function<bool()>& done, int ms);

    std::string name_;
    std::shared_ptr<collab::ILogInNetService> logIn_;
    std::shared_ptr<collab::ISceneNetService> sceneService_;
    std::shared_ptr<collab::TalkBacklog> backlog_;
    std::shared_ptr<collab::ITalkNetService> talk_;
    bool loggedIn_ = false;
    int logInCode_ = 0;
    bool registered_ = false;
    int talkId_ = 0;
    std::map<int, std::string> contacts_;
};

} // namespace collab_soak
