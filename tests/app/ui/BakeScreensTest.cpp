// Baking in the running program as a new user would: on an X display against
// the loopback server, a plan of two rooms with a door and a window built into
// the house, two models placed from the library, one made a light through its
// context command, 房屋 → "Bake Setting", Width 64, "开始"; the 3D view keeps
// painting while the bar moves; at the end the models show their baked meshes
// and the house parts their light maps; "更新" retunes the picture; "保存"
// rewrites the maps; the scene is saved, cleared and opened again with its
// light maps; "退出" mid-bake stops it. Screenshots go to <build>/screenshots/.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/BakeSetting.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CDomivoView.h"
#include "app/ui/CMainFrame.h"
#include "bake/Lumivane.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/corelane/ICamera.h"
#include "house3d/CMesh.h"
#include "house3d/scene/I3DHouseMag.h"
#include "platform/corelane/IWorld.h"
#include "scene3d/ui/SaveSceneFileDlg.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializeRenderDesc.h"
#include "scene3d/BakeManager.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <OgreFrameListener.h>
#include <OgreImage.h>
#include <OgreTextureManager.h>
#include <OgreRoot.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <set>

using on_display::shoot;

namespace {

QImage viewShot(QWidget* view)
{
    QTest::qWait(200);
    const QPoint at = view->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), view->width(), view->height()).toImage();
}

// The mean difference of two pictures per channel, and the share of pixels
// that differ by more than 2 in some channel.
struct Difference {
    double mean = -1;
    double changed = 0;
};

Difference difference(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size() || a.isNull())
        return d;
    double sum = 0;
    long changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            const int dr = std::abs(p.red() - q.red()), dg = std::abs(p.green() - q.green()),
                      db = std::abs(p.blue() - q.blue());
            sum += dr + dg + db;
            changed += std::max({dr, dg, db}) > 2 ? 1 : 0;
        }
    const double pixels = double(a.width()) * a.height();
    d.mean = sum / (3.0 * pixels);
    d.changed = changed / pixels;
    return d;
}

void dropFromLibrary(ISceneMag& scenes, QWidget* view, const std::string& name)
{
    scenes.dropResourceName = name;
    scenes.dropState = ISceneMag::DROP_PENDING;
    const QPoint p(view->width() / 2, view->height() / 2);
    QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// The camera inside the first room, looking at its models and walls.
void lookIntoTheRoom(I3DScene& scene)
{
    scene.getCamera()->setPosition({15, 165, 95});
    scene.getCamera()->lookAt({-190, 20, -80});
    scene.updateView(scene.getCamera());
}

// The model whose node name starts with `prefix`; -1 when none.
int modelNamed(I3DScene& scene, const std::string& prefix)
{
    std::map<std::string, int> models, parts;
    scene.listModelIds(models, parts);
    for (const auto& kv : models)
        if (kv.first.rfind(prefix, 0) == 0)
            return kv.second;
    return -1;
}

// What the scene shows of the bake: per model its mesh and light map (node
// names are numbered afresh on opening), per house part its light map.
struct Baked {
    std::multiset<std::string> models;
    std::map<std::string, std::string> houseParts;
    int swapped = 0;
    int lit = 0;
};

Baked bakedState(I3DScene& scene)
{
    Baked b;
    for (yake::graphics::IEntity* e : scene.registeredEntities()) {
        yake::graphics::ISceneNode* node = scene.getModelRecord(e)->node;
        const std::string map = e->getNumSubEntities() ? e->getSubEntityLightMap(0).textureName : std::string();
        if (scene.isHouseEntity(node)) {
            const auto* part = scene.house().table().find(node->getName());
            const std::string houseMap = part ? part->mesh->getLightMapName() : std::string();
            b.houseParts[node->getName()] = houseMap;
            if (!houseMap.empty() && map == houseMap)
                ++b.lit;
            continue;
        }
        b.models.insert(e->getMeshName() + " " + map);
        if (e->isBaked() && e->getMeshName().find("_bake.mesh") != std::string::npos &&
            e->getSubEntityMaterialName(0).rfind("bake-", 0) == 0 && map.find(".jpg") != std::string::npos)
            ++b.swapped;
    }
    return b;
}

// The baker's own tool on its sample room: total seconds and texels as it prints them.
struct ToolBake {
    double seconds = 0;
    double texelSeconds = 0;
    unsigned long long texels = 0;
};

ToolBake runLightmapBake(int width, int threads)
{
    ToolBake result;
    const QString out = QDir::temp().filePath(QString("nestiva_lightmap_bake_%1/").arg(QCoreApplication::applicationPid()));
    QProcess tool;
    tool.start(QString(NESTIVA_BINARY_DIR) + "/bin/lightmap_bake",
               {out, "--width", QString::number(width), "--threads", QString::number(threads)});
    if (!tool.waitForFinished(600000))
        return result;
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("texels: "))
            result.texels = line.mid(8).toULongLong();
        if (line.startsWith("seconds: ")) {
            const QStringList words = line.split(' ', Qt::SkipEmptyParts);
            for (int i = 1; i + 1 < words.size(); ++i) {
                if (words[i] == "total")
                    result.seconds = words[i + 1].toDouble();
                if (words[i] == "texels")
                    result.texelSeconds = words[i + 1].toDouble();
            }
        }
    }
    QDir(out).removeRecursively();
    return result;
}

