#pragma once
// A world with a trace, stepped at 1/60 s, for the scripting steps' tests: objects made by name,
// time run in seconds, and what was switched or destroyed read back from the trace.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/animation_types.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "game/scripting/scripting_types.h"
#include "kits/kit_types.h"
#include "support/spy.h"

namespace game::test {

struct Stage {
    si::Trace trace;
    si::World w{si::WorldOptions{.trace = &trace}};

    Stage() {
        si::register_kit_types();
        si::register_animation_types();
        register_scripting_types();
    }

    si::SceneObject& object(const char* name, bool active = true, si::SceneObject* parent = nullptr) {
        si::SceneObject& o = w.create_object(name, parent);
        o.set_active(active);
        return o;
    }
    void seconds(double s) { si::test::run_frames(w, int(std::lround(s * 60))); }
    size_t mark() const { return trace.lines().size(); }

    // A timed step under a time scale of 0: 1 s of play, 5 s standing still (it must not act
    // then), and play again until `acted` says it has (600 frames at the most).
    void stand_still_for_five_seconds_then_run_until(const std::function<bool()>& acted) {
        seconds(1);
        w.time().set_time_scale(0);
        seconds(5);
        EXPECT_FALSE(acted()) << "acted while time stood still";
        w.time().set_time_scale(1);
        int frames = 0;
        while (!acted() && frames++ < 600) w.step(si::test::kFrame);
    }

    // "Path on 2.00" for every switch of an object since trace line `from`, in order, with the
    // scaled time it happened at, counted from `since`.
    std::vector<std::string> switches(size_t from = 0, double since = 0) const {
        return read(from, since, false);
    }
    // The switches and "Path destroyed 4.50" for every object destroyed.
    std::vector<std::string> events(size_t from) const { return read(from, 0, true); }

private:
    std::vector<std::string> read(size_t from, double since, bool destroys) const {
        std::vector<std::string> out;
        for (size_t i = from; i < trace.lines().size(); ++i) {
            auto j = nlohmann::json::parse(trace.lines()[i]);
            const double t = j["t"].get<double>() - since;
            if (j["ev"] == "active")
                out.push_back(fmt::format("{} {} {:.2f}", j["path"].get<std::string>(),
                                          j["value"].get<bool>() ? "on" : "off", t));
            else if (destroys && j["ev"] == "destroy")
                out.push_back(fmt::format("{} destroyed {:.2f}", j["path"].get<std::string>(), t));
        }
        return out;
    }
};

}  // namespace game::test
