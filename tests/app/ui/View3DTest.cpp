// The 3D view, offscreen: its commands (the bus messages of the context
// model, the accepted no-ops, the bus's deferred calls first), the input it
// hands to the scene as view 3, and no graphics start without an X window.
#include "app/ui/CDomivoView.h"
#include "bus/MessageService.h"
#include "input/InputDispatcher.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(View3D, CommandsSendTheContextModelAfterTheDeferredCalls)
{
    MessageService bus;
    ISceneMag scenes;
    CDomivoView view(nullptr);
    scenes.get3DScene().contextModel = 7;
    std::vector<std::string> seen;
    bus.addDeferredCall([&] { seen.push_back("deferred"); });
    for (int id : {32813, 32814, 32826})
        bus.registerHandler(id, MessageService::ownerOf(&seen), [&](MessagePtr m) {
            seen.push_back(std::to_string(m->id) + ":" + std::to_string(m->param));
            return 1;
        });
    EXPECT_TRUE(view.OnCommand(32813));
    EXPECT_TRUE(view.OnCommand(32814));
    EXPECT_TRUE(view.OnCommand(32826));
    EXPECT_TRUE(view.OnCommand(32897));
    EXPECT_TRUE(view.OnCommand(32898));
    EXPECT_TRUE(view.OnCommand(32864)); // no node for the context model: nothing
    EXPECT_EQ(seen, (std::vector<std::string>{"deferred", "32813:7", "32814:7", "32826:7"}));
    bool handled = false;
    view.setCommandHandler(32864, [&] { handled = true; });
    EXPECT_TRUE(view.OnCommand(32864));
    EXPECT_TRUE(handled);
}

TEST(View3D, InputGoesToTheSceneAsView3AndNoGraphicsStartOffscreen)
{
    MessageService bus;
    ISceneMag scenes;
    std::vector<IInputMsg> got;
    scenes.get3DScene().dispatcher().addHandler(InputFilter{}, [&](IInputMsg& m) { got.push_back(m); });
    CDomivoView view(nullptr);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(12, 20));
    QTest::keyPress(&view, Qt::Key_W);
    ASSERT_GE(got.size(), 3u);
    for (const IInputMsg& m : got)
        EXPECT_EQ(m.view, IInputMsg::VIEW_3D);
    EXPECT_EQ(got[0].kind, IInputMsg::BUTTON_DOWN);
    EXPECT_EQ(got[0].x, 10);
    EXPECT_EQ(got[0].y, 20);
    EXPECT_EQ(got.back().kind, IInputMsg::KEY_DOWN);
    // The offscreen platform has no X window for the render window.
    view.repaint();
    EXPECT_FALSE(scenes.get3DScene().graphicsStarted());
    EXPECT_FALSE(CDomivoView::graphicsStarted());
}

} // namespace
