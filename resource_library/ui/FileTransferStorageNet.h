#pragma once
#include "resource_library/ui/IStorageNet.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <vector>

namespace collab {
class FileTransferServiceHolder;
}

// The library panel's network over the file-transfer service: the queries
// and records go out through the service's sendEvent, uploads are queued
// with the holder, the replies come from the service's six signals. The
// holder is looked up at each use (the program makes it after the panel);
// none means offline. The reply handlers stay connected while this lives.
class FileTransferStorageNet : public IStorageNet {
public:
    using HolderLookup = std::function<collab::FileTransferServiceHolder*()>;
    explicit FileTransferStorageNet(HolderLookup holder);
    ~FileTransferStorageNet() override;

    bool connected() const override;
    void sendPropertyQuery(const std::string& name) override;
    void sendExistQuery(const std::string& name) override;
    bool sendProperty(const PropertyValues& values, bool upload) override;
    void connectPropertyReplies(std::function<void(const PropertyValues&, int status)> handler) override;
    void connectExistReplies(std::function<void(const std::string&)> exists,
                             std::function<void(const std::string&)> missing) override;

private:
    HolderLookup holder_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
