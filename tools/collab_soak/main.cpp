// collab_soak: starts nestiva_collab_server, then has N users (each with its
// own connection host, the real services and I3DSceneNet over a plain scene)
// share one scene for S seconds: they add, drag, turn, scale, delete and
// retexture at random, change model properties and chat in public and
// private. Then every view, and that of a late joiner, must agree, no lock
// may be left held and every chat line must have arrived exactly once.
//   collab_soak [--clients N] [--seconds S] [--address IP] [--server PATH]
//               [--seed N] [--interval-ms MS] [--fetch-ms MS] [--trace FILE]
// Prints one line
//   clients: N edits: E granted: G refused: R chat: S sent, D delivered, lost: L, diverged: V, server exit: X, server peak RSS: M MB
// and exits 0 only when L, V and X are 0. Odd users lack one model resource:
// its models wait for a fetch that arrives every --fetch-ms (250).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/corelane/logger.h"
#include "tools/collab_server/ServerProcess.h"
#include "tools/collab_soak/SoakClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using collab_soak::SoakClient;
using collab_soak::SoakScene;
using yake::math::Quaternion;
using yake::math::Vector3;

// Printed for an unknown argument or an option given without a value.
const char* const kUsage =
    "usage: collab_soak [--clients N] [--seconds S] [--address IP] [--server PATH] [--seed N] [--interval-ms MS]\n"
    "                   [--fetch-ms MS] [--trace FILE]\n";
// Every client opens the same scene of 20 models and 8 parts, so the starting ids agree across
// users.
const int kSceneModels = 20;
const int kSceneParts = 8;
// A user adds no model once its own scene.models holds this many.
const int kMaxModels = 80;
// Every user joins with this one key, so all edits land in one shared scene.
const char* const kKey = "soak_room::secret";
// "plant.mesh" is missing for odd users: their models wait for the fetch.
const std::vector<std::string> kResources = {"sofa.mesh", "chair.mesh", "table.mesh", "lamp.mesh", "plant.mesh"};
// Includes an empty name and a non-ASCII name, so retexturing carries those through the server
// too.
const std::vector<std::string> kTextures = {"oak.jpg", "brick.png", "tile_2.jpg", "壁纸.jpg", ""};

// Looks for the server in the folder this program was run from: "build/bin/collab_soak" gives
// "build/bin/nestiva_collab_server", a bare name gives "./nestiva_collab_server".
std::string serverBesideMe(const char* argv0)
{
    std::string self = argv0;
    auto slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/nestiva_collab_server";
}

// --trace FILE: every user's lock steps and scene events, for a divergence.
std::ofstream* gTrace = nullptr;

// A model with no net id shows as net 0; the record and position parts appear only when they
// exist.
std::string recordText(SoakClient& c, int local)
{
    int net = 0;
    c.net.netIdOf(local, net);
    std::string s = "local " + std::to_string(local) + " net " + std::to_string(net);
    if (const ModelNetRecord* r = c.net.record(local))
        s += " state " + std::to_string(r->state) + (r->awaitingResult ? " awaiting" : "") + (r->moved ? " moved" : "") +
             (r->rotated ? " rotated" : "") + (r->inOperation ? " in-operation" : "") +
             (r->unlockPending ? " unlock-pending" : "");
    if (c.scene.hasModel(local)) {
        const Vector3 p = c.scene.getModelPosition(local);
        s += " at " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
    }
    return s;
}

void trace(SoakClient& c, const std::string& what, int local)
{
    if (gTrace)
        *gTrace << c.name() << ' ' << what << ": " << recordText(c, local) << '\n';
}

// edits counts actions started; granted and refused count the lock answers every client sees; sent
// and delivered count chat lines. Tags are counted per receiver so losses and duplicates can be
// told apart.
struct Counters {
    long edits = 0, granted = 0, refused = 0, sent = 0, delivered = 0;
    // (receiver talk id, line tag) → expected and received counts.
    std::map<std::pair<int, std::string>, int> expected, received;
};

// id -1 means no drag is running; steps counts the moves or turns still to send, next when the
// next one is due.
struct Drag {
    int id = -1;
    int steps = 0;
    bool turn = false;
    Clock::time_point next;
};

