#pragma once

// The 3D view's event numbers in its event table, shared by the files of
// I3DScene's input.
namespace i3dscene {

constexpr float kPi = 3.1415926f;

enum Event {
    EV_LEFT_DOWN = 1,
    EV_LEFT_UP = 3,
    EV_R_DRAG = 4,
    EV_LEFT_DRAG = 5,
    EV_H_DRAG = 6,
    EV_V_DRAG = 7,
    EV_F_DRAG = 8,
    EV_G_DRAG = 9,
    EV_RIGHT_CLICK = 10,
    EV_RIGHT_DOWN = 11,
    EV_RIGHT_DRAG = 12,
    EV_WHEEL = 13,
    EV_DOUBLE_CLICK = 14,
    EV_CTRL_DRAG = 15,
    EV_WALK_W = 17,
    EV_WALK_S = 18,
    EV_WALK_A = 19,
    EV_WALK_D = 20,
    EV_LOOK_DRAG = 21,
};

} // namespace i3dscene
