#pragma once

// The 3D scene's side of shared editing, with the answers it gives while
// the user does not collaborate: every model may be edited, nothing is
// locked and nothing is sent. The collaboration client replaces it.

#include "platform/corelane/Quaternion.h"

#include <string>

class I3DSceneNet
{
public:
    bool isActive() const { return active_; }
    // -1 when another client holds the model; else the model may be dragged.
    int tryLock(int) { return 1; }
    // Held by another client, or the own lock request still pending.
    bool isLocked(int) const { return false; }
    int checkEditable(int) const { return 1; }
    void requestLock(int) {}
    void releaseLock(int) {}
    void finishDrag(int) {}
    void sendAdd(int, const std::string&) {}
    void sendRemove(int) {}
    void sendMove(int, bool) {}
    void sendRotate(int, bool, const yake::math::Quaternion&) {}
    // A scale asks for the lock first; the properties after a granted lock.
    void sendScale(int, float) {}
    void sendProperties(int, bool, bool) {}
    void sendModelTextureChange(int, const std::string&, float, float, float, float, float) {}

private:
    bool active_ = false;
};
