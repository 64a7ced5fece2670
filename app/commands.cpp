/*
 * Carries out the developer commands, printing a report and returning an exit code: 0 for success,
 * 1 when something was at fault, missing or not stored, and 2 when the content folder or the build
 * list could not be read. Validation hands content files to content_faults, while baking loads the
 * build list's scenes one by one and writes out the nav mesh each one holds. Both register the
 * game types before they touch any content. The settings commands work on one store, which they
 * open through the same helper.
 */
#include "app/commands.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "app/content_check.h"
#include "engine/core/log.h"
#include "engine/navigation/baked_nav_mesh.h"
#include "engine/navigation/navigation_world.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/sqlite_settings.h"
#include "game/game_types.h"
#include "game/level/progress.h"

namespace si::app {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<SqliteSettings> open_settings(const std::optional<std::string>& data_dir) {
    return SqliteSettings::open(resolve_data_dir(data_dir));
}

}  // namespace

// Without a file list it checks every .json file under assets_dir; a given list is taken as it
// stands, in its own order and whatever the extensions. The result depends on the total of faults,
// so one bad file does not keep the rest from being checked.
int run_validate(const std::string& assets_dir, const std::vector<std::string>& files) {
    game::register_game_types();
    current_log().set_echo(false);
    std::vector<fs::path> todo;
    if (files.empty()) {
        std::error_code ec;
        // The error_code forms keep a failed open or step from throwing; either one ends the loop
        // and leaves ec set for the test below.
        for (auto it = fs::recursive_directory_iterator(assets_dir, ec); !ec && it != fs::end(it);
             it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") todo.push_back(it->path());
        // Directory iteration has no specified order, so sorting keeps the report the same from
        // run to run.
        std::sort(todo.begin(), todo.end());
        // A walk that broke off part way would give an incomplete list, so nothing is checked then
        // and the result is 2 rather than a count of faults.
        if (ec) {
            std::fprintf(stderr, "silent-isle: cannot read the content folder %s\n", assets_dir.c_str());
            return 2;
        }
    } else {
        for (auto& f : files) todo.emplace_back(f);
    }
    int faults = 0;
    for (auto& f : todo) {
        // A missing file counts as one fault and the loop goes on, so a mistyped name still makes
        // the command return 1.
        if (!fs::exists(f)) {
            std::printf("%s: no such file\n", f.string().c_str());
            ++faults;
            continue;
        }
        for (auto& e : content_faults(f, assets_dir)) {
            std::printf("%s\n", e.c_str());
            ++faults;
        }
    }
    std::printf("%zu file(s) checked, %d fault(s)\n", todo.size(), faults);
    return faults ? 1 : 0;
}

// A scene that fails to load or whose mesh cannot be written counts as a fault, and the loop moves
// on to the next one. Meshes written before or after a failure stay on disk, even though the
// command then returns 1.
int run_bake_navmesh(const std::string& assets_dir) {
    game::register_game_types();
    current_log().set_echo(false);
    WorldOptions options;
    options.assets_dir = assets_dir;
    std::vector<BuildEntry> scenes;
    {
        // This World serves only to read the build list. The entries are copied out because it is
        // gone at the end of the block, before any scene is loaded.
        World w(options);
        std::string error;
        if (!w.scenes().load_build_list(&error)) {
            std::fprintf(stderr, "silent-isle: %s\n", error.c_str());
            return 2;
        }
        scenes = w.scenes().build_list();
    }
    int faults = 0;
    for (const BuildEntry& e : scenes) {
        if (e.file.empty()) continue;
        // Each scene gets a new World, so the mesh written below cannot hold anything left over
        // from the scene before.
        World w(options);
        std::vector<std::string> errors;
        if (!w.scenes().load_file_now(e.file, e.index, &errors)) {
            std::printf("%s: refused: %s\n", e.path.c_str(), errors.empty() ? "" : errors.front().c_str());
            ++faults;
            continue;
        }
        NavigationWorld* nav = w.system_if_present<NavigationWorld>();
        // A scene without a ready nav mesh is reported but is no fault, so a build list with such
        // scenes can still return 0.
        if (!nav || !nav->ready()) {
            std::printf("%s: no nav mesh\n", e.path.c_str());
            continue;
        }
        std::string error;
        if (!nav->write_baked_file(baked_nav_mesh_file(e.file), &error)) {
            std::printf("%s: %s\n", e.path.c_str(), error.c_str());
            ++faults;
            continue;
        }
        // The file was written at the place derived from e.file; the report derives the name from
        // e.path, to match the scene name at the start of the line.
        std::printf("%s: %s, %d polygons\n", e.path.c_str(), baked_nav_mesh_file(e.path).string().c_str(),
                    nav->nav_mesh().polygon_count());
    }
    return faults ? 1 : 0;
}

int run_settings_list(const std::optional<std::string>& data_dir) {
    auto s = open_settings(data_dir);
    auto stored = s->list();
    if (stored.empty()) std::printf("no stored settings\n");
    for (auto& [k, v] : stored) std::printf("%s %d\n", k.c_str(), v);
    return 0;
}

int run_settings_get(const std::optional<std::string>& data_dir, const std::string& key) {
    auto s = open_settings(data_dir);
    // Asking has_key first tells a stored 0 from a key that is not there, which get_int with its
    // default of 0 could not. The complaint goes to stderr, so stdout carries nothing but the
    // number.
    if (!s->has_key(key)) {
        std::fprintf(stderr, "silent-isle: \"%s\" is not stored\n", key.c_str());
        return 1;
    }
    std::printf("%d\n", s->get_int(key, 0));
    return 0;
}

int run_settings_set(const std::optional<std::string>& data_dir, const std::string& key, int value) {
    // A tester may store anything on purpose, so these only warn; the value is stored all the same.
    if (const game::StoredKey* known = game::find_stored_key(key)) {
        // Both limits are allowed: with min 0 and max 10, the values 0 and 10 pass silently while
        // 11 draws the warning.
        if (value < known->min || value > known->max)
            std::fprintf(
                stderr, "silent-isle: warning: %s %d is outside what play stores (%d to %d); stored anyway\n",
                key.c_str(), value, known->min, known->max);
    } else {
        std::string keys;
        for (const game::StoredKey& k : game::kStoredKeys)
            keys += (keys.empty() ? "" : ", ") + std::string(k.key);
        std::fprintf(
            stderr,
            "silent-isle: warning: the game does not use the key \"%s\" (it uses %s); stored anyway\n",
            key.c_str(), keys.c_str());
    }
    auto s = open_settings(data_dir);
    // A value that only reached memory is lost when this command ends: that is a failure.
    if (!s->persistent()) {
        std::fprintf(stderr, "silent-isle: %s not stored: the settings file cannot be written (see above)\n",
                     key.c_str());
        return 1;
    }
    // The store can be writable and this one write still fail, so the result is checked separately
    // from persistent().
    if (!s->set_int(key, value)) {
        std::fprintf(stderr, "silent-isle: %s not stored (see above)\n", key.c_str());
        return 1;
    }
    return 0;
}

}  // namespace si::app
