/*
 * Encodes and decodes the property messages and compares property records. Each record type has
 * field-order functions that call a visitor on every field in turn, and FieldWriter and
 * FieldReader turn each call into a WireFormat write or read chosen by the field's type.
 * wireFields picks a record's wire order at compile time, while equality writes both records in
 * record order and compares the bytes. The four PropertyMsg instantiations are built here to match
 * the header's extern declarations.
 */
#include "collab/PropertyMessages.h"

#include <type_traits>

#include "collab/WireFormat.h"

namespace collab {

namespace {

// Field visitors: a writer and a reader over the three field forms.
struct FieldWriter {
    yake::net::BitWriter& w;
    void operator()(const std::string& s) { WireFormat::writeString(w, s); }
    void operator()(std::int32_t v) { WireFormat::writeInt32(w, v); }
    void operator()(float v) { WireFormat::writeFloat(w, v); }
};

struct FieldReader {
    yake::net::BitReader& r;
    // Once a read fails, ok stays false and the short-circuit skips every later read, so the
    // fields after the failure keep their previous values.
    bool ok = true;
    void operator()(std::string& s) { ok = ok && WireFormat::readString(r, s); }
    void operator()(std::int32_t& v) { ok = ok && WireFormat::readInt32(r, v); }
    void operator()(float& v) { ok = ok && WireFormat::readFloat(r, v); }
};

// Record order of the model record (also 96's wire order); R may be const.
template <class R, class V>
void modelFields(R& p, V& v)
{
    // The comma operator runs the calls left to right, which fixes the wire order, and each
    // field's type picks the visitor overload.
    v(p.resourceName), v(p.caption), v(p.category), v(p.folder), v(p.launchDate), v(p.reserved1);
    v(p.location1), v(p.location2), v(p.location3), v(p.locationDetail), v(p.price), v(p.modelNumber);
    v(p.packing), v(p.brand), v(p.reserved2), v(p.reserved3), v(p.priceUnit), v(p.details), v(p.reservedText);
}

template <class R, class V>
void wallpaperRecordFields(R& p, V& v)
{
    v(p.resourceName), v(p.caption), v(p.category), v(p.folder), v(p.launchDate), v(p.reserved1);
    v(p.location1), v(p.location2), v(p.location3), v(p.locationDetail), v(p.price), v(p.modelNumber);
    v(p.packing), v(p.brand), v(p.reserved2), v(p.reserved3), v(p.priceUnit), v(p.details);
}

// 99: the name again in place of the price's neighbour, no price.
template <class R, class V>
void wallpaperWireFields(R& p, V& v)
{
    v(p.resourceName), v(p.caption), v(p.category), v(p.folder), v(p.launchDate), v(p.reserved1);
    // Writing sends resourceName twice. Reading stores the twelfth wire field into resourceName,
    // overwriting the first. price is never visited, so it keeps whatever the record held.
    v(p.location1), v(p.location2), v(p.location3), v(p.locationDetail), v(p.modelNumber), v(p.resourceName);
    v(p.reserved2), v(p.packing), v(p.brand), v(p.reserved3), v(p.priceUnit), v(p.details);
}

template <class R, class V>
void houseRecordFields(R& p, V& v)
{
    v(p.resourceName), v(p.caption), v(p.houseType), v(p.location1), v(p.location2), v(p.location3);
    v(p.locationDetail), v(p.estateName), v(p.usableArea), v(p.buildingArea), v(p.orientation), v(p.price);
    v(p.reserved1), v(p.details), v(p.typeTag), v(p.reserved2);
}

// 100: field 16 after 3, the second location level before the first.
template <class R, class V>
void houseWireFields(R& p, V& v)
{
    // reserved2 goes fourth and location2 comes before location1; houseRecordFields keeps the
    // record order, so only the message uses this order.
    v(p.resourceName), v(p.caption), v(p.houseType), v(p.reserved2), v(p.location2), v(p.location1);
    v(p.location3), v(p.locationDetail), v(p.estateName), v(p.usableArea), v(p.buildingArea), v(p.orientation);
    v(p.price), v(p.reserved1), v(p.details), v(p.typeTag);
}

template <class R, class V>
void sceneFields(R& p, V& v)
{
    v(p.resourceName), v(p.caption), v(p.roomType), v(p.designStyle), v(p.caseType), v(p.roomNature);
    v(p.location1), v(p.location2), v(p.location3), v(p.locationDetail), v(p.estateName), v(p.designer);
    v(p.usableArea), v(p.buildingArea), v(p.price), v(p.details);
}

template <class R, class V>
void wireFields(R& p, V& v)
{
    using T = std::remove_const_t<R>;
    // Any record other than the first three takes sceneFields, so scene records use one order both
    // on the wire and in equality.
    if constexpr (std::is_same_v<T, ModelProperty>)
        modelFields(p, v);
    else if constexpr (std::is_same_v<T, WallPaperProperty>)
        wallpaperWireFields(p, v);
    else if constexpr (std::is_same_v<T, HouseProperty>)
        houseWireFields(p, v);
    else
        sceneFields(p, v);
}

// Records are equal when their record-order bytes are.
template <class R, class Fields>
bool sameRecord(const R& a, const R& b, Fields fields)
{
    std::vector<std::uint8_t> x, y;
    yake::net::BitWriter wa(x), wb(y);
    FieldWriter fa{wa}, fb{wb};
    fields(a, fa);
    fields(b, fb);
    // Both writers are flushed before the buffers are compared, so everything written is in them.
    wa.flush();
    wb.flush();
    return x == y;
}

} // namespace

bool ModelProperty::operator==(const ModelProperty& o) const
{
    return sameRecord(*this, o, [](const ModelProperty& p, FieldWriter& v) { modelFields(p, v); });
}

bool WallPaperProperty::operator==(const WallPaperProperty& o) const
{
    // Record order includes price, so two wallpaper records that differ only in price are unequal
    // even though the message does not carry it.
    return sameRecord(*this, o, [](const WallPaperProperty& p, FieldWriter& v) { wallpaperRecordFields(p, v); });
}

bool HouseProperty::operator==(const HouseProperty& o) const
{
    return sameRecord(*this, o, [](const HouseProperty& p, FieldWriter& v) { houseRecordFields(p, v); });
}

bool SceneProperty::operator==(const SceneProperty& o) const
{
    return sameRecord(*this, o, [](const SceneProperty& p, FieldWriter& v) { sceneFields(p, v); });
}

template <class Record, yake::net::NetEvent::id_type Id>
bool PropertyMsg<Record, Id>::pack(yake::net::BitWriter& out) const
{
    WireFormat::writeInt32(out, code);
    FieldWriter v{out};
    wireFields(record, v);
    return true;
}

template <class Record, yake::net::NetEvent::id_type Id>
bool PropertyMsg<Record, Id>::unpack(yake::net::BitReader& in)
{
    // A failed code read leaves the record untouched; a failed field read returns false after the
    // fields before it have already been replaced.
    if (!WireFormat::readInt32(in, code))
        return false;
    FieldReader v{in};
    wireFields(record, v);
    return v.ok;
}

// These match the header's extern declarations, so pack and unpack are compiled only here.
template class PropertyMsg<ModelProperty, kModelProperty>;
template class PropertyMsg<WallPaperProperty, kWallpaperProperty>;
template class PropertyMsg<HouseProperty, kHouseProperty>;
template class PropertyMsg<SceneProperty, kSceneProperty>;

bool NameMsg::pack(yake::net::BitWriter& out) const
{
    WireFormat::writeString(out, name);
    return true;
}

bool NameMsg::unpack(yake::net::BitReader& in)
{
    return WireFormat::readString(in, name);
}

bool s2cResourceExistMsg::pack(yake::net::BitWriter& out) const
{
    WireFormat::writeString(out, name);
    WireFormat::writeInt32(out, exists);
    return true;
}

bool s2cResourceExistMsg::unpack(yake::net::BitReader& in)
{
    // name is stored even when the exists read then fails.
    return WireFormat::readString(in, name) && WireFormat::readInt32(in, exists);
}

} // namespace collab
