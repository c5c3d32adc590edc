#pragma once

// What the roam walk loop drives: the 3D scene's walk flags and its camera.
class WalkTarget
{
public:
    virtual ~WalkTarget() = default;
    virtual bool walking() const = 0;
    virtual void setWalking(bool on) = 0;
    virtual void setWalkLoopActive(bool on) = 0;
    virtual void setCameraMoving(bool on) = 0;
    // Moves the camera along its own X and Z axes at unchanged height, renders
    // one frame and processes the bus.
    virtual void moveCamera(double dx, double dz) = 0;
};
