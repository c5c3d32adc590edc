#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "collab/TalkContacts.h"
#include "collab/ui/CTalkWindows.h"

#include <boost/signals2/connection.hpp>

class QListWidget;
class QListWidgetItem;
class QPushButton;
namespace collab { class ITalkNetService; }

// The contact panel (dialog 131): the logged-in users, the public chat and
// the private chats. The talk service is made at the first paint (the
// factory given); server events come to onNetEvent on the UI thread.
class CTalkDlg : public QDialog
{
public:
    enum { IDC_PIN = 1000, IDC_CONTACTS = 1002, IDC_PUBLIC = 1003, IDC_WAITING = 1006 };
    static constexpr const char* kHide = "隐藏";
    static constexpr const char* kPin = "固定";
    static constexpr const char* kHeadPicture = "res/head.bmp";

    // Makes the talk service; `ServiceStart` then puts it on the host, once
    // the panel listens (the kept events are replayed at the start).
    using ServiceFactory = std::function<std::shared_ptr<collab::ITalkNetService>()>;
    using ServiceStart = std::function<void(const std::shared_ptr<collab::ITalkNetService>&)>;

    explicit CTalkDlg(QWidget* parent = nullptr, ServiceFactory factory = {}, ServiceStart start = {});
    ~CTalkDlg() override;

    // Lines go here instead of the service (tests).
    void setSender(talk::Sender sender) { sender_ = std::move(sender); }
    // The folder that res/head.bmp is read from ("" for the current one).
    void setPictureFolder(const QString& folder) { pictureFolder_ = folder; }

    // 81 to 84 of the server; other ids are ignored.
    void onNetEvent(unsigned id, const yake::net::NetEvent& event);
    // The connection to the server is gone: the list empties and the
    // private chats close, as if every contact had left.
    void dropAllContacts();

    // Button 1000: auto-hide on ("固定") or off ("隐藏").
    void OnPin();
    // Button 1003.
    void OnPublic();
    // Button 1006: the first waiting line's chat, or "no message!".
    void OnWaiting();
    // A double click on a contact item.
    void openChat(QListWidgetItem* item);

    CShareTalkDlg* publicChat() const { return public_; }
    CP2PTalkDlg* privateChat(std::int32_t client) const;
    QListWidget* contactList() const { return list_; }
    QPushButton* pinButton() const { return pin_; }
    QPushButton* waitingButton() const { return waitingButton_; }
    const collab::TalkContacts& contacts() const { return contacts_; }
    talk::EdgeHider& hider() { return hider_; }
    bool pinned() const { return pinned_; }
    bool serviceStarted() const { return serviceStarted_; }
    // The first paint's steps (the pictures, then the service); once.
    void startOnce();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool send(const yake::net::NetEvent& event) const;
    void openChat(std::int32_t client, bool fromButton);
    void rebuildList();
    void closePrivateChat(std::int32_t client);

    collab::TalkContacts contacts_;
    QListWidget* list_;
    QPushButton* pin_;
    QPushButton* waitingButton_;
    CShareTalkDlg* public_ = nullptr;
    std::map<std::int32_t, CP2PTalkDlg*> privates_;
    bool pinned_ = false;
    bool publicShown_ = false; // at the panel's first show
    bool serviceStarted_ = false;
    ServiceFactory factory_;
    ServiceStart start_;
    std::shared_ptr<collab::ITalkNetService> service_;
    boost::signals2::scoped_connection events_;
    talk::Sender sender_;
    QString pictureFolder_;
    talk::EdgeHider hider_;
    QPoint dragOffset_;
    std::map<std::int32_t, int> iconOf_;
};
