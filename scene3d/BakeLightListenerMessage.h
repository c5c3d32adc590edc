#pragma once

#include "bus/MessageData.h"

#include <string>

// Bake progress from the baker's threads: 1009 carries a total count, 1007 a
// done count, 1005 a status text; the fields a message does not use stay 0
// or empty.
class BakeLightListenerMessage : public MessageData
{
public:
    explicit BakeLightListenerMessage(int id) : MessageData(id) {}

    std::string statusText;
    int totalCount = 0;
    int doneCount = 0;
    // The bake the counts belong to.
    int serial = 0;
};
