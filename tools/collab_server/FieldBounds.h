#pragma once

#include <cstddef>
#include <string>

#include "collab/UserRegInfo.h"
#include "platform/corelane/net/NetEvent.h"

namespace collab_server {

/// The most bytes the server takes in each string field of a client's message,
/// checked before any work is spent on the message (PROTOCOL.md has the table).
struct FieldBounds {
    /// User names, passwords (scrambled, as long as the clear one) and the
    /// one-line fields of a registration.
    static constexpr std::size_t kLine = 255;
    /// Fields the client fills from a multi-line edit: the company profile of a
    /// registration, the details of a record. Line breaks are kept.
    static constexpr std::size_t kMultiLine = 64 * 1024;
    /// Resource names (plain file names).
    static constexpr std::size_t kResourceName = 255;
    /// A record's caption and its other texts.
    static constexpr std::size_t kRecordText = 1024;
    /// Names in one file request (70) or upload command (76).
    static constexpr std::size_t kNamesPerRequest = 4096;

    /// The first field of a registration beyond its bound; "" when none is.
    static std::string oversized(const collab::UserRegInfo& info);
    /// The same for a property record (96, 99, 100, 101); "" for other events.
    static std::string oversizedRecord(const yake::net::NetEvent& record);
};

} // namespace collab_server
