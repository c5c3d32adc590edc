// The tool bar: what each button sends in each panel mode (seen by a spy
// subscriber on the bus), the show/hide button, pictures and tips, the
// auto-hide edges.
#include <gtest/gtest.h>

#include "bus/MessageService.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CMyBitmapButton.h"
#include "platform/win/MessageBox.h"

#include <QCursor>
#include <QTest>

#include <map>
#include <vector>

namespace {

// Subscribes to every id a button can send and records what arrives.
struct Spy
{
    explicit Spy(MessageService& bus) : bus(bus)
    {
        // Registers one handler for each id from 10020 to 10042 inclusive (23 ids), all under this
        // Spy as owner, so any command a button sends in these tests is recorded.
        for (int id = 10020; id <= 10042; ++id)
            bus.registerHandler(id, MessageService::ownerOf(this), [this](MessagePtr m) {
                // Ids are kept in arrival order, so the tests check both which commands were sent
                // and in what order.
                seen.push_back(m->id);
                // Every button must send its own command id as the message parameter; any other
                // parameter fails the test here, inside the handler.
                EXPECT_EQ(m->param, m->id);
                return 1;
            });
    }
    // Removes the same 23 registrations before the Spy dies, because each handler captures `this`
    // and would otherwise point at a destroyed object on a later send.
    ~Spy()
    {
        for (int id = 10020; id <= 10042; ++id)
            bus.unregisterHandler(id, this);
    }
    MessageService& bus;
    std::vector<int> seen;
};

} // namespace

TEST(ToolBar, EachPanelModeSendsOnlyItsEnabledCommands)
{
    MessageService bus;
    Spy spy(bus);
    CMuneDlg bar(nullptr);
    int beforeCommand = 0;
    // Counts calls of the hook, which the last check in the loop expects to run once for every
    // message the spy sees.
    bar.setBeforeCommandHook([&] { ++beforeCommand; });

    // Maps panel modes 2, 3 and 4 to the ids expected when every button is clicked once; a button
    // whose id is not listed must send nothing in that mode.
    const std::map<int, std::vector<int>> sent = {
        {2, {10021, 10023, 10031, 10035, 10036, 10039}},
        {3, {10020, 10022, 10023, 10024, 10025, 10026, 10027, 10028, 10029, 10031, 10039}},
        {4, {10020, 10021, 10039}},
    };
    for (const auto& [mode, expected] : sent) {
        bar.setPanelMode(mode);
        EXPECT_EQ(bar.panelMode(), mode);
        spy.seen.clear();
        beforeCommand = 0;
        for (int n = 1; n <= ToolBarModel::kButtons; ++n) {
            QTest::mouseClick(bar.button(n), Qt::LeftButton);
            // The show button (10039) changes the layout, so it is clicked again to restore it
            // before the next button is clicked.
            if (ToolBarModel::commandId(n) == 10039)
                QTest::mouseClick(bar.button(n), Qt::LeftButton); // back to the normal layout
        }
        std::vector<int> expectedSent = expected;
        // The second click on the show button sends 10040, not 10039 (see the next test). Each of
        // the three lists ends with 10039, so each gets 10040 appended; mode 4 thus expects
        // {10020, 10021, 10039, 10040}.
        if (expectedSent.back() == 10039)
            expectedSent.push_back(10040);
        EXPECT_EQ(spy.seen, expectedSent) << "mode " << mode;
        // The hook runs once for each sent message, so mode 4 expects 4 calls.
        EXPECT_EQ(beforeCommand, static_cast<int>(expectedSent.size())) << "mode " << mode;
    }
    // Any other mode keeps the table and the mode as they were.
    bar.setPanelMode(7);
    // std::map visits its keys in order 2, 3, 4, so 4 is the last mode set; mode 7 is not in the
    // table and leaves it at 4.
    EXPECT_EQ(bar.panelMode(), 4);
}

TEST(ToolBar, ShowButtonTogglesBetweenFullScreenAndNormalWithItsPicture)
{
    MessageService bus;
    Spy spy(bus);
    CMuneDlg bar(nullptr);
    EXPECT_EQ(bar.button(17)->normalFile(), "显示-1.BMP");
    bar.OnCommand(10039);
    EXPECT_EQ(bar.button(17)->normalFile(), "显示-2.BMP");
    bar.OnCommand(10039);
    EXPECT_EQ(bar.button(17)->normalFile(), "显示-1.BMP");
    // Both calls pass 10039, yet the second toggle sends 10040, so the id that is sent depends on
    // the current layout.
    EXPECT_EQ(spy.seen, (std::vector<int>{10039, 10040}));
}

