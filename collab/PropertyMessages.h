#pragma once

#include <cstdint>
#include <string>

#include "collab/HouseProperty.h"
#include "collab/ModelProperty.h"
#include "collab/SceneProperty.h"
#include "collab/WallPaperProperty.h"
#include "platform/corelane/net/NetEvent.h"

namespace collab {

/// Ids of the property catalogue (channel 3).
enum PropertyMessageId : yake::net::NetEvent::id_type {
    kModelProperty = 96,
    kResourceExistQuery = 97,
    kResourceExistReply = 98,
    kWallpaperProperty = 99,
    kHouseProperty = 100,
    kSceneProperty = 101,
    kPropertyQuery = 102,
};

/// A property message: an int32 code (0 from the client, -1 from the server for
/// a resource it does not have, 1 to the record's owner), then the record's
/// fields in the message's wire order. Fields not on the wire keep their defaults.
template <class Record, yake::net::NetEvent::id_type Id>
class PropertyMsg : public yake::net::NetEvent {
public:
    PropertyMsg() : NetEvent(Id) {}
    explicit PropertyMsg(Record r, std::int32_t code = 0) : NetEvent(Id), code(code), record(std::move(r)) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t code = 0;
    Record record;
};

/// 96: code, fields 1 to 19.
using c2sEvtModelPropertyMsg = PropertyMsg<ModelProperty, kModelProperty>;
/// 99: code, fields 1 to 10, 12, the name again, 15, 13, 14, 16, 17, 18 (no
/// price: a received picture record is priced 0).
using c2sEvtWallpaperPropertyMsg = PropertyMsg<WallPaperProperty, kWallpaperProperty>;
/// 100: code, fields 1, 2, 3, 16, 5, 4, 6 to 15 (second location level first).
using c2sEvtHousePropertyMsg = PropertyMsg<HouseProperty, kHouseProperty>;
/// 101: code, fields 1 to 16.
using c2sEvtScenePropertyMsg = PropertyMsg<SceneProperty, kSceneProperty>;

/// 97 and 102 carry one resource name.
class NameMsg : public yake::net::NetEvent {
public:
    NameMsg(id_type id, std::string name) : NetEvent(id), name(std::move(name)) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::string name;
};

/// 97: does the server hold this resource?
class c2sResourceExistMsg : public NameMsg {
public:
    explicit c2sResourceExistMsg(std::string name = std::string()) : NameMsg(kResourceExistQuery, std::move(name)) {}
};

/// 102: send me this resource's record.
class c2sEvtPropertyQueryMsg : public NameMsg {
public:
    explicit c2sEvtPropertyQueryMsg(std::string name = std::string()) : NameMsg(kPropertyQuery, std::move(name)) {}
};

/// 98: resource name, exists (1 yes; anything else no).
class s2cResourceExistMsg : public yake::net::NetEvent {
public:
    s2cResourceExistMsg() : NetEvent(kResourceExistReply) {}
    s2cResourceExistMsg(std::string name, std::int32_t exists)
        : NetEvent(kResourceExistReply), name(std::move(name)), exists(exists)
    {
    }
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::string name;
    std::int32_t exists = 0;
};

extern template class PropertyMsg<ModelProperty, kModelProperty>;
extern template class PropertyMsg<WallPaperProperty, kWallpaperProperty>;
extern template class PropertyMsg<HouseProperty, kHouseProperty>;
extern template class PropertyMsg<SceneProperty, kSceneProperty>;

} // namespace collab
