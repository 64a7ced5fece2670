/*
 * Keeps the build list of loadable scenes and switches the world from one scene to another. load
 * and load_async look up an entry and hand it to request, which holds a single pending load and
 * sets up its file read; end_of_frame collects the result and passes it to activate. activate
 * builds the new scene beside the current one and swaps them only if it has no faults.
 * load_file_now goes to activate directly, without the pending slot. Pending loads make progress
 * only through calls to end_of_frame.
 */
#include "engine/scene/scene_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world.h"
#include "engine/scene/world_loading.h"

namespace si {

SceneManager::SceneManager(World& world) : world_(world) {}

SceneManager::~SceneManager() {
    if (pending_ && pending_->reading.valid()) pending_->reading.wait();
}

// Reads the list leniently: an entry whose path cannot be resolved is kept, and the trouble is
// reported when it is loaded. On failure the list in use stays as it was.
bool SceneManager::load_build_list(std::string* error) {
    auto file = world_.assets().resolve("build.json", error);
    if (!file) return false;
    auto list = read_build_list(*file, world_.assets().root(), false, error);
    if (!list) return false;
    build_list_ = std::move(*list);
    return true;
}

// Strict reading: one entry that is missing or lies outside the file's folder refuses the whole
// list.
bool SceneManager::replace_build_list(const std::filesystem::path& file, std::string* error) {
    auto list = read_build_list(file, file.parent_path(), true, error);
    if (!list) return false;
    build_list_ = std::move(*list);
    return true;
}

void SceneManager::place_scene(int build_index, const std::filesystem::path& file) {
    BuildEntry e;
    e.index = build_index;
    e.path = file.string();
    e.file = file;
    e.name = file.stem().string();
    // An unreadable file is not an error here; the entry keeps the file's stem as its name.
    std::string ignored;
    if (auto scene = read_json_file(file, &ignored))
        if (const Value* n = scene->find("name"); n && n->is_string()) e.name = n->as_string();
    // The list is sorted by index, and this keeps it so. With entries 0, 2 and 5, placing 2
    // replaces that entry, placing 3 inserts before 5, and placing 7 appends.
    auto at =
        std::find_if(build_list_.begin(), build_list_.end(), [&](auto& b) { return b.index >= build_index; });
    if (at != build_list_.end() && at->index == build_index)
        *at = std::move(e);
    else
        build_list_.insert(at, std::move(e));
}

std::optional<std::vector<BuildEntry>> SceneManager::read_build_list(const std::filesystem::path& file,
                                                                     const std::filesystem::path& root,
                                                                     bool strict, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<std::vector<BuildEntry>> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    auto doc = read_json_file(file, error);
    if (!doc) return std::nullopt;
    const Value* scenes = doc->find("scenes");
    if (!scenes || !scenes->is_array())
        return fail(fmt::format(
            "{}: expected {{\"scenes\": [\"scenes/launch.json\", ...]}} (null for an unused index)",
            file.string()));
    const AssetStore folder(root);
    std::vector<BuildEntry> list;
    for (size_t i = 0; i < scenes->as_array().size(); ++i) {
        const Value& s = scenes->as_array()[i];
        if (s.is_null()) continue;  // no scene at this build index yet
        if (!s.is_string())
            return fail(fmt::format("{}: scenes[{}]: expected the path of a scene file", file.string(), i));
        BuildEntry e;
        // The index is the position in the array, nulls included: ["a.json", null, "b.json"] gives
        // entries 0 and 2.
        e.index = int(i);
        e.path = s.as_string();
        e.name = std::filesystem::path(e.path).stem().string();
        auto scene_file = folder.resolve(e.path);
        if (strict && !scene_file)
            return fail(fmt::format("{}: scenes[{}]: {} is outside the build list's folder", file.string(), i,
                                    e.path));
        if (strict && !std::filesystem::is_regular_file(*scene_file))
            return fail(fmt::format("{}: scenes[{}]: no such scene file {}", file.string(), i, e.path));
        if (scene_file) {
            e.file = *scene_file;
            // The scene's own name, if it gives one, is the name it is loaded by.
            std::string ignored;
            if (auto scene = read_json_file(*scene_file, &ignored))
                if (const Value* n = scene->find("name"); n && n->is_string()) e.name = n->as_string();
        }
        list.push_back(std::move(e));
    }
    return list;
}

const BuildEntry* SceneManager::entry(int build_index) const {
    for (auto& e : build_list_)
        if (e.index == build_index) return &e;
    return nullptr;
}

// Names need not be unique; the match with the lowest index wins.
const BuildEntry* SceneManager::entry(std::string_view name) const {
    for (auto& e : build_list_)
        if (e.name == name) return &e;
    return nullptr;
}

void SceneManager::load(int build_index) {
    if (const BuildEntry* e = entry(build_index))
        request(*e, false, nullptr);
    else
        log_error("no scene with build index {} in the build list", build_index);
}

void SceneManager::load(std::string_view name) {
    if (const BuildEntry* e = entry(name))
        request(*e, false, nullptr);
    else
        log_error("no scene named \"{}\" in the build list", name);
}

// The returned operation is never null. For an unknown scene it comes back already failed, so the
// caller can handle both outcomes through it.
std::shared_ptr<SceneLoad> SceneManager::load_async(int build_index) {
    auto op = std::make_shared<SceneLoad>();
    if (const BuildEntry* e = entry(build_index)) {
        request(*e, true, op);
    } else {
        log_error("no scene with build index {} in the build list", build_index);
        op->fail(fmt::format("no scene with build index {} in the build list", build_index));
    }
    return op;
}

std::shared_ptr<SceneLoad> SceneManager::load_async(std::string_view name) {
    auto op = std::make_shared<SceneLoad>();
    if (const BuildEntry* e = entry(name)) {
        request(*e, true, op);
    } else {
        log_error("no scene named \"{}\" in the build list", name);
        op->fail(fmt::format("no scene named \"{}\" in the build list", name));
    }
    return op;
}

void SceneManager::request(const BuildEntry& e, bool async, std::shared_ptr<SceneLoad> op) {
    if (pending_) {
        // A newer request replaces one that has not been activated yet.
        if (pending_->reading.valid()) pending_->reading.wait();
        // The replaced operation is marked done so that code polling it does not wait forever,
        // although its scene is not loaded.
        if (pending_->op) pending_->op->done_ = true;
    }
    if (Trace* t = world_.trace())
        t->event("scene", {{"op", "load"}, {"index", e.index}, {"name", e.name}, {"async", async}});
    Pending p;
    // The entry is copied, so a later change to the build list does not affect this load.
    p.entry = e;
    p.async = async;
    p.op = std::move(op);
    std::string path_error;
    std::optional<std::filesystem::path> file;
    if (!e.file.empty())
        file = e.file;
    else
        file = world_.assets().resolve(e.path, &path_error);
    // Captures copies only, because a background load runs this on another thread; it touches
    // neither the manager nor the world. Without a file, the resolve error is handed on as the
    // result.
    auto read = [file, path_error]() {
        std::string error = path_error;
        std::optional<Value> doc;
        if (file) doc = read_json_file(*file, &error);
        return std::make_pair(std::move(doc), std::move(error));
    };
    // A background read starts at once. A deferred one runs inside reading.get() in end_of_frame,
    // on the calling thread.
    p.reading = async ? std::async(std::launch::async, read) : std::async(std::launch::deferred, read);
    pending_ = std::move(p);
}

void SceneManager::end_of_frame() {
    if (!pending_) return;
    // A background load is activated at the second frame end after the request, so the frame in
    // between shows its progress.
    if (pending_->async && ++pending_->frame_ends_seen < 2) {
        // Requested during frame 10, a background load is counted 1 at that frame's end and
        // returns here. At the end of frame 11 the count is 2 and it goes on, waiting in get() if
        // the read is still busy.
        trace_progress(*pending_);
        return;
    }
    // The slot is emptied before activation, since code run by the new scene may request another
    // load. Resetting it afterwards would throw that request away.
    Pending p = std::move(*pending_);
    pending_.reset();
    auto [doc, error] = p.reading.get();
    if (!doc) {
        log_error("scene \"{}\" not loaded: {}", p.entry.name, error);
        if (p.op) p.op->fail(fmt::format("scene \"{}\" not loaded: {}", p.entry.name, error));
        return;
    }
    std::vector<std::string> errors;
    if (!activate(p.entry, *doc, p.entry.file.empty() ? std::filesystem::path(p.entry.path) : p.entry.file,
                  p.async, &errors)) {
        if (p.op) p.op->fail(fmt::format("scene \"{}\" refused: {} fault(s)", p.entry.name, errors.size()));
        return;
    }
    if (p.op) {
        p.op->progress_ = 1;
        p.op->done_ = true;
        trace_progress(p);
    }
}

void SceneManager::trace_progress(Pending& p) {
    if (!p.op || p.op->progress_ == p.traced_progress) return;
    p.traced_progress = p.op->progress_;
    if (Trace* t = world_.trace())
        t->event("progress", {{"index", p.entry.index}, {"name", p.entry.name}, {"value", p.op->progress_}});
}

// Loads within the call and leaves a pending request in place, to be handled at its own frame end.
// build_index is recorded as given, without a look at the build list.
bool SceneManager::load_file_now(const std::filesystem::path& file, int build_index,
                                 std::vector<std::string>* errors) {
    std::string error;
    auto doc = read_json_file(file, &error);
    if (!doc) {
        if (errors) errors->push_back(error);
        return false;
    }
    BuildEntry e;
    e.index = build_index;
    e.path = file.string();
    e.name = file.stem().string();
    if (const Value* n = doc->find("name"); n && n->is_string()) e.name = n->as_string();
    if (Trace* t = world_.trace())
        t->event("scene", {{"op", "load"}, {"index", e.index}, {"name", e.name}, {"async", false}});
    return activate(e, *doc, file, false, errors);
}

// Both scenes share the world while b builds, but the new objects are held back. On faults they
// are discarded before adoption is released, and the current scene stays. errors may be null; the
// faults are logged in either case.
bool SceneManager::activate(const BuildEntry& e, const Value& doc, const std::filesystem::path& file,
                            bool async, std::vector<std::string>* errors) {
    SceneBuilder b(world_, file.string());
    WorldLoading::hold_adoption(world_);
    if (!b.build_scene(doc)) {
        if (errors) *errors = b.errors();
        for (auto& err : b.errors()) log_error("{}", err);
        log_error("scene \"{}\" refused: {} fault(s); the current scene stays", e.name, b.errors().size());
        b.discard();
        WorldLoading::adopt_held(world_);
        return false;
    }
    // The old objects go first, and the active scene is recorded before adopt_held, so that code
    // run on adoption finds the new scene's index, name and file.
    WorldLoading::unload_scene_objects(world_);
    active_index_ = e.index;
    active_name_ = e.name;
    active_file_ = file;
    ++scenes_loaded_;
    WorldLoading::adopt_held(world_);
    WorldLoading::notify_scene_loaded(world_);
    if (Trace* t = world_.trace())
        t->event("scene", {{"op", "loaded"}, {"index", e.index}, {"name", e.name}, {"async", async}});
    return true;
}

}  // namespace si
