/*
 * Chooses the folder for this user's files by trying sources in turn: the command line, the game's
 * own variable, XDG, the home folder and at last the working directory. The first one that yields
 * a usable path wins. No folder is created or checked here.
 */
#include "engine/settings/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace si {

namespace {

constexpr std::string_view kFolderName = "silent-isle";

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// $HOME can be missing under some service managers; the password database still knows the home.
std::filesystem::path home_dir() {
    if (std::string home = env("HOME"); !home.empty()) return home;
    // sysconf returns -1 when it knows no limit; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when no entry matches, so found has to be checked as well. pw_dir
    // points into buffer and is copied by the return.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] != '\0') {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path default_data_dir() {
    if (std::string dir = env("SILENT_ISLE_DATA_DIR"); !dir.empty()) return dir;
    if (std::filesystem::path xdg = env("XDG_DATA_HOME"); !xdg.empty()) {
        if (xdg.is_absolute()) return xdg / kFolderName;
        log_warning("data folder: ignoring XDG_DATA_HOME '{}' because it is not an absolute path",
                    xdg.string());
    }
    if (std::filesystem::path home = home_dir(); !home.empty()) {
        return home / ".local" / "share" / kFolderName;
    }
    std::error_code ec;
    // If the working directory cannot be read, current_path gives an empty path and the fallback
    // is the relative 'silent-isle-data'.
    std::filesystem::path fallback = std::filesystem::current_path(ec) / "silent-isle-data";
    log_warning("data folder: neither HOME nor a home directory for this user is known; using '{}'",
                fallback.string());
    return fallback;
}

std::filesystem::path resolve_data_dir(std::optional<std::string> cli_data_dir) {
    if (cli_data_dir) {
        if (!cli_data_dir->empty()) return *cli_data_dir;
        std::filesystem::path fallback = default_data_dir();
        log_warning("data folder: the one given on the command line is empty; using '{}'", fallback.string());
        return fallback;
    }
    return default_data_dir();
}

}  // namespace si
