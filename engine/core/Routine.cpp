/*
 * Ends routines and records what a suspended one is waiting for. A Routine destroys the coroutine
 * frame it still owns. A started routine's frame hangs on the shared RoutineState, where BeginWait
 * stores the wait and Stop frees the frame.
 */
#include "engine/core/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) { Log::Error(std::string("Routine failed: ") + e.what()); } catch (...) {
        Log::Error("Routine failed");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

namespace detail {
void RoutineState::destroyFrame() {
    if (handle) {
        // The handle is cleared first because destroying the frame runs the destructors of its
        // locals, and one that calls Stop must not destroy the frame twice.
        auto h = handle;
        handle = {};
        h.destroy();
    }
    finished = true;
    condition = nullptr;
}

void BeginWait(RoutineState& s, WaitKind kind, double seconds, std::function<bool()> cond) {
    s.wait = kind;
    s.condition = std::move(cond);
    s.waitFrame = s.world ? s.world->time.frameCount : 0;
    s.waitTick = s.world ? s.world->phaseTick() : 0;
    // With time.time at 10, a game wait of 2.5 seconds ends at 12.5; the untimed kinds leave until
    // unchanged.
    if (s.world) {
        if (kind == WaitKind::GameSeconds) s.until = s.world->time.time + seconds;
        if (kind == WaitKind::RealSeconds) s.until = s.world->time.realtime + seconds;
    }
}
}  // namespace detail

void RoutineHandle::Stop() {
    if (!s_ || s_->finished) return;
    s_->stopped = true;
    // A routine cannot destroy its own frame while it runs; the world does it at its next wait.
    if (!s_->running) s_->destroyFrame();
}

}  // namespace engine
