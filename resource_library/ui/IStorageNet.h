#pragma once
#include "resource_library/ui/PropertyValues.h"

#include <functional>
#include <string>

// What the library panel needs of the file-transfer service: whether it is
// connected, the property and existence queries, sending a record (and
// queueing the resource's upload), and the replies, which arrive on the UI
// thread.
class IStorageNet {
public:
    virtual ~IStorageNet() = default;
    virtual bool connected() const = 0;
    virtual void sendPropertyQuery(const std::string& name) = 0;
    virtual void sendExistQuery(const std::string& name) = 0;
    // Sends the record of values.kind; with upload, then queues the upload.
    // False when the record did not go out (nothing is queued then).
    virtual bool sendProperty(const PropertyValues& values, bool upload) = 0;
    virtual void connectPropertyReplies(std::function<void(const PropertyValues&, int status)> handler) = 0;
    virtual void connectExistReplies(std::function<void(const std::string&)> exists,
                                     std::function<void(const std::string&)> missing) = 0;
};
