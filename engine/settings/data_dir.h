#pragma once
// Where the game keeps its files for this user (settings, and later anything else it stores).

#include <filesystem>
#include <optional>
#include <string>

namespace si {

// $SILENT_ISLE_DATA_DIR if set and non-empty, else $XDG_DATA_HOME/silent-isle (an absolute
// $XDG_DATA_HOME only, as XDG asks), else $HOME/.local/share/silent-isle.
std::filesystem::path default_data_dir();

// The folder given on the command line wins over the environment; an empty one is ignored with a warning.
std::filesystem::path resolve_data_dir(std::optional<std::string> cli_data_dir);

}  // namespace si
