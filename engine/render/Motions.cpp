/*
 * Computes pose changes for animated objects from the controller's name, its triggers and its
 * bools. Trigger motions depend only on the time since the trigger fired, while the others advance
 * motionBlend or motionPhase stored in the Animator. Those must therefore be advanced once per
 * frame, as a second call would add dt again.
 */
#include "engine/render/Motions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Animator.h"

namespace engine {

namespace {

// Moves the blend toward the bool's state over `seconds`; snaps the first time it is seen.
float Blend(Animator& a, const char* param, float dt, float seconds, bool absent = true) {
    auto it = a.bools().find(param);
    float target = (it == a.bools().end() ? absent : it->second) ? 1.0f : 0.0f;
    // A negative blend means not yet started; taking the target at once avoids a fade on the first
    // frame.
    if (a.motionBlend < 0) a.motionBlend = target;
    // With dt 0.03 and seconds 0.12 the blend moves 0.25 a call, so a full change takes four. The
    // min and max below stop it at the target.
    float step = seconds > 0 ? dt / seconds : 1.0f;
    a.motionBlend =
        target > a.motionBlend ? std::min(target, a.motionBlend + step) : std::max(target, a.motionBlend - step);
    return a.motionBlend;
}

float EaseOutBack(float t) {
    const float c1 = 1.4f, c3 = c1 + 1;
    float u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

float SmoothStep(float t) { return t * t * (3 - 2 * t); }

}  // namespace

Motion3D AdvanceMotion3D(Animator& a, double now, float dt) {
    Motion3D m;
    if (a.controller == "Tile") {
        double walked = a.lastTriggerTime("WalkedOn");
        // A negative time means the trigger has not fired. The half sine is deepest, 0.07 down, at
        // 0.15 s and back to zero at 0.3 s, so the dip ends without a jump.
        if (walked >= 0 && now - walked < 0.3) m.offset.y -= 0.07f * std::sin(kPi * float((now - walked) / 0.3));
        double pulse = a.lastTriggerTime("Trigger");
        // Reduced motion drops this bounce but keeps the dip above. When both run, their offsets
        // add up.
        if (pulse >= 0 && now - pulse < 0.45 && !a.world().reduceMotion) {
            float s = std::sin(kPi * float((now - pulse) / 0.45));
            m.offset.y += 0.22f * s;
            m.scale = Vec3{1, 1, 1} * (1 + 0.08f * s);
        }
    } else if (a.controller == "Player") {
        // Rolling speed eases in and out so the ball does not snap.
        float moving = Blend(a, "IsMoving", dt, 0.12f, false);
        // At full blend the ball turns 600 degrees a second, or 12 in a 0.02 s frame; wrapping at
        // 360 keeps the angle small and precise.
        a.motionPhase = std::fmod(a.motionPhase + moving * 600.0f * dt, 360.0f);
        m.rollDegrees = a.motionPhase;
    }
    return m;
}

MotionUI AdvanceMotionUI(Animator& a, float dt) {
    MotionUI m;
    if (a.controller == "Window") {
        float w = Blend(a, "State", dt, 0.22f, false);
        // Hidden only once the fade-out has finished, so a closing window is still drawn while it
        // shrinks.
        m.hidden = w <= 0;
        m.alpha = SmoothStep(w);
        m.scale = 0.85f + 0.15f * EaseOutBack(w);
    } else if (a.controller == "Skip") {
        float w = Blend(a, "Show", dt, 0.3f, false);
        m.hidden = w <= 0;
        m.slide = 1.3f * (1 - SmoothStep(w));
    } else if (a.controller == "Entrance") {
        // The phase stops at 1, so playing the entrance again requires setting motionPhase back to
        // 0.
        a.motionPhase = std::min(1.0f, a.motionPhase + dt / 0.25f);
        m.alpha = SmoothStep(a.motionPhase);
        m.scale = 0.85f + 0.15f * EaseOutBack(a.motionPhase);
    } else if (a.controller == "Finger") {
        // A hint that swipes sideways and fades at the ends of each stroke.
        a.motionPhase = std::fmod(a.motionPhase + dt / 1.6f, 1.0f);
        float t = a.motionPhase;
        // Slides from -0.45 to 0.45, arriving at t of about 0.71. The alpha reaches zero at 0.8,
        // so the jump back to the start is unseen.
        m.slide = 0.9f * (SmoothStep(std::min(1.0f, t * 1.4f)) - 0.5f);
        m.alpha = std::sin(kPi * std::min(1.0f, t * 1.25f));
    }
    return m;
}

// Reads the bool, not the blend: a closing window stops taking input at once, while it is still
// fading. A bool that was never set counts as hidden.
bool MotionHidesInput(const Animator& a) {
    const char* param = a.controller == "Window" ? "State" : a.controller == "Skip" ? "Show" : nullptr;
    if (!param) return false;
    auto it = a.bools().find(param);
    return it == a.bools().end() || !it->second;
}

}  // namespace engine
