#pragma once

#include "input/InputSink.h"
#include "bus/MessageData.h"
#include "bus/Singleton.h"

#include <functional>

#include <boost/signals2/connection.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

class I2DScene;
class PlanModel;
class I3DScene;
class IViewWindow;
class SceneNetPort;
namespace yake { namespace net { class NetEvent; } }
namespace collab { class ISceneNetService; }
namespace yake { namespace graphics { class ISceneNode; } }

// The scene manager: holder of the plan scene and the 3D scene. Every input
// message of the views comes here, completes a drop from the library panel
// and goes to the scene of its view. It opens and saves scenes and plans.
// UI thread only.
class ISceneMag : public Singleton<ISceneMag>, public InputSink
{
public:
    // Resource kinds of a drop.
    static constexpr int KIND_PLAN = 1, KIND_SCENE = 2, KIND_MODEL = 3, KIND_PICTURE = 4;
    // Drop states written by the library panel and by the drop.
    static constexpr int DROP_NONE = -1, DROP_CONSUMED = -2, DROP_PENDING = 1;

    static constexpr const char* kCaption = "提示";
    static constexpr const char* kRoamDropText = "返回自由模式操作！";
    static constexpr const char* kReplaceSceneQuestion = "有场景存在，是否继续操作？";
    static constexpr const char* kSceneReadFailedText = "场景文件读取失败：";
    static constexpr const char* kPlanReadFailedText = "房型文件读取失败：";
    static constexpr const char* kSceneSaveFailedText = "场景保存失败！";

    ISceneMag();
    ~ISceneMag() override;

    I2DScene& get2DScene() { return *scene2D_; }
    I3DScene& get3DScene() { return *scene3D_; }

    void onInput(IInputMsg message) override;

    // Opens the library scene `name` (a file in the folder of "scene"): the
    // open scene (see isSceneOpen) is offered for saving and cleared first;
    // the scene's house plan opens with it. False when the save hook refused
    // or the scene could not be read (then no scene is open).
    bool openScene(const std::string& name);
    // Opens the plan `name` from the folder of "2dfile"; a plan that cannot
    // be read changes nothing and is reported.
    bool openPlanFile(const std::string& name);
    // Builds the house of the plan in the 3D scene, which then counts as
    // open; the roam view starts afresh (its saved pose belonged to the old
    // house).
    void buildHouseFromPlan(const PlanModel& plan);
    // Whether the 3D scene holds what replacing it or leaving the program
    // would lose: house parts or any model (placed, dropped or fetched for a
    // collaborator), with or without a house.
    bool holdsWork() const;
    // A scene counts as open once opened or built, and whenever it holds
    // work: models dropped into an empty scene are asked about and cleared
    // as a house is.
    bool isSceneOpen() const { return sceneOpen || holdsWork(); }
    // Saves the open scene. Empty names write it again where it was opened or
    // last saved, keeping its properties; names write a library scene: the
    // scene document into the folder of "scene", the description into the
    // folder of "resourcexml". False (and reported) when it was not saved.
    bool saveScene(const std::map<std::string, std::string>& properties, const std::string& sceneName,
                   const std::string& descName);

    // Starts the 3D side at the 3D view's first paint.
    bool init3D(IViewWindow* view);
    void scaleModel(int id, float factor);
    std::vector<yake::graphics::ISceneNode*> getAllSceneNodes();
    int onUpdateBaked(MessagePtr message);
    // A server scene event, on the UI thread (after the host's hand-over).
    void onNetEvent(unsigned id, const yake::net::NetEvent& event);
    // Shared editing's view of the scene (pending placements, library hooks).
    SceneNetPort& netPort() { return *netPort_; }
    // The scene-edit service of the running host: its events come to
    // onNetEvent, the scene's messages go out through it.
    void setSceneNetService(std::shared_ptr<collab::ISceneNetService> service);
    // Leaves the shared scene (41) and stops collaborating.
    void leaveCollaboration();

    const std::string& currentPlanName() const { return planName; }

    // Hooks of the main frame; an unset hook is skipped. The save hook
    // answers whether the open scene may be replaced.
    void setSaveBeforeReplaceHook(std::function<bool(const std::string&)> hook) { saveBeforeReplaceHook_ = std::move(hook); }
    void setSceneOpenedHook(std::function<void()> hook) { sceneOpenedHook_ = std::move(hook); }
    void setPlanOpenedHook(std::function<void()> hook) { planOpenedHook_ = std::move(hook); }
    // Asks the server for a resource missing here; unset: nothing is fetched.
    void setFetchResourceHook(std::function<void(const std::string&)> hook) { fetchResourceHook_ = std::move(hook); }
    void setRoamWalkHook(std::function<void()> hook);

    bool collaborating = false;
    bool joined = false;
    std::string collaborationPassword;
    bool sceneOpen = false;
    bool newScene = true;
    std::string sceneName;
    std::string planName;
    int dropState = DROP_NONE;
    std::string dropResourceName;

private:
    void registerMessages();
    // Drop completion; true when the message is consumed by it.
    bool completeDrop(const IInputMsg& message);
    static void useLibraryFolders();

    std::unique_ptr<I2DScene> scene2D_;
    std::unique_ptr<I3DScene> scene3D_;
    std::unique_ptr<SceneNetPort> netPort_;
    std::shared_ptr<collab::ISceneNetService> netService_;
    boost::signals2::scoped_connection netEvents_;
    std::function<bool(const std::string&)> saveBeforeReplaceHook_;
    std::function<void()> sceneOpenedHook_;
    std::function<void()> planOpenedHook_;
    std::function<void(const std::string&)> fetchResourceHook_;
};
