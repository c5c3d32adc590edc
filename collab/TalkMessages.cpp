/*
 * Packs and unpacks the talk messages through WireFormat, each type reading its fields in exactly
 * the order it writes them, since the wire carries no field tags. Every unpack chains its reads
 * with &&, so the first failed read stops it and returns false, leaving the later fields
 * untouched.
 */
#include "collab/TalkMessages.h"

#include "collab/WireFormat.h"

namespace collab {

using W = WireFormat;

bool c2sEvtTalkMsg::pack(yake::net::BitWriter& out) const
{
    // Target goes before sender on the wire, though the constructor takes the sender first.
    W::writeInt32(out, targetId);
    W::writeInt32(out, senderId);
    W::writeString(out, text);
    return true;
}

bool c2sEvtTalkMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, targetId) && W::readInt32(in, senderId) && W::readString(in, text);
}

bool s2cEvtTalkMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, senderId);
    W::writeInt32(out, receiverId);
    W::writeString(out, text);
    // The public flag travels last, after the text.
    W::writeFlag(out, isPublic);
    return true;
}

bool s2cEvtTalkMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, senderId) && W::readInt32(in, receiverId) && W::readString(in, text) &&
           W::readFlag(in, isPublic);
}

bool s2cEvtNewClientMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, ownId);
    W::writeInt32(out, clientId);
    W::writeString(out, name);
    return true;
}

bool s2cEvtNewClientMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, ownId) && W::readInt32(in, clientId) && W::readString(in, name);
}

bool s2cEvtClientListMsg::pack(yake::net::BitWriter& out) const
{
    // The count precedes ownId; unpack reads them in that same order before any entry.
    W::writeInt32(out, static_cast<std::int32_t>(clients.size()));
    W::writeInt32(out, ownId);
    for (const Entry& e : clients) {
        W::writeInt32(out, e.first);
        W::writeString(out, e.second);
    }
    return true;
}

bool s2cEvtClientListMsg::unpack(yake::net::BitReader& in)
{
    std::int32_t count = 0;
    if (!W::readInt32(in, count) || !W::readInt32(in, ownId))
        return false;
    // Each entry is at least an id and an empty name: 8 bytes.
    if (count < 0 || static_cast<std::size_t>(count) > in.remainingBytes() / 8)
        return false;
    // If an entry read fails, clients keeps its full size with the remaining entries default.
    clients.assign(static_cast<std::size_t>(count), Entry());
    for (Entry& e : clients)
        if (!W::readInt32(in, e.first) || !W::readString(in, e.second))
            return false;
    return true;
}

bool s2cEvtClientDisconnectMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, ownId);
    W::writeInt32(out, clientId);
    return true;
}

bool s2cEvtClientDisconnectMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, ownId) && W::readInt32(in, clientId);
}

} // namespace collab
