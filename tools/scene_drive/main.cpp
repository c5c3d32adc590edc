// scene_drive WORKFOLDER PLAN.txt SCRIPT OUTDIR
// Opens the plan PLAN.txt of WORKFOLDER, builds its house into the 3D scene
// (the view then looks at the house from the free view's place), runs the 3D
// view's interaction on an offscreen 1000x659 view (needs an X display; no
// server) and plays SCRIPT,
// one step a line ('#' starts a comment):
//   drop RESOURCE X Y             a library resource dropped, placed and released at X Y
//   press|move|release L|R X Y [KEY...]   mouse with keys held (R H V F G CTRL W A S D UP ...)
//   wheel DELTA X Y
//   key KEY MS                    a key held MS milliseconds (the roam walk steps every 15 ms)
//   view free|top|roam
//   shot NAME                     OUTDIR/NAME.png
// After each step it prints
//   step N: view V selected S drag D context C pos X Y Z contacts K markers M shadow on|off eye X Y Z fov F
// Exit 0 done, 1 unreadable plan, script or resource (line on stderr), 2 bad arguments.

#include "app/WalkStep.h"
#include "input/HeldKeys.h"
#include "input/InputCollector.h"
#include "input/VirtualKeys.h"
#include "plan2d/PlanModel.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/win/RegularFile.h"
#include "resource_library/ResourceMag.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSession.h"
#include "scene3d/interaction/ICursorPort.h"
#include "scene3d/shadow/SceneNodeShadow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kView3D = IInputMsg::VIEW_3D;
constexpr int kWidth = 1000, kHeight = 659;

int usage()
{
    std::fprintf(stderr, "usage: scene_drive WORKFOLDER PLAN.txt SCRIPT OUTDIR\n");
    return 2;
}

std::string absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char* cwd = realpath(".", nullptr);
    std::string out = cwd ? std::string(cwd) + "/" + path : path;
    std::free(cwd);
    return out;
}

// No screen cursor offscreen: the cursor stays where it is put.
class ScriptCursor : public ICursorPort
{
public:
    void captureMouse() override {}
    void releaseMouse() override {}
    Point cursorPos() const override { return at; }
    void setCursorPos(const Point& p) override { at = p; }
    void showCursor(bool) override {}
    Point at{500, 330};
};

int keyCode(const std::string& name)
{
    static const std::map<std::string, int> named = {
        {"CTRL", vk::CONTROL}, {"SHIFT", vk::SHIFT}, {"UP", vk::UP}, {"DOWN", vk::DOWN},
        {"LEFT", vk::LEFT},    {"RIGHT", vk::RIGHT}};
    auto it = named.find(name);
    if (it != named.end())
        return it->second;
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return name[0];
    return -1;
}

bool parseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < -100000 || v > 100000)
        return false;
    value = static_cast<int>(v);
    return true;
}

class Driver
{
public:
    Driver(ISceneMag& scenes, const std::string& outDir) : scenes_(scenes), scene_(scenes.get3DScene()), outDir_(outDir)
    {
        InputCollector::instance().setSink(&scenes_);
        scene_.setCursorPort(&cursor_);
        shadow_.attach(scene_);
        scenes_.setRoamWalkHook([this] { walk(); });
    }
    ~Driver()
    {
        shadow_.detach();
        scene_.setCursorPort(nullptr);
        InputCollector::instance().setSink(nullptr);
    }

