/*
 * Drives one simulated user against the collaboration server through the same client services the
 * program uses. The constructor registers the login, scene and backlog services on the host and
 * wires their callbacks into flags and the contact map. start() then connects, adds the talk
 * service, registers and logs in, waiting on those flags by pumping the host. Every callback,
 * beforeScene and onLine included, runs inside pump() on the thread that calls it, so the flags
 * change only while pumpUntil or the caller pumps.
 */
#include "tools/collab_soak/SoakClient.h"

#include <chrono>
#include <thread>

#include "collab/UserRegInfo.h"
#include "scene3d/net/SceneNetEvents.h"

namespace collab_soak {

using namespace collab;

// net is declared before scene, so it is built first and the reference scene keeps to it is
// already valid; talk_ is made here but added to the host only in start().
SoakClient::SoakClient(const std::string& serverIp, std::string name)
    : host(NetConnectSetting::forIp(serverIp)), scene(net), name_(std::move(name)),
      logIn_(std::make_shared<ILogInNetService>()), sceneService_(std::make_shared<ISceneNetService>()),
      backlog_(std::make_shared<TalkBacklog>()), talk_(std::make_shared<ITalkNetService>(backlog_))
{
    addNetService(host, logIn_, "");
    addNetService(host, sceneService_, "");
    addNetService(host, backlog_, "");
    logIn_->connectLogInOk([this] { loggedIn_ = true; });
    // A failure code of 0 is stored as -100 because 0 means "no answer yet" to the login wait in
    // start().
    logIn_->connectLogInFailed([this](int code) { logInCode_ = code == 0 ? -100 : code; });
    logIn_->connectRegisterOk([this] { registered_ = true; });
    // Any answer to the registration ends its wait, failed or not; start() goes on to log in
    // either way, and the login result decides.
    logIn_->connectRegisterFailed([this](int) { registered_ = true; });
    net.setScene(&scene);
    net.setService(sceneService_.get());
    // beforeScene sees each event before SceneNetEvents applies it, so an observer reads the scene
    // as it was before the event.
    sceneService_->connectEventHandler([this](unsigned id, const yake::net::NetEvent& e) {
        if (beforeScene)
            beforeScene(id, e);
        SceneNetEvents::handle(net, scene, id, e);
    });
    talk_->connectEventHandler([this](unsigned id, const yake::net::NetEvent& e) {
        switch (id) {
        case kTalkLine:
            if (onLine)
                onLine(static_cast<const s2cEvtTalkMsg&>(e));
            break;
        // The list is merged into contacts_ without clearing it first, so an entry leaves only on
        // a disconnect message.
        case kClientList: {
            const auto& m = static_cast<const s2cEvtClientListMsg&>(e);
            talkId_ = m.ownId;
            for (const auto& c : m.clients)
                contacts_[c.first] = c.second;
            break;
        }
        case kNewClient: {
            const auto& m = static_cast<const s2cEvtNewClientMsg&>(e);
            // Each new-client message repeats the own id, so talkId_ is also set when one arrives
            // before the client list.
            talkId_ = m.ownId;
            contacts_[m.clientId] = m.name;
            break;
        }
        case kClientDisconnect:
            contacts_.erase(static_cast<const s2cEvtClientDisconnectMsg&>(e).clientId);
            break;
        default:
            break;
        }
    });
}

SoakClient::~SoakClient()
{
    stop();
}

void SoakClient::openScene(int models, int parts)
{
    std::map<std::string, int> modelNames, partNames;
    // Model i sits at (10i, 0, -5i), so model 3 is at (30, 0, -15); the names m1.. and their ids
    // 1.. go to net.setNameMaps together with the part names.
    for (int i = 1; i <= models; ++i) {
        SoakScene::Model m;
        m.name = "m" + std::to_string(i);
        m.position = yake::math::Vector3(static_cast<float>(i * 10), 0, static_cast<float>(-i * 5));
        scene.models[i] = m;
        modelNames[m.name] = i;
    }
    for (int i = 1; i <= parts; ++i) {
        SurfaceTexture t;
        t.textureName = "plain.jpg";
        t.width = t.height = 1;
        // Parts take ids 501 onward, clear of the model ids as long as there are fewer than 501
        // models.
        scene.parts[500 + i] = t;
        partNames["w" + std::to_string(i)] = 500 + i;
    }
    net.setNameMaps(modelNames, partNames);
}

// Returns true as soon as done() holds after a pump, checking roughly every 300 µs; with ms of 0
// or less it pumps nothing and returns false.
bool SoakClient::pumpUntil(const std::function<bool()>& done, int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
}

bool SoakClient::start(std::string& error)
{
    if (!host.start()) {
        error = name_ + ": cannot connect to the server";
        return false;
    }
    // The talk service comes late, as the contact panel's is: the backlog
    // keeps what the login brings until then.
    addNetService(host, talk_, "");
    // The plain password is kept apart from info because the send scrambles info.password, and the
    // login below needs it again.
    const std::string password = "pw-" + name_;
    UserRegInfo info;
    info.userName = name_;
    info.password = password; // scrambled in place by the send
    info.email = name_ + "@example.org";
    sendUserRegister(info, *logIn_);
    if (!pumpUntil([this] { return registered_; }, 10000)) {
        error = name_ + ": no answer to the registration";
        return false;
    }
    int one = 1;
    if (!sendLogIn(name_, *logIn_, password, &one) ||
        !pumpUntil([this] { return (loggedIn_ && talkId_ != 0) || logInCode_ != 0; }, 10000) || !loggedIn_) {
        error = name_ + ": login failed (" + std::to_string(logInCode_) + ")";
        return false;
    }
    return true;
}

void SoakClient::join(const std::string& key)
{
    sceneService_->sendNetEvent(c2sEvtNetClientAddMsg(key, name_));
}

std::size_t SoakClient::pump()
{
    return host.drainHandedOver();
}

bool SoakClient::sendLine(int target, const std::string& text)
{
    return talk_->sendTalkEvent(c2sEvtTalkMsg(talkId_, target, text));
}

void SoakClient::stop()
{
    host.stop();
}

} // namespace collab_soak
