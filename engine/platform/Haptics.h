#pragma once
// Haptic feedback. The platform decides what a tick does (the browser vibrates where it
// may); every tick is counted so headless runs and tests can observe it.
#include <functional>

namespace engine {

class Haptics {
public:
    static void Selection();  // one selection-type tick
    static int count();
    static void Reset();
    static void SetBackend(std::function<void()> selection);
};

}  // namespace engine
