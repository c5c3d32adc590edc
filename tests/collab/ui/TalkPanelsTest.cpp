// The contact panel, the public chat and the private chats, offscreen: server
// events in, the windows' lists, captions and the lines they send out.
#include <gtest/gtest.h>

#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "collab/ITalkNetService.h"
#include "collab/TalkMessages.h"
#include "collab/ui/CTalkDlg.h"
#include "platform/win/MessageBox.h"

namespace {

struct Sent
{
    std::int32_t sender, target;
    std::string text;
};

// A panel whose lines are recorded and whose message boxes are answered.
struct Panel
{
    Panel()
    {
        panel.setSender([this](const yake::net::NetEvent& e) {
            const auto& m = static_cast<const collab::c2sEvtTalkMsg&>(e);
            sent.push_back({m.senderId, m.targetId, m.text});
            return true;
        });
        previous = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            boxes.push_back(text);
            return win::IDOK;
        });
    }
    ~Panel() { win::setMessageBoxFunction(previous); }

    void event(const yake::net::NetEvent& e) { panel.onNetEvent(e.id(), e); }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < panel.contactList()->count(); ++i)
            out << panel.contactList()->item(i)->text();
        return out;
    }
    void type(QLineEdit* edit, const char* text) { edit->setText(QString::fromUtf8(text)); }

    CTalkDlg panel;
    std::vector<Sent> sent;
    std::vector<std::string> boxes;
    win::MessageBoxFunction previous;
};

collab::s2cEvtClientListMsg list(std::int32_t own, std::vector<collab::s2cEvtClientListMsg::Entry> clients)
{
    collab::s2cEvtClientListMsg m;
    m.ownId = own;
    m.clients = std::move(clients);
    return m;
}

} // namespace

