/*
 * Runs a level's countdown as a routine that lowers the shared `time` once a second and then calls
 * EndTime, which switches the two object lists. StartTimer sets `time` before starting the
 * routine. StopTimer ends the count early without switching the lists.
 */
#include "game/level/timer.h"

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/level/game_manager.h"
#include "game/level/object_lists.h"

namespace game {

namespace {}  // namespace

void Timer::describe(si::TypeBuilder<Timer>& t) {
    t.field("text", &Timer::text).about("where the time left is written, as minutes and seconds");
    t.field("startTime", &Timer::startTime).about("the countdown's starting value, seconds");
    t.field("ObjectsToActivate", &Timer::ObjectsToActivate).about("switched on when the time is up");
    t.field("ObjectsToDeActivate", &Timer::ObjectsToDeActivate).about("switched off when the time is up");
    t.operation("StartTimer", &Timer::StartTimer).about("starts the countdown");
    t.operation("StopTimer", &Timer::StopTimer)
        .about("stops the countdown and writes Score: and the seconds left");
    t.operation("EndTime", &Timer::EndTime)
        .about("the time is up: switches the lists on and off, once, unless the level has ended");
    t.routine("timer", &Timer::timer)
        .about("counts down one second at a time until the time is up or the level ends");
}

void Timer::on_first_frame() {
    if (!text) si::log_error("{}: text is not set; the countdown runs unseen", describe_owner(*this));
    StartTimer();
}

void Timer::StartTimer() {
    // A startTime of 0 or less skips the counting loop, so EndTime runs without a clock text being
    // written; only a negative one is logged.
    if (startTime < 0)
        si::log_warning("{}: startTime {} is below 0; the time is up at once", describe_owner(*this),
                        startTime);
    time = startTime;
    // A second call while counting adds a routine beside the first: both count the same `time`.
    start_routine("timer");
}

si::Routine Timer::timer() {
    if (GameManager::shared().GameOver) co_return;  // tested only here, at the start
    while (time > 0) {
        // Lowered before it is written: a startTime of 60 first shows "0:59", and "0:0" stays up
        // for a second before EndTime runs.
        time = time - 1;
        write(clock_text(time));
        co_await si::wait_seconds(1);
    }
    EndTime();
}

void Timer::EndTime() {
    // GameOver is looked at again because the level may have ended during the count. GameEnd keeps
    // a second routine or a direct call from switching the lists twice.
    if (GameManager::shared().GameOver || GameEnd) return;
    set_all_active(ObjectsToActivate, true, *this, "ObjectsToActivate", Unset::Fault);
    set_all_active(ObjectsToDeActivate, false, *this, "ObjectsToDeActivate", Unset::Fault);
    GameEnd = true;
}

void Timer::StopTimer() {
    stop_routine("timer");
    // `time` keeps its value when the routine stops, so it still holds the seconds left.
    write(fmt::format("Score: {}", time));
}

std::string Timer::clock_text(int seconds) {
    return fmt::format("{}:{}", seconds / 60, seconds % 60);
}

void Timer::write(std::string value) {
    if (text) text->set_text(std::move(value));
}

}  // namespace game
