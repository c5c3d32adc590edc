#pragma once

#include "platform/corelane/net/INetEventConnection.h"

namespace collab {

/// Registers the factory of message class T under `id`: a default-constructed T
/// with the id set, deleted by the destroyer.
template <class T>
void registerMessage(yake::net::INetEventConnection& connection, yake::net::NetEvent::id_type id)
{
    connection.registerEventFactory(
        id,
        [](yake::net::NetEvent::id_type i) -> yake::net::NetEvent* {
            T* event = new T();
            event->setId(i);
            return event;
        },
        [](yake::net::NetEvent* event) { delete event; });
}

} // namespace collab
