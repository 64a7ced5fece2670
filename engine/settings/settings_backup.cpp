/*
 * Keeps a second copy of the settings database from which lost values can be taken. write()
 * snapshots the open store into a temporary file named after the process, syncs it and renames it
 * over the old backup, so a reader finds the old copy or the new one, not half of one. read()
 * hands out values and write number only after an integrity check, and restore() puts them into
 * the open store in one transaction. Which side is newer is for the caller to decide by comparing
 * write numbers.
 */
#include "engine/settings/settings_backup.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace si::settings_backup {

namespace fs = std::filesystem;

namespace {

// Serves files and folders alike: syncing a folder is what makes a rename inside it last.
bool sync_path(const fs::path& p, int flags) {
    int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool exec(sqlite3* db, const std::string& sql, std::string* error) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (error) *error = sqlite3_errmsg(db);
    return false;
}

}  // namespace

fs::path path_for(const fs::path& store_file) {
    fs::path p = store_file;
    p += ".backup";
    return p;
}

void remove_stale_copies(const fs::path& store_file) {
    // The trailing dot keeps the finished backup itself from matching. For
    // 'settings.sqlite3.backup.4711.tmp-journal' the prefix is 24 characters, the next dot is at
    // 28, '.tmp' starts there and the pid is '4711'.
    const std::string prefix = path_for(store_file).filename().string() + ".";
    std::error_code ec;
    for (auto it = fs::directory_iterator(store_file.parent_path(), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // "<backup>.<pid>.tmp" and its "-journal"
        size_t dot = name.find('.', prefix.size());
        if (dot == std::string::npos || name.compare(dot, 4, ".tmp") != 0) continue;
        const std::string pid = name.substr(prefix.size(), dot - prefix.size());
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // Signal 0 only asks whether the process exists. Success or EPERM means it does and may
        // still be writing; ESRCH means it is gone.
        if (::kill(pid_t(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

long long write_number(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    long long n = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

bool write(sqlite3* db, const fs::path& store_file, std::string* error) {
    const fs::path backup = path_for(store_file);
    fs::path temp = backup;
    temp += fmt::format(".{}.tmp", ::getpid());
    std::error_code ec;
    // VACUUM INTO refuses a target that already has content, so a leftover under this pid goes
    // first. It also cannot run inside a transaction, so callers must commit before calling
    // write().
    fs::remove(temp, ec);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, temp.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        if (error) *error = fmt::format("copying it: {}", sqlite3_errmsg(db));
        fs::remove(temp, ec);
        return false;
    }
    // On disk before it replaces the old copy, and the rename on disk before the write returns.
    if (!sync_path(temp, O_RDONLY)) {
        if (error) *error = "syncing the copy failed";
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, backup, ec);
    if (ec) {
        if (error) *error = fmt::format("renaming the copy: {}", ec.message());
        fs::remove(temp, ec);
        return false;
    }
    // The backup is already complete under its final name, so a failed folder sync does not make
    // the result a failure.
    sync_path(backup.parent_path(), O_RDONLY | O_DIRECTORY);
    return true;
}

std::optional<Saved> read(const fs::path& store_file, std::string* why) {
    const fs::path backup = path_for(store_file);
    std::error_code ec;
    // With no backup, or a link or folder in its place, why stays unset; that is how the caller
    // tells an absent backup from a broken one.
    if (!fs::is_regular_file(fs::symlink_status(backup, ec))) return std::nullopt;
    sqlite3* db = nullptr;
    auto fail = [&](std::string what) -> std::optional<Saved> {
        if (why) *why = std::move(what);
        sqlite3_close_v2(db);
        return std::nullopt;
    };
    if (sqlite3_open_v2(backup.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    sqlite3_stmt* stmt = nullptr;
    std::string verdict;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            verdict += t ? reinterpret_cast<const char*>(t) : "";
        }
    } else {
        verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    if (verdict != "ok") return fail(fmt::format("its integrity check reported {:?}", verdict.substr(0, 80)));
    Saved saved;
    saved.write_number = write_number(db);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings ORDER BY key", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(stmt, 0);
        sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
        // An unusable row is skipped and the others still count: 3000000000 is above INT_MAX
        // (2147483647) and is left out.
        if (!key || sqlite3_column_type(stmt, 1) != SQLITE_INTEGER || v < INT_MIN || v > INT_MAX) continue;
        saved.values.emplace_back(reinterpret_cast<const char*>(key), int(v));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    return saved;
}

bool restore(sqlite3* db, const Saved& saved, std::string* error) {
    // The delete, the inserts and the write number share one transaction, so a failure among them
    // rolls back to the values held before.
    if (!exec(db, "BEGIN IMMEDIATE", error)) return false;
    bool ok = exec(db, "DELETE FROM settings", error);
    sqlite3_stmt* stmt = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db, "INSERT INTO settings(key, value) VALUES(?1, ?2)", -1, &stmt, nullptr) ==
             SQLITE_OK;
    for (size_t i = 0; ok && i < saved.values.size(); ++i) {
        auto& [key, value] = saved.values[i];
        sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        sqlite3_bind_int(stmt, 2, value);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (ok) ok = exec(db, fmt::format("PRAGMA user_version = {}", saved.write_number), error);
    if (ok) return exec(db, "COMMIT", error);
    if (error && error->empty()) *error = sqlite3_errmsg(db);
    exec(db, "ROLLBACK", nullptr);
    return false;
}

}  // namespace si::settings_backup
