#pragma once

#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"

/// A model's lock state and the edits that wait for the lock.
struct ModelNetRecord
{
    enum State { Requested = -1, Free = 0, Held = 1, Refused = 2, HeldElsewhere = 3 };

    int state = Free;
    bool moved = false;
    bool rotated = false;
    bool scalePending = false;
    bool inOperation = false;
    bool staticPending = false;
    bool isStatic = false;
    bool shadowPending = false;
    bool shadow = false;
    bool deletePending = false;
    // The unlock asked for while the request was pending: sent after the
    // waiting edits once the lock is granted.
    bool unlockPending = false;
    // The own request still waits for its answer (another client's lock may
    // arrive first and change the state).
    bool awaitingResult = false;
    yake::math::Quaternion rotation;
    float scaleFactor = 1;
    yake::math::Vector3 lockPosition;
    yake::math::Vector3 currentPosition;
};
