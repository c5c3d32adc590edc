#pragma once

#include <memory>

// The type every message the system creates carries.
constexpr int MESSAGE_TYPE_SYSTEM = 3;

// Base of every bus message. Always created on the heap and held by shared
// pointer; subclasses add fields of their own and handlers reach them with a
// dynamic cast.
class MessageData
{
public:
    explicit MessageData(int id, int param = 0, int type = MESSAGE_TYPE_SYSTEM)
        : type(type), id(id), param(param)
    {
    }
    virtual ~MessageData() = default;

    int type;
    // A message cancelled before its turn in a processing pass is skipped.
    bool cancelled = false;
    // Subscribers are looked up by this id.
    int id;
    // Meaning depends on the id; never a pointer or handle.
    int param;
};

using MessagePtr = std::shared_ptr<MessageData>;
