#pragma once

#include "platform/corelane/net/INetEventConnection.h"

namespace collab {

/// Registers the factories of the file-transfer and property messages (70 to 78,
/// 96 to 102) on an event connection; client and server share them.
void registerTransferCatalogue(yake::net::INetEventConnection& connection);

} // namespace collab
