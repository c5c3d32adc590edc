// The frame's scene commands over the recording graphics world in the
// fixture working folder: build, save, save as, new scene, the question
// before a scene is replaced and the save of the close, with each answer
// and failure.
#include "scene3d/SceneSaveFlow.h"

#include "house3d/CHouse.h"
#include "input/IInputMsg.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/logger.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/corelane/ICamera.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/add/AddTransaction.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "tests/house3d/FakeMeshBackend.h"
#include "tests/house3d/HouseLookup.h"
#include "tests/scene3d/SceneTestFolder.h"
#include "tests/support/RecordingGraphicsSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>

using recording::RecordingWorld;

namespace {

class WorldMeshBackend : public FakeMeshBackend
{
public:
    explicit WorldMeshBackend(RecordingWorld& world) : world_(world) {}
    void createMesh(const std::string& n, const HOUSE3D::MeshGeometry& g) override
    {
        FakeMeshBackend::createMesh(n, g);
        world_.addMesh(n, yake::math::Vector3(0, 0, 0), yake::math::Vector3(1, 1, 1));
    }

private:
    RecordingWorld& world_;
};

std::string registryPath()
{
    return LibraryFolders::folder("resourceMag") + "resourceMag.txt";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SceneTestFolder& folder()
{
    return *SceneTestFolder::instance();
}

class SaveFlow : public ::testing::Test
{
protected:
    SaveFlow()
    {
        folder().boxes.clear();
        folder().answers.clear();
        scene().setGraphicsStart(GraphicsStart{"", "recording", "headless", 1000, 659});
        EXPECT_TRUE(mag.init3D(nullptr));
        scene().house().setMeshBackend(&backend);
        flow.chooseSaveAs = [this](SaveAsChoice& choice) {
            ++dialogs;
            if (cancelDialog)
                return false;
            choice = {"两室", "样板间", picture};
            return true;
        };
        flow.thumbnail = [](const std::string& path) {
            return std::filesystem::is_regular_file(path) ? std::vector<char>{'j', 'p', 'g'} : std::vector<char>{};
        };
    }
    ~SaveFlow() override { scene().house().setMeshBackend(nullptr); }

    I3DScene& scene() { return mag.get3DScene(); }
    I2DSceneDraw& doc() { return mag.get2DScene().document(); }
    void drawTwoRooms() { ASSERT_TRUE(doc().loadPlanFile(std::string(NESTIVA_TEST_DATA) + "/plan2d/two_rooms.txt")); }
    std::size_t houseParts()
    {
        std::map<std::string, int> models, parts;
        scene().listModelIds(models, parts);
        return parts.size();
    }
    std::shared_ptr<ModelObjectProperty> description(const std::string& name)
    {
        return ResourceMag::Instance()->registry().getResourceProperty(name);
    }

    std::shared_ptr<RecordingWorld> world = std::make_shared<RecordingWorld>();
    recording::RecordingGraphicsSystem::Registration registration{"recording", world};
    WorldMeshBackend backend{*world};
    ISceneMag mag;
    SceneSaveFlow flow{mag};
    std::string picture = "pic/wall.png";
    bool cancelDialog = false;
    int dialogs = 0;
};

// The house's lines in the log while alive.
class HouseLog : public yake::logging::log_listener
{
public:
    void onLog(int, const std::string& channel, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (channel == "House")
            lines.push_back(text);
    }
    std::vector<std::string> lines;

private:
    std::mutex mutex_;
};

} // namespace

TEST_F(SaveFlow, BuildsOnlyWhenThePlanChanged)
{
    drawTwoRooms();
    EXPECT_TRUE(flow.buildHouseIfChanged());
    EXPECT_EQ(houseParts(), 46u);
    EXPECT_TRUE(mag.sceneOpen);
    EXPECT_FALSE(flow.buildHouseIfChanged());
    EXPECT_EQ(houseParts(), 46u);
}

TEST_F(SaveFlow, SaveAsStoresPlanAndSceneInTheLibraryAndTheSceneOpensAgain)
{
    drawTwoRooms();
    flow.buildHouseIfChanged();
    const std::size_t walls = doc().plan().walls().size();
    ASSERT_TRUE(flow.save()) << "a new scene is saved as";
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(folder().boxes.empty());
    EXPECT_FALSE(mag.newScene);
    const std::string planName = mag.planName, sceneName = mag.sceneName;
    EXPECT_NE(planName.find(".2dhouse"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file("plan/" + planName));
    EXPECT_TRUE(std::filesystem::is_regular_file("scene/" + sceneName));
    auto plan = description(planName);
    auto sample = description(sceneName);
    ASSERT_TRUE(plan && sample);
    EXPECT_EQ(plan->getObjectType(), 10001);
    EXPECT_EQ(sample->getObjectType(), 11001);
    EXPECT_EQ(sample->getCaption(), "样板间");
    EXPECT_EQ(plan->getCaption(), "两室");
    const std::string thumb = sample->getSmallPicPath();
    EXPECT_NE(thumb.find("smallpic/"), std::string::npos) << thumb;
    EXPECT_TRUE(std::filesystem::is_regular_file(thumb)) << thumb;
    EXPECT_TRUE(std::filesystem::is_regular_file("pic/wall.png")) << "the picture's folder is left alone";
    Tessel::HouseSceneInfo saved;
    ASSERT_TRUE(scene().getHouse(saved));
    EXPECT_EQ(saved.planName, planName) << "the house takes the library plan's name";

    // Saved again: no dialog, the same files.
    ASSERT_TRUE(flow.save());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(mag.sceneName, sceneName);

    // Reopened: the same house, plan and walls.
    mag.sceneOpen = false;
    scene().clearScene();
    mag.get2DScene().clearPlan();
    ASSERT_TRUE(mag.openScene(sceneName));
    EXPECT_EQ(houseParts(), 46u);
    Tessel::HouseSceneInfo reopened;
    ASSERT_TRUE(scene().getHouse(reopened));
    EXPECT_EQ(reopened, saved);
    EXPECT_EQ(doc().plan().walls().size(), walls);
    EXPECT_EQ(mag.planName, planName);
}

TEST_F(SaveFlow, WithoutAReadablePictureNoPicKey)
{
    picture = "pic";
    drawTwoRooms();
    flow.buildHouseIfChanged();
    ASSERT_TRUE(flow.saveAs());
    auto sample = description(mag.sceneName);
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->getSmallPicPath().empty() ||
                sample->getSmallPicPath().back() == '/')
        << sample->getSmallPicPath();
}

TEST_F(SaveFlow, SaveAsThatCannotWriteLeavesNoPartOfTheFailedStep)
{
    // The plan's folder, then the scene's, replaced by a file: nothing can be
    // written there. A plan that cannot be written leaves the library as it
    // was; a scene that cannot be saved leaves the registered plan (its file,
    // description and thumbnail) and nothing of the scene. Either way the
    // scene stays new and the failure is said.
    drawTwoRooms();
    flow.buildHouseIfChanged();
    auto listing = [] {
        std::set<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator("."))
            if (e.is_regular_file())
                files.insert(e.path().lexically_relative(".").string());
        return files;
    };
    for (const std::string blocked : {"plan", "scene"}) {
        SCOPED_TRACE(blocked);
        std::filesystem::rename(blocked, blocked + ".away");
        std::ofstream(blocked) << "not a folder";
        const std::set<std::string> before = listing();
        const std::string registry = readFile(registryPath());
        folder().boxes.clear();
        EXPECT_FALSE(flow.saveAs());
        EXPECT_EQ(folder().boxes, (std::vector<std::string>{std::string("提示: ") + ISceneMag::kSceneSaveFailedText}));
        EXPECT_TRUE(mag.newScene);
        EXPECT_TRUE(mag.sceneName.empty());
        std::set<std::string> added;
        for (const std::string& f : listing())
            if (!before.count(f))
                added.insert(f);
        if (blocked == "plan") {
            EXPECT_TRUE(added.empty()) << *added.begin();
            EXPECT_EQ(readFile(registryPath()), registry);
        } else {
            const std::string stem = mag.planName.substr(0, mag.planName.find('.'));
            ASSERT_EQ(added.size(), 3u);
            EXPECT_TRUE(added.count("plan.away/" + mag.planName) || added.count("plan/" + mag.planName));
            EXPECT_TRUE(added.count("resourcexml/" + stem + "_desc.xml"));
            EXPECT_EQ(std::count_if(added.begin(), added.end(),
                                    [](const std::string& f) { return f.rfind("smallpic/", 0) == 0; }),
                      1);
            EXPECT_TRUE(description(mag.planName));
        }
        std::filesystem::remove(blocked);
        std::filesystem::rename(blocked + ".away", blocked);
    }
}

