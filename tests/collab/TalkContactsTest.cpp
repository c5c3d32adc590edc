// The contact panel's state and the talk windows' auto-hide, without widgets.
#include <gtest/gtest.h>

#include <set>

#include "collab/AutoHide.h"
#include "collab/TalkContacts.h"
#include "collab/TalkMessages.h"

using namespace collab;

namespace {

// Builds a client-list message from an own id and entries.
s2cEvtClientListMsg listOf(std::int32_t own, std::vector<s2cEvtClientListMsg::Entry> clients)
{
    s2cEvtClientListMsg m;
    m.ownId = own;
    m.clients = std::move(clients);
    return m;
}

} // namespace

TEST(TalkContacts, ListNewAndLeft)
{
    TalkContacts t;
    std::set<std::int32_t> visible;
    // The predicate tells apply which private chat windows are open. Here the set is empty, so no
    // window is open.
    auto shown = [&](std::int32_t id) { return visible.count(id) != 0; };
    t.apply(listOf(1, {{2, "ann"}, {3, "bo"}}), shown);
    EXPECT_EQ(t.ownId(), 1);
    EXPECT_EQ(t.publicOwnId(), 1);
    EXPECT_EQ(t.connectedCount(), 2);
    // A shorter list does not drop contacts already held. connectedCount follows the latest list,
    // and a new client adds one to it.
    t.apply(listOf(1, {{2, "ann"}}), shown);
    EXPECT_EQ(t.contacts().size(), 2u) << "a client already listed is not added again";
    t.apply(listOf(1, {}), shown);
    EXPECT_FALSE(t.sendsPublic()) << "count 0: public lines stay here";
    t.apply(s2cEvtNewClientMsg(1, 4, "cy"), shown);
    EXPECT_EQ(t.connectedCount(), 1);
    // The private window title wraps the contact's name as "与" + name + "聊天中".
    EXPECT_EQ(t.privateTitle(4), "与cy聊天中");

    t.apply(s2cEvtTalkMsg(2, 1, false, "psst"), shown);
    // The disconnect clears the departed client's name and lowers the count. A line that was
    // already waiting from that client is kept. Disconnecting the unknown client 9 leaves the
    // count at zero.
    t.apply(s2cEvtClientDisconnectMsg(1, 2), shown);
    EXPECT_EQ(t.nameOf(2), "");
    EXPECT_EQ(t.connectedCount(), 0);
    EXPECT_EQ(t.waiting().size(), 1u) << "lines already waiting stay";
    t.apply(s2cEvtClientDisconnectMsg(1, 9), shown);
    EXPECT_EQ(t.connectedCount(), 0) << "never below zero";
}

TEST(TalkContacts, PrivateLinesWaitBehindTheButton)
{
    TalkContacts t;
    std::set<std::int32_t> visible;
    auto shown = [&](std::int32_t id) { return visible.count(id) != 0; };
    t.apply(listOf(1, {{2, "ann"}, {3, "bo"}}), shown);
    std::int32_t first = 0;
    EXPECT_FALSE(t.firstWaiting(first)) << "the button then shows \"no message!\"";

    struct Case {
        s2cEvtTalkMsg line;
        TalkContacts::Outcome::Kind kind;
    };
    // Client 3's window counts as open, so its private line is shown there at once, while client
    // 2's private lines wait. The public line's second number, 7, becomes publicOwnId.
    visible.insert(3);
    const Case cases[] = {
        {s2cEvtTalkMsg(2, 7, true, "hello all"), TalkContacts::Outcome::PublicLine},
        {s2cEvtTalkMsg(2, 1, false, "one"), TalkContacts::Outcome::LineWaits},
        {s2cEvtTalkMsg(3, 1, false, "to the open window"), TalkContacts::Outcome::PrivateLine},
        {s2cEvtTalkMsg(2, 1, false, "two"), TalkContacts::Outcome::LineWaits},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.apply(c.line, shown).kind, c.kind) << c.line.text;
    EXPECT_EQ(t.publicOwnId(), 7);
    EXPECT_EQ(t.buttonCaption(), "new message");
    ASSERT_TRUE(t.firstWaiting(first));
    EXPECT_EQ(first, 2);
    // takeWaiting returns and clears the waiting lines in their order of arrival, which empties
    // the button caption. When passed false, each line is prefixed with the sender's name and
    // "说:".
    EXPECT_EQ(t.takeWaiting(2, true), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(t.buttonCaption(), "");

    t.apply(s2cEvtTalkMsg(2, 1, false, "three"), shown);
    EXPECT_EQ(t.takeWaiting(2, false), (std::vector<std::string>{"ann说:three"}));
}

// step takes the window rectangle as left, top, right, bottom, the cursor, and the screen size,
// and returns the positions to move through. With the cursor away from the window, a window at an
// edge is hidden in one move. The window is left 4 pixels visible on the left, top and bottom
// edges: -196 = 4 - 200. On the right it is left 2 pixels visible: 1278 = 1280 - 2.
TEST(AutoHide, EdgesHideAndSlideBack)
{
    struct Case {
        const char* name;
        AutoHide::Rect window;
        AutoHide::Point hiddenAt;
    };
    // 200 × 100 windows on a 1280 × 1024 screen.
    const Case cases[] = {
        {"left edge at x = 3", {3, 300, 203, 400}, {-196, 300}},
        {"right", {1080, 300, 1280, 400}, {1278, 300}},
        {"top", {500, 0, 700, 100}, {500, -96}},
        {"bottom", {500, 924, 700, 1024}, {500, 1020}},
        {"left wins over top", {0, 0, 200, 100}, {-196, 0}},
    };
    for (const Case& c : cases) {
        AutoHide a;
        auto moves = a.step(c.window, {640, 600}, 1280, 1024);
        ASSERT_EQ(moves.size(), 1u) << c.name;
        EXPECT_EQ(moves[0], c.hiddenAt) << c.name;
        EXPECT_TRUE(a.hidden());
        // Once hidden, a repeated step with the cursor still away returns no moves.
        EXPECT_TRUE(a.step(c.window, {640, 600}, 1280, 1024).empty()) << c.name << ": stays hidden";
    }
    AutoHide a;
    EXPECT_TRUE(a.step({400, 300, 600, 400}, {0, 0}, 1280, 1024).empty()) << "away from the edges";

    // The cursor comes back: ten steps from the hidden to the shown place.
    AutoHide left;
    left.step({3, 300, 203, 400}, {640, 600}, 1280, 1024);
    // With the cursor at the left edge, the window slides back over 194 pixels in ten steps. The
    // first step adds 194 / 10 = 19 in integer division, giving -177, and the tenth step ends at
    // -2.
    auto slide = left.step({-196, 300, 4, 400}, {1, 350}, 1280, 1024);
    ASSERT_EQ(slide.size(), 10u);
    EXPECT_EQ(slide[0], (AutoHide::Point{-196 + 194 / 10, 300}));
    EXPECT_EQ(slide[9], (AutoHide::Point{-2, 300}));
    EXPECT_FALSE(left.hidden());
}
