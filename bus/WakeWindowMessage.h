#pragma once

#include "bus/MessageData.h"
#include "bus/MessageIds.h"

class QObject;

// Names the window that a wake of the UI thread repaints (id 1004).
class WakeWindowMessage : public MessageData
{
public:
    explicit WakeWindowMessage(QObject* window) : MessageData(MSG_WAKE_WINDOW), window(window) {}

    QObject* window;
};
