/*
 * Drives coroutines that belong to components, with one heap entry per routine for its handle,
 * owner, name and wait. start runs a routine up to its first suspension; Wait::await_suspend
 * stores the wake-up condition in the entry, and resume_due tests it on later passes. Stopping
 * marks an entry cancelled and destroys its frame, at once if it is suspended or after the current
 * step if it is running. Finished entries stay in the list until compact erases them, which must
 * not happen while resume_due walks it by index.
 */
#include "engine/scene/routine_scheduler.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/scene/time.h"

namespace si {

void Routine::promise_type::unhandled_exception() {
    // Components do not throw; if one does anyway, the routine ends and the game goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        log_error("timed routine \"{}\" ended by an exception: {}", entry ? entry->name : "?", e.what());
    } catch (...) {
        log_error("timed routine \"{}\" ended by an exception", entry ? entry->name : "?");
    }
}

void Wait::await_suspend(Routine::Handle h) const {
    RoutineEntry* e = h.promise().entry;
    // A scaled wait of 0.5 s begun in frame 100 at time 10.0 gives wake_frame 101 and wake_time
    // 10.5. Even a wait of zero seconds lasts until the next frame.
    const Time& t = e->scheduler->time();
    e->wait_kind = kind_;
    e->wake_frame = t.frame() + 1;
    e->wake_time = kind_ == WaitKind::Unscaled ? t.unscaled_time() + seconds_ : t.time() + seconds_;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
}

bool RoutineScheduler::start(Component& owner, std::string name, Routine routine) {
    if (!routine.valid()) return false;
    auto entry = std::make_unique<RoutineEntry>();
    entry->handle = routine.release();
    entry->owner = &owner;
    entry->name = std::move(name);
    entry->scheduler = this;
    // Must be set before the first resume, because await_suspend dereferences the entry without a
    // check.
    entry->handle.promise().entry = entry.get();
    // The entry lives behind a unique_ptr, so this reference survives entries_ growing when the
    // first step starts further routines.
    RoutineEntry& e = *entry;
    entries_.push_back(std::move(entry));
    run_step(e);
    return !e.finished;
}

void RoutineScheduler::run_step(RoutineEntry& e) {
    e.running = true;
    e.handle.resume();
    e.running = false;
    if (e.handle.done() || e.cancelled) end(e);
}

void RoutineScheduler::end(RoutineEntry& e) {
    if (e.handle) e.handle.destroy();
    // Clearing the handle keeps the destructor from destroying the frame a second time.
    e.handle = {};
    e.finished = true;
}

void RoutineScheduler::stop(const Component& owner, std::string_view name) {
    for (auto& e : entries_) {
        if (e->finished || e->owner != &owner || e->name != name) continue;
        e->cancelled = true;
        // A routine that is running right now (it stopped itself, or a routine it started did)
        // is ended when it next suspends.
        if (!e->running) end(*e);
    }
    if (passes_ == 0) compact();
}

void RoutineScheduler::stop_all(const Component& owner) {
    for (auto& e : entries_) {
        if (e->finished || e->owner != &owner) continue;
        e->cancelled = true;
        if (!e->running) end(*e);
    }
    if (passes_ == 0) compact();
}

bool RoutineScheduler::is_running(const Component& owner, std::string_view name) const {
    for (auto& e : entries_)
        if (!e->finished && !e->cancelled && e->owner == &owner && e->name == name) return true;
    return false;
}

size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (auto& e : entries_) n += !e->finished && !e->cancelled;
    return n;
}

void RoutineScheduler::resume_due() {
    ++passes_;
    const size_t n = entries_.size();  // routines started during this pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *entries_[i];
        if (e.finished || e.cancelled || e.running) continue;
        if (time_.frame() < e.wake_frame) continue;
        // The epsilon lets a wait end on a frame whose clock falls a rounding error short of
        // wake_time.
        if (e.wait_kind == WaitKind::Scaled && time_.time() + Time::kEpsilon < e.wake_time) continue;
        if (e.wait_kind == WaitKind::Unscaled && time_.unscaled_time() + Time::kEpsilon < e.wake_time)
            continue;
        run_step(e);
    }
    --passes_;
    compact();
}

void RoutineScheduler::compact() {
    std::erase_if(entries_, [](const std::unique_ptr<RoutineEntry>& e) { return e->finished; });
}

}  // namespace si
