#pragma once
#include "collab/HouseProperty.h"
#include "collab/ModelProperty.h"
#include "collab/SceneProperty.h"
#include "collab/WallPaperProperty.h"

#include <string>

namespace collab {
class FileTransferServiceHolder;
class IFileTransferService;
}  // namespace collab

// The library panel's record senders. The edit senders send the record as
// the property message of its kind (code 0) on the file-transfer service;
// false when the service has no connection. The upload senders do the same
// and then queue the resource's upload, only when the record went out.
bool sendModelPropertyEdit(collab::IFileTransferService& service, const collab::ModelProperty& record);
bool sendWallpaperPropertyEdit(collab::IFileTransferService& service, const collab::WallPaperProperty& record);
bool sendHousePropertyEdit(collab::IFileTransferService& service, const collab::HouseProperty& record);
bool sendScenePropertyEdit(collab::IFileTransferService& service, const collab::SceneProperty& record);

bool sendModelPropertyAndUpload(collab::FileTransferServiceHolder& holder, const std::string& name,
                                const collab::ModelProperty& record);
bool sendWallpaperPropertyAndUpload(collab::FileTransferServiceHolder& holder, const std::string& name,
                                    const collab::WallPaperProperty& record);
bool sendHousePropertyAndUpload(collab::FileTransferServiceHolder& holder, const std::string& name,
                                const collab::HouseProperty& record);
bool sendScenePropertyAndUpload(collab::FileTransferServiceHolder& holder, const std::string& name,
                                const collab::SceneProperty& record);
