#pragma once

#include "input/IInputMsg.h"

// Where the input collector hands every filled message: the scene manager.
class InputSink
{
public:
    virtual ~InputSink() = default;
    virtual void onInput(IInputMsg message) = 0;
};
