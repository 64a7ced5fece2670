#pragma once
// The fixture level with a floor and the objects a stealth test adds: the level state, the HUD and
// the real player template, standing at the origin facing +z on a wide static floor.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "engine/settings/memory_settings.h"
#include "support/run_game.h"

namespace game::test {

struct StealthLevel {
    si::test::TempFolder folder;
    si::MemorySettings settings;
    si::Trace trace;
    std::unique_ptr<si::World> world;
    std::vector<std::string> load_errors;
    bool loaded = false;  // the scene was accepted (load_errors is empty)

    // `extra` is a JSON array of objects added to the scene; `start_crouched` is the level's
    // StartCrouch.
    explicit StealthLevel(const std::string& extra, bool start_crouched = false);
    si::World& w() { return *world; }
    si::SceneObject& find(const char* path);
    template <typename T>
    T& component(const char* path) {
        T* c = find(path).get_component<T>();
        if (!c) throw std::runtime_error(std::string("no such component on ") + path);
        return *c;
    }
    void frames(int n);
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    // The trace's "stealth" events as (what, value) pairs, in order.
    std::vector<std::pair<std::string, bool>> stealth_events() const;
};

}  // namespace game::test
