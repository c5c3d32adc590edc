/*
 * Keeps the contact panel's chat state in step with server talk events. apply tries each event's
 * dynamic type in turn, updates the contact list, the connected count and the own ids, and returns
 * an Outcome naming the window work. A private line whose window is hidden is queued in waiting_
 * and sets the button caption. takeWaiting later drains one sender's lines in arrival order and
 * clears the caption once nothing waits.
 */
#include "collab/TalkContacts.h"

#include <algorithm>

#include "collab/TalkMessages.h"

namespace collab {

// The linear scan keeps the first name given for an id, so a later different name for the same id
// is ignored.
void TalkContacts::addContact(std::int32_t id, const std::string& name)
{
    for (const auto& c : contacts_)
        if (c.first == id)
            return; // listed once, however often the server names it
    contacts_.emplace_back(id, name);
}

// An unknown client yields an empty name, so privateTitle then returns "与聊天中".
std::string TalkContacts::nameOf(std::int32_t client) const
{
    for (const auto& c : contacts_)
        if (c.first == client)
            return c.second;
    return std::string();
}

std::string TalkContacts::privateTitle(std::int32_t client) const
{
    return "与" + nameOf(client) + "聊天中";
}

TalkContacts::Outcome TalkContacts::apply(const yake::net::NetEvent& event,
                                          const std::function<bool(std::int32_t)>& windowVisible)
{
    Outcome out;
    // An event of none of the four types leaves out.kind at Nothing and changes no state.
    if (const auto* m = dynamic_cast<const s2cEvtTalkMsg*>(&event)) {
        out.client = m->senderId;
        out.text = m->text;
        if (m->isPublic) {
            publicOwnId_ = m->receiverId;
            out.kind = Outcome::PublicLine;
        } else if (windowVisible && windowVisible(m->senderId)) {
            out.kind = Outcome::PrivateLine;
        } else {
            waiting_.push_back({m->senderId, m->receiverId, m->text});
            caption_ = kNewMessage;
            out.kind = Outcome::LineWaits;
        }
    } else if (const auto* m = dynamic_cast<const s2cEvtNewClientMsg*>(&event)) {
        addContact(m->clientId, m->name);
        // The count rises on every 82, even when addContact ignored an id already listed.
        ++connected_;
        ownId_ = m->ownId;
        out.kind = Outcome::ContactAdded;
        out.client = m->clientId;
    } else if (const auto* m = dynamic_cast<const s2cEvtClientListMsg*>(&event)) {
        publicOwnId_ = m->ownId;
        for (const auto& e : m->clients)
            addContact(e.first, e.second);
        // The count is replaced, not added to, while contacts missing from the list stay, because
        // addContact only appends.
        connected_ = static_cast<int>(m->clients.size());
        ownId_ = m->ownId;
        out.kind = Outcome::ContactAdded;
    } else if (const auto* m = dynamic_cast<const s2cEvtClientDisconnectMsg*>(&event)) {
        contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                       [m](const std::pair<std::int32_t, std::string>& c) {
                                           return c.first == m->clientId;
                                       }),
                        contacts_.end());
        // Clamped at zero, so a disconnect after dropAll cannot drive the count negative.
        connected_ = std::max(0, connected_ - 1);
        out.kind = Outcome::ContactLeft;
        out.client = m->clientId;
    }
    return out;
}

void TalkContacts::dropAll()
{
    contacts_.clear();
    connected_ = 0;
}

bool TalkContacts::firstWaiting(std::int32_t& client) const
{
    if (waiting_.empty())
        return false;
    client = waiting_.front().sender;
    return true;
}

std::vector<std::string> TalkContacts::takeWaiting(std::int32_t client, bool fromButton)
{
    std::vector<std::string> lines;
    const std::string name = nameOf(client);
    // In-place compaction: keep trails the loop and lines of other senders are moved forward in
    // order. For example, waiting senders 5, 7, 5 and client 5 give two lines and leave [7].
    auto keep = waiting_.begin();
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (it->sender == client)
            lines.push_back(fromButton ? it->text : name + "说:" + it->text);
        else
            *keep++ = std::move(*it);
    }
    waiting_.erase(keep, waiting_.end());
    // The caption clears only when no sender has a line left.
    if (waiting_.empty())
        caption_.clear();
    return lines;
}

} // namespace collab