TEST_F(SaveFlow, ASceneTheLibraryRefusesAfterItsWriteIsNotSavedAgainUnregistered)
{
    // The scene is written, then the registry cannot be saved (a folder
    // stands in its place): the add takes the file back, the failure is said,
    // the scene stays new, and the next save asks again and registers what it
    // writes.
    drawTwoRooms();
    flow.buildHouseIfChanged();
    const std::string registry = readFile(registryPath());
    int written = 0;
    LibraryWrite::setStepHook([&](const char* step) {
        if (std::string(step) != "written" || ++written != 2) // the plan's, then the scene's
            return;
        std::filesystem::remove(registryPath());
        std::filesystem::create_directory(registryPath());
    });
    folder().boxes.clear();
    EXPECT_FALSE(flow.saveAs());
    LibraryWrite::setStepHook(nullptr);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(folder().boxes, (std::vector<std::string>{std::string("提示: ") + ISceneMag::kSceneSaveFailedText}));
    EXPECT_TRUE(mag.newScene);
    EXPECT_TRUE(mag.sceneName.empty()) << mag.sceneName;

    std::filesystem::remove(registryPath());
    std::ofstream(registryPath(), std::ios::binary) << registry;
    folder().boxes.clear();
    ASSERT_TRUE(flow.save());
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(std::filesystem::is_regular_file("scene/" + mag.sceneName));
    EXPECT_TRUE(description(mag.sceneName));
}

