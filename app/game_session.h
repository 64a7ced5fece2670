#pragma once
// One run of the game: the stored settings, the trace, the analytics file and the world, set up
// the same way for the headless runner and the desktop front end.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_options.h"
#include "engine/input/input_script.h"

namespace si {
class World;
class SettingsStore;
class Trace;
}  // namespace si

namespace si::app {

// Reads --input when it was given; prints the fault and returns false when the file is bad.
[[nodiscard]] bool load_input_script(const RunOptions& options, std::optional<InputScript>* script);

class GameSession {
public:
    // Prints what is wrong and returns nullptr when the run cannot start.
    static std::unique_ptr<GameSession> start(const RunOptions& options);
    ~GameSession();

    World& world() { return *world_; }
    // Feeds one scripted input event: keys, buttons, axes, pointer and touches go to the input
    // model; a click presses a UI button by object path or unique name; a send runs a message by
    // name, an inspect writes the object into the trace (either one only warns when it cannot be
    // done, and the run goes on); quit ends the run.
    void apply(const InputScriptEvent& event);
    // The script's events due at the start of this frame, after telling it of a scene that
    // finished loading since the last call (its chapters count their time from such loads).
    std::vector<InputScriptEvent> take_due(InputScript& script);
    bool quit_requested() const;
    // Application-quit calls, then the trace is flushed.
    void finish();

private:
    GameSession() = default;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<World> world_;
    bool quit_ = false;
    int64_t scenes_loaded_seen_ = 0;
};

}  // namespace si::app
