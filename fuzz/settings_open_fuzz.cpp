// libFuzzer target: the settings store's open path on a file of any bytes (the first byte picks
// which of the store's files holds them), then a read, a list and a write.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/settings/sqlite_settings.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        si::current_log().set_echo(false);
        return fs::temp_directory_path() / ("si-settings-fuzz-" + std::to_string(::getpid()));
    }();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    static const char* kFiles[] = {"settings.sqlite3", "settings.sqlite3-wal", "settings.sqlite3-journal"};
    const char* name = kFiles[size ? data[0] % 3 : 0];
    if (size) {
        ++data;
        --size;
    }
    if (std::string_view(name) != "settings.sqlite3") {
        // A side file only means something beside a real store.
        auto store = si::SqliteSettings::open(dir);
        store->set_int("LevelsUnlocked", 3);
    }
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        auto store = si::SqliteSettings::open(dir, std::chrono::milliseconds(0));
        store->get_int("LevelsUnlocked", 1);
        store->list();
        store->set_int("showConsent", 1);
    }
    fs::remove_all(dir, ec);
    return 0;
}
