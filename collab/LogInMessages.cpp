/*
 * Serializes the login catalogue's messages through WireFormat. Each pack writes its fields in a
 * fixed order, and the matching unpack reads them back in that order, stopping at the first field
 * that fails. The registration record's nineteen strings come from one ordering table shared by
 * pack and unpack, so the two cannot drift apart.
 */
#include "collab/LogInMessages.h"

#include <array>

#include "collab/WireFormat.h"

namespace collab {

namespace {

// The registration strings in wire order.
template <class Info, class Str>
std::array<Str*, 19> wireOrderOf(Info& i)
{
    // One template builds the table for both const and non-const records; the order listed here
    // fixes the wire order of the strings.
    return {&i.userName,   &i.password,      &i.companyProfile, &i.reserved2, &i.hintQuestion,
            &i.hintAnswer, &i.fullName,      &i.reserved1,      &i.position,  &i.email,
            &i.fixedPhone, &i.mobilePhone,   &i.location3,      &i.location2, &i.location1,
            &i.streetAddress, &i.postCode,   &i.companyName,    &i.industry};
}

std::array<const std::string*, 19> wireOrder(const UserRegInfo& i)
{
    return wireOrderOf<const UserRegInfo, const std::string>(i);
}

std::array<std::string*, 19> wireOrder(UserRegInfo& i)
{
    return wireOrderOf<UserRegInfo, std::string>(i);
}

} // namespace

bool c2sEvtLogInMsg::pack(yake::net::BitWriter& out) const
{
    WireFormat::writeString(out, userName);
    WireFormat::writeString(out, password);
    WireFormat::writeInt32(out, action);
    WireFormat::writeInt32(out, parameter);
    return true;
}

bool c2sEvtLogInMsg::unpack(yake::net::BitReader& in)
{
    // && stops at the first failed read, and the fields after it keep their earlier values.
    return WireFormat::readString(in, userName) && WireFormat::readString(in, password) &&
           WireFormat::readInt32(in, action) && WireFormat::readInt32(in, parameter);
}

bool ResultMsg::pack(yake::net::BitWriter& out) const
{
    WireFormat::writeInt32(out, result);
    return true;
}

bool ResultMsg::unpack(yake::net::BitReader& in)
{
    return WireFormat::readInt32(in, result);
}

bool c2sEvtUserRegMsg::pack(yake::net::BitWriter& out) const
{
    WireFormat::writeInt32(out, info.leading);
    for (const std::string* s : wireOrder(info))
        WireFormat::writeString(out, *s);
    return true;
}

bool c2sEvtUserRegMsg::unpack(yake::net::BitReader& in)
{
    // The leading int32 comes before the strings. A failure at any string returns false with the
    // strings before it already overwritten.
    if (!WireFormat::readInt32(in, info.leading))
        return false;
    for (std::string* s : wireOrder(info))
        if (!WireFormat::readString(in, *s))
            return false;
    return true;
}

} // namespace collab