// The machine's load averages (1, 5 and 15 minutes) as the kernel gives them.
std::string loadAverages()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return QString::fromUtf8(file.readAll()).section(' ', 0, 2).toStdString();
}

constexpr int ID_BUILD = 32772, ID_SAVE_AS = 32783, ID_NEW_SCENE = 32899;

// Times the gaps between the frames the engine draws while the view is asked
// to paint often (a paint may draw no frame while a bake runs).
class PaintClock : public Ogre::FrameListener
{
public:
    explicit PaintClock(QWidget* view)
    {
        QObject::connect(&timer_, &QTimer::timeout, view, [view] { view->update(); });
        timer_.start(16);
        clock_.start();
        Ogre::Root::getSingleton().addFrameListener(this);
    }
    ~PaintClock() override { Ogre::Root::getSingleton().removeFrameListener(this); }
    bool frameStarted(const Ogre::FrameEvent&) override
    {
        const qint64 now = clock_.elapsed();
        if (last_ >= 0)
            longest = std::max(longest, now - last_);
        last_ = now;
        ++paints;
        return true;
    }
    // The next frame starts a new gap (after the test's own pauses).
    void restart() { last_ = -1; }
    qint64 longest = 0;
    int paints = 0;

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
};

QString status(QDialog& d) { return static_cast<BakeSetting&>(d).statusText(); }

// The part of the view right of the dialog, as shown.
QImage besideDialog(QWidget* view, QDialog& d)
{
    const int left = std::max(0, d.frameGeometry().right() - view->mapToGlobal(QPoint(0, 0)).x() + 10);
    const QImage shot = viewShot(view);
    return shot.copy(left, 0, shot.width() - left, shot.height());
}

// Modification times of the light-map files.
std::map<std::string, std::filesystem::file_time_type> lightMapFiles()
{
    std::map<std::string, std::filesystem::file_time_type> files;
    const std::string folder = bake::Lumivane::getSingleton().getLightMapPath();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".jpg")
            files[entry.path().filename().string()] = entry.last_write_time();
    return files;
}

// Whether the light map's texture is loaded and shows exactly the pixels of its file.
bool sameAsFile(const std::string& name)
{
    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(name);
    if (!texture || !texture->isLoaded())
        return false;
    Ogre::Image shown, file;
    texture->convertToImage(shown);
    std::ifstream in(bake::Lumivane::getSingleton().getLightMapPath() + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false, true));
    file.load(stream, "jpg");
    if (shown.getWidth() != file.getWidth() || shown.getHeight() != file.getHeight())
        return false;
    for (Ogre::uint32 y = 0; y < file.getHeight(); ++y)
        for (Ogre::uint32 x = 0; x < file.getWidth(); ++x)
            if (shown.getColourAt(x, y, 0) != file.getColourAt(x, y, 0))
                return false;
    return true;
}

} // namespace

