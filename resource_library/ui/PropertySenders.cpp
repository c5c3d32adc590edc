/*
 * Sends a resource's property record to the server as the client-to-server message of its kind, in
 * two flavours. The edit senders only send on the given service. The upload senders send through a
 * service holder and then queue the resource's file upload. The four kinds (model, wallpaper,
 * house, scene) differ only in the message type wrapped around the record, so the upload senders
 * share one template that keeps the send-then-queue order.
 */
#include "resource_library/ui/PropertySenders.h"

#include "collab/FileTransferServiceHolder.h"
#include "collab/IFileTransferService.h"
#include "collab/PropertyMessages.h"

namespace {

// Message must be constructible from Record. The upload is queued only after sendEvent reports
// true, so a failed send returns false and leaves nothing queued for that name.
template <class Message, class Record>
bool sendAndQueue(collab::FileTransferServiceHolder& holder, const std::string& name, const Record& record)
{
    if (!holder.service().sendEvent(Message(record)))
        return false;
    holder.queueUpload(name);
    return true;
}

}  // namespace

// Edit senders never queue an upload; the result is whatever sendEvent reports for the wrapped
// record.
bool sendModelPropertyEdit(collab::IFileTransferService& service, const collab::ModelProperty& record)
{
    return service.sendEvent(collab::c2sEvtModelPropertyMsg(record));
}

bool sendWallpaperPropertyEdit(collab::IFileTransferService& service, const collab::WallPaperProperty& record)
{
    return service.sendEvent(collab::c2sEvtWallpaperPropertyMsg(record));
}

bool sendHousePropertyEdit(collab::IFileTransferService& service, const collab::HouseProperty& record)
{
    return service.sendEvent(collab::c2sEvtHousePropertyMsg(record));
}

bool sendScenePropertyEdit(collab::IFileTransferService& service, const collab::SceneProperty& record)
{
    return service.sendEvent(collab::c2sEvtScenePropertyMsg(record));
}

bool sendModelPropertyAndUpload(collab::FileTransferServiceHolder& holder, const std::string& name,
                                const collab::ModelProperty& record)
{
    return sendAndQueue<collab::c2sEvtModelPropertyMsg>(holder, name, record);
}

bool sendWallpaperPropertyAndUpload(collab::FileTransferServiceHolder& holder, const std::string& name,
                                    const collab::WallPaperProperty& record)
{
    return sendAndQueue<collab::c2sEvtWallpaperPropertyMsg>(holder, name, record);
}

bool sendHousePropertyAndUpload(collab::FileTransferServiceHolder& holder, const std::string& name,
                                const collab::HouseProperty& record)
{
    return sendAndQueue<collab::c2sEvtHousePropertyMsg>(holder, name, record);
}

bool sendScenePropertyAndUpload(collab::FileTransferServiceHolder& holder, const std::string& name,
                                const collab::SceneProperty& record)
{
    return sendAndQueue<collab::c2sEvtScenePropertyMsg>(holder, name, record);
}
