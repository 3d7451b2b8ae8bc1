#pragma once
// Input sampled once per frame. Backends (script, window, browser) feed events into
// an InputQueue; the world copies them into the frame's InputState at frame start.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class Key : uint8_t { Right, Left, Up, Down, Space, Delete, N, P, C, Escape, Backspace, Z, R, H, Count };
// Name as scripts and logs use it ("Right", "Space", ...); Key::Count when unknown.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

struct InputState {
    bool pointerDown = false;  // went down this frame
    bool pointerHeld = false;  // is down
    bool pointerUp = false;    // went up this frame
    Vec2 pointer;              // pixels, origin bottom left
    std::array<bool, size_t(Key::Count)> keysDown{};
    bool keyDown(Key k) const { return keysDown[size_t(k)]; }
};

// Events delivered between frames.
class InputQueue {
public:
    void press(Vec2 pixels);
    void move(Vec2 pixels);
    void release();
    void key(Key k);
    // Folds the queued events into the state of the next frame.
    void sample(InputState& state);
    bool empty() const { return events_.empty(); }

private:
    struct Event {
        enum Kind { Press, Move, Release, KeyPress } kind;
        Vec2 pos;
        Key key;
    };
    std::vector<Event> events_;
    bool held_ = false;
    Vec2 pos_;
};

}  // namespace engine