    // One script line; false with a reason for a line that cannot be played.
    bool play(const std::vector<std::string>& w, std::string& error)
    {
        const std::string& verb = w[0];
        int x = 0, y = 0;
        if (verb == "press" || verb == "move" || verb == "release") {
            if (w.size() < 4 || (w[1] != "L" && w[1] != "R") || !parseInt(w[2], x) || !parseInt(w[3], y))
                return fail(error, "expected " + verb + " L|R X Y [KEY...]");
            std::vector<int> keys;
            for (std::size_t i = 4; i < w.size(); ++i) {
                const int k = keyCode(w[i]);
                if (k < 0)
                    return fail(error, "unknown key " + w[i]);
                keys.push_back(k);
            }
            mouse(verb, w[1] == "L" ? 0 : 2, x, y, keys);
        } else if (verb == "drop") {
            if (w.size() != 4 || !parseInt(w[2], x) || !parseInt(w[3], y))
                return fail(error, "expected drop RESOURCE X Y");
            ResourceMag* library = ResourceMag::Instance();
            if (!library || !library->registry().hasResource(w[1]))
                return fail(error, "no resource " + w[1] + " in the library");
            drop(w[1], x, y);
        } else if (verb == "wheel") {
            int delta = 0;
            if (w.size() != 4 || !parseInt(w[1], delta) || !parseInt(w[2], x) || !parseInt(w[3], y))
                return fail(error, "expected wheel DELTA X Y");
            InputCollector::instance().onMouseMove(0, y, kView3D, x);
            InputCollector::instance().onMouseWheel(delta, kView3D);
        } else if (verb == "key") {
            int ms = 0;
            const int k = w.size() == 3 ? keyCode(w[1]) : -1;
            if (k < 0 || !parseInt(w[2], ms) || ms < 0)
                return fail(error, "expected key KEY MS");
            key(k, ms);
        } else if (verb == "view") {
            if (w.size() != 2 || (w[1] != "free" && w[1] != "top" && w[1] != "roam"))
                return fail(error, "expected view free|top|roam");
            scene_.endHeldInput();
            if (w[1] == "free")
                scene_.setFreeView();
            else if (w[1] == "top")
                scene_.setTopView();
            else
                scene_.setRoamView();
        } else if (verb == "shot") {
            if (w.size() != 2 || w[1].find('/') != std::string::npos)
                return fail(error, "expected shot NAME");
            scene_.renderFrame();
            const std::string path = outDir_ + "/" + w[1] + ".png";
            if (!scene_.getWorld()->writeContentsToFile(path))
                return fail(error, path + ": not written");
        } else {
            return fail(error, "unknown step " + verb);
        }
        return true;
    }

    void report(int step)
    {
        int id = scene_.dragModel >= 0 ? scene_.dragModel : scene_.selectedModel;
        if (id < 0)
            id = scene_.placedModelId >= 0 ? scene_.placedModelId : scene_.contextModel;
        yake::math::Vector3 pos;
        scene_.getModelPosition(id, pos);
        int markers = 0;
        for (auto* m : scene_.collisionMarkers())
            markers += m->isVisible() ? 1 : 0;
        yake::graphics::ICamera* camera = scene_.getCamera();
        const yake::math::Vector3 eye = camera ? camera->getPosition() : yake::math::Vector3();
        const float fov = camera ? camera->getFOVy() * 180.0f / 3.1415926f : 0.0f;
        const char* views[] = {"free", "top", "roam", "?", "wallcut"};
        const int v = scene_.viewMode >= 0 && scene_.viewMode <= 4 ? scene_.viewMode : 3;
        std::printf("step %d: view %s selected %d drag %d context %d pos %.3f %.3f %.3f contacts %d markers %d "
                    "shadow %s eye %.3f %.3f %.3f fov %.3f\n",
                    step, views[v], scene_.selectedModel, scene_.dragModel, scene_.contextModel, pos.x, pos.y, pos.z,
                    scene_.lastContactCount(), markers, shadow_.isShown() ? "on" : "off", eye.x, eye.y, eye.z, fov);
        std::fflush(stdout);
    }

private:
    static bool fail(std::string& error, const std::string& why)
    {
        error = why;
        return false;
    }

    void holdKeys(const std::vector<int>& keys, bool down)
    {
        for (int k : keys) {
            if (down) {
                HeldKeys::instance().press(k);
                InputCollector::instance().onKeyDown(k, kView3D);
            } else {
                InputCollector::instance().onKeyUp(k);
                HeldKeys::instance().release(k);
            }
        }
    }

