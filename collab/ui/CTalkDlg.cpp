/*
 * A frameless tool panel listing chat contacts, owning one public chat window and private chat
 * windows keyed by client id. Network events go to contacts_, whose apply returns an Outcome that
 * onNetEvent turns into widget changes. The service comes from factory_ on the first paint, its
 * event handler is connected before start_ runs, and every chat window sends through the panel's
 * send, which prefers sender_ over the service.
 */
#include "collab/ui/CTalkDlg.h"

#include "collab/ITalkNetService.h"
#include "collab/TalkMessages.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

QPushButton* panelButton(QWidget* parent, int id, const char* text)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::number(id));
    // Auto-default is off so pressing Return inside the panel does not click a focused button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

CTalkDlg::CTalkDlg(QWidget* parent, ServiceFactory factory, ServiceStart start)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), list_(new QListWidget(this)),
      pin_(panelButton(this, IDC_PIN, kHide)), waitingButton_(panelButton(this, IDC_WAITING, "查找好友")),
      factory_(std::move(factory)), start_(std::move(start)), hider_(*this, 100)
{
    setObjectName("CTalkDlg");
    list_->setObjectName(QString::number(IDC_CONTACTS));
    list_->setIconSize(QSize(40, 40));
    QPushButton* publicButton = panelButton(this, IDC_PUBLIC, "个人设置");
    connect(pin_, &QPushButton::clicked, this, [this] { OnPin(); });
    connect(publicButton, &QPushButton::clicked, this, [this] { OnPublic(); });
    connect(waitingButton_, &QPushButton::clicked, this, [this] { OnWaiting(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { openChat(item); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pin_);
    layout->addWidget(list_, 1);
    layout->addWidget(publicButton);
    layout->addWidget(waitingButton_);
    resize(160, 420);

    // The public chat keeps its size and ends at (1024, 718) on the screen.
    public_ = new CShareTalkDlg(this);
    public_->move(1024 - public_->width(), 718 - public_->height());
    // The public chat sends through the panel, so it uses whichever of sender_ or the service is
    // present when it sends.
    public_->setSender([this](const yake::net::NetEvent& e) { return send(e); });
    // Shown with the panel: by then the main window is there to own it.
}

CTalkDlg::~CTalkDlg() = default;

bool CTalkDlg::send(const yake::net::NetEvent& event) const
{
    // sender_ wins whenever set; otherwise a started service is needed, and with neither the send
    // returns false.
    if (sender_)
        return sender_(event);
    return service_ && service_->sendTalkEvent(event);
}

void CTalkDlg::paintEvent(QPaintEvent* event)
{
    // The service starts on the first paint, not at construction.
    startOnce();
    QPainter p(this);
    // Both ends of the gradient are the same light blue.
    QLinearGradient fill(0, 0, width(), height());
    fill.setColorAt(0, QColor(195, 233, 250));
    fill.setColorAt(1, QColor(195, 233, 250));
    p.fillRect(rect(), fill);
    QDialog::paintEvent(event);
}

void CTalkDlg::showEvent(QShowEvent* event)
{
    talk::ownByMainWindow(*this);
    QDialog::showEvent(event);
    // The public chat is shown only on the panel's first show; if the user hides it later it stays
    // hidden.
    if (public_ && !publicShown_) {
        publicShown_ = true;
        public_->show();
    }
    // The public chat belongs to the panel: it stays above what the panel is
    // shown over.
    if (public_ && public_->isVisible())
        public_->raise();
}

void CTalkDlg::startOnce()
{
    if (serviceStarted_)
        return;
    // The mark is set before the factory runs, so a factory that returns null is not tried again
    // on later paints.
    serviceStarted_ = true;
    // The list turns grey on the first paint whether or not a service was made.
    QPalette grey = list_->palette();
    grey.setColor(QPalette::Base, QColor(125, 125, 125));
    grey.setColor(QPalette::Text, QColor(0, 0, 0));
    list_->setPalette(grey);
    if (factory_)
        service_ = factory_();
    if (!service_)
        return;
    // Listening before the start: the events kept since the login come then.
    events_ = service_->connectEventHandler(
        [this](unsigned id, const yake::net::NetEvent& event) { onNetEvent(id, event); });
    if (start_)
        start_(service_);
}

void CTalkDlg::mousePressEvent(QMouseEvent* event)
{
    // The panel is dragged from anywhere.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CTalkDlg::mouseMoveEvent(QMouseEvent* event)
{
    // The offset is stored for any button, but only a left-button move drags.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset_);
}

CP2PTalkDlg* CTalkDlg::privateChat(std::int32_t client) const
{
    auto it = privates_.find(client);
    return it == privates_.end() ? nullptr : it->second;
}

void CTalkDlg::rebuildList()
{
    // Without a picture folder the head picture is looked up in the current directory.
    const QString folder = pictureFolder_.isEmpty() ? QDir::currentPath() : pictureFolder_;
    const QIcon head(QPixmap(folder + "/" + kHeadPicture).scaled(40, 40));
    list_->clear();
    for (const auto& c : contacts_.contacts()) {
        // Each client keeps the index drawn at its first rebuild; every item still shows the same
        // head icon.
        if (!iconOf_.count(c.first))
            iconOf_[c.first] = std::rand() % 3; // three icons, all from the one picture
        auto* item = new QListWidgetItem(head, QString::fromStdString(c.second), list_);
        // The client id stored here is what openChat reads back on a double-click.
        item->setData(Qt::UserRole, c.first);
    }
}

void CTalkDlg::onNetEvent(unsigned id, const yake::net::NetEvent& event)
{
    // Ids outside kTalkLine..kClientDisconnect are ignored.
    if (id < collab::kTalkLine || id > collab::kClientDisconnect)
        return;
    // The callback tells apply whether the client's private chat exists and is visible.
    const auto out = contacts_.apply(event, [this](std::int32_t client) {
        CP2PTalkDlg* chat = privateChat(client);
        return chat && chat->isVisible();
    });
    using Outcome = collab::TalkContacts::Outcome;
    switch (out.kind) {
    case Outcome::PublicLine:
        public_->ownId = contacts_.publicOwnId();
        public_->list()->addLine(QString::fromStdString(out.text));
        break;
    case Outcome::PrivateLine:
        // The chat pointer is used without a null check, so this outcome must only come for a
        // client the callback reported as having a visible chat.
        privateChat(out.client)->list()->addLine(QString::fromStdString(out.text));
        break;
    case Outcome::LineWaits:
        waitingButton_->setText(QString::fromUtf8(contacts_.buttonCaption().c_str()));
        break;
    case Outcome::ContactAdded:
        rebuildList();
        public_->connectedCount = contacts_.connectedCount();
        public_->ownId = contacts_.publicOwnId();
        // Each open private chat gets the own id anew.
        for (auto& p : privates_)
            p.second->ownId = contacts_.ownId();
        break;
    case Outcome::ContactLeft:
        rebuildList();
        // The departed contact's private chat is closed along with its entry.
        closePrivateChat(out.client);
        public_->connectedCount = contacts_.connectedCount();
        break;
    case Outcome::Nothing:
        break;
    }
}

void CTalkDlg::closePrivateChat(std::int32_t client)
{
    if (CP2PTalkDlg* chat = privateChat(client)) {
        // The entry is erased before hiding, and deleteLater defers destruction to the event loop,
        // so the pointer stays valid for the rest of this handler.
        privates_.erase(client);
        chat->hide();
        chat->deleteLater();
    }
}

void CTalkDlg::dropAllContacts()
{
    contacts_.dropAll();
    rebuildList();
    // closePrivateChat erases the entry, so begin() names a new chat each pass until the map is
    // empty.
    while (!privates_.empty())
        closePrivateChat(privates_.begin()->first);
    public_->connectedCount = contacts_.connectedCount();
}

void CTalkDlg::OnPin()
{
    pinned_ = !pinned_;
    // The caption names the action the next click takes: kHide while unpinned, kPin once pinned.
    pin_->setText(QString::fromUtf8(pinned_ ? kPin : kHide));
    if (pinned_)
        hider_.start();
    else
        hider_.stop(); // the panel stays where it is
}

void CTalkDlg::OnPublic()
{
    talk::openForTyping(*public_, *public_->edit());
}

void CTalkDlg::OnWaiting()
{
    std::int32_t client = 0;
    // With nobody waiting the user gets kNoMessage and no chat opens.
    if (!contacts_.firstWaiting(client)) {
        win::messageBox(collab::TalkContacts::kNoMessage);
        return;
    }
    openChat(client, true);
}

void CTalkDlg::openChat(QListWidgetItem* item)
{
    if (item)
        openChat(item->data(Qt::UserRole).toInt(), false);
}

void CTalkDlg::openChat(std::int32_t client, bool fromButton)
{
    CP2PTalkDlg* chat = privateChat(client);
    if (!chat) {
        // A private chat is made on first use, registered in privates_ and titled by contacts_; it
        // sends through the panel like the public chat.
        chat = new CP2PTalkDlg(this, [this](const yake::net::NetEvent& e) { return send(e); }, contacts_.ownId(),
                               client);
        privates_[client] = chat;
        chat->setWindowTitle(QString::fromStdString(contacts_.privateTitle(client)));
    }
    // Lines waiting for this client are added before the chat opens for typing; fromButton tells
    // takeWaiting which way the chat was opened.
    for (const std::string& line : contacts_.takeWaiting(client, fromButton))
        chat->list()->addLine(QString::fromStdString(line));
    talk::openForTyping(*chat, *chat->edit());
    // The caption is refreshed because the waiting lines were just taken.
    waitingButton_->setText(QString::fromUtf8(contacts_.buttonCaption().c_str()));
}
