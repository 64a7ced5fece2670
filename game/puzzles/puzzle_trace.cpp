/*
 * Sends one "puzzle" event per call to the world's trace, with the component's object path and at
 * most one text or number detail. The path is built only after the trace pointer passes its test,
 * so an untraced world skips that work.
 */
#include "game/puzzles/puzzle_trace.h"

#include "engine/core/trace.h"
#include "engine/scene/world.h"

namespace game {

void trace_puzzle(const si::Component& c, std::string_view event) {
    if (si::Trace* t = c.world().trace()) t->event("puzzle", {{"path", c.object().path()}, {"event", event}});
}

void trace_puzzle(const si::Component& c, std::string_view event, std::string_view key,
                  std::string_view value) {
    if (si::Trace* t = c.world().trace())
        t->event("puzzle", {{"path", c.object().path()}, {"event", event}, {key, value}});
}

void trace_puzzle(const si::Component& c, std::string_view event, std::string_view key, double value) {
    if (si::Trace* t = c.world().trace())
        t->event("puzzle", {{"path", c.object().path()}, {"event", event}, {key, value}});
}

}  // namespace game
