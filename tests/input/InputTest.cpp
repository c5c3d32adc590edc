// Mouse and key events become the messages the scenes filter: held keys and
// buttons, travel since the last press, filters that tell clicks from drags
// and exact key sets, and the routing of dispatchers and event tables.
#include "input/EventTable.h"
#include "input/InputCollector.h"
#include "input/InputDispatcher.h"
#include "input/InputFilter.h"
#include "input/InputSink.h"
#include "input/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each message an InputCollector hands to its sink, so tests can inspect the latest one.
// The collector turns raw key, button, move, wheel and double-click events, together with a
// HeldKeys set, into IInputMsg values. InputFilter::matches is checked case by case, and
// InputDispatcher and EventTable are checked for handler order and routing. A key appears in a
// message only while it is both marked through the collector and held in HeldKeys, so the keyDown
// helper updates both.
class RecordingSink : public InputSink
{
public:
    void onInput(IInputMsg message) override { messages.push_back(message); }
    std::vector<IInputMsg> messages;
};

// Copies only the used prefix of the fixed key array, up to keyCount.
std::vector<int> keysOf(const IInputMsg& m)
{
    return std::vector<int>(m.keys, m.keys + m.keyCount);
}

std::vector<int> buttonsOf(const IInputMsg& m)
{
    return std::vector<int>(m.buttons, m.buttons + m.buttonCount);
}

class InputCollectorTest : public ::testing::Test
{
protected:
    // The sink is attached before any event, so the first message is recorded too.
    InputCollectorTest() { collector.setSink(&sink); }

    // Marks the key held first, because the collector lists a key only while it is held as well as
    // marked.
    void keyDown(int code)
    {
        held.press(code);
        collector.onKeyDown(code, IInputMsg::VIEW_3D);
    }
    const IInputMsg& last() const { return sink.messages.back(); }

    // The tests change held after construction and the collector sees it, so held is declared
    // before collector.
    HeldKeys held;
    InputCollector collector{held};
    RecordingSink sink;
};

