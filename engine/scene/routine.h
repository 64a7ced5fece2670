#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the world's scheduler.
//
//   Routine Blink(int times) {
//       for (int i = 0; i < times; ++i) { flip(); co_await wait_seconds(0.5); }
//   }
//   start_routine("Blink", Blink(3));
//
// The first step runs at once, up to the first wait. Waits are in scaled seconds, unscaled seconds
// or one frame; a wait never ends in the frame it started. Routines take parameters by value.

#include <coroutine>
#include <cstdint>
#include <string>
#include <utility>

namespace si {

class Component;
struct RoutineEntry;

enum class WaitKind { Frame, Scaled, Unscaled };

class Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;  // set by the scheduler before the first step
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return bool(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// What a routine waits for. Built with a constructor of its own: g++ 12 destroys aggregates built
// inside a co_await expression twice.
class Wait {
public:
    Wait(WaitKind kind, double seconds) : kind_(kind), seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    WaitKind kind_;
    double seconds_;
};

inline Wait wait_seconds(double scaled_seconds) {
    return Wait(WaitKind::Scaled, scaled_seconds);
}
inline Wait wait_unscaled_seconds(double seconds) {
    return Wait(WaitKind::Unscaled, seconds);
}
inline Wait next_frame() {
    return Wait(WaitKind::Frame, 0);
}

}  // namespace si
