/*
 * Keeps one handler per event id and view mode in a two-level map and calls it with a copy of each
 * fired message.
 */
#include "input/EventTable.h"

void EventTable::add(int event, int viewMode, Handler handler)
{
    handlers_[event][viewMode] = std::move(handler);
}

void EventTable::fire(int event, int viewMode, const IInputMsg& message) const
{
    auto byEvent = handlers_.find(event);
    if (byEvent == handlers_.end())
        return;
    auto byMode = byEvent->second.find(viewMode);
    // An empty std::function counts as no handler.
    if (byMode == byEvent->second.end() || !byMode->second)
        return;
    // Copies: the handler may replace itself in the table.
    Handler handler = byMode->second;
    IInputMsg copy = message;
    handler(copy);
}
