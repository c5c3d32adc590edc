/*
 * Implements the panel's network calls on the file-transfer service. The holder is looked up
 * through the stored function at every call, so a holder made later is picked up. A missing lookup
 * or a null holder means offline: connected is false, queries are dropped, sendProperty returns
 * false and the connect calls add nothing. sendProperty turns the values into the record type of
 * their kind and hands it to a send helper. Replies come back through signal connections that turn
 * records into values; these are kept as scoped connections, which disconnect when this object is
 * destroyed.
 */
#include "resource_library/ui/FileTransferStorageNet.h"

#include "collab/FileTransferServiceHolder.h"
#include "collab/IFileTransferService.h"
#include "collab/PropertyMessages.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/ui/PropertyRecords.h"
#include "resource_library/ui/PropertySenders.h"

#include <iostream>

FileTransferStorageNet::FileTransferStorageNet(HolderLookup holder) : holder_(std::move(holder)) {}

FileTransferStorageNet::~FileTransferStorageNet() = default;

bool FileTransferStorageNet::connected() const
{
    collab::FileTransferServiceHolder* holder = holder_ ? holder_() : nullptr;
    return holder && holder->service().connected();
}

void FileTransferStorageNet::sendPropertyQuery(const std::string& name)
{
    if (collab::FileTransferServiceHolder* holder = holder_ ? holder_() : nullptr)
        holder->service().sendEvent(collab::c2sEvtPropertyQueryMsg(name));
}

void FileTransferStorageNet::sendExistQuery(const std::string& name)
{
    if (collab::FileTransferServiceHolder* holder = holder_ ? holder_() : nullptr)
        holder->service().sendEvent(collab::c2sResourceExistMsg(name));
}

bool FileTransferStorageNet::sendProperty(const PropertyValues& values, bool upload)
{
    collab::FileTransferServiceHolder* holder = holder_ ? holder_() : nullptr;
    if (!holder)
        return false;
    collab::IFileTransferService& service = holder->service();
    const std::string& name = values.resourceName;
    bool sent = false;
    switch (values.kind) {
    case ModelObjectProperty::FurnitureModel: {
        const collab::ModelProperty record = PropertyRecords::modelRecord(values);
        // With upload the helper gets the whole holder so it can queue the upload; an edit needs
        // only the service to send the record.
        sent = upload ? sendModelPropertyAndUpload(*holder, name, record) : sendModelPropertyEdit(service, record);
        break;
    }
    case ModelObjectProperty::Picture: {
        const collab::WallPaperProperty record = PropertyRecords::wallpaperRecord(values);
        sent = upload ? sendWallpaperPropertyAndUpload(*holder, name, record)
                      : sendWallpaperPropertyEdit(service, record);
        break;
    }
    case ModelObjectProperty::HousePlan: {
        const collab::HouseProperty record = PropertyRecords::houseRecord(values);
        sent = upload ? sendHousePropertyAndUpload(*holder, name, record) : sendHousePropertyEdit(service, record);
        break;
    }
    case ModelObjectProperty::SampleScene: {
        const collab::SceneProperty record = PropertyRecords::sceneRecord(values);
        sent = upload ? sendScenePropertyAndUpload(*holder, name, record) : sendScenePropertyEdit(service, record);
        break;
    }
    default:
        // Any other kind has no record type, so it is logged and reported as not sent.
        std::cerr << "no property record for '" << name << "' of kind " << values.kind << '\n';
        return false;
    }
    // A helper's false is logged with the same message for every kind.
    if (!sent)
        std::cerr << "the property record of '" << name << "' was not sent: no connection\n";
    return sent;
}

void FileTransferStorageNet::connectPropertyReplies(std::function<void(const PropertyValues&, int)> handler)
{
    collab::FileTransferServiceHolder* holder = holder_ ? holder_() : nullptr;
    // An empty handler connects nothing, so no slot holds an empty function.
    if (!holder || !handler)
        return;
    collab::IFileTransferService& service = holder->service();
    // Each of the four record signals is turned back into values before the one handler sees it,
    // with the kind taken from the record's type. A second call adds four more connections, and
    // the earlier ones stay.
    connections_.emplace_back(service.connectModelProperty(
        [handler](const collab::ModelProperty& r, int status) { handler(PropertyRecords::valuesOf(r), status); }));
    connections_.emplace_back(service.connectWallpaperProperty(
        [handler](const collab::WallPaperProperty& r, int status) { handler(PropertyRecords::valuesOf(r), status); }));
    connections_.emplace_back(service.connectHouseProperty(
        [handler](const collab::HouseProperty& r, int status) { handler(PropertyRecords::valuesOf(r), status); }));
    connections_.emplace_back(service.connectSceneProperty(
        [handler](const collab::SceneProperty& r, int status) { handler(PropertyRecords::valuesOf(r), status); }));
}

void FileTransferStorageNet::connectExistReplies(std::function<void(const std::string&)> exists,
                                                 std::function<void(const std::string&)> missing)
{
    collab::FileTransferServiceHolder* holder = holder_ ? holder_() : nullptr;
    if (!holder)
        return;
    // Either callback may be empty; only the given ones are connected.
    if (exists)
        connections_.emplace_back(holder->service().connectResourceExists(std::move(exists)));
    if (missing)
        connections_.emplace_back(holder->service().connectResourceMissing(std::move(missing)));
}