TEST_F(SaveFlow, AnswersAndRefusals)
{
    // An empty plan: only the no-scene message.
    folder().answers = {win::IDNO};
    EXPECT_FALSE(flow.save());
    EXPECT_EQ(folder().boxes, (std::vector<std::string>{std::string("提示: ") + SceneSaveFlow::kNoScene}));

    // A changed plan, answered Yes: nothing is saved and the plan still counts as changed.
    drawTwoRooms();
    folder().boxes.clear();
    folder().answers = {win::IDYES};
    EXPECT_FALSE(flow.save());
    EXPECT_EQ(folder().boxes, (std::vector<std::string>{std::string("提示: ") + SceneSaveFlow::kChangedOnSave}));
    EXPECT_TRUE(doc().dirty());
    EXPECT_EQ(dialogs, 0);

    // Cancelled dialog: no entry, the plan is built again next time.
    folder().boxes.clear();
    folder().answers = {win::IDNO};
    cancelDialog = true;
    EXPECT_FALSE(flow.save());
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(doc().dirty());
    EXPECT_TRUE(mag.newScene);

    // While closing no question about the changed plan.
    folder().boxes.clear();
    cancelDialog = false;
    flow.buildHouseIfChanged();
    drawTwoRooms();
    EXPECT_TRUE(flow.saveForClose());
    EXPECT_TRUE(folder().boxes.empty());
    EXPECT_FALSE(doc().dirty());
}