TEST(BakeScreens, HouseLightBakeRetuneSaveReopenAndStop)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());

    std::vector<std::string> messages;
    on_display::recordMessages(messages);
    // What the test does inside each modal dialog of the bake.
    std::function<int(QDialog&)> inBakeDialog;
    int step = 0;
    setDialogRunner([&](QDialog& dialog) {
        if (dialog.objectName() == "302") {
            dialog.findChild<QCheckBox*>("1011")->setChecked(true);
            dialog.findChild<QPushButton*>("IDOK")->click();
            return dialog.result();
        }
        if (dialog.objectName() == "250" && inBakeDialog) {
            dialog.show();
            dialog.move(0, 0); // the scene stays visible beside it
            QTest::qWait(300);
            const int r = inBakeDialog(dialog);
            dialog.hide();
            return r;
        }
        if (auto* save = dynamic_cast<SaveSceneFileDlg*>(&dialog)) {
            save->findChild<QLineEdit*>("1005")->setText("烘焙");
            save->findChild<QLineEdit*>("1006")->setText("烘焙的房间");
            save->readEdits();
            return int(QDialog::Accepted);
        }
        return on_display::answerAccountDialog(dialog, ++step, "baker");
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    for (const char* folder : {"mesh", "res", "texture", "lightmap", "pic", "plan", "scene", "resourcexml", "library"})
        std::filesystem::copy(std::string(NESTIVA_TEST_DATA "/scene3d/") + folder,
                              CDomivoApp::startFolder() + "/" + folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    // The chair is filed with a render description that gives its reflection.
    const std::string descriptions = CDomivoApp::startFolder() + "/resourcexml/";
    {
        Tessel::SerializeRenderDesc render(descriptions + "chair_render.xml");
        render.setProperty("ReflectRatio", "0.35");
        ASSERT_TRUE(render.save());
        Tessel::SerializeMeshDesc chair(descriptions + "chair.xml");
        ASSERT_TRUE(chair.parse());
        chair.setRenderPropInfo("chair_render", "chair_render.xml");
        ASSERT_TRUE(chair.save());
    }
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installBakeSetting(app);
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        bool walked = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            on_display::hideTalkWindows(frame); // the views are measured where they float
            // A failed assertion leaves the walk early: the frame closes all the same.
            struct Closer {
                CMainFrame& f;
                ~Closer() { QTimer::singleShot(0, &f, [&f = f] { f.close(); }); }
            } closer{frame};
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            I3DScene& scene = scenes->get3DScene();
            auto* view = dynamic_cast<CDomivoView*>(frame.childFrame(CMainFrame::View3DChild)->view());
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(on_display::waitUntil([&] { return scene.graphicsStarted(); }, 10000));
            on_display::waitUntil([&] { return scene.getWorld()->getWidth() > 600; }, 5000);
            auto* bakeDialog = static_cast<BakeSetting*>(frame.findChild<QDialog*>("250"));
            ASSERT_NE(bakeDialog, nullptr);
            ASSERT_NE(bakeDialog->frontEnd(), nullptr) << "no front end after the world was announced";

            // The house: two rooms, a door between them and a window.
            I2DScene& plan = scenes->get2DScene();
            ASSERT_TRUE(plan.loadPlanFile(NESTIVA_TEST_DATA "/plan2d/two_rooms.txt"));
            plan.endDrawing();
            frame.OnCommand(ID_BUILD);
            ASSERT_TRUE(scene.hasHouse());
            frame.activateChild(CMainFrame::View3DChild);

            // Two models from the library in the first room; the table becomes a light.
            dropFromLibrary(*scenes, view, "table.mesh");
            dropFromLibrary(*scenes, view, "chair.mesh");
            const int table = modelNamed(scene, "table"), chair = modelNamed(scene, "chair");
            ASSERT_GE(table, 0);
            ASSERT_GE(chair, 0);
            scene.setModelPosition(table, {-150, 0, -40});
            scene.setModelPosition(chair, {-70, 0, 40});
            const std::string lamp = scene.getModelNode(table)->getName();
            scene.contextModel = table;
            ASSERT_TRUE(view->OnCommand(CDomivoView::ID_MODEL_LIGHT));
            EXPECT_NE(bakeDialog->frontEnd()->getLightParam(lamp), nullptr);
            scene.contextModel = -1;
            lookIntoTheRoom(scene);
            view->update();
            viewShot(view);
            shoot("bake_1_before");

            // The baker's own tool on the same kind of bake (Width 64, 3 threads) just
            // before and just after the program's bake: the machine is shared, so the
            // program is set against the tool in the same minutes.
            const std::string loadBefore = loadAverages();
            const ToolBake toolBefore = runLightmapBake(64, 3);
            double seconds = 0;
            qint64 gap = 0;
            int paints = 0;
            Difference retune;
            qint64 startMs = 0;
            inBakeDialog = [&](QDialog& d) {
                d.findChild<QComboBox*>("1022")->setCurrentIndex(2); // 64
                // Baked at global factor 1: the maps keep room to brighten.
                d.findChild<QLineEdit*>("1047")->setText("1");
                PaintClock clock(view);
                QElapsedTimer t;
                t.start();
                d.findChild<QPushButton*>("IDOK")->click();
                // The records are collected and imported on the UI thread before the bake thread starts.
                startMs = t.elapsed();
                // A short bake may end before a percentage is shown.
                EXPECT_TRUE(on_display::waitUntil([&] { return !status(d).isEmpty(); }, 60000));
                shoot("bake_2_mid"); // the screenshot's own pause is not the bake's
                clock.restart();
                EXPECT_TRUE(on_display::waitUntil([&] { return status(d) == "100%"; }, 180000)) << status(d).toStdString();
                seconds = t.elapsed() / 1000.0;
                // The first frame with the results, drawn, closes the last gap.
                const int framesAtEnd = clock.paints;
                on_display::waitUntil([&] { return clock.paints > framesAtEnd + 1; }, 2000);
                gap = clock.longest;
                paints = clock.paints;
                // Every light map is a texture at the end, made from what its file holds.
                scene.getWorld()->runInEngineContext([&] {
                    for (const auto& [name, time] : lightMapFiles())
                        EXPECT_TRUE(sameAsFile(name)) << name;
                });
                EXPECT_TRUE(d.findChild<QPushButton*>("1053")->isEnabled());
                EXPECT_TRUE(d.findChild<QPushButton*>("1060")->isEnabled());
                d.findChild<QLineEdit*>("1047")->setText("1");
                d.findChild<QPushButton*>("1053")->click();
                view->update();
                const QImage factor1 = besideDialog(view, d);
                d.findChild<QLineEdit*>("1047")->setText("8");
                d.findChild<QPushButton*>("1053")->click();
                view->update();
                const QImage factor8 = besideDialog(view, d);
                retune = difference(factor1, factor8);
                shoot("bake_3_after");
                // "保存" writes every light map again.
                const auto before = lightMapFiles();
                QTest::qWait(1100);
                d.findChild<QPushButton*>("1060")->click();
                const auto after = lightMapFiles();
                EXPECT_FALSE(after.empty());
                for (const auto& [name, time] : before) {
                    if (after.count(name) && name.find("chair_lm") == std::string::npos) {
                        EXPECT_GT(after.at(name), time) << name;
                    }
                }
                d.findChild<QPushButton*>("IDCANCEL")->click();
                return int(QDialog::Rejected);
            };
            frame.OnCommand(CMainFrame::ID_BAKE_SETTING);

            int reflecting = 0;
            for (const bake::EntParam& r : *bakeDialog->frontEnd()->records())
                if (r.name == "chair_bake.mesh" && r.params.count("ReflectRatio") && r.params.at("ReflectRatio") == "0.35")
                    ++reflecting;
            EXPECT_EQ(reflecting, 1) << "the chair's render parameters reach the baker";
            const Baked baked = bakedState(scene);
            const int maps = bake::Lumivane::getSingleton().statistics().mapsWritten;
            EXPECT_EQ(baked.swapped, 1) << "the chair; the table is the light";
            EXPECT_EQ(baked.lit, static_cast<int>(baked.houseParts.size())) << "every house part lit";
            EXPECT_GT(baked.lit, 0);
            EXPECT_GT(maps, baked.lit);
            EXPECT_GT(retune.changed, 0.05) << "global factor 1 and 8 look the same";
            EXPECT_GT(paints, 10) << "the view stopped painting during the bake";
            // Progress goes out at most every 50 ms, plus the last counts before the end.
            EXPECT_LE(bakeDialog->progressBatches(), 20 * seconds + 2);
            std::cout << "bake: maps " << maps << ", models swapped " << baked.swapped << ", house parts lit "
                      << baked.lit << ", seconds " << seconds << ", frame gap " << gap << " ms" << std::endl;
            std::cout << "bake: frames " << paints << ", picture change factor 1 vs 8: mean " << retune.mean << ", pixels changed "
                      << 100 * retune.changed << "%"
                      << ", progress batches " << bakeDialog->progressBatches() << " ("
                      << bakeDialog->progressBatches() / std::max(seconds, 0.001) << " per second)" << std::endl;

            const std::string loadDuring = loadAverages();
            const ToolBake toolAfter = runLightmapBake(64, 3);
            const bake::Lumivane::Statistics& st = bake::Lumivane::getSingleton().statistics();
            const double toolSeconds = (toolBefore.seconds + toolAfter.seconds) / 2;
            const double toolTexelSeconds = (toolBefore.texelSeconds + toolAfter.texelSeconds) / 2;
            const auto perTexel = [](double s, unsigned long long n) { return n ? s / double(n) : 0.0; };
            const double toolPerTexel = perTexel(toolSeconds, toolBefore.texels);
            const double toolPassPerTexel = perTexel(toolTexelSeconds, toolBefore.texels);
            std::cout << "bake: start click " << startMs << " ms; program " << seconds << " s for " << st.texels
                      << " texels (texel pass " << st.texelSeconds << " s); lightmap_bake --threads 3 before "
                      << toolBefore.seconds << " s, after " << toolAfter.seconds << " s for " << toolBefore.texels
                      << " texels (texel pass " << toolBefore.texelSeconds << " s, " << toolAfter.texelSeconds
                      << " s); ratio per texel " << (toolPerTexel > 0 ? perTexel(seconds, st.texels) / toolPerTexel : -1)
                      << ", texel pass " << (toolPassPerTexel > 0 ? perTexel(st.texelSeconds, st.texels) / toolPassPerTexel : -1)
                      << "; load average before " << loadBefore << ", at the end " << loadDuring << std::endl;

            // Saved, cleared and opened again: the baked meshes and light maps come back.
            messages.clear();
            frame.OnCommand(ID_SAVE_AS);
            EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
            const std::string sceneFile = scenes->sceneName;
            ASSERT_FALSE(sceneFile.empty());
            frame.OnCommand(ID_NEW_SCENE);
            EXPECT_FALSE(scene.hasHouse());
            EXPECT_TRUE(bakedState(scene).models.empty());
            ASSERT_TRUE(scenes->openScene(sceneFile));
            frame.activateChild(CMainFrame::View3DChild);
            const Baked reopened = bakedState(scene);
            EXPECT_EQ(reopened.models, baked.models);
            EXPECT_EQ(reopened.houseParts, baked.houseParts);
            EXPECT_EQ(reopened.lit, baked.lit);
            EXPECT_EQ(reopened.swapped, baked.swapped);
            lookIntoTheRoom(scene);
            view->update();
            viewShot(view);
            shoot("bake_4_reopened");

            // "退出" mid-bake: stopped within a second, no end, a second bake succeeds.
            bool endSeen = false;
            MessageService::getInstance()->registerHandler(MSG_BAKE_OVER, MessageService::ownerOf(&endSeen),
                                                            [&](MessagePtr) { return endSeen = true, 1; });
            inBakeDialog = [&](QDialog& d) {
                d.findChild<QComboBox*>("1022")->setCurrentIndex(6); // 1024: long enough to stop
                d.findChild<QPushButton*>("IDOK")->click();
                QTest::qWait(100);
                QElapsedTimer t;
                t.start();
                d.findChild<QPushButton*>("IDCANCEL")->click();
                EXPECT_LT(t.elapsed(), 1000);
                std::cout << "bake: stopped mid-bake in " << t.elapsed() << " ms" << std::endl;
                QTest::qWait(500);
                return int(QDialog::Rejected);
            };
            frame.OnCommand(CMainFrame::ID_BAKE_SETTING);
            EXPECT_FALSE(endSeen);
            // The second bake loses the chair on the way (as a peer's deletion would).
            const int chairNow = modelNamed(scene, "chair");
            ASSERT_GE(chairNow, 0);
            const auto chairEntity = reinterpret_cast<std::uintptr_t>(scene.getModelEntity(chairNow));
            inBakeDialog = [&](QDialog& d) {
                d.findChild<QComboBox*>("1022")->setCurrentIndex(1);
                d.findChild<QPushButton*>("IDOK")->click();
                scene.removeModel(chairNow);
                EXPECT_TRUE(on_display::waitUntil([&] { return status(d) == "100%"; }, 180000));
                d.findChild<QPushButton*>("IDCANCEL")->click();
                return int(QDialog::Rejected);
            };
            frame.OnCommand(CMainFrame::ID_BAKE_SETTING);
            EXPECT_TRUE(endSeen);
            EXPECT_EQ(modelNamed(scene, "chair"), -1);
            int chairRecords = 0;
            for (const bake::EntParam& r : *bakeDialog->frontEnd()->records())
                if (r.word == chairEntity) {
                    ++chairRecords;
                    EXPECT_EQ(r.entity, nullptr) << "the deleted chair's entity is left alone";
                }
            EXPECT_EQ(chairRecords, 1);
            // The table, no longer a light once the scene was opened again, baked as a model.
            EXPECT_EQ(bakedState(scene).swapped, 1);
            MessageService::getInstance()->unregisterHandler(MSG_BAKE_OVER, &endSeen);

            walked = true;
            messages.clear();
        }, 600000);
        EXPECT_EQ(code, 0) << "last message: " << (messages.empty() ? "" : messages.back());
        EXPECT_TRUE(walked);
        app.ExitInstance();
    }
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
}