// One collector serves every case. Each press starts travel again at 0, as checked after each
// press.
TEST_F(InputCollectorTest, TravelSincePressDecidesClicks)
{
    struct Case
    {
        const char* name;
        int button;
        int moveX; // the cursor moves from x 10 to here and back up there
        bool leftClick;
        bool rightClickWithin3;
    };
    const std::vector<Case> cases = {
        {"left without travel", 0, 10, true, false},
        {"left after 3 pixels", 0, 13, false, false},
        {"right after 3 pixels", 2, 13, false, true},
        {"right after 4 pixels", 2, 14, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        collector.onButtonDown(10, 20, IInputMsg::VIEW_PLAN, c.button);
        EXPECT_EQ(last().travel, 0);
        // Arguments are flags, y, view, x: the cursor moves from x 10 to moveX at the same y.
        collector.onMouseMove(c.button == 0 ? vk::MK_LBUTTON : vk::MK_RBUTTON, 20, IInputMsg::VIEW_PLAN, c.moveX);
        collector.onButtonUp(c.moveX, 20, IInputMsg::VIEW_PLAN, c.button);
        EXPECT_EQ(last().kind, IInputMsg::BUTTON_UP);
        // A single horizontal move, so travel is moveX minus 10. For example, 13 gives 3, which is
        // no longer a left click but still a right click within 3.
        EXPECT_EQ(last().travel, c.moveX - 10);
        EXPECT_EQ(isLeftClick(last()), c.leftClick);
        EXPECT_EQ(isRightClickWithin(last(), 3), c.rightClickWithin3);
    }
}

TEST_F(InputCollectorTest, TravelSumsEveryStepSinceThePress)
{
    collector.onButtonDown(0, 0, IInputMsg::VIEW_3D, 0);
    collector.onMouseMove(vk::MK_LBUTTON, 4, IInputMsg::VIEW_3D, 3);  // 3 + 4
    collector.onMouseMove(vk::MK_LBUTTON, 0, IInputMsg::VIEW_3D, 0);  // back: 3 + 4
    collector.onButtonUp(0, 0, IInputMsg::VIEW_3D, 0);
    // Each step adds its x and y distances. From 0,0 to 3,4 adds 7 and back to 0,0 adds 7 more, so
    // 14 even though the cursor ends where it was pressed.
    EXPECT_EQ(last().travel, 14);
}

TEST_F(InputCollectorTest, MoveFlagsSetOrClearTheLeftButtonOnlyWhenExact)
{
    struct Case
    {
        const char* name;
        bool leftBefore;
        int flags;
        std::vector<int> buttonsAfter;
    };
    const std::vector<Case> cases = {
        {"exactly left sets it", false, vk::MK_LBUTTON, {0}},
        {"no button clears it", true, 0, {}},
        {"left with shift leaves it set", true, vk::MK_LBUTTON | vk::MK_SHIFT, {0}},
        {"left with shift leaves it clear", false, vk::MK_LBUTTON | vk::MK_SHIFT, {}},
        {"right only leaves it clear", false, vk::MK_RBUTTON, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        collector.onMouseMove(c.leftBefore ? vk::MK_LBUTTON : 0, 0, IInputMsg::VIEW_3D, 0);
        collector.onMouseMove(c.flags, 5, IInputMsg::VIEW_3D, 7);
        EXPECT_EQ(last().kind, IInputMsg::MOUSE_MOVE);
        EXPECT_EQ(last().x, 7);
        // Arguments are flags, y, view, x: y 5 and x 7 come through unchanged.
        EXPECT_EQ(last().y, 5);
        EXPECT_EQ(buttonsOf(last()), c.buttonsAfter);
    }
}

TEST_F(InputCollectorTest, OutOfRangeKeysAndButtonsGiveNoMessage)
{
    // Key codes 256, -1 and 300 and buttons -1, 3, 4 and 1000 must produce no message at all.
    collector.onKeyDown(256, IInputMsg::VIEW_3D);
    collector.onKeyDown(-1, IInputMsg::VIEW_3D);
    collector.onKeyUp(300);
    for (int button : {-1, 3, 4, 1000}) {
        collector.onButtonDown(1, 1, IInputMsg::VIEW_3D, button);
        collector.onButtonUp(1, 1, IInputMsg::VIEW_3D, button);
        collector.onDoubleClick(1, 1, button);
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(InputCollectorTest, KeysListedWhileMarkedAndHeldInAscendingOrder)
{
    keyDown('W');
    keyDown(vk::CONTROL);
    EXPECT_EQ(last().kind, IInputMsg::KEY_DOWN);
    // Listed in ascending code order, not in the order the keys were pressed.
    EXPECT_EQ(keysOf(last()), (std::vector<int>{vk::CONTROL, 'W'}));

    // Released while the views had no focus: still marked, no longer held.
    held.release('W');
    keyDown(vk::SHIFT);
    EXPECT_EQ(keysOf(last()), (std::vector<int>{vk::SHIFT, vk::CONTROL}));

    // The view saw the release: unmarked even though still held.
    collector.onKeyUp(vk::SHIFT);
    keyDown(vk::DELETE_KEY);
    EXPECT_EQ(keysOf(last()), (std::vector<int>{vk::CONTROL, vk::DELETE_KEY}));

    // Losing focus forgets every held key.
    held.clear();
    // After held.clear, even CONTROL is gone from the list.
    collector.onMouseWheel(-120, IInputMsg::VIEW_PLAN);
    EXPECT_TRUE(keysOf(last()).empty());
    EXPECT_EQ(last().wheelDelta, -120);
    EXPECT_EQ(last().kind, IInputMsg::WHEEL);
}

TEST_F(InputCollectorTest, DoubleClickIsA3DViewMessage)
{
    // The press was in the plan view, but the double click still reports VIEW_3D and takes its
    // position from its own arguments.
    collector.onButtonDown(5, 6, IInputMsg::VIEW_PLAN, 0);
    collector.onDoubleClick(40, 50, 0);
    EXPECT_EQ(last().kind, IInputMsg::DOUBLE_CLICK);
    EXPECT_EQ(last().view, IInputMsg::VIEW_3D);
    EXPECT_EQ(last().x, 40);
    EXPECT_EQ(last().button, 0);
}

// Builds a message by hand, copying the lists into the message's fixed arrays and setting the
// counts to match.
IInputMsg given(int kind, int button, std::vector<int> keys, std::vector<int> buttons, int travel = 0)
{
    IInputMsg m;
    m.kind = kind;
    m.button = button;
    m.keyCount = static_cast<int>(keys.size());
    std::copy(keys.begin(), keys.end(), m.keys);
    m.buttonCount = static_cast<int>(buttons.size());
    std::copy(buttons.begin(), buttons.end(), m.buttons);
    m.travel = travel;
    return m;
}

// Each helper sets one field on a default filter, which by itself matches any message.
InputFilter withKind(int requirement)
{
    InputFilter f;
    f.kindRequirement = requirement;
    return f;
}

InputFilter withClick(int clickClass)
{
    InputFilter f;
    f.clickClass = clickClass;
    return f;
}

InputFilter released(int button)
{
    InputFilter f;
    f.releasedButton = button;
    return f;
}

TEST(InputFilter, Matches)
{
    using M = IInputMsg;
    const int del = vk::DELETE_KEY;
    const int ctrl = vk::CONTROL;
    // As the cases show, a first argument of true demands exact key and button sets, and -1 means
    // no key or button is required. A last argument of true restricts the filter to mouse moves.
    const InputFilter deleteExact = InputFilter::make(true, del, -1, false);
    const InputFilter leftDown = InputFilter::make(false, -1, 0, false);
    const InputFilter leftDragNoKeys = InputFilter::make(true, -1, 0, true);
    InputFilter doubleLeft;
    doubleLeft.doubleClickButton = 0;
    InputFilter wheel;
    wheel.wheelOnly = true;

    struct Case
    {
        const char* name;
        InputFilter filter;
        IInputMsg message;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"neutral filter matches anything", InputFilter(), given(M::WHEEL, 0, {}, {}), true},
        {"delete alone", deleteExact, given(M::KEY_DOWN, 0, {del}, {}), true},
        {"delete with ctrl held, exact", deleteExact, given(M::KEY_DOWN, 0, {ctrl, del}, {}), false},
        {"delete with ctrl held, not exact", InputFilter::make(false, del, -1, false),
         given(M::KEY_DOWN, 0, {ctrl, del}, {}), true},
        {"delete filter on a button down", deleteExact, given(M::BUTTON_DOWN, 0, {del}, {}), false},
        {"exact: a held button spoils a key filter", deleteExact, given(M::KEY_DOWN, 0, {del}, {0}), false},
        {"left down with ctrl, not exact", leftDown, given(M::BUTTON_DOWN, 0, {ctrl}, {0}), true},
        {"left down needs the left button held", leftDown, given(M::BUTTON_DOWN, 2, {}, {2}), false},
        {"key and button: the button's kind wins", InputFilter::make(false, ctrl, 0, false),
         given(M::BUTTON_DOWN, 0, {ctrl}, {0}), true},
        {"left drag, no keys", leftDragNoKeys, given(M::MOUSE_MOVE, 0, {}, {0}), true},
        {"left drag with ctrl", leftDragNoKeys, given(M::MOUSE_MOVE, 0, {ctrl}, {0}), false},
        {"left drag with right also held", leftDragNoKeys, given(M::MOUSE_MOVE, 0, {}, {0, 2}), false},
        {"move filter on a button up", leftDragNoKeys, given(M::BUTTON_UP, 0, {}, {0}), false},
        {"kind requirement 3 tests nothing: key", withKind(3), given(M::KEY_DOWN, 0, {}, {}), true},
        {"kind requirement 3 tests nothing: wheel", withKind(3), given(M::WHEEL, 0, {}, {}), true},
        {"kind 5 is key down", withKind(5), given(M::KEY_DOWN, 0, {}, {}), true},
        {"kind 5 is not wheel", withKind(5), given(M::WHEEL, 0, {}, {}), false},
        {"kind 2 is button up", withKind(2), given(M::BUTTON_UP, 1, {}, {}), true},
        {"kind 4 is double click", withKind(4), given(M::DOUBLE_CLICK, 0, {}, {}), true},
        {"kind 4 is not button down", withKind(4), given(M::BUTTON_DOWN, 0, {}, {0}), false},
        {"click 0: left up, no travel", withClick(0), given(M::BUTTON_UP, 0, {}, {}, 0), true},
        {"click 0: left up, 1 pixel", withClick(0), given(M::BUTTON_UP, 0, {}, {}, 1), false},
        {"click 0: right up", withClick(0), given(M::BUTTON_UP, 2, {}, {}, 0), false},
        {"click 1: middle down, no travel", withClick(1), given(M::BUTTON_DOWN, 1, {}, {1}, 0), true},
        {"click 1: middle up", withClick(1), given(M::BUTTON_UP, 1, {}, {}, 0), false},
        {"click 2: right up, 3 pixels", withClick(2), given(M::BUTTON_UP, 2, {}, {}, 3), true},
        {"click 2: right up, 4 pixels", withClick(2), given(M::BUTTON_UP, 2, {}, {}, 4), false},
        {"click 2: right down", withClick(2), given(M::BUTTON_DOWN, 2, {}, {2}, 0), false},
        {"click class 3 never matches", withClick(3), given(M::BUTTON_UP, 2, {}, {}, 0), false},
        {"released left", released(0), given(M::BUTTON_UP, 0, {}, {}, 50), true},
        {"released left is not released right", released(0), given(M::BUTTON_UP, 2, {}, {}), false},
        {"released left needs a button up", released(0), given(M::BUTTON_DOWN, 0, {}, {0}), false},
        {"double click left", doubleLeft, given(M::DOUBLE_CLICK, 0, {}, {}), true},
        {"double click right", doubleLeft, given(M::DOUBLE_CLICK, 2, {}, {}), false},
        {"wheel only", wheel, given(M::WHEEL, 0, {ctrl}, {}), true},
        {"wheel only on a move", wheel, given(M::MOUSE_MOVE, 0, {}, {}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filter.matches(c.message), c.expected) << c.name;
}

// Matching handlers run in the order added, then the catch-all, which runs only when at least one
// handler matched. A second setCatchAll replaces the first.
TEST(InputDispatcher, RunsEveryMatchInOrderThenTheCatchAll)
{
    std::vector<std::string> calls;
    InputDispatcher dispatcher;
    dispatcher.setCatchAll([&](IInputMsg&) { calls.push_back("all:first"); });
    dispatcher.setCatchAll([&](IInputMsg&) { calls.push_back("all"); }); // replaces
    dispatcher.addHandler(released(0), [&](IInputMsg&) { calls.push_back("up"); });
    dispatcher.addHandler(withClick(0), [&](IInputMsg&) { calls.push_back("click"); });
    dispatcher.addHandler(withKind(5), [&](IInputMsg&) { calls.push_back("key"); });

    struct Case
    {
        const char* name;
        IInputMsg message;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"left click runs both matches", given(IInputMsg::BUTTON_UP, 0, {}, {}, 0), {"up", "click", "all"}},
        {"left release after a drag", given(IInputMsg::BUTTON_UP, 0, {}, {}, 9), {"up", "all"}},
        {"no match, no catch-all", given(IInputMsg::MOUSE_MOVE, 0, {}, {}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        dispatcher.dispatch(c.message);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST(InputDispatcher, NoCatchAllUntilOneIsSet)
{
    int calls = 0;
    InputDispatcher dispatcher;
    dispatcher.addHandler(InputFilter(), [&](IInputMsg&) { ++calls; });
    // dispatch returns how many handlers ran. Here that is one, since there is no catch-all.
    EXPECT_EQ(dispatcher.dispatch(IInputMsg()), 1);
    EXPECT_EQ(calls, 1);
}

// Adding for the same event and mode replaces the earlier handler. Firing a pair with no handler
// does nothing.
TEST(EventTable, ReplacesAndFiresByEventAndMode)
{
    std::vector<std::string> calls;
    EventTable table;
    table.add(1, 0, [&](IInputMsg&) { calls.push_back("old"); });
    table.add(1, 0, [&](IInputMsg& m) { calls.push_back("free:" + std::to_string(m.x)); m.x = 99; });
    table.add(1, 2, [&](IInputMsg&) { calls.push_back("roam"); });

    IInputMsg m;
    m.x = 7;
    table.fire(1, 0, m);
    table.fire(1, 2, m);
    table.fire(1, 1, m); // mode without a handler
    table.fire(5, 0, m); // event without handlers
    EXPECT_EQ(calls, (std::vector<std::string>{"free:7", "roam"}));
    // The handler changed x, but the caller's message still holds 7.
    EXPECT_EQ(m.x, 7) << "handlers work on a copy";
}

} // namespace
