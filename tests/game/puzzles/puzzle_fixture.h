#pragma once
// A small level (the level fixture's HUD, fader, level state and player) with puzzle objects
// added, loaded from scene data into a fresh world with a chosen seed. The real puzzle templates
// are in reach under templates/puzzles/. A MessageSpy counts the messages the containers send.

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/settings/memory_settings.h"
#include "game/level/game_manager.h"
#include "support/run_game.h"
#include "support/spy.h"

namespace game::test {

class MessageSpy : public si::Component {
public:
    static constexpr const char* kTypeName = "TestMessageSpy";
    int opened = 0;
    int alarms = 0;
    static void describe(si::TypeBuilder<MessageSpy>& t);
    void Opened() { ++opened; }
    void Alarm() { ++alarms; }
};

struct PuzzleRun {
    si::test::TempFolder folder;
    si::MemorySettings settings;
    si::Trace trace;
    std::unique_ptr<si::World> world;
    std::unique_ptr<si::LogCapture> log;

    // `objects`: a JSON array of objects added to the level; `inventory`: the player's LHInventory
    // entries as a JSON array.
    explicit PuzzleRun(const std::string& objects,
                       const std::string& inventory = R"([{"tool": "Bobbypin", "count": 3}])",
                       uint32_t seed = 1);

    si::World& w() { return *world; }
    si::Input& input() { return world->input(); }
    si::SceneObject& find(const std::string& path);  // including inactive objects; fails the test if missing
    si::SceneObject* find_or_null(const std::string& path) { return world->find_including_inactive(path); }
    template <typename T>
    T& get(const std::string& path) {
        T* c = find(path).get_component<T>();
        if (!c) throw std::runtime_error(path + " has no such component");
        return *c;
    }
    void frames(int n) { si::test::run_frames(*world, n); }
    void seconds(double s) { frames(int(s * 60 + 0.5)); }
    GameManager::Shared& level() { return GameManager::shared(); }
    // `puzzle` trace events with this event name (and path, when given).
    int puzzle_events(const std::string& event, const std::string& path = "") const;
    // Lines of the trace of kind ev whose fields include `having`, as JSON text.
    int count(const std::string& ev, const nlohmann::json& having = nlohmann::json::object()) const;
    std::vector<nlohmann::json> events(const std::string& ev,
                                       const nlohmann::json& having = nlohmann::json::object()) const;

    // A touch that begins (and later ends) at a screen point; taps end in the next frame.
    void touch(si::TouchPhase phase, si::Vec2 at, int finger = 0) { input().touch_event(finger, phase, at); }
    void tap(si::Vec2 at, int finger = 0);
};

}  // namespace game::test