TEST_F(SaveFlow, AFailedPlanWriteKeepsTheSceneAndSays)
{
    drawTwoRooms();
    flow.buildHouseIfChanged();
    ASSERT_TRUE(flow.saveAs());
    const std::string sceneName = mag.sceneName;
    const auto sceneTime = std::filesystem::last_write_time("scene/" + sceneName);
    mag.get2DScene().setPlanPath("plan"); // a folder: the write fails
    folder().boxes.clear();
    EXPECT_FALSE(flow.save());
    EXPECT_EQ(folder().boxes, (std::vector<std::string>{std::string("提示: ") + ISceneMag::kSceneSaveFailedText}));
    EXPECT_EQ(std::filesystem::last_write_time("scene/" + sceneName), sceneTime);
    EXPECT_TRUE(mag.sceneOpen);
    EXPECT_FALSE(mag.newScene);
    EXPECT_EQ(mag.sceneName, sceneName);
}

TEST_F(SaveFlow, NewSceneStopsWhenTheSaveBeforeFails)
{
    drawTwoRooms();
    flow.buildHouseIfChanged();
    folder().answers = {win::IDYES};
    cancelDialog = true;
    EXPECT_FALSE(flow.newScene());
    EXPECT_EQ(houseParts(), 46u);
    EXPECT_FALSE(doc().plan().walls().empty());
    EXPECT_TRUE(mag.sceneOpen);

    folder().answers = {win::IDNO};
    bool told = false;
    flow.afterNewScene = [&told] { told = true; };
    EXPECT_TRUE(flow.newScene());
    EXPECT_TRUE(told);
    EXPECT_EQ(houseParts(), 0u);
    EXPECT_FALSE(scene().hasHouse());
    EXPECT_TRUE(doc().plan().walls().empty());
    EXPECT_FALSE(mag.sceneOpen);
    EXPECT_TRUE(mag.newScene);
}

// The roam view resumes where the user stood only while the house stands:
// building rooms, a save that rebuilds the changed plan and a new scene each
// forget the old pose.
TEST_F(SaveFlow, ARebuiltOrNewHouseStartsTheRoamViewAfresh)
{
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"build rooms", [this] { EXPECT_TRUE(flow.buildHouseIfChanged()); }},
        {"save as", [this] {
             folder().answers = {win::IDNO}; // go on with the changed plan
             EXPECT_TRUE(flow.saveAs());
         }},
        {"new scene", [this] {
             folder().answers = {win::IDNO, win::IDNO};
             EXPECT_TRUE(flow.newScene());
         }},
    };
    const yake::math::Vector3 away(5000, 103, 5000);
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        drawTwoRooms();
        flow.buildHouseIfChanged();
        scene().setRoamView();
        scene().getCamera()->setPosition(away);
        scene().setFreeView(); // leaving the roam view keeps its pose
        ASSERT_TRUE(scene().roamPoseSaved);
        drawTwoRooms(); // the plan changed
        step();
        EXPECT_FALSE(scene().roamPoseSaved);
        drawTwoRooms();
        flow.buildHouseIfChanged();
        scene().setRoamView();
        EXPECT_GT((scene().getCamera()->getPosition() - away).length(), 1000) << "back at the old pose";
        scene().setFreeView();
    }
}

TEST_F(SaveFlow, TheQuestionBeforeAReplacedScene)
{
    mag.setSaveBeforeReplaceHook([this](const std::string& name) { return flow.saveBeforeReplace(name); });
    drawTwoRooms();
    flow.buildHouseIfChanged();
    folder().answers = {win::IDYES};
    cancelDialog = true;
    EXPECT_FALSE(mag.openScene("sample_room.xml")) << "cancelled: the open scene stays";
    EXPECT_EQ(houseParts(), 46u);
    EXPECT_TRUE(mag.sceneOpen);

    folder().answers = {win::IDNO};
    EXPECT_TRUE(flow.saveBeforeReplace(""));
}

