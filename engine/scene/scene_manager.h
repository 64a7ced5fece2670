#pragma once
// Scene loading. The build list (assets/build.json) numbers the scenes: 0 the launch scene,
// 1 to 8 the levels, 9 the menu. A load replaces every loaded object except those kept across
// loads. A load at once takes effect at the end of the frame that asked for it; a background load
// reads and parses the file on another thread and is activated on the main thread at the end of
// the frame after that (waiting for the reader if need be), so runs stay deterministic.

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace si {

class World;

struct BuildEntry {
    int index = 0;
    std::string name;
    std::string path;  // as the build list writes it
    // The file itself; empty when `path` could not be resolved (loading it then says why).
    std::filesystem::path file;
};

// A background load in progress, as the game sees it. A load that cannot start (no such scene) or
// fails on the way (an unreadable or refused file) is done and failed, with the reason; the
// current scene stays then.
class SceneLoad {
public:
    float progress() const { return progress_; }  // 0 to 1
    bool is_done() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    friend class SceneManager;
    void fail(std::string why) {
        done_ = true;
        failed_ = true;
        error_ = std::move(why);
    }
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // Reads assets/build.json; false and an error text when it is missing or broken.
    [[nodiscard]] bool load_build_list(std::string* error);
    // Replaces the build list with another file's (a test's own levels). Its scene paths are relative
    // to its own folder and must stay inside it; every one must name an existing file. False with
    // the fault ("build.json: scenes[3]: no such scene file") otherwise, and the list stays.
    [[nodiscard]] bool replace_build_list(const std::filesystem::path& file, std::string* error);
    // Puts a scene file at a build index for this run, as if the build list had it there.
    void place_scene(int build_index, const std::filesystem::path& file);
    const std::vector<BuildEntry>& build_list() const { return build_list_; }
    const BuildEntry* entry(int build_index) const;
    const BuildEntry* entry(std::string_view name) const;

    void load(int build_index);
    void load(std::string_view name);
    std::shared_ptr<SceneLoad> load_async(int build_index);
    std::shared_ptr<SceneLoad> load_async(std::string_view name);

    // Loads a scene file right now (start-up, --scene, tests). False with the errors when refused;
    // nothing of a refused scene is left in the world.
    [[nodiscard]] bool load_file_now(const std::filesystem::path& file, int build_index,
                                     std::vector<std::string>* errors);

    int active_build_index() const { return active_index_; }
    // How many scenes have finished loading in this world: a runner that compares it frame to frame
    // sees each load.
    int64_t scenes_loaded() const { return scenes_loaded_; }
    const std::string& active_name() const { return active_name_; }
    // The file the active scene was loaded from; empty for scenes built otherwise.
    const std::filesystem::path& active_file() const { return active_file_; }

    void end_of_frame();

private:
    struct Pending {
        BuildEntry entry;
        bool async = false;
        std::shared_ptr<SceneLoad> op;
        std::future<std::pair<std::optional<Value>, std::string>> reading;
        int frame_ends_seen = 0;
        float traced_progress = -1;  // the last "progress" trace event's value
    };
    // A "progress" trace event at each frame end where a background load's progress changed.
    void trace_progress(Pending& p);
    void request(const BuildEntry& e, bool async, std::shared_ptr<SceneLoad> op);
    [[nodiscard]] std::optional<std::vector<BuildEntry>> read_build_list(const std::filesystem::path& file,
                                                                         const std::filesystem::path& root,
                                                                         bool strict, std::string* error);
    bool activate(const BuildEntry& e, const Value& doc, const std::filesystem::path& file, bool async,
                  std::vector<std::string>* errors = nullptr);

    World& world_;
    std::vector<BuildEntry> build_list_;
    std::optional<Pending> pending_;
    int active_index_ = -1;
    int64_t scenes_loaded_ = 0;
    std::string active_name_;
    std::filesystem::path active_file_;
};

}  // namespace si
