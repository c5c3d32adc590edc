// The scene manager: input routed by view, and a plan opened by name from the
// plan folder.
#include "scene3d/ISceneMag.h"

#include "tests/support/TempFolder.h"
#include "folders/folderMag.h"
#include "plan2d/doc/I2DScene.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The handler is added with a default InputFilter, so any narrowing by view comes from the manager
// itself: the VIEW_3D message leaves the count at 0 and only the VIEW_PLAN one raises it to 1.
TEST(ISceneMag, RoutesOnlyPlanViewMessagesToThePlanScene)
{
    // Constructing a manager makes it the instance that getInstance returns, so the singleton
    // points at this stack object for the test's lifetime.
    ISceneMag mag;
    EXPECT_EQ(ISceneMag::getInstance(), &mag);
    int seen = 0;
    mag.get2DScene().dispatcher().addHandler(InputFilter{}, [&](IInputMsg&) { ++seen; });
    IInputMsg m;
    m.view = IInputMsg::VIEW_3D;
    mag.onInput(m);
    EXPECT_EQ(seen, 0);
    m.view = IInputMsg::VIEW_PLAN;
    mag.onInput(m);
    EXPECT_EQ(seen, 1);
}

TEST(ISceneMag, OpensAPlanByNameFromThePlanFolder)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.file("plan"));
    // The plan is later asked for by bare name, and it ends up at "plan/one.txt", so the plan
    // folder is taken from this index that folderMag::Init reads.
    folder.write("folderMag.dat", "1\n6 2dfile 1 5 plan/\n");
    folder.write("plan/one.txt",
                 "1 2 3\n1 0 0\n0 0.000000 0.000000 250.000000 0.000000 20.000000 175.000000\n");
    // The relative "plan/one.txt" resolves against the working directory, so it is moved into the
    // temp folder for the open and put back at once.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    folderMag::Instance().Init(folder.path(), "folderMag.dat");
    ISceneMag mag;
    mag.get2DScene().document().pushUndo(); // opening keeps the history
    mag.openPlanFile("one.txt");
    std::filesystem::current_path(old);
    EXPECT_EQ(mag.get2DScene().planPath(), "plan/one.txt");
    EXPECT_EQ(mag.get2DScene().document().plan().walls().size(), 1u);
    // Opening a plan over a document with undo history leaves the document marked dirty.
    EXPECT_TRUE(mag.get2DScene().document().dirty());
}

} // namespace
