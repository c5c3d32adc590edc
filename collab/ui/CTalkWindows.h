#pragma once

#include <QDialog>
#include <QListWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "collab/AutoHide.h"

class QLineEdit;
class QPushButton;
class QTimer;
namespace yake { namespace net { class NetEvent; } }

namespace talk {

// Where a talk window's lines go: the talk service, or a test's recorder.
// False when nothing was sent.
using Sender = std::function<bool(const yake::net::NetEvent&)>;

// The talk windows belong to the program's main window (the top-most
// ancestor): each is shown as its transient, so that the window manager keeps
// it above that window and brings it to the front with it. Called before a
// talk window is mapped (its show event); nothing while the main window has
// no native window yet.
void ownByMainWindow(QWidget& window);
// Shows a chat window in front, active, with the keyboard in its input.
void openForTyping(QWidget& window, QLineEdit& input);

// A window that slides to the screen edge it was left at when the cursor
// leaves it and back when the cursor returns. The timer ticks read the cursor,
// while the window is on the screen (shown and exposed); a slide back is ten
// moves 10 ms apart.
class EdgeHider
{
public:
    EdgeHider(QWidget& window, int tickMs);
    void start();
    void stop();
    // One tick with the cursor at `cursor` on a virtual screen of `screen`
    // (tests call it directly).
    void tick(const QPoint& cursor, const QSize& screen);
    bool hidden() const { return state_.hidden(); }
    bool sliding() const { return !moves_.empty(); }

private:
    void nextMove();

    QWidget& window_;
    collab::AutoHide state_;
    QTimer* timer_;
    QTimer* slide_;
    std::deque<collab::AutoHide::Point> moves_;
};

} // namespace talk

// The message list of the talk windows: a line goes at the end and is
// scrolled into view.
class CTalkMsgListBox : public QListWidget
{
public:
    explicit CTalkMsgListBox(QWidget* parent = nullptr);
    void addLine(const QString& line);
    QStringList lines() const;
};

// The public chat (dialog 133): half transparent, always auto-hiding.
class CShareTalkDlg : public QDialog
{
public:
    enum { IDC_LIST = 1002, IDC_SEND = 1003, IDC_EDIT = 1005 };
    static constexpr const char* kTitle = "公共聊天";

    explicit CShareTalkDlg(QWidget* parent = nullptr);

    void setSender(talk::Sender sender) { sender_ = std::move(sender); }
    bool hasSender() const { return static_cast<bool>(sender_); }
    // Button 1003 "发送".
    void OnSend();

    CTalkMsgListBox* list() const { return list_; }
    QLineEdit* edit() const { return edit_; }
    talk::EdgeHider& hider() { return hider_; }
    int connectedCount = 0;
    std::int32_t ownId = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CTalkMsgListBox* list_;
    QLineEdit* edit_;
    talk::Sender sender_;
    talk::EdgeHider hider_;
};

// One private chat (dialog 134) with one contact.
class CP2PTalkDlg : public QDialog
{
public:
    enum { IDC_LIST = 1002, IDC_EDIT = 1005, IDC_SEND = 1000, IDC_CANCEL = 2 };
    static constexpr const char* kEmptyLine = "不能发空消息";

    CP2PTalkDlg(QWidget* parent, talk::Sender sender, std::int32_t ownId, std::int32_t contact);

    // Button 1000 "发送".
    void OnSend();

    CTalkMsgListBox* list() const { return list_; }
    QLineEdit* edit() const { return edit_; }
    std::int32_t contact() const { return contact_; }
    std::int32_t ownId = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CTalkMsgListBox* list_;
    QLineEdit* edit_;
    talk::Sender sender_;
    std::int32_t contact_;
};
