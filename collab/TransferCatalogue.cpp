/*
 * Registers one factory per file-transfer and property message on a connection, pairing each class
 * with its id constant through registerMessage. Client and server call the same list, so both ends
 * map each id in 70 to 78 and 96 to 102 to the same class.
 */
#include "collab/TransferCatalogue.h"

#include "collab/MessageFactory.h"
#include "collab/PropertyMessages.h"
#include "collab/TransferMessages.h"

namespace collab {

void registerTransferCatalogue(yake::net::INetEventConnection& c)
{
    registerMessage<s2cSendFileResponseMsg>(c, kSendFileResponse);
    registerMessage<s2cSendFileCommandResponseMsg>(c, kSendFileCommandResponse);
    registerMessage<s2cUploadFileResourceMsg>(c, kUploadFileResource);
    registerMessage<c2sSendFileRequestMsg>(c, kSendFileRequest);
    registerMessage<c2sSendFileCommandMsg>(c, kSendFileCommand);
    registerMessage<c2sUploadFileRequestMsg>(c, kUploadFileRequest);
    registerMessage<c2sUploadCommanMsg>(c, kUploadCommand);
    registerMessage<c2sDownloadResourceDes>(c, kDownloadResourceDesClient);
    registerMessage<s2cDownloadResourceDes>(c, kDownloadResourceDesServer);
    // From here on the classes come from PropertyMessages.h and share this catalogue with the
    // transfer ones.
    registerMessage<c2sEvtModelPropertyMsg>(c, kModelProperty);
    registerMessage<c2sResourceExistMsg>(c, kResourceExistQuery);
    registerMessage<s2cResourceExistMsg>(c, kResourceExistReply);
    registerMessage<c2sEvtWallpaperPropertyMsg>(c, kWallpaperProperty);
    registerMessage<c2sEvtHousePropertyMsg>(c, kHouseProperty);
    registerMessage<c2sEvtScenePropertyMsg>(c, kSceneProperty);
    registerMessage<c2sEvtPropertyQueryMsg>(c, kPropertyQuery);
}

} // namespace collab
