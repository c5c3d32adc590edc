#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/corelane/net/NetEvent.h"

namespace collab {

/// The contact panel's state without widgets: the contact list, the private
/// lines waiting for their window, the public chat's counts and own id, and
/// the caption of the waiting-lines button. The panel turns each answer into
/// window work.
class TalkContacts {
public:
    struct Line {
        std::int32_t sender = 0;
        std::int32_t receiver = 0;
        std::string text;
    };
    /// What a server event asks of the windows.
    struct Outcome {
        enum Kind { Nothing, PublicLine, PrivateLine, LineWaits, ContactAdded, ContactLeft } kind = Nothing;
        std::int32_t client = 0;
        std::string text;
    };

    static constexpr const char* kNewMessage = "new message";
    static constexpr const char* kNoMessage = "no message!";
    static constexpr const char* kYouSaid = "你说：";
    static constexpr const char* kEmptyLine = "不能发空消息";

    /// 81 to 84. `windowVisible` answers whether a contact's private window is shown.
    Outcome apply(const yake::net::NetEvent& event, const std::function<bool(std::int32_t)>& windowVisible);
    /// Opening a private chat with `client`: its waiting lines leave the list
    /// in order, as name + "说:" + text after a double click, the text alone
    /// from the button.
    std::vector<std::string> takeWaiting(std::int32_t client, bool fromButton);
    /// The sender of the first waiting line, for the button; false when none.
    bool firstWaiting(std::int32_t& client) const;
    /// "与" + name + "聊天中".
    std::string privateTitle(std::int32_t client) const;
    std::string nameOf(std::int32_t client) const;

    const std::vector<std::pair<std::int32_t, std::string>>& contacts() const { return contacts_; }
    const std::vector<Line>& waiting() const { return waiting_; }
    const std::string& buttonCaption() const { return caption_; }
    std::int32_t ownId() const { return ownId_; }
    std::int32_t publicOwnId() const { return publicOwnId_; }
    int connectedCount() const { return connected_; }
    /// The server is gone: every contact leaves at once (waiting lines stay).
    void dropAll();
    /// A public line is sent only when another client is connected.
    bool sendsPublic() const { return connected_ >= 1; }

private:
    void addContact(std::int32_t id, const std::string& name);

    std::vector<std::pair<std::int32_t, std::string>> contacts_;
    std::vector<Line> waiting_;
    std::string caption_;
    std::int32_t ownId_ = 0;
    std::int32_t publicOwnId_ = 0;
    int connected_ = 0;
};

} // namespace collab
