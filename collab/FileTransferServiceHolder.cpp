/*
 * Runs uploads and downloads one at a time over a single IFileTransferService. queue() adds a row,
 * then either starts the transfer at once when the service is idle or parks it in queue_.
 * onFinished, hooked once to the service's finished signal, pops the next entry or marks the
 * service idle again. The idle flag lives in the service and is cleared before startTransfer runs.
 */
#include "collab/FileTransferServiceHolder.h"

#include <stdexcept>

#include "collab/INetClientHost.h"
#include "collab/ITransferLibrary.h"
#include "collab/ITransferRows.h"

namespace collab {

FileTransferServiceHolder& FileTransferServiceHolder::getInstance(ITransferLibrary* library, ITransferRows* rows)
{
    // The lambda runs on the first call only, and later arguments are ignored. A first call
    // without both pointers throws, so the next call tries again.
    static FileTransferServiceHolder* holder = [library, rows] {
        if (!library || !rows)
            throw std::logic_error("FileTransferServiceHolder used before it was made");
        auto* h = new FileTransferServiceHolder(*library, *rows);
        addNetService(getNetClientHost(), h->service_, "");
        return h;
    }();
    return *holder;
}

FileTransferServiceHolder::FileTransferServiceHolder(ITransferLibrary& library, ITransferRows& rows)
    : library_(library), rows_(rows), service_(std::make_shared<IFileTransferService>(library, rows))
{
}

void FileTransferServiceHolder::setUserMessage(std::function<void(const std::string&)> message)
{
    message_ = message;
    service_->setUserMessage(std::move(message));
}

void FileTransferServiceHolder::queueUpload(const std::string& name)
{
    queue(name, false);
}

void FileTransferServiceHolder::queueDownload(const std::string& name)
{
    queue(name, true);
}

void FileTransferServiceHolder::queue(const std::string& name, bool download)
{
    // A resource already in the list is refused with a message rather than queued twice.
    if (rows_.hasRow(name)) {
        if (message_)
            message_("该资源已经被添加到资源列表中了！");
        return;
    }
    if (!handlerConnected_) {
        handlerConnected_ = true;
        service_->connectTransferFinished([this] { onFinished(); });
    }
    rows_.showList();
    rows_.addTransferRow(name, ITransferRows::kWaitingLabel, download, 0.0f);
    if (service_->transferIdle()) {
        service_->setTransferIdle(false);
        startTransfer({name, download});
    } else {
        queue_.push_back({name, download});
    }
}

void FileTransferServiceHolder::startTransfer(const Entry& e)
{
    service_->markTransfer(e.name, e.download);
    if (e.download) {
        service_->requestResource(e.name);
        return;
    }
    std::vector<std::string> names;
    std::vector<int> ids;
    // An upload offers every file the library lists for the resource, each with its folder id. The
    // caption labels the row, falling back to the name when the caption is empty.
    for (const auto& entry : library_.fileList(e.name)) {
        names.push_back(entry.first);
        ids.push_back(entry.second);
    }
    std::string caption = library_.caption(e.name);
    service_->sendFiles(caption.empty() ? e.name : caption, names, ids);
}

void FileTransferServiceHolder::onFinished()
{
    service_->setTransferIdle(false);
    if (queue_.empty()) {
        service_->setTransferIdle(true);
        return;
    }
    Entry next = queue_.front();
    queue_.pop_front();
    startTransfer(next);
}

} // namespace collab
