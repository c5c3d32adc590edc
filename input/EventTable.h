#pragma once

#include "input/IInputMsg.h"

#include <functional>
#include <map>

// Input routing of the 3D scene: one handler per event id and view mode.
// UI thread only.
class EventTable
{
public:
    using Handler = std::function<void(IInputMsg&)>;

    // Sets the handler for the pair, replacing any earlier one.
    void add(int event, int viewMode, Handler handler);
    // Calls the pair's handler with a copy of the message; nothing when the
    // pair has none.
    void fire(int event, int viewMode, const IInputMsg& message) const;

private:
    std::map<int, std::map<int, Handler>> handlers_;
};
