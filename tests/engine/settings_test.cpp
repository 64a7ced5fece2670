/*
 * Checks the settings stores and the choice of data folder by driving the code against real files
 * in throwaway folders. A parameterised suite holds the in-memory and the SQLite store to the same
 * behaviour. The SQLite tests then damage, lock or restrict what lies in a folder, open the store,
 * and compare the values read back, the files left on disk and the captured log lines. A
 * LogCapture has to exist before the open whose messages are checked, and a scope usually closes
 * one store before its files are altered or reopened. The last tests change environment variables
 * under a guard that puts them back.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "engine/settings/data_dir.h"
#include "engine/settings/memory_settings.h"
#include "engine/settings/sqlite_settings.h"
#include "support/run_game.h"

namespace si {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, int>>;

// SQLite names a database's companions by appending to the full file name, so a loop over these
// with with_suffix() visits the files that belong together.
constexpr const char* kSideSuffixes[] = {"", "-wal", "-shm", "-journal"};

// A fresh folder per test, removed afterwards (write permission restored first where a test took it).
class SettingsDir {
public:
    SettingsDir() {
        // The counter separates folders made by one process and the pid separates test processes
        // running side by side. The random part covers a reused pid meeting a folder that an
        // earlier run left behind.
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                fmt::format("si-settings-{}-{}-{:x}", getpid(), counter++, std::random_device{}());
        fs::create_directories(path_);
    }
    ~SettingsDir() {
        std::error_code ec;
        // Entries cannot be deleted from a folder without write and search permission, so a test
        // that locked path_ would leave it behind. The error_code overloads keep the destructor
        // from throwing.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        // A folder is unlocked in the loop body before increment() descends into it, so nested
        // locked folders can be entered too. increment() also overwrites ec, so one entry whose
        // permissions cannot be changed does not end the walk.
        for (auto it =
                 fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    // Two owners of one path would mean that the first to go removes the folder under the other.
    SettingsDir(const SettingsDir&) = delete;
    SettingsDir& operator=(const SettingsDir&) = delete;

    const fs::path& path() const { return path_; }
    // The name the store gives its file within the folder it is opened on; tests use it to reach
    // the file behind the store's back.
    fs::path file() const { return path_ / "settings.sqlite3"; }

private:
    fs::path path_;
};

// The += of fs::path appends text without a separator, where /= would start a new component:
// "settings.sqlite3" and "-wal" give "settings.sqlite3-wal".
fs::path with_suffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

using test::read_file;

// Replaces the whole content. A failing ASSERT returns from this helper but not from its caller,
// which goes on with the failure recorded.
void write_file(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << p;
}

// The fixed seed gives the same bytes on every run, so a failing case can be repeated.
std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = char(rng() & 0xff);
    return out;
}

// Runs SQL on a file the way another tool (the settings CLI, a hand edit) would.
void exec_sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free() releases it, and the connection is closed before
    // the assertion: a failing ASSERT returns at once and would leave the file open.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << " in: " << sql;
}

// The damaged copies moved aside in `dir` (main files only, not their side files).
std::vector<fs::path> aside_files(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with("settings.sqlite3.corrupt-")) continue;
        // Side files moved along with a database carry the same prefix, so without this check one
        // damaged store would count as several.
        if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
        out.push_back(entry.path());
    }
    return out;
}

// Level and text must meet in the same line. The match is a plain substring, so callers can ask
// for a path or a fragment of a sentence.
bool has_line(const LogCapture& capture, LogLevel level, std::string_view text) {
    for (const LogLine& line : capture.lines()) {
        if (line.level == level && line.message.find(text) != std::string::npos) return true;
    }
    return false;
}

// Counts exactly one level and not those above it, so "nothing worse than Info" takes the sum of
// two calls.
size_t count_level(const LogCapture& capture, LogLevel level) {
    size_t n = 0;
    for (const LogLine& line : capture.lines()) n += line.level == level;
    return n;
}

// Added to failed expectations, so that the report shows what the store did log.
std::string dump(const LogCapture& capture) {
    std::string out;
    for (const LogLine& line : capture.lines()) {
        out += fmt::format("[{}] {}\n", to_string(line.level), line.message);
    }
    return out;
}

// Permission bits do not bind an effective root user, so tests that lock files or folders ask this
// first.
bool running_as_root() {
    return geteuid() == 0;
}

// ---------------------------------------------------------------------------------------------
// What every store promises, run against both.

struct StoreKind {
    // Ends up in the generated test name, where googletest accepts just letters, digits and
    // underscores.
    const char* name;
    // Builds a store for the fixture's folder; a kind that keeps nothing on disk ignores the
    // argument.
    std::function<std::unique_ptr<SettingsStore>(const fs::path& dir)> make;
};

class SettingsStoreContract : public testing::TestWithParam<StoreKind> {
protected:
    // Must stay above store_: members are built in declaration order and destroyed in reverse, so
    // the folder exists when the store opens in it and outlives the store.
    SettingsDir dir_;
    std::unique_ptr<SettingsStore> store_ = GetParam().make(dir_.path());
};

TEST_P(SettingsStoreContract, AbsentKeyReadsTheGivenDefault) {
    EXPECT_EQ(store_->get_int("LevelsUnlocked", 1), 1);
    // A second, different default shows that the first read did not store the one it was given.
    EXPECT_EQ(store_->get_int("LevelsUnlocked", -42), -42);
    EXPECT_FALSE(store_->has_key("LevelsUnlocked"));
    EXPECT_TRUE(store_->list().empty());

    // Near-miss keys are other keys: no prefix, pattern or case folding.
    ASSERT_TRUE(store_->set_int("LevelsUnlocked2", 9));
    ASSERT_TRUE(store_->set_int("levelsunlocked", 8));
    // If keys were ever compared as patterns, a stored "Levels%" would match "LevelsUnlocked" and
    // the read below would give 7.
    ASSERT_TRUE(store_->set_int("Levels%", 7));
    EXPECT_EQ(store_->get_int("LevelsUnlocked", 1), 1);
    EXPECT_FALSE(store_->has_key("LevelsUnlocked"));
    EXPECT_FALSE(store_->has_key("Levels"));
}

TEST_P(SettingsStoreContract, SetStoresAndOverwrites) {
    // One key goes through zero and both ends of the int range, so each pass after the first is an
    // overwrite. The last value, 5, is the one the list must show.
    for (int value : {0, 1, -1, INT_MAX, INT_MIN, 5}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(store_->set_int("setConsent", value));
        // 123 is not among the stored values, so getting it back would mean that the read fell to
        // its default.
        EXPECT_EQ(store_->get_int("setConsent", 123), value);
        EXPECT_TRUE(store_->has_key("setConsent"));
    }
    ASSERT_TRUE(store_->set_int("showConsent", 1));
    // Six sets of the same key leave one entry.
    EXPECT_EQ(store_->list(), (Entries{{"setConsent", 5}, {"showConsent", 1}}));
}

TEST_P(SettingsStoreContract, ListIsSortedByKeyInByteOrder) {
    // In byte order capitals come before small letters, so "B" sorts ahead of "a b". An order
    // blind to case would put "a b" first.
    const Entries inserted = {
        {"showConsent", 1}, {"LevelsUnlocked", 3},        {"b", 4}, {"B", 5}, {"", 6}, {"a b", 7},
        {"setConsent", 8},  {"Coming_From_OtherScene", 9}};
    for (const auto& [key, value] : inserted) ASSERT_TRUE(store_->set_int(key, value));
    EXPECT_EQ(store_->list(), (Entries{{"", 6},
                                       {"B", 5},
                                       {"Coming_From_OtherScene", 9},
                                       {"LevelsUnlocked", 3},
                                       {"a b", 7},
                                       {"b", 4},
                                       {"setConsent", 8},
                                       {"showConsent", 1}}));
}

TEST_P(SettingsStoreContract, OnWriteReportsEachStoredValueOnceItIsStored) {
    struct Seen {
        std::string key;
        int value;
        int read_back;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    // The callback reads the key from inside the set_int() that triggered it. Seeing -999 or the
    // previous value would mean that the store reported before it stored. It also means that a
    // store has to allow reads during its own callback.
    store_->set_on_write([&](std::string_view key, int value) {
        seen.push_back({std::string(key), value, store_->get_int(key, -999)});
    });
    ASSERT_TRUE(store_->set_int("LevelsUnlocked", 2));
    ASSERT_TRUE(store_->set_int("showConsent", 1));
    ASSERT_TRUE(store_->set_int("LevelsUnlocked", 3));
    EXPECT_EQ(seen,
              (std::vector<Seen>{{"LevelsUnlocked", 2, 2}, {"showConsent", 1, 1}, {"LevelsUnlocked", 3, 3}}));

    int other_calls = 0;
    // A new callback replaces the old one and an empty one turns reporting off. Two more writes
    // follow, yet seen stays at 3 and other_calls at 1.
    store_->set_on_write([&](std::string_view, int) { ++other_calls; });
    ASSERT_TRUE(store_->set_int("setConsent", 1));
    store_->set_on_write({});
    ASSERT_TRUE(store_->set_int("setConsent", 0));
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(other_calls, 1);
}

// Keys come from outside (scene data, the settings tool): stored and read back byte for byte.
const std::vector<std::string>& awkward_keys() {
    // The first keys would end a quoted literal and start another statement if they were pasted
    // into SQL text. "%" and "_" are LIKE wildcards and "?1" is a parameter name. "nul" stands
    // beside the ten-byte key with a zero byte inside because reading keys as C strings would cut
    // the second down to the first.
    static const std::vector<std::string> keys = {
        "x'); DROP TABLE settings;--",
        "Robert'); DELETE FROM settings WHERE ('1'='1",
        "a\"b\"c",
        "%",
        "_",
        "?1",
        "key with spaces",
        "tab\tand\nnewline",
        "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87",  // Cyrillic, UTF-8
        "nul",
        std::string("nul\0inside", 10),
        "",
    };
    return keys;
}

TEST_P(SettingsStoreContract, KeysAreStoredVerbatim) {
    const auto& keys = awkward_keys();
    // Values follow the index so that two keys taken for one show up: if the key at index 10 were
    // cut to "nul", it would overwrite index 9, and "nul" would read 110 instead of 109.
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(store_->set_int(keys[i], int(i) + 100));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(keys[i]));
        EXPECT_TRUE(store_->has_key(keys[i]));
        EXPECT_EQ(store_->get_int(keys[i], -1), int(i) + 100);
    }
    // A set leaves out the order, which has its own test, and compares just the keys.
    std::set<std::string> listed;
    for (const auto& [key, value] : store_->list()) listed.insert(key);
    EXPECT_EQ(listed, std::set<std::string>(keys.begin(), keys.end()));
}

// Runs the whole contract once per kind. Another store is held to the same behaviour by adding a
// StoreKind here.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreContract,
                         testing::Values(StoreKind{"Memory",
                                                   [](const fs::path&) -> std::unique_ptr<SettingsStore> {
                                                       return std::make_unique<MemorySettings>();
                                                   }},
                                         StoreKind{"Sqlite",
                                                   [](const fs::path& dir) -> std::unique_ptr<SettingsStore> {
                                                       return SqliteSettings::open(dir);
                                                   }}),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// The file store.

TEST(SqliteSettings, CreatesItsFolderAndKeepsValuesAcrossOpens) {
    SettingsDir dir;
    // Two missing levels, so the open has to create the parent folder as well.
    const fs::path data = dir.path() / "nested" / "data";
    {
        // Leaving this scope closes the first store, so the second one answers from what is on
        // disk.
        LogCapture capture;
        auto first = SqliteSettings::open(data);
        EXPECT_EQ(first->file(), data / "settings.sqlite3");
        EXPECT_TRUE(first->persistent());
        EXPECT_TRUE(has_line(capture, LogLevel::Info, (data / "settings.sqlite3").string())) << dump(capture);
        ASSERT_TRUE(first->set_int("LevelsUnlocked", 4));
        // Overwritten once, so that a reopened store must give 5 and not the earlier 4.
        ASSERT_TRUE(first->set_int("LevelsUnlocked", 5));
        for (size_t i = 0; i < awkward_keys().size(); ++i)
            ASSERT_TRUE(first->set_int(awkward_keys()[i], int(i)));
    }
    ASSERT_TRUE(fs::is_regular_file(data / "settings.sqlite3"));

    LogCapture capture;
    auto second = SqliteSettings::open(data);
    EXPECT_EQ(second->get_int("LevelsUnlocked", 1), 5);
    for (size_t i = 0; i < awkward_keys().size(); ++i) {
        EXPECT_EQ(second->get_int(awkward_keys()[i], -1), int(i))
            << testing::PrintToString(awkward_keys()[i]);
    }
    EXPECT_EQ(second->list().size(), awkward_keys().size() + 1);
    // The first open announces its path at Info level; reopening a sound store is expected to log
    // nothing.
    EXPECT_TRUE(capture.lines().empty()) << dump(capture);
}

TEST(SqliteSettings, EachSetIsVisibleToAnotherConnectionAtOnce) {
    SettingsDir dir;
    auto game = SqliteSettings::open(dir.path());
    auto other = SqliteSettings::open(dir.path());  // as a second process would, with the first still open
    // Both directions are checked, so neither connection may go on answering from values it read
    // earlier.
    ASSERT_TRUE(game->set_int("LevelsUnlocked", 6));
    EXPECT_EQ(other->get_int("LevelsUnlocked", 1), 6);
    ASSERT_TRUE(other->set_int("showConsent", 1));
    EXPECT_EQ(game->get_int("showConsent", 0), 1);
    EXPECT_EQ(game->list(), other->list());

    // The journal mode lives in the file: any reader of it must find WAL.
    sqlite3* raw = nullptr;
    // A plain SQLite connection is used here because a store could set the mode itself while
    // opening.
    ASSERT_EQ(sqlite3_open_v2(dir.file().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so the comparison
    // comes first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

// Another process holding the write lock: a holder that lets go in time is waited for; one that
// does not makes the set fail cleanly, without reporting the write and without losing the old value.
class HeldLock {
public:
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would hold nothing until
    // its first write. EXPECT is used because a failing ASSERT cannot return from a constructor.
    explicit HeldLock(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~HeldLock() {
        release();
        sqlite3_close(db_);
    }
    // May be called twice: held_ turns the destructor's call into a no-op after an early release.
    // Nothing here synchronises threads, so a thread that calls it must be joined before the lock
    // is destroyed.
    void release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = true;
};

TEST(SqliteSettings, WaitsForAnotherProcessToReleaseTheFile) {
    SettingsDir dir;
    auto store = SqliteSettings::open(dir.path());
    HeldLock lock(dir.file());
    // The lock goes 200 ms after the thread starts, while the set below is expected to be waiting
    // for it. The store is opened with its default wait, which has to be longer than that for this
    // test to pass.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lock.release();
    });
    EXPECT_TRUE(store->set_int("LevelsUnlocked", 3));
    // The thread holds a reference to lock, so it has to end before lock leaves its scope.
    releaser.join();
    EXPECT_EQ(SqliteSettings::open(dir.path())->get_int("LevelsUnlocked", 1), 3);
}

TEST(SqliteSettings, FailedWriteReturnsFalseLogsAndIsNotReported) {
    SettingsDir dir;
    // The holder below keeps its lock for the whole call, so a longer wait would just delay the
    // same failure.
    auto store = SqliteSettings::open(dir.path(), std::chrono::milliseconds(20));
    ASSERT_TRUE(store->set_int("LevelsUnlocked", 3));
    std::vector<int> reported;
    store->set_on_write([&](std::string_view, int value) { reported.push_back(value); });

    LogCapture capture;
    {
        // The end of this scope rolls back and closes the holder, which lets the last write of the
        // test through.
        HeldLock lock(dir.file());
        EXPECT_FALSE(store->set_int("LevelsUnlocked", 4));
    }
    EXPECT_TRUE(has_line(capture, LogLevel::Error, "LevelsUnlocked")) << dump(capture);
    EXPECT_TRUE(has_line(capture, LogLevel::Error, dir.file().string())) << dump(capture);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(store->get_int("LevelsUnlocked", 1), 3);

    // A failure leaves the store usable. This is the first write the callback hears of, so
    // reported holds 5 and no trace of the 4.
    EXPECT_TRUE(store->set_int("LevelsUnlocked", 5));
    EXPECT_EQ(reported, std::vector<int>{5});
}

TEST(SqliteSettings, StoredValuesThatAreNoIntReadAsTheDefault) {
    // What a hand edit or another tool could leave in the INTEGER column.
    for (const char* literal : {"'abc'", "2.5", "X'0102'", "2147483648", "-2147483649", "''"}) {
        // A column's INTEGER type is a preference in SQLite: text, a fraction or a blob that does
        // not convert is kept in its own type. The two large literals are stored as 64-bit
        // integers, each one step outside the int range: INT_MAX + 1 and INT_MIN - 1.
        SCOPED_TRACE(literal);
        SettingsDir dir;
        // Opened and dropped at once, just to have the table created before the raw INSERT.
        SqliteSettings::open(dir.path()).reset();
        exec_sql(dir.file(),
                 fmt::format("INSERT INTO settings VALUES('odd', {}), ('LevelsUnlocked', 7)", literal));

        LogCapture capture;
        auto store = SqliteSettings::open(dir.path());
        EXPECT_EQ(store->get_int("odd", 11), 11);
        EXPECT_TRUE(has_line(capture, LogLevel::Warning, "\"odd\"")) << dump(capture);
        EXPECT_TRUE(has_line(capture, LogLevel::Warning, dir.file().string())) << dump(capture);
        // The odd row is left out of the list, while the good row inserted with it is still read.
        EXPECT_EQ(store->list(), (Entries{{"LevelsUnlocked", 7}}));
        // Writing a proper value repairs the key.
        ASSERT_TRUE(store->set_int("odd", 12));
        EXPECT_EQ(store->get_int("odd", 11), 12);
    }
}

TEST(SqliteSettings, ZeroLengthFileIsAnEmptyStore) {
    SettingsDir dir;
    // SQLite takes a zero-length file for a valid empty database, so it can be used where it lies
    // and nothing needs to be moved aside.
    write_file(dir.file(), "");
    LogCapture capture;
    {
        auto store = SqliteSettings::open(dir.path());
        EXPECT_TRUE(store->persistent());
        EXPECT_TRUE(store->list().empty());
        ASSERT_TRUE(store->set_int("showConsent", 1));
    }
    // Said, since a file cut to nothing may be progress lost to a crash; with no backup to bring
    // anything back it is no fault, as when the first write of a new store never came.
    EXPECT_EQ(count_level(capture, LogLevel::Warning) + count_level(capture, LogLevel::Error), 0u)
        << dump(capture);
    EXPECT_TRUE(
        has_line(capture, LogLevel::Info, fmt::format("'{}' is empty (zero length)", dir.file().string())))
        << dump(capture);
    EXPECT_TRUE(aside_files(dir.path()).empty());
    EXPECT_EQ(SqliteSettings::open(dir.path())->get_int("showConsent", 0), 1);
}

// A real settings file with enough rows to span several pages.
void make_real_database(const fs::path& dir) {
    // The store is gone at the end of this statement, so the file is closed, with its table in
    // place, before the raw SQL runs.
    ASSERT_TRUE(SqliteSettings::open(dir));
    // One transaction for the 2000 rows; otherwise each INSERT would be committed to disk
    // separately.
    std::string sql = "BEGIN;";
    for (int i = 0; i < 2000; ++i)
        sql += fmt::format("INSERT INTO settings VALUES('key-number-{}', {});", i, i);
    exec_sql(dir / "settings.sqlite3", sql + "COMMIT;");
}

struct DamagedCase {
    const char* name;
    // Has to leave something at d.file(), which the checking function asserts before it opens the
    // store.
    std::function<void(const SettingsDir&)> make;
};

const std::vector<DamagedCase>& damaged_cases() {
    // The cases range from bytes that are no database to sound databases whose tables are not the
    // store's. Both kinds must end the same way: moved aside with a fresh store in their place.
    static const std::vector<DamagedCase> cases = {
        {"random bytes", [](const SettingsDir& d) { write_file(d.file(), random_bytes(4096, 7)); }},
        {"a text file",
         [](const SettingsDir& d) { write_file(d.file(), "LevelsUnlocked=5\nshowConsent=1\n"); }},
        {"truncated database",
         [](const SettingsDir& d) {
             make_real_database(d.path());
             std::string bytes = read_file(d.file());
             // More than two pages of 4096 bytes, so the half that is kept still has a complete
             // header page and looks like a database at first.
             ASSERT_GT(bytes.size(), 8192u);
             write_file(d.file(), std::string_view(bytes).substr(0, bytes.size() / 2));
         }},
        {"damaged pages",
         [](const SettingsDir& d) {
             make_real_database(d.path());
             std::string bytes = read_file(d.file());
             // Keep the header page; scramble the cell pointers of every other page.
             for (size_t page = 4096; page + 4096 <= bytes.size(); page += 4096) {
                 // On a leaf page the cell pointers begin after an 8-byte page header. A hundred
                 // bytes of 0xff turn 50 two-byte pointers into 65535, far past the end of a
                 // 4096-byte page.
                 for (size_t i = 8; i < 108; ++i) bytes[page + i] = char(0xff);
             }
             write_file(d.file(), bytes);
         }},
        {"settings table of another layout",
         [](const SettingsDir& d) {
             // The table name is right but the columns are not, so finding a table called settings
             // is not enough to accept a file.
             exec_sql(d.file(),
                      "CREATE TABLE settings(name TEXT, amount REAL); INSERT INTO settings VALUES('a', 1.5)");
         }},
        {"settings table without a primary key",
         [](const SettingsDir& d) {
             // The column names fit, but without a unique key an overwrite could leave two rows
             // for one setting.
             exec_sql(d.file(), "CREATE TABLE settings(key TEXT, value INTEGER NOT NULL)");
         }},
        {"other tables only",
         [](const SettingsDir& d) {
             // A database holding something else must be moved aside whole, not have a settings
             // table added to it.
             exec_sql(d.file(),
                      "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('p', 3)");
         }},
        {"garbage with side files",
         [](const SettingsDir& d) {
             // The side files have to move too: left behind, they would lie beside the fresh
             // database under the very names SQLite looks for.
             write_file(d.file(), random_bytes(8192, 11));
             write_file(with_suffix(d.file(), "-wal"), random_bytes(1000, 12));
             write_file(with_suffix(d.file(), "-shm"), random_bytes(500, 13));
         }},
        {"wrong layout with unsaved WAL frames",
         [](const SettingsDir& d) {
             // Left as after a crash: the table lives only in the WAL, not yet in the main file.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(d.file().c_str(), &db), SQLITE_OK);
             // The last connection to close normally copies the WAL into the main file and deletes
             // it. This setting leaves the frames in the WAL, which is the state the case needs.
             sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             EXPECT_EQ(sqlite3_exec(db,
                                    "PRAGMA journal_mode=WAL; CREATE TABLE settings(k TEXT, v TEXT);"
                                    "INSERT INTO settings VALUES('LevelsUnlocked', 'five')",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
             // Checks the setup: without content in the WAL this would be just another wrong
             // layout.
             ASSERT_GT(fs::file_size(with_suffix(d.file(), "-wal")), 0u);
         }},
        {"a folder in its place",
         [](const SettingsDir& d) {
             // The file inside keeps the folder from being empty, and snapshot() reads it back to
             // show that the folder moved with its content.
             fs::create_directory(d.file());
             write_file(d.file() / "inside", "x");
         }},
    };
    return cases;
}

// What lay at the settings path before opening: each of the file and its side files, by suffix.
std::map<std::string, std::string> snapshot(const fs::path& file) {
    // Keyed by suffix and not by path, so the files before the move can be matched with those
    // under their new name.
    std::map<std::string, std::string> out;
    for (const char* suffix : kSideSuffixes) {
        fs::path p = with_suffix(file, suffix);
        // Folders come first because exists() is true for them as well. The name "inside" is the
        // one the folder case creates.
        if (fs::is_directory(p)) {
            out[suffix] = "<folder holding " + read_file(p / "inside") + ">";
        } else if (fs::exists(p)) {
            out[suffix] = read_file(p);
        }
    }
    return out;
}

// One case in its own function, so that a failed ASSERT ends only that case.
void check_damaged_file_is_moved_aside(const DamagedCase& c) {
    // Date and time with nothing after them: a number is added when a name is already taken, which
    // does not happen in a new folder.
    static const std::regex aside_name(R"(settings\.sqlite3\.corrupt-\d{8}-\d{6})");
    SettingsDir dir;
    c.make(dir);
    // Cases built on make_real_database() have already opened a store, which can leave a backup;
    // with one present the store would restore it instead of starting fresh.
    fs::remove(with_suffix(dir.file(), ".backup"));  // with no copy to restore from (see below for one)
    const auto before = snapshot(dir.file());
    // A failed ASSERT inside make() does not stop this function, so the setup is checked again
    // here.
    ASSERT_TRUE(before.contains(""));

    LogCapture capture;
    {
        auto store = SqliteSettings::open(dir.path());
        EXPECT_TRUE(has_line(capture, LogLevel::Warning, fmt::format("'{}' is damaged", dir.file().string())))
            << dump(capture);
        EXPECT_TRUE(has_line(capture, LogLevel::Warning, "started a fresh")) << dump(capture);
        // Recovery that ends in a working store warns and goes no further; the Error level is
        // expected where values cannot be kept.
        EXPECT_EQ(count_level(capture, LogLevel::Error), 0u) << dump(capture);

        const auto asides = aside_files(dir.path());
        ASSERT_EQ(asides.size(), 1u);
        EXPECT_TRUE(std::regex_match(asides[0].filename().string(), aside_name)) << asides[0];
        EXPECT_TRUE(has_line(capture, LogLevel::Warning, asides[0].string())) << dump(capture);
        const auto after = snapshot(asides[0]);
        for (const auto& [suffix, bytes] : before) {
            SCOPED_TRACE("side file '" + suffix + "'");
            // map::at() below would throw for a missing suffix. Reporting and skipping it lets the
            // remaining files still be compared.
            if (!after.contains(suffix)) {
                ADD_FAILURE() << "not moved aside";
                continue;
            }
            // The -shm index holds no data: SQLite rebuilds it from the WAL whenever it opens.
            if (suffix == "-shm") continue;
            // EXPECT_EQ would print kilobytes of binary on a mismatch, so the strings are compared
            // first and the message gives just their sizes.
            EXPECT_TRUE(after.at(suffix) == bytes)
                << "moved copy differs: " << after.at(suffix).size() << " bytes, was " << bytes.size();
        }

        EXPECT_TRUE(store->persistent());
        EXPECT_TRUE(store->list().empty());
        ASSERT_TRUE(store->set_int("LevelsUnlocked", 2));
    }
    // The warnings of the first open are dropped, since the second open must be silent and must
    // not move another file aside.
    capture.clear();
    EXPECT_EQ(SqliteSettings::open(dir.path())->get_int("LevelsUnlocked", 1), 2);
    EXPECT_TRUE(capture.lines().empty()) << dump(capture);
    EXPECT_EQ(aside_files(dir.path()).size(), 1u);
}

TEST(SqliteSettings, DamagedFileIsMovedAsideAndAFreshOneStarted) {
    for (const DamagedCase& c : damaged_cases()) {
        SCOPED_TRACE(c.name);
        check_damaged_file_is_moved_aside(c);
    }
}

// A power cut or a failing disk: the store's files cut short or zero-filled at random places. The
// damage is reported, and acknowledged progress comes back from the checked backup copy.
TEST(SqliteSettings, ProgressComesBackFromTheBackupWhenTheFileIsDamaged) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> damage;
        bool while_open = false;  // the files as a crash leaves them (the last writes still in the WAL)
    };
    // The range is clamped to the file's size, so a short file is neither read past its end nor
    // made longer. The length stays the same, unlike in the cases that cut the file.
    auto zero_fill = [](const fs::path& file, size_t from, size_t count) {
        std::string bytes = read_file(file);
        for (size_t i = from; i < std::min(bytes.size(), from + count); ++i) bytes[i] = 0;
        write_file(file, bytes);
    };
    // The header case clears the 100-byte SQLite file header. The pages case clears bytes 4096 to
    // 12287, which are the second and third pages at a page size of 4096.
    const Case cases[] = {
        {"emptied", [](const fs::path& f) { fs::resize_file(f, 0); }},
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 3); }},
        {"header zero-filled", [&](const fs::path& f) { zero_fill(f, 0, 100); }},
        {"pages zero-filled", [&](const fs::path& f) { zero_fill(f, 4096, 8192); }},
        {"the WAL's tail lost",
         [](const fs::path& f) {
             // The last writes are in the WAL when the writer dies; losing them leaves the file
             // sound but behind.
             fs::path wal = with_suffix(f, "-wal");
             ASSERT_TRUE(fs::exists(wal));
             fs::resize_file(wal, 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsDir dir;
        make_real_database(dir.path());
        // Closing the last connection would fold the WAL into the main file. The files are
        // therefore copied while the store is open and put back after it has closed, which gives
        // the state of a process that died with writes still in its WAL.
        fs::path copy = dir.path() / "wal-copy";
        {
            auto store = SqliteSettings::open(dir.path());
            ASSERT_TRUE(store->set_int("LevelsUnlocked", 5));
            ASSERT_TRUE(store->set_int("setConsent", 1));
            for (const char* suffix : {"", "-wal"})
                if (c.while_open && fs::exists(with_suffix(dir.file(), suffix)))
                    fs::copy_file(with_suffix(dir.file(), suffix), with_suffix(copy, suffix));
        }
        // The cleanly closed files go first: a main file and a WAL must come from the same moment,
        // so neither may be left beside a copy of the other.
        for (const char* suffix : {"", "-wal"}) {
            if (!c.while_open) break;
            fs::remove(with_suffix(dir.file(), suffix));
            if (fs::exists(with_suffix(copy, suffix)))
                fs::rename(with_suffix(copy, suffix), with_suffix(dir.file(), suffix));
        }
        // Touches the main file or its WAL and leaves the backup alone, so the values expected
        // below can be recovered from there.
        c.damage(dir.file());
        LogCapture capture;
        auto store = SqliteSettings::open(dir.path());
        EXPECT_TRUE(store->persistent());
        EXPECT_EQ(store->get_int("LevelsUnlocked", 1), 5) << dump(capture);
        EXPECT_EQ(store->get_int("setConsent", 0), 1);
        // This row came from the raw SQL and not through set_int(), so the backup must cover the
        // whole table and not just what the store wrote itself.
        EXPECT_EQ(store->get_int("key-number-1999", 0), 1999);
        EXPECT_TRUE(has_line(capture, LogLevel::Warning, "restored")) << dump(capture);
    }
}

// A writer killed while making its copy leaves a half-made one; the next open clears it away, but
// not one that a live process is still writing.
TEST(SqliteSettings, HalfMadeBackupCopiesOfDeadWritersAreRemoved) {
    SettingsDir dir;
    ASSERT_TRUE(SqliteSettings::open(dir.path()));
    const fs::path dead = with_suffix(dir.file(), ".backup.4194305.tmp");  // above any pid
    // The name carries the writer's pid, and this process's own pid is certain to belong to a live
    // one.
    const fs::path alive = with_suffix(dir.file(), fmt::format(".backup.{}.tmp", getpid()));
    // A copy in the making is a database too, so a dead writer can leave a journal beside it that
    // has to go as well.
    for (const fs::path& p : {dead, with_suffix(dead, "-journal"), alive}) write_file(p, "half");
    ASSERT_TRUE(SqliteSettings::open(dir.path()));
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(with_suffix(dead, "-journal")));
    EXPECT_TRUE(fs::exists(alive));
}

// A damaged copy is never trusted: the sound store stays as it is and the copy is made anew.
TEST(SqliteSettings, ADamagedBackupIsReplacedAndNeverRestored) {
    SettingsDir dir;
    {
        auto store = SqliteSettings::open(dir.path());
        ASSERT_TRUE(store->set_int("LevelsUnlocked", 3));
    }
    // Only the backup is spoiled; the main file still holds 3.
    write_file(with_suffix(dir.file(), ".backup"), random_bytes(4096, 3));
    LogCapture capture;
    {
        auto store = SqliteSettings::open(dir.path());
        EXPECT_EQ(store->get_int("LevelsUnlocked", 1), 3);
        EXPECT_TRUE(has_line(capture, LogLevel::Warning, "is not usable")) << dump(capture);
    }
    // Emptying the main file and removing its WAL leaves the backup as the source of the value.
    // Reading 3 shows that the previous open had replaced the random bytes with a usable copy.
    fs::resize_file(dir.file(), 0);
    fs::remove(with_suffix(dir.file(), "-wal"));
    EXPECT_EQ(SqliteSettings::open(dir.path())->get_int("LevelsUnlocked", 1), 3);
}

TEST(SqliteSettings, UnwritableFolderFallsBackToMemory) {
    SettingsDir dir;
    fs::path data;
    if (running_as_root()) {
        // Root writes through any permission bits: a folder under a regular file cannot exist for anyone.
        write_file(dir.path() / "afile", "not a folder");
        data = dir.path() / "afile" / "sub";
    } else {
        data = dir.path() / "locked";
        fs::create_directory(data);
        // The folder can still be listed and entered, but no file can be created in it.
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    }
    LogCapture capture;
    auto store = SqliteSettings::open(data);
    EXPECT_TRUE(has_line(capture, LogLevel::Error, "progress will not be kept")) << dump(capture);
    EXPECT_TRUE(has_line(capture, LogLevel::Error, data.string())) << dump(capture);
    EXPECT_FALSE(store->persistent());
    // An empty path tells the caller that no file stands behind this store.
    EXPECT_TRUE(store->file().empty());

    int reported = 0;
    store->set_on_write([&](std::string_view, int) { ++reported; });
    // The fallback behaves as a full store for the session: the set succeeds, the value reads back
    // and the callback runs. Callers learn from persistent() that nothing is kept.
    EXPECT_TRUE(store->set_int("LevelsUnlocked", 3));
    EXPECT_EQ(store->get_int("LevelsUnlocked", 1), 3);
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(fs::exists(data / "settings.sqlite3"));
}

TEST(SqliteSettings, DamagedFileThatCannotBeMovedIsLeftUntouched) {
    if (running_as_root()) GTEST_SKIP() << "root can rename in a read-only folder";
    SettingsDir dir;
    const std::string garbage = random_bytes(4096, 5);
    write_file(dir.file(), garbage);
    // Renaming needs write permission on the folder, not on the file. The file itself stays
    // writable, so the store must hold back from writing to it.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);

    LogCapture capture;
    auto store = SqliteSettings::open(dir.path());
    EXPECT_TRUE(has_line(capture, LogLevel::Warning, dir.file().string())) << dump(capture);
    EXPECT_TRUE(has_line(capture, LogLevel::Error, "left it untouched")) << dump(capture);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(store->set_int("LevelsUnlocked", 2));
    // Compared after a set, which must have gone to memory alone.
    EXPECT_EQ(read_file(dir.file()), garbage);
    EXPECT_TRUE(aside_files(dir.path()).empty());
}

TEST(SqliteSettings, ReadOnlyFileIsReadButChangesStayInMemory) {
    if (running_as_root()) GTEST_SKIP() << "root writes to read-only files";
    SettingsDir dir;
    {
        auto store = SqliteSettings::open(dir.path());
        ASSERT_TRUE(store->set_int("LevelsUnlocked", 4));
    }
    // The store is closed by now, so the 4 was written before the file lost its write permission.
    fs::permissions(dir.file(), fs::perms::owner_read);

    LogCapture capture;
    {
        auto store = SqliteSettings::open(dir.path());
        EXPECT_TRUE(has_line(capture, LogLevel::Error, "read-only")) << dump(capture);
        EXPECT_TRUE(has_line(capture, LogLevel::Error, dir.file().string())) << dump(capture);
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->get_int("LevelsUnlocked", 1), 4);
        // The set succeeds and hides the stored 4 for this store alone; the reopening at the end
        // finds 4 again.
        EXPECT_TRUE(store->set_int("LevelsUnlocked", 5));
        EXPECT_EQ(store->get_int("LevelsUnlocked", 1), 5);
    }
    // With the permission restored the next open is an ordinary one, so its 4 comes from the file
    // and shows that 5 was not written there.
    fs::permissions(dir.file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(SqliteSettings::open(dir.path())->get_int("LevelsUnlocked", 1), 4);
    EXPECT_TRUE(aside_files(dir.path()).empty());
}

// Paths in place of the file that are no plain file: never followed or written through, always said.
TEST(SqliteSettings, ALinkOrFifoInPlaceOfTheFileIsNotUsed) {
    struct Case {
        const char* name;
        // The second folder lies outside the store's own, so any effect of a followed link shows
        // up there.
        std::function<void(const SettingsDir&, const fs::path& elsewhere)> make;
        const char* message;
    };
    // Opening a FIFO for reading can block until a writer comes, so the file type has to be looked
    // at before the path is opened.
    const Case cases[] = {
        {"a dangling link",
         [](const SettingsDir& d, const fs::path& elsewhere) {
             // Creating a file through a dangling link makes the link's target, so a
             // "made-here.sqlite3" in the other folder would give a followed link away.
             fs::create_symlink(elsewhere / "made-here.sqlite3", d.file());
         },
         "is a symbolic link, which is not followed"},
        {"a link to another database",
         [](const SettingsDir& d, const fs::path& elsewhere) {
             // The target has the table layout a store accepts, which leaves the link itself as
             // the reason to refuse it.
             exec_sql(elsewhere / "other.sqlite3",
                      "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
             fs::create_symlink(elsewhere / "other.sqlite3", d.file());
         },
         "is a symbolic link, which is not followed"},
        {"a FIFO",
         [](const SettingsDir& d, const fs::path&) { ASSERT_EQ(::mkfifo(d.file().c_str(), 0600), 0); },
         "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsDir dir, elsewhere;
        c.make(dir, elsewhere.path());
        // Stays empty in the cases that have no other database, which skips the comparison further
        // down.
        const auto before = fs::exists(elsewhere.path() / "other.sqlite3")
                                ? read_file(elsewhere.path() / "other.sqlite3")
                                : "";
        LogCapture capture;
        auto store = SqliteSettings::open(dir.path());
        EXPECT_TRUE(has_line(capture, LogLevel::Error, c.message)) << dump(capture);
        EXPECT_TRUE(has_line(capture, LogLevel::Error, dir.file().string())) << dump(capture);
        EXPECT_FALSE(store->persistent());
        // Gives a store that did follow the link the chance to write through it before the other
        // folder is checked.
        store->set_int("LevelsUnlocked", 3);
        EXPECT_FALSE(fs::exists(elsewhere.path() / "made-here.sqlite3"));
        if (!before.empty()) {
            EXPECT_EQ(read_file(elsewhere.path() / "other.sqlite3"), before);
        }
        // The odd entry itself must remain: neither replaced by a plain file nor moved aside.
        EXPECT_TRUE(fs::is_symlink(dir.file()) || fs::is_fifo(dir.file()));
        EXPECT_TRUE(aside_files(dir.path()).empty());
    }
}

TEST(SqliteSettings, TheDataFolderIsMadeForItsUserOnly) {
    SettingsDir dir;
    ASSERT_TRUE(SqliteSettings::open(dir.path() / "share" / "silent-isle"));
    // The mask drops special bits such as set-group-ID, which a new folder can inherit from its
    // parent. What is left must be 0700, so group and others get nothing.
    EXPECT_EQ(fs::status(dir.path() / "share" / "silent-isle").permissions() & fs::perms::all,
              fs::perms::owner_all);
}

// A folder named relative to the working folder with nothing above it (`--data-dir saves`).
TEST(SqliteSettings, ADataFolderWithoutAParentIsMadeAndKept) {
    SettingsDir dir;
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process, so it is changed for this one open and put
    // back before the checks, which name the folder by its full path.
    fs::current_path(dir.path());
    {
        auto store = SqliteSettings::open("saves");
        store->set_int("LevelsUnlocked", 2);
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(dir.path() / "saves" / "settings.sqlite3"));
    EXPECT_EQ(SqliteSettings::open(dir.path() / "saves")->get_int("LevelsUnlocked", 0), 2);
}

// Drops root in a child (permission bits bind everyone else), then checks a store that may be
// read but not written: its values are there, changes stay in memory, nothing is moved.
TEST(SqliteSettings, AStoreThatMayNotBeWrittenIsOpenedReadOnlyWithItsValues) {
    struct Case {
        const char* name;
        // The two fail in different ways: a read-only folder keeps SQLite from creating side
        // files, a read-only file keeps it from changing the data.
        bool folder_read_only, file_read_only;
    };
    for (const Case& c : {Case{"read-only folder", true, false}, Case{"read-only file", false, true},
                          Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        SettingsDir dir;
        {
            auto store = SqliteSettings::open(dir.path());
            ASSERT_TRUE(store->set_int("LevelsUnlocked", 4));
        }
        // The block runs in a child process, so the dropped user and group end with it. The
        // permission changes are made on disk and remain for the parent.
        EXPECT_EXIT(
            {
                if (running_as_root()) {
                    // Ownership has to move while the process is still root, so that the owner
                    // bits set below apply to the new user. Exit code 3 tells a failed setup from
                    // a failed check, which gives 1.
                    for (const fs::path& p : {dir.path(), dir.file()})
                        if (::chown(p.c_str(), 65534, 65534) != 0) std::_Exit(3);
                    // The group goes first, because after setuid() the process may no longer
                    // change it.
                    if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(3);
                }
                if (c.file_read_only) fs::permissions(dir.file(), fs::perms::owner_read);
                if (c.folder_read_only)
                    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
                LogCapture capture;
                auto store = SqliteSettings::open(dir.path());
                bool ok = has_line(capture, LogLevel::Error, "read-only") && !store->persistent() &&
                          store->get_int("LevelsUnlocked", 1) == 4 && store->set_int("LevelsUnlocked", 5) &&
                          store->get_int("LevelsUnlocked", 1) == 5 && aside_files(dir.path()).empty();
                if (!ok) std::fprintf(stderr, "%s", dump(capture).c_str());
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        // Back in the parent: the child's 5 lived in its memory, so the file must still give 4.
        EXPECT_EQ(SqliteSettings::open(dir.path())->get_int("LevelsUnlocked", 1), 4);
    }
}

TEST(SqliteSettings, AsideNamesCarryTheLocalTimeAndAreNeverReused) {
    SettingsDir dir;
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so a tm_mon of 2 is March and the name
    // reads 20240305.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    // Leaves it to mktime() to find out whether daylight saving applies; a fixed value could shift
    // the hour in some time zones.
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));

    const fs::path first = settings_detail::free_aside_path(dir.file(), when);
    EXPECT_EQ(first, dir.path() / "settings.sqlite3.corrupt-20240305-070809");
    // A name is taken once something exists under it, so this file pushes the next name for the
    // same second to "-2".
    write_file(first, "x");
    const fs::path second = settings_detail::free_aside_path(dir.file(), when);
    EXPECT_EQ(second, dir.path() / "settings.sqlite3.corrupt-20240305-070809-2");
    // A leftover side file claims its name too.
    write_file(with_suffix(second, "-wal"), "x");
    // The "-2" file itself does not exist, just a WAL by that name. Using the name would pair a
    // moved database with a WAL that is not its own, so the answer is "-3".
    EXPECT_EQ(settings_detail::free_aside_path(dir.file(), when),
              dir.path() / "settings.sqlite3.corrupt-20240305-070809-3");
}

// ---------------------------------------------------------------------------------------------
// Where the data folder is.

class EnvGuard {
public:
    // The values are copied because a later setenv() may invalidate what getenv() returned. A null
    // result becomes nullopt, which keeps a variable that was unset apart from one that was set to
    // nothing.
    explicit EnvGuard(std::vector<std::string> names) {
        for (auto& name : names) {
            const char* v = std::getenv(name.c_str());
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~EnvGuard() {
        // Variables that were unset at construction are unset again, not left as empty strings.
        for (const auto& [name, value] : saved_) set(name, value);
    }
    // Changes the environment of the whole process and saves nothing itself, so a guard that names
    // the variable should be alive around the call.
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            // The 1 allows overwriting; with 0 an existing value would stay.
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DataDir, CommandLineThenOverrideThenXdgThenHome) {
    struct Case {
        const char* name;
        // nullopt means not given at all, while an empty string is given but must be treated as
        // not set. The cases below cover both.
        std::optional<std::string> override_dir, xdg, home, cli;
        fs::path expected;
    };
    // The override and the command line name the folder itself, while XDG and HOME name a base
    // that "silent-isle" is added under. A relative path is passed over in XDG_DATA_HOME but kept
    // from the command line: "rel/data" falls to HOME, "here/data" stays.
    const std::vector<Case> cases = {
        {"override beats XDG and HOME", "/srv/isle", "/xdg", "/home/p", {}, "/srv/isle"},
        {"empty override is not set", "", "/xdg", "/home/p", {}, "/xdg/silent-isle"},
        {"XDG without override", {}, "/xdg", "/home/p", {}, "/xdg/silent-isle"},
        {"empty XDG falls to HOME", {}, "", "/home/p", {}, "/home/p/.local/share/silent-isle"},
        {"relative XDG falls to HOME", {}, "rel/data", "/home/p", {}, "/home/p/.local/share/silent-isle"},
        {"HOME alone", {}, {}, "/home/p", {}, "/home/p/.local/share/silent-isle"},
        {"command line beats everything", "/srv/isle", "/xdg", "/home/p", "/cli/dir", "/cli/dir"},
        {"relative command line kept as given", {}, {}, "/home/p", "here/data", "here/data"},
        {"empty command line is not set", "/srv/isle", "/xdg", "/home/p", "", "/srv/isle"},
    };
    EnvGuard guard({"SILENT_ISLE_DATA_DIR", "XDG_DATA_HOME", "HOME"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three variables are set or unset anew for each case, so nothing carries over from
        // the case before or from the user's own environment.
        EnvGuard::set("SILENT_ISLE_DATA_DIR", c.override_dir);
        EnvGuard::set("XDG_DATA_HOME", c.xdg);
        EnvGuard::set("HOME", c.home);
        EXPECT_EQ(resolve_data_dir(c.cli), c.expected);
        // default_data_dir() takes no command line, so the two can be compared just when none is
        // given.
        if (!c.cli) {
            EXPECT_EQ(default_data_dir(), c.expected);
        }
    }
}

TEST(DataDir, IgnoredSettingsAreReported) {
    EnvGuard guard({"SILENT_ISLE_DATA_DIR", "XDG_DATA_HOME", "HOME"});
    // With an override in place XDG_DATA_HOME would not decide anything, so it is unset here. HOME
    // gives the call a folder to end up with after it has passed over the two others.
    EnvGuard::set("SILENT_ISLE_DATA_DIR", std::nullopt);
    EnvGuard::set("XDG_DATA_HOME", "rel/data");
    EnvGuard::set("HOME", "/home/p");
    LogCapture capture;
    // One call meets two settings it has to ignore, an empty command line and a relative XDG path,
    // and each must leave a warning of its own.
    resolve_data_dir(std::string());
    EXPECT_TRUE(has_line(capture, LogLevel::Warning, "XDG_DATA_HOME 'rel/data'")) << dump(capture);
    EXPECT_TRUE(has_line(capture, LogLevel::Warning, "command line is empty")) << dump(capture);
}

}  // namespace
}  // namespace si
