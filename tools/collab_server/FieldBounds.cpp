/*
 * Checks the string fields of registrations and property records against the FieldBounds limits
 * and returns the readable name of the first field over its bound. Each check is a table of rows
 * (name, pointer to member, bound) passed to `firstOver`, which walks the rows in order. The order
 * of a table therefore decides which name is reported when several fields are over. Record events
 * are told apart by id and cast to their message type before their record is read.
 */
#include "tools/collab_server/FieldBounds.h"

#include <initializer_list>

#include "collab/PropertyMessages.h"

namespace collab_server {

namespace {

// One row of a check table: the label reported to the caller, a string member of R, and the most
// bytes that member may hold.
template <class R>
struct Field {
    const char* name;
    std::string R::*member;
    std::size_t bound;
};

template <class R>
std::string firstOver(const R& r, std::initializer_list<Field<R>> fields)
{
    // Sizes are byte counts, not characters, and a field exactly at its bound passes. A 255-byte
    // user name passes and a 256-byte one is reported.
    for (const auto& f : fields)
        if ((r.*f.member).size() > f.bound)
            return f.name;
    return std::string();
}

// Short names for the bounds used in the tables. kLine is used unqualified because those tables
// sit inside FieldBounds' own members.
constexpr std::size_t kMulti = FieldBounds::kMultiLine;
constexpr std::size_t kName = FieldBounds::kResourceName;
constexpr std::size_t kText = FieldBounds::kRecordText;

// Returns the message's record by reference. The static_cast is only valid when the event's id has
// already been matched to Msg, as the switch below does.
template <class Msg>
const typename std::remove_reference_t<decltype(std::declval<Msg>().record)>& recordOf(const yake::net::NetEvent& e)
{
    return static_cast<const Msg&>(e).record;
}

// The fields a picture record shares with a model record.
template <class R>
std::string modelLikeOver(const R& record)
{
    // The table is generic over any record type that has these members, so model and wallpaper
    // records share it.
    return firstOver<R>(record, {{"resource name", &R::resourceName, kName},
                                 {"caption", &R::caption, kText},
                                 {"launch date", &R::launchDate, kText},
                                 {"first location level", &R::location1, kText},
                                 {"second location level", &R::location2, kText},
                                 {"third location level", &R::location3, kText},
                                 {"location detail", &R::locationDetail, kText},
                                 {"model number", &R::modelNumber, kText},
                                 {"packing", &R::packing, kText},
                                 {"brand", &R::brand, kText},
                                 {"price unit", &R::priceUnit, kText},
                                 {"details", &R::details, kMulti}});
}

} // namespace

std::string FieldBounds::oversized(const collab::UserRegInfo& info)
{
    using R = collab::UserRegInfo;
    // Every registration field gets the one-line bound except the company profile, which gets the
    // multi-line bound.
    return firstOver<R>(info, {{"user name", &R::userName, kLine},
                               {"password", &R::password, kLine},
                               {"hint question", &R::hintQuestion, kLine},
                               {"hint answer", &R::hintAnswer, kLine},
                               {"full name", &R::fullName, kLine},
                               {"first reserved", &R::reserved1, kLine},
                               {"position", &R::position, kLine},
                               {"e-mail", &R::email, kLine},
                               {"fixed phone", &R::fixedPhone, kLine},
                               {"mobile phone", &R::mobilePhone, kLine},
                               {"first location level", &R::location1, kLine},
                               {"second location level", &R::location2, kLine},
                               {"third location level", &R::location3, kLine},
                               {"street address", &R::streetAddress, kLine},
                               {"post code", &R::postCode, kLine},
                               {"company name", &R::companyName, kLine},
                               {"industry", &R::industry, kLine},
                               {"second reserved", &R::reserved2, kLine},
                               {"company profile", &R::companyProfile, kMulti}});
}

std::string FieldBounds::oversizedRecord(const yake::net::NetEvent& e)
{
    switch (e.id()) {
    case collab::kModelProperty: {
        const auto& r = recordOf<collab::c2sEvtModelPropertyMsg>(e);
        std::string over = modelLikeOver(r);
        // The reserved text is checked only after the shared fields pass, so it is reported only
        // when no earlier field is over.
        return over.empty() && r.reservedText.size() > kText ? "reserved text" : over;
    }
    case collab::kWallpaperProperty:
        return modelLikeOver(recordOf<collab::c2sEvtWallpaperPropertyMsg>(e));
    case collab::kHouseProperty: {
        using R = collab::HouseProperty;
        return firstOver<R>(recordOf<collab::c2sEvtHousePropertyMsg>(e),
                            {{"resource name", &R::resourceName, kName}, {"caption", &R::caption, kText},
                             {"house type", &R::houseType, kText},       {"first location level", &R::location1, kText},
                             {"second location level", &R::location2, kText},
                             {"third location level", &R::location3, kText},
                             {"location detail", &R::locationDetail, kText},
                             {"estate name", &R::estateName, kText},     {"orientation", &R::orientation, kText},
                             {"details", &R::details, kMulti},           {"type tag", &R::typeTag, kText}});
    }
    case collab::kSceneProperty: {
        using R = collab::SceneProperty;
        return firstOver<R>(recordOf<collab::c2sEvtScenePropertyMsg>(e),
                            {{"resource name", &R::resourceName, kName}, {"caption", &R::caption, kText},
                             {"sample-room type", &R::roomType, kText},  {"design style", &R::designStyle, kText},
                             {"case type", &R::caseType, kText},         {"sample-room nature", &R::roomNature, kText},
                             {"first location level", &R::location1, kText},
                             {"second location level", &R::location2, kText},
                             {"third location level", &R::location3, kText},
                             {"location detail", &R::locationDetail, kText},
                             {"estate name", &R::estateName, kText},     {"designer", &R::designer, kText},
                             {"details", &R::details, kMulti}});
    }
    // Events other than the four record ids are not checked and pass with "".
    default:
        return std::string();
    }
}

} // namespace collab_server