// Models dropped into a scene that has no house (after a new scene) are an
// open scene: opening a scene, a scene dropped from the library and a new
// scene ask first. No clears them, so the opened scene holds only its own
// models; Yes tries the save, which cannot save a scene without a house and
// says so, and the models stay.
TEST_F(SaveFlow, ModelsWithoutAHouseAreAskedAboutBeforeTheyAreReplaced)
{
    world->addMesh("table.mesh", yake::math::Vector3(0, 37.5f, 0), yake::math::Vector3(120, 75, 80));
    world->addMesh("chair.mesh", yake::math::Vector3(0, 45, 0), yake::math::Vector3(44, 90, 44));
    world->addMesh("chair_bake.mesh", yake::math::Vector3(0, 45, 0), yake::math::Vector3(44, 90, 44));
    mag.setSaveBeforeReplaceHook([this](const std::string& name) { return flow.saveBeforeReplace(name); });
    auto models = [this] {
        std::map<std::string, int> names, parts;
        scene().listModelIds(names, parts);
        return names.size();
    };
    // As after a new scene: no house, no plan, nothing open.
    auto emptyScene = [this] {
        scene().clearScene();
        mag.get2DScene().clearPlan();
        doc().setDirty(false);
        mag.sceneOpen = false;
        mag.newScene = true;
    };
    auto dropScene = [this] {
        mag.dropResourceName = "sample_room.xml";
        mag.dropState = ISceneMag::DROP_PENDING;
        IInputMsg move;
        move.view = IInputMsg::VIEW_3D;
        move.kind = IInputMsg::MOUSE_MOVE;
        mag.onInput(move);
        return mag.sceneOpen;
    };
    const std::string saveScene = std::string("提示: ") + SceneSaveFlow::kSaveScene;
    const std::string saveOld = std::string("提示: ") + SceneSaveFlow::kSaveOldScene;
    const std::string replace = std::string("提示: ") + ISceneMag::kReplaceSceneQuestion;
    const std::string noScene = std::string("提示: ") + SceneSaveFlow::kNoScene;
    const std::size_t sample = 3; // the sample scene's own models, no more
    struct Case
    {
        const char* name;
        std::function<bool()> replaceIt;
        std::deque<int> answers;
        bool replaced;
        std::vector<std::string> boxes;
        std::size_t after; // models afterwards
    } cases[] = {
        {"open, No", [this] { return mag.openScene("sample_room.xml"); }, {win::IDNO}, true, {saveScene}, sample},
        {"open, Yes", [this] { return mag.openScene("sample_room.xml"); }, {win::IDYES}, false,
         {saveScene, noScene}, 1},
        {"drop, Yes then No", dropScene, {win::IDYES, win::IDNO}, true, {replace, saveScene}, sample},
        {"drop, No", dropScene, {win::IDNO}, false, {replace}, 1},
        {"new scene, No", [this] { return flow.newScene(); }, {win::IDNO}, true, {saveOld}, 0},
        {"new scene, Yes", [this] { return flow.newScene(); }, {win::IDYES}, false, {saveOld, noScene}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyScene();
        EXPECT_FALSE(mag.isSceneOpen());
        ASSERT_GE(scene().addModelByName("chair.mesh"), 0);
        EXPECT_TRUE(mag.isSceneOpen());
        EXPECT_TRUE(mag.holdsWork());
        folder().boxes.clear();
        folder().answers = c.answers;
        EXPECT_EQ(c.replaceIt(), c.replaced);
        EXPECT_EQ(folder().boxes, c.boxes);
        EXPECT_EQ(models(), c.after);
        EXPECT_TRUE(folder().answers.empty());
    }
    // An empty scene is replaced without a question.
    emptyScene();
    folder().boxes.clear();
    EXPECT_TRUE(mag.openScene("sample_room.xml"));
    EXPECT_TRUE(folder().boxes.empty());
    EXPECT_EQ(models(), sample);
}

// A house built from a plan that was drawn but never built is an open scene
// too: the new scene asks before the plan goes, and a save as that builds it
// stores the scene beside the plan.
TEST_F(SaveFlow, AHouseBuiltByTheCommandItselfIsAnOpenScene)
{
    drawTwoRooms();
    folder().boxes.clear();
    folder().answers = {win::IDYES};
    cancelDialog = true;
    EXPECT_FALSE(flow.newScene()) << "the save before was cancelled: the plan stays";
    EXPECT_EQ(folder().boxes.front(), std::string("提示: ") + SceneSaveFlow::kSaveOldScene);
    EXPECT_FALSE(doc().plan().walls().empty());
    EXPECT_TRUE(mag.sceneOpen);

    folder().boxes.clear();
    folder().answers = {win::IDNO};
    EXPECT_TRUE(flow.newScene());
    drawTwoRooms();
    folder().answers = {win::IDNO}; // go on with the changed plan
    cancelDialog = false;
    ASSERT_TRUE(flow.saveAs());
    EXPECT_TRUE(mag.sceneOpen);
    EXPECT_FALSE(mag.newScene);
    ASSERT_FALSE(mag.sceneName.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file("scene/" + mag.sceneName));
    EXPECT_TRUE(description(mag.sceneName));
}

TEST_F(SaveFlow, HouseDisplayCommands)
{
    I3DHouseMag& house = scene().house();
    const struct {
        int id;
        bool exterior, interior, roofs;
    } steps[] = {{32866, true, true, false}, {32870, true, false, false}, {32872, true, false, true},
                 {32867, false, false, true}, {32869, false, true, true}, {32873, false, true, false}};
    for (const auto& s : steps) {
        EXPECT_TRUE(flow.houseDisplayCommand(s.id));
        EXPECT_EQ(house.keepExteriorWalls(), s.exterior) << s.id;
        EXPECT_EQ(house.showInteriorWalls(), s.interior) << s.id;
        EXPECT_EQ(house.keepFloorsAndCeilings(), s.roofs) << s.id;
    }
    EXPECT_FALSE(flow.houseDisplayCommand(32868));
}

namespace {
::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);
}