// Each user has its own random engine, so its choices do not depend on how the others' draws
// interleave.
struct Agent {
    std::unique_ptr<SoakClient> client;
    std::mt19937 random;
    Clock::time_point nextAction;
    Drag drag;
    long lineSeq = 0;
};

/// What one user sees: models and surfaces by net id.
struct View {
    struct Model {
        std::string name;
        Vector3 position;
        Quaternion orientation;
        float scale = 1;
        bool shadow = true, isStatic = false;
        bool fetched = false; // placed late: a property change meanwhile has no place to wait
        std::string record;   // the lock record, for the report
    };
    std::map<int, Model> models;
    std::map<int, collab::SurfaceTexture> surfaces;
    int unmapped = 0;    // models here without a net id
    int stuckLocks = 0;  // records still held, requested or held elsewhere
    int waiting = 0;     // placements still waiting for their resource
};

// Keys everything by net id, since collaborators' models get different local ids in each user's
// scene; items with no net id are only counted. Records in Held, Requested or HeldElsewhere count
// as stuck locks, and pending entries not marked removed as waiting.
View viewOf(SoakClient& c)
{
    View v;
    for (const auto& m : c.scene.models) {
        int net = 0;
        if (!c.net.netIdOf(m.first, net)) {
            ++v.unmapped;
            continue;
        }
        View::Model vm;
        // Uploaded models go by node name here, by resource name elsewhere.
        vm.name = m.second.name;
        vm.position = m.second.position;
        vm.orientation = m.second.orientation;
        vm.scale = m.second.scale;
        vm.shadow = m.second.shadow;
        vm.isStatic = m.second.isStatic;
        vm.fetched = c.scene.fetched.count(net) != 0;
        if (const ModelNetRecord* r = c.net.record(m.first))
            vm.record = "state " + std::to_string(r->state) + (r->awaitingResult ? " awaiting" : "") +
                        (r->moved ? " moved" : "") + (r->inOperation ? " in-operation" : "") +
                        (r->unlockPending ? " unlock-pending" : "");
        v.models[net] = vm;
        if (const ModelNetRecord* r = c.net.record(m.first))
            if (r->state == ModelNetRecord::Held || r->state == ModelNetRecord::Requested ||
                r->state == ModelNetRecord::HeldElsewhere)
                ++v.stuckLocks;
    }
    for (const auto& p : c.scene.parts) {
        int net = 0;
        if (c.net.netIdOf(p.first, net))
            v.surfaces[net] = p.second;
        else
            ++v.unmapped;
    }
    for (const auto& p : c.scene.pending)
        if (!p.second.removed)
            ++v.waiting;
    return v;
}

bool near(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}

bool sameTexture(const collab::SurfaceTexture& a, const collab::SurfaceTexture& b)
{
    return a.textureName == b.textureName && a.width == b.width && a.height == b.height && a.rotation == b.rotation &&
           a.offsetU == b.offsetU && a.offsetV == b.offsetV;
}

// Orientations match when |q·q'| is within 1e-3 of 1, since q and -q are the same rotation.
bool samePose(const View::Model& a, const View::Model& b)
{
    const float t = 1e-4f;
    return near(a.position.x, b.position.x, t) && near(a.position.y, b.position.y, t) &&
           near(a.position.z, b.position.z, t) && std::fabs(std::fabs(a.orientation.dot(b.orientation)) - 1) < 1e-3f &&
           near(a.scale, b.scale, t);
}

std::string describe(const View::Model& m)
{
    std::ostringstream s;
    s << m.name << " at (" << m.position.x << ", " << m.position.y << ", " << m.position.z << ") q(" << m.orientation.w
      << ", " << m.orientation.x << ", " << m.orientation.y << ", " << m.orientation.z << ") scale " << m.scale
      << " shadow " << m.shadow << " static " << m.isStatic;
    if (!m.record.empty())
        s << " [" << m.record << "]";
    return s.str();
}

