/*
 * Builds the talk windows: the public and private chat dialogs, the message list they share, and
 * the edge hider. In each chat, the send button and the Return key both run OnSend. OnSend shows
 * the line locally with the own-text prefix, then hands an event to the Sender if one is set.
 * EdgeHider owns two timers parented to its window. The tick timer feeds the cursor and screen
 * size to collab::AutoHide, and the slide timer plays the returned positions one by one. In their
 * show event, both chat dialogs attach themselves to the main window before the base class maps
 * them.
 */
#include "collab/ui/CTalkWindows.h"

#include "collab/TalkContacts.h"
#include "collab/TalkMessages.h"
#include "platform/win/MessageBox.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

namespace talk {

namespace {

// Climbs from the parent, taking the enclosing top-level window at each step, until it reaches a
// window with no parent. A window with no parent has no owner and gets null.
QWindow* mainWindowOf(const QWidget& window)
{
    QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    while (owner && owner->parentWidget())
        owner = owner->parentWidget()->window();
    return owner ? owner->windowHandle() : nullptr;
}

} // namespace

void ownByMainWindow(QWidget& window)
{
    QWindow* owner = mainWindowOf(window);
    QWindow* own = window.windowHandle();
    // The transient parent is set only when it differs, so repeated show events don't reassign it.
    // Nothing happens when either native window is missing.
    if (owner && own && own->transientParent() != owner)
        own->setTransientParent(owner);
}

void openForTyping(QWidget& window, QLineEdit& input)
{
    window.show();
    window.raise();
    window.activateWindow();
    input.setFocus(Qt::ActiveWindowFocusReason);
}

EdgeHider::EdgeHider(QWidget& window, int tickMs)
    : window_(window), timer_(new QTimer(&window)), slide_(new QTimer(&window))
{
    timer_->setInterval(tickMs);
    QObject::connect(timer_, &QTimer::timeout, &window, [this] {
        // Only a window that is on the screen: until the window manager has
        // framed, placed and shown it, the geometry read here can be a passing
        // one (the top-left corner, while it is being framed), and hiding at
        // that edge would leave the window there.
        const QWindow* handle = window_.windowHandle();
        if (!window_.isVisible() || !handle || !handle->isExposed())
            return;
        QScreen* screen = QGuiApplication::primaryScreen();
        // A missing primary screen gives an empty size, which tick treats as a tick to skip.
        tick(QCursor::pos(), screen ? screen->virtualSize() : QSize());
    });
    slide_->setInterval(10);
    QObject::connect(slide_, &QTimer::timeout, &window, [this] { nextMove(); });
}

void EdgeHider::start()
{
    timer_->start();
}

void EdgeHider::stop()
{
    timer_->stop();
}

void EdgeHider::tick(const QPoint& cursor, const QSize& screen)
{
    // Ticks are dropped during a slide, so AutoHide never steps from a half-moved geometry.
    if (sliding() || screen.isEmpty())
        return;
    const QRect g = window_.frameGeometry();
    // AutoHide takes right and bottom as left plus width and top plus height. A 300x220 frame at
    // (10, 20) becomes {10, 20, 310, 240}.
    const collab::AutoHide::Rect r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    const auto moves = state_.step(r, {cursor.x(), cursor.y()}, screen.width(), screen.height());
    if (moves.empty())
        return;
    // A single position is a jump and is applied at once. More than one is a slide: the positions
    // are queued and played by the slide timer.
    if (moves.size() == 1) {
        window_.move(moves.front().x, moves.front().y);
        return;
    }
    moves_.assign(moves.begin(), moves.end());
    // The first queued position is applied now, and the rest follow on the slide timer.
    nextMove();
}

void EdgeHider::nextMove()
{
    if (moves_.empty()) {
        slide_->stop();
        return;
    }
    window_.move(moves_.front().x, moves_.front().y);
    moves_.pop_front();
    // The slide timer runs only while positions remain. It stops after the last one and is started
    // only if it isn't already running.
    if (moves_.empty())
        slide_->stop();
    else if (!slide_->isActive())
        slide_->start();
}

} // namespace talk