TEST(TalkPanels, ContactsFromTheListNewAndLeft)
{
    Panel p;
    EXPECT_EQ(p.panel.pinButton()->text(), "隐藏");
    ASSERT_NE(p.panel.publicChat(), nullptr);
    EXPECT_EQ(p.panel.publicChat()->windowTitle(), "公共聊天");
    // The public chat ends at (1024, 718).
    EXPECT_EQ(p.panel.publicChat()->x() + p.panel.publicChat()->width(), 1024);
    EXPECT_EQ(p.panel.publicChat()->y() + p.panel.publicChat()->height(), 718);

    p.event(list(3, {{1, "ann"}, {2, "bo"}}));
    EXPECT_EQ(p.names(), (QStringList{"ann", "bo"}));
    EXPECT_EQ(p.panel.contactList()->item(1)->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(p.panel.publicChat()->connectedCount, 2);
    EXPECT_EQ(p.panel.publicChat()->ownId, 3);
    // A second list names ann again: she stays listed once.
    p.event(list(3, {{1, "ann"}}));
    EXPECT_EQ(p.names(), (QStringList{"ann", "bo"}));
    p.event(collab::s2cEvtNewClientMsg(3, 4, "cy"));
    EXPECT_EQ(p.names(), (QStringList{"ann", "bo", "cy"}));
    EXPECT_EQ(p.panel.publicChat()->connectedCount, 2);

    // bo leaves with his private window; a line he left waiting stays.
    p.event(collab::s2cEvtTalkMsg(2, 3, false, "bye"));
    p.panel.openChat(p.panel.contactList()->item(1));
    ASSERT_NE(p.panel.privateChat(2), nullptr);
    p.panel.privateChat(2)->hide();
    p.event(collab::s2cEvtTalkMsg(2, 3, false, "still here"));
    p.event(collab::s2cEvtClientDisconnectMsg(3, 2));
    EXPECT_EQ(p.names(), (QStringList{"ann", "cy"}));
    EXPECT_EQ(p.panel.privateChat(2), nullptr);
    EXPECT_EQ(p.panel.contacts().waiting().size(), 1u);
    EXPECT_EQ(p.panel.publicChat()->connectedCount, 1);
    // Ids outside 81-84 are ignored.
    p.panel.onNetEvent(collab::kTalkRequest, collab::c2sEvtTalkMsg(1, -1, "x"));
    EXPECT_EQ(p.names(), (QStringList{"ann", "cy"}));
}

TEST(TalkPanels, PrivateLineWaitsBehindNewMessageThenOpens)
{
    Panel p;
    p.event(list(5, {{1, "ann"}, {2, "bo"}}));
    p.panel.OnWaiting();
    EXPECT_EQ(p.boxes, (std::vector<std::string>{"no message!"}));

    p.event(collab::s2cEvtTalkMsg(1, 5, false, "hello"));
    p.event(collab::s2cEvtTalkMsg(2, 5, false, "yo"));
    p.event(collab::s2cEvtTalkMsg(1, 5, false, "again"));
    EXPECT_EQ(p.panel.waitingButton()->text(), "new message");
    // The button opens ann's chat (first waiting) with her lines as they came.
    p.panel.waitingButton()->click();
    CP2PTalkDlg* ann = p.panel.privateChat(1);
    ASSERT_NE(ann, nullptr);
    EXPECT_TRUE(ann->isVisible());
    EXPECT_EQ(ann->windowTitle(), "与ann聊天中");
    EXPECT_EQ(ann->list()->lines(), (QStringList{"hello", "again"}));
    EXPECT_EQ(p.panel.waitingButton()->text(), "new message"); // bo's line still waits
    // A double click names the sender.
    p.panel.openChat(p.panel.contactList()->item(1));
    EXPECT_EQ(p.panel.privateChat(2)->list()->lines(), (QStringList{"bo说:yo"}));
    EXPECT_EQ(p.panel.waitingButton()->text(), "");
    // A line to a visible window goes straight in.
    p.event(collab::s2cEvtTalkMsg(1, 5, false, "live"));
    EXPECT_EQ(ann->list()->lines(), (QStringList{"hello", "again", "live"}));
    // Closed windows are kept and reused.
    ann->findChild<QPushButton*>("2")->click();
    EXPECT_FALSE(ann->isVisible());
    p.event(collab::s2cEvtTalkMsg(1, 5, false, "later"));
    EXPECT_EQ(p.panel.waitingButton()->text(), "new message");
    p.panel.openChat(p.panel.contactList()->item(0));
    EXPECT_EQ(p.panel.privateChat(1), ann);
    EXPECT_EQ(ann->list()->lines().back(), "ann说:later");

    // Sending: an empty line is refused with a box; a line goes to the contact.
    ann->OnSend();
    EXPECT_EQ(p.boxes.back(), "不能发空消息");
    EXPECT_TRUE(p.sent.empty());
    p.type(ann->edit(), "hi ann");
    ann->findChild<QPushButton*>("1000")->click();
    ASSERT_EQ(p.sent.size(), 1u);
    EXPECT_EQ(p.sent[0].sender, 5);
    EXPECT_EQ(p.sent[0].target, 1);
    EXPECT_EQ(p.sent[0].text, "hi ann");
    EXPECT_EQ(ann->list()->lines().back(), "你说：hi ann");
    EXPECT_TRUE(ann->edit()->text().isEmpty());
}

TEST(TalkPanels, PublicLinesOutOnlyWithSomebodyToHear)
{
    Panel p;
    CShareTalkDlg* chat = p.panel.publicChat();
    // Empty: nothing at all.
    chat->OnSend();
    EXPECT_EQ(chat->list()->count(), 0);
    // Alone: the own line shows, nothing is sent.
    p.type(chat->edit(), "anyone?");
    chat->findChild<QPushButton*>("1003")->click();
    EXPECT_EQ(chat->list()->lines(), (QStringList{"你说：anyone?"}));
    EXPECT_TRUE(p.sent.empty());
    p.event(list(7, {{1, "ann"}}));
    p.type(chat->edit(), "大家好");
    chat->OnSend();
    ASSERT_EQ(p.sent.size(), 1u);
    EXPECT_EQ(p.sent[0].sender, 7);
    EXPECT_EQ(p.sent[0].target, -1);
    EXPECT_EQ(p.sent[0].text, "大家好");
    // A public line from ann: the receiver field is our id.
    p.event(collab::s2cEvtTalkMsg(1, 7, true, "你好"));
    EXPECT_EQ(chat->list()->lines().back(), "你好");
    EXPECT_EQ(chat->ownId, 7);
    EXPECT_EQ(p.panel.waitingButton()->text(), "查找好友");
}

TEST(TalkPanels, PinSwitchesTheCaptionAndTheAutoHide)
{
    Panel p;
    p.panel.pinButton()->click();
    EXPECT_TRUE(p.panel.pinned());
    EXPECT_EQ(p.panel.pinButton()->text(), "固定");
    p.panel.pinButton()->click();
    EXPECT_EQ(p.panel.pinButton()->text(), "隐藏");
}

TEST(TalkPanels, EdgeHiderHidesAtTheLeftEdgeAndSlidesBack)
{
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setGeometry(3, 100, 150, 300);
    window.show();
    talk::EdgeHider hider(window, 100);
    const QSize screen(1280, 1024);
    hider.tick(QPoint(600, 600), screen);
    EXPECT_TRUE(hider.hidden());
    EXPECT_EQ(window.frameGeometry().left(), 4 - 150);
    // The cursor comes back over the visible strip: ten moves 10 ms apart.
    hider.tick(QPoint(0, 200), screen);
    EXPECT_FALSE(hider.hidden());
    EXPECT_TRUE(hider.sliding());
    const int first = window.frameGeometry().left();
    EXPECT_EQ(first, 4 - 150 + (-2 - (4 - 150)) * 1 / 10);
    for (int i = 0; i < 50 && hider.sliding(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(hider.sliding());
    EXPECT_EQ(window.frameGeometry().left(), -2);
}

// The timer acts on windows that are on the screen only: a window shown but
// not yet put on the screen (as while a window manager frames it, when its
// position can pass through the top-left corner) stays where it is.
TEST(TalkPanels, EdgeHiderWaitsUntilTheWindowIsOnTheScreen)
{
    for (const bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen ? "on the screen" : "not yet on the screen");
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        window.setAttribute(Qt::WA_DontShowOnScreen, !onScreen);
        window.setGeometry(0, 300, 150, 200);
        window.show();
        QCursor::setPos(900, 900);
        talk::EdgeHider hider(window, 10);
        hider.start();
        QTest::qWait(300);
        EXPECT_EQ(hider.hidden(), onScreen);
        EXPECT_EQ(window.frameGeometry().left() < 0, onScreen);
    }
}

// The service is made at the first paint and listened to before it starts:
// what the backlog replays at the start (the login's client list) is shown.
TEST(TalkPanels, EventsReplayedAtTheServiceStartReachThePanel)
{
    int started = 0;
    CTalkDlg panel(
        nullptr, [] { return std::make_shared<collab::ITalkNetService>(); },
        [&started](const std::shared_ptr<collab::ITalkNetService>& service) {
            ++started;
            service->emitEvent(list(2, {{1, "ann"}}));
        });
    EXPECT_EQ(started, 0);
    panel.show();
    QTest::qWait(50);
    panel.startOnce(); // the first paint did it already where a paint ran
    EXPECT_EQ(started, 1);
    ASSERT_EQ(panel.contactList()->count(), 1);
    EXPECT_EQ(panel.contactList()->item(0)->text(), "ann");
}
