#pragma once
// The developer commands of `silent-isle` and the desktop entry point.

#include <optional>
#include <string>
#include <vector>

#include "app/run_options.h"

namespace si::app {

int run_validate(const std::string& assets_dir, const std::vector<std::string>& files);
// Bakes the nav mesh of every scene of the build list that has one and writes it beside the scene.
int run_bake_navmesh(const std::string& assets_dir);
int run_settings_list(const std::optional<std::string>& data_dir);
int run_settings_get(const std::optional<std::string>& data_dir, const std::string& key);
int run_settings_set(const std::optional<std::string>& data_dir, const std::string& key, int value);
// Opens the game window; without a display or a desktop build it says so and runs headless.
int run_desktop(const RunOptions& options, bool fullscreen);

}  // namespace si::app
