#pragma once
// The small built-in motions that animator controllers stand for, by controller name:
//   "Tile"   trigger "WalkedOn": a short dip; trigger "Trigger": a bounce pulse
//   "Player" bool "IsMoving": the piece rolls forward while it moves
//   "Window" bool "State": scales and fades in (true) or out (false)
//   "Skip"   bool "Show": slides in from the right edge (true) or out (false)
//   "Finger" a looping sideways swipe hint
//   "Entrance" each time the object is shown: grows from 85 % and fades in over 0.25 s
// Windows and the skip button start hidden until their bool is set.
#include "engine/core/Math.h"

namespace engine {

class Animator;

struct Motion3D {
    Vec3 offset{};          // local translation added to the object's pose
    Vec3 scale{1, 1, 1};    // extra local scale
    float rollDegrees = 0;  // about the object's local x axis
};

struct MotionUI {
    float scale = 1;
    float alpha = 1;
    float slide = 0;  // fraction of the rect's width pushed to the right
    bool hidden = false;
};

// Advances the animator's motion state by dt and returns the pose change.
Motion3D AdvanceMotion3D(Animator& a, double now, float dt);
MotionUI AdvanceMotionUI(Animator& a, float dt);
// Whether the controller currently hides its object from input (a closed window, a slid-out button).
bool MotionHidesInput(const Animator& a);

}  // namespace engine