    void mouse(const std::string& verb, int button, int x, int y, const std::vector<int>& keys)
    {
        InputCollector& input = InputCollector::instance();
        holdKeys(keys, true);
        cursor_.at = {x, y};
        if (verb == "press")
            input.onButtonDown(x, y, kView3D, button);
        else if (verb == "move")
            input.onMouseMove(button == 0 ? vk::MK_LBUTTON : vk::MK_RBUTTON, y, kView3D, x);
        else
            input.onButtonUp(x, y, kView3D, button);
        holdKeys(keys, false);
    }

    // The library panel's drag: the button is held from the panel, the
    // model follows to X Y and is released there.
    void drop(const std::string& resource, int x, int y)
    {
        InputCollector& input = InputCollector::instance();
        scenes_.dropResourceName = resource;
        scenes_.dropState = ISceneMag::DROP_PENDING;
        input.onButtonDown(x, y, kView3D, 0);
        scene_.leftHeld = true;
        input.onMouseMove(vk::MK_LBUTTON, y, kView3D, x);
        input.onMouseMove(vk::MK_LBUTTON, y + 1, kView3D, x);
        input.onMouseMove(vk::MK_LBUTTON, y, kView3D, x);
        input.onButtonUp(x, y, kView3D, 0);
    }

    // A walk key held for walkMs_: the walk loop's steps every 15 ms, each
    // rendering, until the key is let go.
    void key(int code, int ms)
    {
        walkMs_ = ms;
        HeldKeys::instance().press(code);
        InputCollector::instance().onKeyDown(code, kView3D);
        InputCollector::instance().onKeyUp(code);
        HeldKeys::instance().release(code);
        if (scene_.walking) // the loop did not run (no roam view)
            scene_.walking = false;
    }

    void walk()
    {
        scene_.walkLoopRunning = true;
        for (int t = 0; scene_.walking; t += 15) {
            if (t >= walkMs_)
                HeldKeys::instance().clear();
            double dx = 0, dz = 0;
            if (!WalkStep::compute([](int k) { return HeldKeys::instance().isDown(k); }, 1.0, dx, dz)) {
                scene_.walking = false;
                break;
            }
            scene_.walkStepActive = true;
            scene_.moveCamera(dx, dz);
            scene_.walkStepActive = false;
        }
        scene_.walkLoopRunning = false;
    }

    ISceneMag& scenes_;
    I3DScene& scene_;
    std::string outDir_;
    ScriptCursor cursor_;
    SceneNodeShadow shadow_;
    int walkMs_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return usage();
    const std::string script = absolute(argv[3]);
    const std::string outDir = absolute(argv[4]);
    std::string text, error;
    if (!win::readWholeFile(script, text, error)) {
        std::fprintf(stderr, "scene_drive: %s: %s\n", script.c_str(), error.c_str());
        return 1;
    }
    SceneSession session;
    if (!session.start(argv[1], GraphicsStart{"WrapOgre", "", "offscreen", kWidth, kHeight}, error)) {
        std::fprintf(stderr, "scene_drive: %s\n", error.c_str());
        return 1;
    }
    ISceneMag& scenes = session.scenes();
    if (!scenes.openPlanFile(argv[2])) {
        std::fprintf(stderr, "scene_drive: %s: the plan cannot be read\n", argv[2]);
        return 1;
    }
    // The house of the plan, looked at from where the free view puts the camera.
    PlanModel plan;
    if (scenes.get2DScene().document().planForHouse(plan))
        scenes.get3DScene().buildHouseFromPlan(plan);
    scenes.get3DScene().setFreeView();
    Driver driver(scenes, outDir);
    std::istringstream lines(text);
    std::string line;
    int step = 0, lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        if (!driver.play(w, error)) {
            std::fprintf(stderr, "scene_drive: %s:%d: %s\n", script.c_str(), lineNumber, error.c_str());
            return 1;
        }
        driver.report(++step);
    }
    return 0;
}
