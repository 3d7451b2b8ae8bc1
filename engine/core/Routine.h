#pragma once
// Timed routines on C++20 coroutines.
//
//   engine::Routine Fade() { for (...) { ...; co_await engine::WaitEndOfFrame(); } }
//   handle = StartRoutine(Fade());   // the first step runs before StartRoutine returns
//
// A routine belongs to the component that started it and dies with it.
// Coroutine lambdas must not capture (the lambda object dies before the routine); and
// with g++ 12 a lambda holding a shared_ptr written inside a co_await expression is
// released twice, so keep such a predicate in a local first or capture raw pointers. The world
// resumes waiting routines at fixed points of the frame (see World::Frame).
#include <functional>
#include <memory>
#include "engine/core/Coroutine.h"

namespace engine {

class Component;
class World;

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until };

namespace detail {
struct RoutineState;
}

class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

namespace detail {
struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;
    World* world = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()> condition;
    long waitFrame = 0;    // frame in which the current wait began
    long waitTick = 0;     // phase tick at which the current wait began
    bool running = false;  // inside a resume right now
    bool stopped = false;
    bool finished = false;
    void destroyFrame();
};

// Sets the routine's wait; shared by the awaiters below.
void BeginWait(RoutineState& s, WaitKind kind, double seconds, std::function<bool()> cond);

template <WaitKind K>
struct TimedAwaiter {
    double seconds = 0;
    std::function<bool()> cond;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { BeginWait(*h.promise().state, K, seconds, std::move(cond)); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame, after the per-frame updates.
inline detail::TimedAwaiter<WaitKind::NextFrame> WaitNextFrame() { return {}; }
// Resumes at the end of this frame, after destructions and rendering.
inline detail::TimedAwaiter<WaitKind::EndOfFrame> WaitEndOfFrame() { return {}; }
// Resumes once this many seconds of game time (scaled) have passed.
inline detail::TimedAwaiter<WaitKind::GameSeconds> WaitSeconds(double s) { return {s, {}}; }
// Resumes once this many seconds of real time have passed, whatever the time scale.
inline detail::TimedAwaiter<WaitKind::RealSeconds> WaitRealSeconds(double s) { return {s, {}}; }
// Resumes in the first later frame in which the condition holds.
inline detail::TimedAwaiter<WaitKind::Until> WaitUntil(std::function<bool()> c) { return {0, std::move(c)}; }

// A handle on a started routine; may be empty. Copies refer to the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : s_(std::move(s)) {}
    bool empty() const { return !s_; }
    explicit operator bool() const { return bool(s_); }
    // Still running (not finished, not stopped).
    bool running() const { return s_ && !s_->finished && !s_->stopped; }
    // Stops the routine at whatever step it is; a routine stopping itself ends at its next wait.
    void Stop();
    void Reset() { s_.reset(); }
    bool operator==(const RoutineHandle& o) const { return s_ == o.s_; }

private:
    std::shared_ptr<detail::RoutineState> s_;
};

}  // namespace engine