CTalkMsgListBox::CTalkMsgListBox(QWidget* parent) : QListWidget(parent)
{
    setObjectName("1002");
}

void CTalkMsgListBox::addLine(const QString& line)
{
    insertItem(count(), line);
    // Selecting the new last row and scrolling to it keeps the latest line in view.
    setCurrentRow(count() - 1);
    scrollToItem(item(count() - 1));
}

QStringList CTalkMsgListBox::lines() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

namespace {

QPushButton* button(QWidget* parent, int id, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineEdit(QWidget* parent, int id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::number(id));
    return e;
}

} // namespace

CShareTalkDlg::CShareTalkDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool), list_(new CTalkMsgListBox(this)), edit_(lineEdit(this, IDC_EDIT)), hider_(*this, 30)
{
    setObjectName("CShareTalkDlg");
    setWindowTitle(QString::fromUtf8(kTitle));
    // Alpha 128 of 255.
    setWindowOpacity(128.0 / 255.0);
    QPushButton* send = button(this, IDC_SEND, "发送");
    connect(send, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { OnSend(); });
    auto* row = new QHBoxLayout;
    row->addWidget(edit_, 1);
    row->addWidget(send);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(row);
    resize(300, 220);
    edit_->setFocus();
    // The hider ticks from construction on, but its ticks do nothing until the window is shown and
    // exposed.
    hider_.start();
}

void CShareTalkDlg::showEvent(QShowEvent* event)
{
    talk::ownByMainWindow(*this);
    QDialog::showEvent(event);
}

void CShareTalkDlg::OnSend()
{
    const QString text = edit_->text();
    if (text.isEmpty())
        return;
    // The line is always shown locally. It is sent with -1 in the place where the private chat
    // passes its contact.
    list_->addLine(QString::fromUtf8(collab::TalkContacts::kYouSaid) + text);
    // Nobody else to hear it: the line stays here.
    if (connectedCount >= 1 && sender_)
        sender_(collab::c2sEvtTalkMsg(ownId, -1, text.toStdString()));
    edit_->clear();
}

CP2PTalkDlg::CP2PTalkDlg(QWidget* parent, talk::Sender sender, std::int32_t own, std::int32_t contact)
    : QDialog(parent, Qt::Tool), ownId(own), list_(new CTalkMsgListBox(this)), edit_(lineEdit(this, IDC_EDIT)),
      sender_(std::move(sender)), contact_(contact)
{
    setObjectName("CP2PTalkDlg");
    QPushButton* send = button(this, IDC_SEND, "发送");
    QPushButton* cancel = button(this, IDC_CANCEL, "取消");
    connect(send, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { OnSend(); });
    // Cancel only hides the dialog, so it and its lines stay alive for the next open.
    connect(cancel, &QPushButton::clicked, this, [this] { hide(); });
    auto* row = new QHBoxLayout;
    row->addWidget(edit_, 1);
    row->addWidget(send);
    row->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(row);
    resize(320, 240);
    edit_->setFocus(); // typing goes to the input when the window opens
}

void CP2PTalkDlg::showEvent(QShowEvent* event)
{
    talk::ownByMainWindow(*this);
    QDialog::showEvent(event);
}

void CP2PTalkDlg::OnSend()
{
    const QString text = edit_->text();
    if (text.isEmpty()) {
        // Unlike the public chat, an empty line here is refused with a message box and nothing is
        // added.
        win::messageBox(kEmptyLine);
        return;
    }
    list_->addLine(QString::fromUtf8(collab::TalkContacts::kYouSaid) + text);
    if (sender_)
        sender_(collab::c2sEvtTalkMsg(ownId, contact_, text.toStdString()));
    edit_->clear();
}
