/*
 * Turns events queued between frames into one input state per frame. The queue keeps the held flag
 * and the last pointer position across frames, while the down and up flags and the keys are
 * cleared at each sample. Events that cannot be shown in this frame stay queued, in order, for the
 * next.
 */
#include "engine/core/Input.h"

namespace engine {
namespace {
// Indexed by Key, so the order must match the enum.
constexpr const char* kNames[] = {"Right", "Left", "Up",     "Down",      "Space", "Delete", "N",
                                  "P",     "C",    "Escape", "Backspace", "Z",     "R",      "H"};
}

Key KeyFromName(std::string_view name) {
    for (size_t i = 0; i < size_t(Key::Count); ++i)
        if (name == kNames[i]) return Key(i);
    return Key::Count;
}
const char* KeyName(Key key) { return key < Key::Count ? kNames[size_t(key)] : "?"; }

void InputQueue::press(Vec2 p) { events_.push_back({Event::Press, p, Key::Count}); }
void InputQueue::move(Vec2 p) { events_.push_back({Event::Move, p, Key::Count}); }
void InputQueue::release() { events_.push_back({Event::Release, pos_, Key::Count}); }
void InputQueue::key(Key k) { events_.push_back({Event::KeyPress, pos_, k}); }

void InputQueue::sample(InputState& s) {
    s.pointerDown = s.pointerUp = false;
    s.keysDown.fill(false);
    // A press and a release in the same batch are both seen this frame; a release that
    // follows a press in one batch is kept for the next frame so the press is held once.
    std::vector<Event> later;
    bool pressedNow = false;
    for (auto& e : events_) {
        // Once one event waits, all later ones wait too, which keeps their order. In press,
        // release, move, the move must not shift the pointer before the release is seen.
        if (!later.empty()) {
            later.push_back(e);
            continue;
        }
        switch (e.kind) {
            case Event::Press:
                if (held_) {
                    later.push_back(e);
                    break;
                }
                held_ = true;
                pressedNow = true;
                s.pointerDown = true;
                pos_ = e.pos;
                break;
            case Event::Move:
                pos_ = e.pos;
                break;
            case Event::Release:
                // A tap within one batch spans two frames: pointerDown with pointerHeld now,
                // pointerUp at the next sample.
                if (pressedNow) {
                    later.push_back(e);
                    break;
                }
                if (held_) {
                    held_ = false;
                    s.pointerUp = true;
                }
                break;
            case Event::KeyPress:
                if (e.key < Key::Count) s.keysDown[size_t(e.key)] = true;
                break;
        }
    }
    events_ = std::move(later);
    s.pointerHeld = held_;
    s.pointer = pos_;
}

}  // namespace engine