TEST_F(SaveFlow, NewSceneWhileCollaboratingAsksThenLeaves)
{
    std::vector<unsigned> sent;
    scene().net().setSender([&sent](const yake::net::NetEvent& e) {
        sent.push_back(e.id());
        return true;
    });
    mag.collaborating = mag.joined = true;
    scene().net().setActive(true);
    const std::string question = std::string("提示: ") + SceneSaveFlow::kLeaveForNewScene;
    // No: nothing changes.
    folder().boxes.clear();
    folder().answers = {win::IDNO};
    EXPECT_FALSE(flow.newScene());
    EXPECT_EQ(folder().boxes, (std::vector<std::string>{question}));
    EXPECT_TRUE(mag.collaborating);
    EXPECT_TRUE(mag.joined);
    EXPECT_TRUE(sent.empty());
    // Yes: the shared scene is left (41), then the new scene as before.
    folder().boxes.clear();
    folder().answers = {win::IDYES};
    EXPECT_TRUE(flow.newScene());
    EXPECT_EQ(folder().boxes, (std::vector<std::string>{question}));
    EXPECT_EQ(sent, (std::vector<unsigned>{41}));
    EXPECT_FALSE(mag.collaborating);
    EXPECT_FALSE(mag.joined);
    EXPECT_FALSE(scene().net().isActive());
    EXPECT_TRUE(mag.newScene);
    // Collaborating but not yet joined: the question, no 41.
    mag.collaborating = true;
    folder().answers = {win::IDYES};
    EXPECT_TRUE(flow.newScene());
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(mag.collaborating);
    scene().net().setSender(nullptr);
}