/// The differences between two views, written to stderr (at most a few);
/// `flags` compares the property flags too (a late joiner cannot know them).
int differences(const View& ref, const View& v, const std::string& who, bool flags)
{
    int n = 0;
    auto report = [&](const std::string& what) {
        if (++n <= 5)
            std::cerr << "collab_soak: " << who << ": " << what << '\n';
    };
    for (const auto& m : ref.models) {
        auto it = v.models.find(m.first);
        if (it == v.models.end())
            report("model " + std::to_string(m.first) + " missing (" + describe(m.second) + ")");
        else if (!samePose(m.second, it->second) ||
                 (flags && !m.second.fetched && !it->second.fetched &&
                  (m.second.shadow != it->second.shadow || m.second.isStatic != it->second.isStatic)))
            report("model " + std::to_string(m.first) + ": " + describe(it->second) + " where the first user has " +
                   describe(m.second));
    }
    for (const auto& m : v.models)
        if (!ref.models.count(m.first))
            report("model " + std::to_string(m.first) + " the first user does not have (" + describe(m.second) + ")");
    for (const auto& s : ref.surfaces) {
        auto it = v.surfaces.find(s.first);
        if (it == v.surfaces.end() || !sameTexture(it->second, s.second))
            report("surface " + std::to_string(s.first) + ": '" +
                   (it == v.surfaces.end() ? std::string("(none)") : it->second.textureName) +
                   "' where the first user has '" + s.second.textureName + "'");
    }
    if (v.unmapped)
        report(std::to_string(v.unmapped) + " models or parts without a net id");
    if (v.stuckLocks)
        report(std::to_string(v.stuckLocks) + " locks still held or requested");
    if (v.waiting)
        report(std::to_string(v.waiting) + " models still waiting for their resource");
    return n;
}

// Only models with a net id are offered for editing, so a freshly added model is left out until it
// has one.
std::vector<int> editableModels(SoakClient& c)
{
    std::vector<int> ids;
    for (const auto& m : c.scene.models) {
        int net = 0;
        if (c.net.netIdOf(m.first, net))
            ids.push_back(m.first);
    }
    return ids;
}

float uniform(std::mt19937& r, float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(r);
}

void step(Agent& a)
{
    SoakClient& c = *a.client;
    const int id = a.drag.id;
    // The interaction stops moving a model it may no longer edit.
    if (!c.scene.hasModel(id) || c.net.checkEditable(id) == -1) {
        const int r = c.net.finishDrag(id);
        trace(c, "drag stopped, finish " + std::to_string(r), id);
        a.drag.id = -1;
        return;
    }
    if (a.drag.turn) {
        // Each turn step is a random angle of up to 0.5 either way about the vertical axis,
        // applied locally and then sent as the same delta.
        const Quaternion q = Quaternion::fromAngleAxis(uniform(a.random, -0.5f, 0.5f), Vector3(0, 1, 0));
        c.scene.rotateModel(id, q);
        c.net.sendRotate(id, false, q);
    } else {
        Vector3 p = c.scene.getModelPosition(id);
        // Positions stay in a box, x and z within ±3000 and y from 0 to 200: at x = 2990 a step of
        // +30 stops at 3000.
        p.x = std::max(-3000.0f, std::min(3000.0f, p.x + uniform(a.random, -40, 40)));
        p.z = std::max(-3000.0f, std::min(3000.0f, p.z + uniform(a.random, -40, 40)));
        p.y = std::max(0.0f, std::min(200.0f, p.y + uniform(a.random, -5, 5)));
        c.scene.setModelPosition(id, p);
        c.net.sendMove(id, false);
    }
    trace(c, a.drag.turn ? "turn step" : "move step", id);
    if (--a.drag.steps <= 0) {
        const int r = c.net.finishDrag(id);
        trace(c, "drag end, finish " + std::to_string(r), id);
        a.drag.id = -1;
    } else {
        // The next step is due 5 to 29 ms later.
        a.drag.next = Clock::now() + std::chrono::milliseconds(5 + a.random() % 25);
    }
}

