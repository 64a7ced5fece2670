#pragma once
// The analytics logger: one event with one string parameter. Events go to the trace and, when an
// output file is set, to a JSON Lines file in the player's data folder. The game never waits for
// it or checks it.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "engine/scene/world.h"

namespace si {

class AnalyticsLogger : public WorldSystem {
public:
    explicit AnalyticsLogger(World& world) : world_(world) {}

    // The logger of the running game.
    static AnalyticsLogger& current() { return World::current().system<AnalyticsLogger>(); }

    void set_output(const std::filesystem::path& file);
    void log_event(std::string_view event, std::string_view parameter, std::string_view value);

private:
    World& world_;
    std::unique_ptr<std::ofstream> out_;
};

}  // namespace si
