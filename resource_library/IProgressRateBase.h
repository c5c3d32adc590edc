#pragma once

// Progress sink of long resource operations (package writing, reading and
// registration): reset, announce the total, one step per unit, hide at the end.
class IProgressRateBase {
public:
    virtual ~IProgressRateBase() = default;
    virtual void reset() = 0;
    virtual void setTotal(int total) = 0;
    virtual void step() = 0;
    virtual void hide() = 0;
};
