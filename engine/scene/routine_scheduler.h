#pragma once
// Runs timed routines for the world: resumes each one whose wait is over, once per frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/routine.h"

namespace si {

class Time;

struct RoutineEntry {
    Routine::Handle handle;
    Component* owner = nullptr;
    std::string name;
    class RoutineScheduler* scheduler = nullptr;
    WaitKind wait_kind = WaitKind::Frame;
    double wake_time = 0;    // scaled or unscaled seconds, by wait_kind
    int64_t wake_frame = 0;  // never resumed before this frame
    bool running = false;
    bool finished = false;
    bool cancelled = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the first step at once. Returns false if the routine already finished in it.
    bool start(Component& owner, std::string name, Routine routine);
    void stop(const Component& owner, std::string_view name);
    void stop_all(const Component& owner);
    bool is_running(const Component& owner, std::string_view name) const;
    size_t count() const;  // routines still waiting or running

    // The frame's pass: resumes every routine whose wait is over.
    void resume_due();

    const Time& time() const { return time_; }

private:
    void run_step(RoutineEntry& e);
    void end(RoutineEntry& e);
    void compact();

    const Time& time_;
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    int passes_ = 0;  // >0 while resume_due walks the list
};

}  // namespace si
