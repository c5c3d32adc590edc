#pragma once

// The 3D scene's side of shared editing, with the answers it gives while
// the user does not collaborate: every model may be edited, nothing is
// locked and nothing is sent. The collaboration client replaces it.

#include "platform/corelane/Quaternion.h"

#include <set>
#include <string>

class I3DSceneNet
{
public:
    bool isActive() const { return active_; }
    // -1 when another client holds the model; else the model may be dragged.
    int tryLock(int id) { return isLocked(id) ? -1 : 1; }
    // Held by another client, or the own lock request still pending.
    bool isLocked(int id) const { return heldElsewhere_.count(id) != 0; }
    int checkEditable(int id) const { return isLocked(id) ? -1 : 1; }
    // What the collaboration client records when another client takes or
    // gives back a model's lock.
    void setHeldElsewhere(int id, bool held)
    {
        if (held)
            heldElsewhere_.insert(id);
        else
            heldElsewhere_.erase(id);
    }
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
    std::set<int> heldElsewhere_;
};