TEST_F(SaveFlow, ARebuildFromTheEditedPlanKeepsTexturesWhereTheSurfacesStand)
{
    // Textured, saved and opened again, then the right room's outer wall is
    // dragged 1.6 m outward in a plan whose walls are numbered anew.
    drawTwoRooms();
    flow.buildHouseIfChanged();
    auto node = [this](const HOUSE3D::CSurfaceMesh* mesh) {
        std::map<std::string, int> models, parts;
        scene().listModelIds(models, parts);
        return mesh && parts.count(mesh->getName()) ? scene().getModelNode(parts.at(mesh->getName())) : nullptr;
    };
    auto house = [this]() -> const HOUSE3D::CHouse& { return *scene().house().house(); };
    HOUSE3D::CSurfaceMesh* leftFloor = &roomAt(house(), -100, 0)->getFloor();
    HOUSE3D::CSurfaceMesh* rightCeiling = &roomAt(house(), 125, 0)->getCeiling();
    HOUSE3D::CSurfaceMesh* leftWall = faceThrough(house(), -215, 0);
    HOUSE3D::CSurfaceMesh* movedWall = faceThrough(house(), 215, 0);
    ASSERT_TRUE(leftWall && movedWall);
    scene().setTextureByName(leftFloor->getName(), "oak.jpg");
    scene().setTextureByName(rightCeiling->getName(), "sky.jpg");
    scene().setTextureByName(leftWall->getName(), "paper.jpg");
    scene().setPartTextureTransform(node(leftWall), 1.2f, 0.6f, 30, 0.5f, 0);
    scene().setTextureByName(movedWall->getName(), "moved.jpg");
    ASSERT_TRUE(flow.save());
    const std::string sceneName = mag.sceneName;
    mag.sceneOpen = false;
    scene().clearScene();
    mag.get2DScene().clearPlan();
    ASSERT_TRUE(mag.openScene(sceneName));

    auto log = std::make_shared<HouseLog>();
    yake::logging::logger::instance().addListener(log);
    ASSERT_TRUE(doc().loadPlanFile(std::string(NESTIVA_TEST_DATA) + "/plan2d/two_rooms_wall_moved.txt"));
    EXPECT_TRUE(flow.buildHouseIfChanged());
    yake::logging::logger::instance().removeListener(log);

    ASSERT_TRUE(roomAt(house(), -100, 0) && roomAt(house(), 275, 0));
    EXPECT_EQ(roomAt(house(), -100, 0)->getFloor().getTextureName(), "oak.jpg");
    EXPECT_EQ(roomAt(house(), 275, 0)->getCeiling().getTextureName(), "sky.jpg");
    EXPECT_EQ(roomAt(house(), 275, 0)->getFloor().getTextureName(), "");
    ASSERT_TRUE(faceThrough(house(), -215, 0) && faceThrough(house(), 315, 0));
    EXPECT_EQ(faceThrough(house(), -215, 0)->getTextureName(), "paper.jpg");
    EXPECT_EQ(faceThrough(house(), 315, 0)->getTextureName(), "") << "the moved face stands nowhere it stood";
    float w = 0, h = 0, r = 0, u = 0, v = 0;
    ASSERT_TRUE(scene().getPartTextureTransform(node(faceThrough(house(), -215, 0)), w, h, r, u, v));
    EXPECT_NEAR(w, 1.2f, 1e-4f);
    EXPECT_NEAR(h, 0.6f, 1e-4f);
    EXPECT_FLOAT_EQ(r, 30);
    EXPECT_NEAR(u, 0.5f, 1e-4f);
    EXPECT_EQ(log->lines, std::vector<std::string>{
                              "rebuilt from the plan: 3 textured surfaces carried over, 1 not carried over"});

    // The wall dragged back and the scene saved: the save builds the house
    // again from the changed plan, with the textures.
    drawTwoRooms();
    folder().answers = {win::IDNO};
    ASSERT_TRUE(flow.save());
    EXPECT_EQ(roomAt(house(), -100, 0)->getFloor().getTextureName(), "oak.jpg");
    EXPECT_EQ(roomAt(house(), 125, 0)->getCeiling().getTextureName(), "sky.jpg");
    ASSERT_TRUE(faceThrough(house(), -215, 0) && faceThrough(house(), 215, 0));
    EXPECT_EQ(faceThrough(house(), -215, 0)->getTextureName(), "paper.jpg");
    EXPECT_EQ(faceThrough(house(), 215, 0)->getTextureName(), "");
    Tessel::HouseSceneInfo saved;
    ASSERT_TRUE(scene().getHouse(saved));
    std::multiset<std::string> textures;
    for (const auto& record : saved.subMeshes)
        if (!record.textureName.empty())
            textures.insert(record.textureName);
    EXPECT_EQ(textures, (std::multiset<std::string>{"oak.jpg", "paper.jpg", "sky.jpg"}));
}
