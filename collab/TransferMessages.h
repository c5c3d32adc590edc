#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/corelane/net/NetEvent.h"

namespace collab {

/// Ids of the file-transfer catalogue (channel 3).
enum TransferMessageId : yake::net::NetEvent::id_type {
    kSendFileRequest = 70,
    kSendFileResponse = 71,
    kSendFileCommand = 72,
    kSendFileCommandResponse = 73,
    kUploadFileRequest = 74,
    kUploadFileResource = 75,
    kUploadCommand = 76,
    kDownloadResourceDesClient = 77,
    kDownloadResourceDesServer = 78,
};

/// 70: int32 1; int32 request type; file names; their folder ids (-1 for names
/// announced by a property message).
class c2sSendFileRequestMsg : public yake::net::NetEvent {
public:
    c2sSendFileRequestMsg() : NetEvent(kSendFileRequest) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t leading = 1;
    std::int32_t type = 0;
    std::vector<std::string> names;
    std::vector<std::int32_t> folderIds;
};

/// 71: request name; the names the server wants.
class s2cSendFileResponseMsg : public yake::net::NetEvent {
public:
    s2cSendFileResponseMsg() : NetEvent(kSendFileResponse) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::string requestName;
    std::vector<std::string> wanted;
};

/// 72: string; int32; string list (registered only; the client never sends it).
class c2sSendFileCommandMsg : public yake::net::NetEvent {
public:
    c2sSendFileCommandMsg() : NetEvent(kSendFileCommand) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::string text;
    std::int32_t value = 0;
    std::vector<std::string> names;
};

/// 73 and 74 carry one string.
class StringMsg : public yake::net::NetEvent {
public:
    StringMsg(id_type id, std::string text) : NetEvent(id), text(std::move(text)) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::string text;
};

/// 73: request name (send the request's files again).
class s2cSendFileCommandResponseMsg : public StringMsg {
public:
    explicit s2cSendFileCommandResponseMsg(std::string request = std::string())
        : StringMsg(kSendFileCommandResponse, std::move(request))
    {
    }
};

/// 74: resource name (send this client the resource).
class c2sUploadFileRequestMsg : public StringMsg {
public:
    explicit c2sUploadFileRequestMsg(std::string resource = std::string())
        : StringMsg(kUploadFileRequest, std::move(resource))
    {
    }
};

/// 75: kind (0 single resources, 1 scene); request name; display text
/// ("HideNetTransferFile" for no row); names; their folder ids.
class s2cUploadFileResourceMsg : public yake::net::NetEvent {
public:
    s2cUploadFileResourceMsg() : NetEvent(kUploadFileResource) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t kind = 0;
    std::string requestName;
    std::string displayText;
    std::vector<std::string> names;
    std::vector<std::int32_t> folderIds;
};

/// 76: kind as received in 75; request name; int32 0; the names the client wants.
class c2sUploadCommanMsg : public yake::net::NetEvent {
public:
    c2sUploadCommanMsg() : NetEvent(kUploadCommand) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t kind = 0;
    std::string requestName;
    std::int32_t zero = 0;
    std::vector<std::string> wanted;
};

/// 77: step (0 ask for the description list, 1 list received).
class c2sDownloadResourceDes : public yake::net::NetEvent {
public:
    explicit c2sDownloadResourceDes(std::int32_t step = 0) : NetEvent(kDownloadResourceDesClient), step(step) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t step = 0;
};

/// 78: int32 (the server sends the file count); the names to fetch.
class s2cDownloadResourceDes : public yake::net::NetEvent {
public:
    s2cDownloadResourceDes() : NetEvent(kDownloadResourceDesServer) {}
    bool pack(yake::net::BitWriter& out) const override;
    bool unpack(yake::net::BitReader& in) override;

    std::int32_t count = 0;
    std::vector<std::string> names;
};

} // namespace collab