TEST(ToolBar, ButtonsTakeTheirPicturesTipsAndPlaces)
{
    CMuneDlg bar(nullptr); // 3D mode, current button 1
    struct Case
    {
        int button;
        const char* normal;
        int left, width;
    } cases[] = {
        {1, "绘制房型-1.BMP", 2, 63},   {2, "生成房间-3.BMP", 65, 63}, {5, "移动家具-1.BMP", 258, 63},
        {12, "产品库-1.BMP", 707, 63},  {13, "撤销-3.BMP", 773, 54},   {16, "搜索-3.BMP", 939, 54},
        {17, "显示-1.BMP", 997, 25},    {18, "", 1051, 25},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bar.button(c.button)->normalFile(), c.normal) << c.button;
        // Every button sits at y 1 with height 64; only the left edge and the width vary. Buttons
        // 13 and 16 are 54 wide and buttons 17 and 18 are 25 wide.
        EXPECT_EQ(bar.button(c.button)->geometry(), QRect(c.left, 1, c.width, 64)) << c.button;
    }
    // A tip is the button's title, a newline, then its description. Button 18 has neither a
    // picture nor a tip.
    EXPECT_EQ(bar.button(1)->tipText(), "绘制房型\n在平面视图中绘制墙体，并放置门和窗。");
    EXPECT_EQ(bar.button(18)->tipText(), "");
}

TEST(ToolBar, MissingTipsFileIsReportedAndTheButtonsStillWork)
{
    const QString tips = "tips.dat", moved = "tips.dat.away";
    ASSERT_TRUE(QFile::rename(tips, moved));
    std::vector<std::string> messages;
    // The missing file is reported while the bar is being constructed, so the recorder must be in
    // place before that and is replaced by the previous function right after.
    auto previous = win::setMessageBoxFunction([&](const std::string& t, const std::string&, int) {
        messages.push_back(t);
        return win::IDOK;
    });
    CMuneDlg bar(nullptr);
    win::setMessageBoxFunction(previous);
    QFile::rename(moved, tips);
    EXPECT_EQ(messages, (std::vector<std::string>{CMuneDlg::kTipsMissingText}));
    EXPECT_EQ(bar.button(1)->tipText(), "");
    // Without tips, pictures still load, so the bar stays usable.
    EXPECT_FALSE(bar.button(1)->normalFile().empty());
}

TEST(ToolBar, AutoHideEdges)
{
    struct Case
    {
        QRect bar;
        bool near;
        QPoint hidden, restore;
    } cases[] = {
        {QRect(100, 2, 300, 67), true, QPoint(100, -65), QPoint(100, -2)},      // top
        {QRect(900, 200, 100, 67), true, QPoint(996, 200), QPoint(903, 200)},   // right (w 1000)
        {QRect(0, 200, 100, 67), true, QPoint(-96, 200), QPoint(-2, 200)},      // left
        {QRect(300, 700, 100, 67), true, QPoint(300, 764), QPoint(300, 704)},   // bottom (h 768)
        {QRect(300, 300, 100, 67), false, QPoint(), QPoint()},
    };
    for (const Case& c : cases) {
        QPoint hidden, restore;
        // For the top case, hidden y = 2 − 67 = −65 and 2 pixels stay visible, with restore y −2.
        // At the right edge of a 1000-wide screen, hidden x is 996, so 4 pixels stay visible. At
        // the bottom edge of a 768-high screen, hidden y is 764. When the bar is far from every
        // edge, the function returns false and the outputs are not checked.
        EXPECT_EQ(CMuneDlg::edgePositions(c.bar, 1000, 768, hidden, restore), c.near);
        if (c.near) {
            EXPECT_EQ(hidden, c.hidden);
            EXPECT_EQ(restore, c.restore);
        }
    }
}

TEST(ToolBar, HidesAtTheTopEdgeAndSlidesBackUnderTheCursor)
{
    QWidget frame;
    frame.resize(1000, 768);
    CMuneDlg* bar = new CMuneDlg(&frame);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    bar->place(QRect(100, 2, 300, 67));
    bar->show();
    EXPECT_TRUE(bar->isWindow()) << "a child widget would lie under the 3D view's native window";
    EXPECT_EQ(bar->placement(), QRect(100, 2, 300, 67));
    bar->setAutoHide(true);
    QCursor::setPos(frame.mapToGlobal(QPoint(600, 500)));
    // If the cursor did not land where it was placed, the rest of the test is meaningless, so the
    // test skips instead of failing.
    if (frame.mapFromGlobal(QCursor::pos()) != QPoint(600, 500))
        GTEST_SKIP() << "this platform cannot move the cursor";
    bar->autoHideStep();
    EXPECT_TRUE(bar->hidden());
    // One step with the cursor away from the bar hides it, matching the top case of the edge
    // table.
    EXPECT_EQ(bar->placement().topLeft(), QPoint(100, -65)); // 2 pixels show
    // The point (150, 1) lies within the bar's x span of 100 to 400 at the top edge, so the next
    // step slides the bar back to its restore position.
    QCursor::setPos(frame.mapToGlobal(QPoint(150, 1)));
    bar->autoHideStep();
    EXPECT_FALSE(bar->hidden());
    EXPECT_EQ(bar->placement().topLeft(), QPoint(100, -2));
    // Without auto-hide nothing moves.
    bar->setAutoHide(false);
    // The cursor moves away again, but because auto-hide is off the step must leave the bar where
    // it is.
    QCursor::setPos(frame.mapToGlobal(QPoint(600, 500)));
    bar->autoHideStep();
    EXPECT_EQ(bar->placement().topLeft(), QPoint(100, -2));
}
