#pragma once
// Settings kept in <data folder>/settings.sqlite3. Every set is on disk when it returns
// (WAL journal, synchronous=FULL), and so is a checked backup copy beside it (settings_backup.h).
// A damaged file is moved aside, never silently reset, and its values come back from the copy.

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/settings/settings.h"

// SQLite's handles, declared here so that users of this header never see sqlite3.h.
struct sqlite3;
struct sqlite3_stmt;

namespace si {

class SqliteSettings final : public SettingsStore {
public:
    // How long a statement waits for another process (such as the settings tool) holding the file.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    // Always returns a usable store. A damaged or unreadable file is moved aside to
    // settings.sqlite3.corrupt-YYYYMMDD-HHMMSS (with its side files) and a fresh one is started;
    // if no file can be used at all, the values live in memory for this run. Each of these is logged.
    [[nodiscard]] static std::unique_ptr<SqliteSettings> open(
        const std::filesystem::path& data_dir, std::chrono::milliseconds busy_timeout = kDefaultBusyTimeout);

    ~SqliteSettings() override;

    int get_int(std::string_view key, int default_value) override;
    bool set_int(std::string_view key, int value) override;
    bool has_key(std::string_view key) override;
    std::vector<std::pair<std::string, int>> list() override;

    // The file the values are kept in; empty when they live in memory only and will not be kept.
    const std::filesystem::path& file() const { return file_; }
    bool persistent() const { return !file_.empty(); }

private:
    SqliteSettings(sqlite3* db, std::filesystem::path file);
    static std::unique_ptr<SqliteSettings> adopt(sqlite3* db, std::filesystem::path file, std::string& error);
    static std::unique_ptr<SqliteSettings> in_memory(sqlite3* snapshot_of = nullptr);
    // Names the store in log lines.
    std::string where() const;
    // Restores the values from the backup copy when the store is behind it; else brings the copy up to date.
    void check_against_backup();
    void refresh_backup();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_stmt_ = nullptr;
    sqlite3_stmt* set_stmt_ = nullptr;
    sqlite3_stmt* has_stmt_ = nullptr;
    sqlite3_stmt* list_stmt_ = nullptr;
    std::filesystem::path file_;
};

namespace settings_detail {
// A name beside `file` for moving a damaged copy aside, stamped with the local time `when`:
// "<file>.corrupt-YYYYMMDD-HHMMSS", then "-2", "-3"... if that name or one of its side files exists.
std::filesystem::path free_aside_path(const std::filesystem::path& file,
                                      std::chrono::system_clock::time_point when);
}  // namespace settings_detail

}  // namespace si