void act(Agent& a, Counters& n, int parts)
{
    SoakClient& c = *a.client;
    I3DSceneNet& net = c.net;
    SoakScene& scene = c.scene;
    const std::vector<int> ids = editableModels(c);
    // The roll splits the actions: below 30 drag (30%), 30–39 scale (10%), 40–46 delete (7%),
    // 47–59 add (13%), 60–71 retexture (12%), 72–76 properties (5%), the rest chat (23%).
    const int roll = static_cast<int>(a.random() % 100);
    const int id = ids.empty() ? -1 : ids[a.random() % ids.size()];
    if (roll < 30) {
        if (id < 0)
            return;
        const int taken = net.tryLock(id);
        trace(c, "drag start, tryLock " + std::to_string(taken), id);
        // Only -1 gives up; any other answer starts the drag, whose steps check editability
        // themselves.
        if (taken == -1)
            return;
        ++n.edits;
        a.drag.id = id;
        // 1 to 5 steps, and about a third of drags turn instead of moving.
        a.drag.steps = 1 + static_cast<int>(a.random() % 5);
        a.drag.turn = a.random() % 3 == 0;
        a.drag.next = Clock::now() + std::chrono::milliseconds(5 + a.random() % 25);
    } else if (roll < 40) {
        if (id < 0)
            return;
        float factor = uniform(a.random, 0.8f, 1.25f);
        const float s = scene.getModelScale(id);
        // Keeps the scale between 0.05 and 20 by inverting a factor that would leave that range:
        // at scale 18 a factor of 1.2 would give 21.6, so 1/1.2 is used, giving 15.
        if (s * factor > 20 || s * factor < 0.05f)
            factor = 1 / factor;
        ++n.edits;
        net.sendScale(id, factor);
        trace(c, "scale", id);
    } else if (roll < 47) {
        // Deletes only while the user sees at least 15 editable models, so random deletes do not
        // drain the scene.
        if (id < 0 || ids.size() < 15)
            return;
        ++n.edits;
        // Lock, remove and release are sent back to back, without waiting for the lock's answer.
        net.requestLock(id);
        net.sendRemove(id);
        net.releaseLock(id);
        trace(c, "delete", id);
    } else if (roll < 60) {
        if (static_cast<int>(scene.models.size()) >= kMaxModels)
            return;
        SoakScene::Model m;
        m.name = kResources[a.random() % kResources.size()];
        // So a user without plant.mesh never adds one.
        if (!scene.hasResource(m.name))
            return; // a model is only dropped from the own library
        m.position = Vector3(uniform(a.random, -500, 500), 0, uniform(a.random, -500, 500));
        m.orientation = Quaternion::fromAngleAxis(uniform(a.random, -3, 3), Vector3(0, 1, 0));
        // The local id comes from the counter placeNetModel uses, so it cannot collide with
        // collaborators' models.
        const int local = scene.nextLocalId++;
        scene.models[local] = m;
        ++n.edits;
        net.sendAdd(local, m.name);
    } else if (roll < 72) {
        // Parts are ids 501 to 500 + parts, as openScene made them.
        const int part = 500 + 1 + static_cast<int>(a.random() % static_cast<unsigned>(parts));
        collab::SurfaceTexture t;
        t.textureName = kTextures[a.random() % kTextures.size()];
        t.width = uniform(a.random, 0.2f, 3);
        t.height = uniform(a.random, 0.2f, 3);
        t.rotation = uniform(a.random, -180, 180);
        t.offsetU = uniform(a.random, -1, 1);
        t.offsetV = uniform(a.random, -1, 1);
        ++n.edits;
        scene.setPartTexture(part, t);
        // The texture is set locally first, then sent.
        net.sendModelTextureChange(part, t.textureName, t.width, t.height, t.rotation, t.offsetU, t.offsetV);
    } else if (roll < 77) {
        if (id < 0)
            return;
        ++n.edits;
        net.requestLock(id);
        net.sendProperties(id, a.random() % 2 == 0, a.random() % 2 == 0);
        net.releaseLock(id);
        trace(c, "properties", id);
    } else {
        const auto& contacts = c.contacts();
        if (contacts.empty())
            return;
        int target = -1;
        // Half the lines go to one random contact; the others are public (target -1).
        if (a.random() % 2) {
            auto it = contacts.begin();
            std::advance(it, static_cast<long>(a.random() % contacts.size()));
            target = it->first;
        }
        // The tag, such as "u7#12", is the text up to the first space; the receiver cuts the same
        // prefix, so sender id and sequence number name each line.
        const std::string tag = "u" + std::to_string(c.talkId()) + "#" + std::to_string(++a.lineSeq);
        std::string text = tag + " ";
        // 0 to 299 random letters, and a quarter of the lines get a non-ASCII tail, so long and
        // multibyte text travels too.
        const int length = static_cast<int>(a.random() % 300);
        for (int i = 0; i < length; ++i)
            text += static_cast<char>('a' + a.random() % 26);
        if (a.random() % 4 == 0)
            text += " 你好，一起布置客厅吧";
        if (!c.sendLine(target, text))
            return;
        ++n.sent;
        // A public line is expected once at each contact known when it was sent; a private line
        // once at its target.
        if (target == -1) {
            for (const auto& other : contacts)
                ++n.expected[{other.first, tag}];
        } else {
            ++n.expected[{target, tag}];
        }
    }
}

