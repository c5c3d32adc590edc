/*
 * Serialises the file-transfer messages through WireFormat, each pack writing fields in the order
 * its unpack reads them. Messages pairing names with folder ids refuse to pack when the two lists
 * differ in length. Their unpack reads the names first and then takes the id count from
 * names.size(), so the two lists come back equal in length.
 */
#include "collab/TransferMessages.h"

#include "collab/WireFormat.h"

namespace collab {

using W = WireFormat;

bool c2sSendFileRequestMsg::pack(yake::net::BitWriter& out) const
{
    // Checked before any write, so a mismatched request writes nothing and returns false.
    if (folderIds.size() != names.size())
        return false;
    W::writeInt32(out, leading);
    W::writeInt32(out, type);
    W::writeStringList(out, names);
    // writeIntList's result becomes pack's result.
    return W::writeIntList(out, folderIds, names.size());
}

bool c2sSendFileRequestMsg::unpack(yake::net::BitReader& in)
{
    // names must be read before the ids, since their size sets how many ids follow.
    return W::readInt32(in, leading) && W::readInt32(in, type) && W::readStringList(in, names) &&
           W::readIntList(in, names.size(), folderIds);
}

bool s2cSendFileResponseMsg::pack(yake::net::BitWriter& out) const
{
    W::writeString(out, requestName);
    W::writeStringList(out, wanted);
    return true;
}

bool s2cSendFileResponseMsg::unpack(yake::net::BitReader& in)
{
    return W::readString(in, requestName) && W::readStringList(in, wanted);
}

bool c2sSendFileCommandMsg::pack(yake::net::BitWriter& out) const
{
    W::writeString(out, text);
    W::writeInt32(out, value);
    W::writeStringList(out, names);
    return true;
}

bool c2sSendFileCommandMsg::unpack(yake::net::BitReader& in)
{
    return W::readString(in, text) && W::readInt32(in, value) && W::readStringList(in, names);
}

bool StringMsg::pack(yake::net::BitWriter& out) const
{
    W::writeString(out, text);
    return true;
}

bool StringMsg::unpack(yake::net::BitReader& in)
{
    return W::readString(in, text);
}

bool s2cUploadFileResourceMsg::pack(yake::net::BitWriter& out) const
{
    // Same length rule as the send request; nothing is written on mismatch.
    if (folderIds.size() != names.size())
        return false;
    W::writeInt32(out, kind);
    W::writeString(out, requestName);
    W::writeString(out, displayText);
    W::writeStringList(out, names);
    return W::writeIntList(out, folderIds, names.size());
}

bool s2cUploadFileResourceMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, kind) && W::readString(in, requestName) && W::readString(in, displayText) &&
           W::readStringList(in, names) && W::readIntList(in, names.size(), folderIds);
}

bool c2sUploadCommanMsg::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, kind);
    W::writeString(out, requestName);
    // The zero field is written and read as given, with no check of its value.
    W::writeInt32(out, zero);
    W::writeStringList(out, wanted);
    return true;
}

bool c2sUploadCommanMsg::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, kind) && W::readString(in, requestName) && W::readInt32(in, zero) &&
           W::readStringList(in, wanted);
}

bool c2sDownloadResourceDes::pack(yake::net::BitWriter& out) const
{
    W::writeInt32(out, step);
    return true;
}

bool c2sDownloadResourceDes::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, step);
}

bool s2cDownloadResourceDes::pack(yake::net::BitWriter& out) const
{
    // count travels apart from names, and unpack does not compare it with the list's size.
    W::writeInt32(out, count);
    W::writeStringList(out, names);
    return true;
}

bool s2cDownloadResourceDes::unpack(yake::net::BitReader& in)
{
    return W::readInt32(in, count) && W::readStringList(in, names);
}

} // namespace collab
