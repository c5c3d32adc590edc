#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "collab/IFileTransferService.h"

namespace collab {

class ITransferLibrary;
class ITransferRows;

/// Owns the file-transfer service and runs uploads and downloads one at a time:
/// each queued resource gets a row in the transfer list; the next starts when
/// the service reports the current one finished (or failed).
class FileTransferServiceHolder {
public:
    /// The process-wide holder, made on first use with the library and rows
    /// given by the first call; its service joins the client host under "".
    static FileTransferServiceHolder& getInstance(ITransferLibrary* library = nullptr, ITransferRows* rows = nullptr);

    FileTransferServiceHolder(ITransferLibrary& library, ITransferRows& rows);

    IFileTransferService& service() { return *service_; }
    std::shared_ptr<IFileTransferService> sharedService() const { return service_; }

    void queueUpload(const std::string& name);
    void queueDownload(const std::string& name);

    /// Shows a message to the user (a message box in the program).
    void setUserMessage(std::function<void(const std::string&)> message);

    /// Waiting transfers (not counting the running one).
    std::size_t waiting() const { return queue_.size(); }

private:
    struct Entry {
        std::string name;
        bool download = false;
    };
    void queue(const std::string& name, bool download);
    void startTransfer(const Entry& e);
    void onFinished();

    ITransferLibrary& library_;
    ITransferRows& rows_;
    std::shared_ptr<IFileTransferService> service_;
    std::deque<Entry> queue_;
    bool handlerConnected_ = false;
    std::function<void(const std::string&)> message_;
};

} // namespace collab
