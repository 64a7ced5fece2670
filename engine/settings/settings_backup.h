#pragma once
// The settings store's backup copy: settings.sqlite3.backup beside the store, made anew after
// every write and checked before it is trusted. Each write also counts up the store's write
// number (SQLite's user_version), so a store found behind its backup (a lost WAL tail, a file cut
// short or emptied) is recognised and its values are taken from the copy.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace si::settings_backup {

struct Saved {
    long long write_number = 0;
    std::vector<std::pair<std::string, int>> values;
};

std::filesystem::path path_for(const std::filesystem::path& store_file);

// Copies the open store to the backup path: a consistent snapshot, synced, put in place by rename.
bool write(sqlite3* db, const std::filesystem::path& store_file, std::string* error);

// The backup's values, if it is there and sound (integrity check, the settings table, whole numbers).
// `why` says what is wrong when it is there but not usable.
[[nodiscard]] std::optional<Saved> read(const std::filesystem::path& store_file, std::string* why);

// Removes half-made copies left by a process that died while writing one (its pid is gone).
void remove_stale_copies(const std::filesystem::path& store_file);

long long write_number(sqlite3* db);
// Replaces every value of the open store by the saved ones, and takes their write number.
bool restore(sqlite3* db, const Saved& saved, std::string* error);

}  // namespace si::settings_backup