// Turns a wait status into one number: the exit code, 128 plus the signal for a signalled process
// (SIGKILL gives 137), and -1 for a kill by stop or any other status.
int exitCode(int status)
{
    if (status == -1)
        return -1; // had to be killed
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    int clients = 50;
    int seconds = 60;
    int intervalMs = 100;
    int fetchMs = 250;
    unsigned seed = 1;
    std::string address = "127.0.0.5";
    std::string program = serverBesideMe(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        // atoi gives 0 for text that is not a number, which the range check below rejects for
        // clients, seconds and interval; fetch-ms is raised to at least 1.
        if (a == "--clients" && hasValue)
            clients = std::atoi(argv[++i]);
        else if (a == "--seconds" && hasValue)
            seconds = std::atoi(argv[++i]);
        else if (a == "--interval-ms" && hasValue)
            intervalMs = std::atoi(argv[++i]);
        else if (a == "--fetch-ms" && hasValue)
            fetchMs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seed" && hasValue)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--address" && hasValue)
            address = argv[++i];
        else if (a == "--server" && hasValue)
            program = argv[++i];
        else if (a == "--trace" && hasValue)
            gTrace = new std::ofstream(argv[++i]);
        else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (clients < 2 || clients > 400 || seconds < 1 || seconds > 3600 || intervalMs < 1) {
        std::cerr << "collab_soak: 2 to 400 clients, 1 to 3600 seconds, an interval of at least 1 ms\n" << kUsage;
        return 2;
    }
    // Only warnings and above are logged, so the clients' routine lines do not flood the output.
    yake::logging::logger::instance().setThreshold(yake::logging::level_warning);

    // mkdtemp fills in the X's of this writable array in place and creates the folder under that
    // name.
    char tmpl[] = "/tmp/nestiva_soak_XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) {
        std::cerr << "collab_soak: no temporary folder\n";
        return 1;
    }
    const std::string data = made;
    collab_server::ServerProcess server;
    // All users register from one address: the account limit per address is lifted.
    if (!server.start(program, {"--address", address, "--data", data, "--accounts-per-hour", "1000000"}, 10000,
                      true)) {
        std::cerr << "collab_soak: the server did not start (" << program << ")\n" << server.output();
        std::filesystem::remove_all(data);
        return 1;
    }

    Counters n;
    std::vector<Agent> agents;
    // The callbacks keep a raw pointer: the SoakClient stays where it is while its unique_ptr
    // moves into the Agent, and n outlives every client.
    auto makeClient = [&](const std::string& name, int index) {
        auto c = std::make_unique<SoakClient>(address, name);
        c->openScene(kSceneModels, kSceneParts);
        for (std::size_t r = 0; r < kResources.size(); ++r)
            if (r + 1 < kResources.size() || index % 2 == 0)
                c->scene.library.insert(kResources[r]);
        SoakClient* raw = c.get();
        c->beforeScene = [&n, raw](unsigned id, const yake::net::NetEvent& e) {
            // Lock answers are counted here, before the scene handles them, whether or not tracing
            // is on.
            if (id == collab::kLockResult)
                ++(static_cast<const collab::LockMsg&>(e).lock ? n.granted : n.refused);
            if (!gTrace)
                return;
            int netId = -1;
            std::string what = "event " + std::to_string(id);
            // Finds the net id of lock, move, rotate, scale and remove events so the model's local
            // state can be traced; other events are not traced.
            if (const auto* m = dynamic_cast<const collab::LockMsg*>(&e)) {
                netId = m->netId;
                what += std::string(m->lock ? " on" : " off") + " from " + std::to_string(m->clientId);
            } else if (const auto* mv = dynamic_cast<const collab::MoveModelMsg*>(&e)) {
                netId = mv->netId;
                what += " to " + std::to_string(mv->to.x) + "," + std::to_string(mv->to.y) + "," + std::to_string(mv->to.z);
            } else if (const auto* ro = dynamic_cast<const collab::RotateModelMsg*>(&e)) {
                netId = ro->netId;
            } else if (const auto* sc = dynamic_cast<const collab::ScaleModelMsg*>(&e)) {
                netId = sc->netId;
            } else if (const auto* rm = dynamic_cast<const collab::RemoveModelMsg*>(&e)) {
                netId = rm->netId;
            }
            int local = -1;
            if (netId >= 0 && raw->net.localIdOf(netId, local))
                trace(*raw, what, local);
        };
        c->onLine = [&n, raw](const collab::s2cEvtTalkMsg& m) {
            ++n.delivered;
            // Keys by the receiver's talk id and the tag, matching the expected counts the sender
            // fills in.
            ++n.received[{raw->talkId(), m.text.substr(0, m.text.find(' '))}];
        };
        return c;
    };
    // Returns how many events ran in total, which the wind-down uses to tell quiet from busy.
    auto pumpAll = [&](std::vector<Agent>& list) {
        std::size_t ran = 0;
        for (auto& a : list)
            ran += a.client->pump();
        return ran;
    };
    std::string error;
    for (int i = 0; i < clients; ++i) {
        Agent a;
        a.client = makeClient("soak" + std::to_string(i + 1), i);
        // Seeds differ per user but follow --seed: seed 1 gives the users 7919, 7920, and so on.
        a.random.seed(seed * 7919u + static_cast<unsigned>(i));
        if (!a.client->start(error)) {
            std::cerr << "collab_soak: " << error << '\n';
            return 1;
        }
        agents.push_back(std::move(a));
    }
    // The first user uploads the scene, then everybody joins.
    agents[0].client->join(kKey);
    for (auto& a : agents)
        if (&a != &agents[0])
            a.client->join(kKey);
    auto allActive = [&] {
        for (auto& a : agents)
            if (!a.client->net.isActive())
                return false;
        return true;
    };
    const auto joinDeadline = Clock::now() + std::chrono::seconds(20);
    // Pumps every user until each net layer reports active, for up to 20 s.
    while (!allActive() && Clock::now() < joinDeadline) {
        pumpAll(agents);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!allActive()) {
        std::cerr << "collab_soak: not every user joined the scene\n";
        return 1;
    }

    // The run: each user acts at random intervals; drags take a few steps.
    std::exponential_distribution<double> pause(1.0 / intervalMs);
    const auto start = Clock::now();
    for (auto& a : agents)
        a.nextAction = start + std::chrono::milliseconds(static_cast<long>(pause(a.random)));
    const auto end = start + std::chrono::seconds(seconds);
    auto lastFetch = start;
    while (Clock::now() < end) {
        pumpAll(agents);
        const auto now = Clock::now();
        for (auto& a : agents) {
            // A running drag takes the user's turn: no new action starts until it ends.
            if (a.drag.id != -1) {
                if (now >= a.drag.next)
                    step(a);
            } else if (now >= a.nextAction) {
                act(a, n, kSceneParts);
                // Microseconds times 1000 keep pauses shorter than a millisecond, which the first
                // pause, in whole milliseconds, loses.
                a.nextAction = now + std::chrono::microseconds(static_cast<long>(1000 * pause(a.random)));
            }
        }
        // Every fetchMs all users' waiting placements arrive together.
        if (now - lastFetch > std::chrono::milliseconds(fetchMs)) {
            for (auto& a : agents)
                a.client->scene.arrive();
            lastFetch = now;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }

    // Wind down: drags end, answers and lines come in until all is quiet.
    for (auto& a : agents)
        if (a.drag.id != -1) {
            // Drags still running are finished here, so none is left open when the checks run.
            a.client->net.finishDrag(a.drag.id);
            a.drag.id = -1;
        }
    // Settled when no user has a model whose record awaits a result or that lacks a net id.
    auto settled = [&] {
        for (auto& a : agents) {
            SoakClient& c = *a.client;
            for (const auto& m : c.scene.models) {
                int net = 0;
                const ModelNetRecord* r = c.net.record(m.first);
                if ((r && r->awaitingResult) || !c.net.netIdOf(m.first, net))
                    return false;
            }
        }
        return true;
    };
    auto quietSince = Clock::now();
    const auto windDeadline = Clock::now() + std::chrono::seconds(30);
    // Ends after a second with no events and a settled state, or after 30 s; arrive() runs each
    // turn so placements queued late are made.
    while (Clock::now() < windDeadline) {
        if (pumpAll(agents) > 0)
            quietSince = Clock::now();
        for (auto& a : agents)
            a.client->scene.arrive();
        if (Clock::now() - quietSince > std::chrono::milliseconds(1000) && settled())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // A late joiner gets the shared state from the server.
    int diverged = 0;
    {
        Agent late;
        // Index 1 makes the late joiner lack plant.mesh too, so its placements go through the
        // fetch path.
        late.client = makeClient("soak_late", 1); // misses "plant.mesh" too
        if (!late.client->start(error)) {
            std::cerr << "collab_soak: " << error << '\n';
            ++diverged;
        } else {
            late.client->join(kKey);
            std::vector<Agent> everybody;
            everybody.push_back(std::move(late));
            const auto lateDeadline = Clock::now() + std::chrono::seconds(20);
            auto lateQuiet = Clock::now();
            while (Clock::now() < lateDeadline) {
                // The earlier users keep pumping, so what the late join sends them is handled
                // while waiting.
                if (pumpAll(everybody) + pumpAll(agents) > 0)
                    lateQuiet = Clock::now();
                everybody[0].client->scene.arrive();
                if (everybody[0].client->net.isActive() && Clock::now() - lateQuiet > std::chrono::milliseconds(500))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The first user's view, taken after the late join quiets down, is the reference for
            // everybody.
            const View ref = viewOf(*agents[0].client);
            if (!everybody[0].client->net.isActive()) {
                std::cerr << "collab_soak: the late joiner got no scene state\n";
                ++diverged;
            } else if (differences(ref, viewOf(*everybody[0].client), "late joiner", false) > 0) {
                ++diverged;
            }
            // Each user that differs counts once, however many differences it has.
            for (std::size_t i = 0; i < agents.size(); ++i)
                if (differences(ref, viewOf(*agents[i].client), agents[i].client->name(), true) > 0)
                    ++diverged;
            everybody[0].client->stop();
        }
    }

    long lost = 0;
    for (const auto& e : n.expected) {
        auto it = n.received.find(e.first);
        const int got = it == n.received.end() ? 0 : it->second;
        if (got != e.second) {
            // Missing and extra copies both count: a line expected once and received twice adds 1,
            // as does a line never received.
            lost += std::labs(e.second - got);
            if (lost <= 5)
                std::cerr << "collab_soak: line " << e.first.second << " to " << e.first.first << " arrived " << got
                          << " times\n";
        }
    }
    // A tag received by someone it was never sent to counts every copy as lost.
    for (const auto& r : n.received)
        if (!n.expected.count(r.first)) {
            lost += r.second;
            std::cerr << "collab_soak: line " << r.first.second << " reached " << r.first.first << " unasked\n";
        }

    for (auto& a : agents)
        a.client->stop();
    const int status = server.stop(10000);
    const int serverExit = exitCode(status);
    rusage usage{};
    // RUSAGE_CHILDREN covers children already waited for, here the stopped server; ru_maxrss is
    // taken as KiB, and adding 512 rounds to the nearest MB, so 1536 KiB prints 2.
    getrusage(RUSAGE_CHILDREN, &usage);
    std::filesystem::remove_all(data);

    std::cout << "clients: " << clients << " edits: " << n.edits << " granted: " << n.granted
              << " refused: " << n.refused << " chat: " << n.sent << " sent, " << n.delivered
              << " delivered, lost: " << lost << ", diverged: " << diverged << ", server exit: " << serverExit
              << ", server peak RSS: " << (usage.ru_maxrss + 512) / 1024 << " MB" << std::endl;
    // Success needs no lost lines, no diverged view and a server exit code of 0.
    return lost == 0 && diverged == 0 && serverExit == 0 ? 0 : 1;
}
