#pragma once

// What the resource list tells its owner: code 1 an item was right-clicked,
// code 2 the list was right-clicked elsewhere.
class CListenerTemp
{
public:
    virtual ~CListenerTemp() = default;
    virtual void onListen(int code) = 0;
};
