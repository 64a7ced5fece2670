/*
 * Stores integer settings in an SQLite file and falls back to memory when the file cannot be used,
 * so open() always returns a store. A file that check_contents finds sound is adopted, a damaged
 * one is renamed aside and a fresh one begun, and one whose trouble may pass is left alone.
 * check_against_backup then brings back lost values or renews the backup. After that the getters
 * and setters run statements prepared once by adopt(), and a set_int on a file store also counts
 * up the write number and renews the backup.
 */
#include "engine/settings/sqlite_settings.h"

#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/settings/settings_backup.h"

namespace si {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.sqlite3";
// Files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kNotKept = "keeping settings in memory only, progress will not be kept";

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

// Looks at the name itself and not at what a link points to, so a dangling link counts as present.
bool path_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Without a handle there is no message to ask for, so the text comes from the code alone. The mask
// drops the extended part of a code: 266, a failed read, prints as 10, which is SQLITE_IOERR.
std::string sqlite_error(sqlite3* db, int rc) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return fmt::format("{} (SQLite code {})", message, rc & 0xff);
}

// Owns a connection until it is handed on.
class Connection {
public:
    explicit Connection(sqlite3* db = nullptr) : db_(db) {}
    ~Connection() { close(); }
    Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    // The connection held so far is closed first. open() relies on this when it assigns an empty
    // Connection to let go of a damaged file before renaming it.
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            close();
            db_ = std::exchange(other.db_, nullptr);
        }
        return *this;
    }
    sqlite3* get() const { return db_; }
    // From here on the destructor does nothing, and closing the handle is up to whoever took it.
    sqlite3* release() { return std::exchange(db_, nullptr); }

private:
    void close() {
        if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
    }
    sqlite3* db_;
};

// A one-off statement used while opening.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int prepare_rc() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    // Must stay declared before rc_: members are initialized in this order, and the prepare in
    // rc_'s initializer writes the statement here. The other way round, the nullptr would
    // overwrite the prepared statement and leak it.
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// A kept statement is reset after each use so that it never holds a lock between calls.
class ResetOnExit {
public:
    // Created at the start of a use, so that early returns and errors also leave the statement
    // ready for the next call.
    explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~ResetOnExit() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

std::string column_string(sqlite3_stmt* stmt, int column) {
    // The text is asked for before its length, because sqlite3_column_bytes then counts the UTF-8
    // form. Taking the length from SQLite keeps zero bytes inside a value. NULL comes back as an
    // empty string.
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, column)));
}

// SQLITE_TRANSIENT makes SQLite copy the key, so the view need not outlive this call. The key is
// parameter 1 in each statement that uses this.
void bind_key(sqlite3_stmt* stmt, std::string_view key) {
    // A null pointer would bind SQL NULL; an empty key is still a key.
    sqlite3_bind_text64(stmt, 1, key.data() ? key.data() : "", key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Only a whole number that fits an int is a stored value; anything else put there by another tool
// is reported and read as absent.
std::optional<int> column_int(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER) return std::nullopt;
    // Read as 64 bits first so the range can be tested: 3000000000 gives no value here, where a
    // bare cast to int would turn it into a different number.
    sqlite3_int64 v = sqlite3_column_int64(stmt, column);
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return int(v);
}

std::string describe_value(sqlite3_stmt* stmt, int column) {
    // Indexed by SQLite's type codes, which run from 1 for integer to 5 for null; slot 0 is only a
    // filler.
    static constexpr const char* kTypes[] = {"", "integer", "real", "text", "blob", "null"};
    // The type is read before column_string, since asking for text may convert the value and its
    // type is not reliable after that.
    int type = sqlite3_column_type(stmt, column);
    std::string text = column_string(stmt, column);
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    if (type == SQLITE_BLOB) return fmt::format("a blob of {} bytes", sqlite3_column_bytes(stmt, column));
    if (type == SQLITE_NULL) return "null";
    return fmt::format("{} {:?}", kTypes[type], text);
}

// Settles what open() does with the file: a Damaged one is moved aside and replaced, an
// Unavailable one stays where it is and the run goes on in memory.
enum class Verdict { Damaged, Unavailable };

struct Problem {
    Verdict verdict;
    std::string what;
};

// Damage codes mean the bytes are no usable database; an existing file that cannot even be opened
// is handled the same way (moved aside with its bytes kept). Anything else (busy, I/O errors, out
// of memory) may pass, so the file is left alone.
Problem classify(sqlite3* db, int rc, bool file_existed, std::string_view doing) {
    const int primary = rc & 0xff;
    std::string what = fmt::format("{}: {}", doing, sqlite_error(db, rc));
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return {Verdict::Damaged, std::move(what)};
    // A file that was not there before cannot be damaged, so failing to create one stays
    // Unavailable and nothing is moved.
    if (file_existed && (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH)) {
        return {Verdict::Damaged, std::move(what)};
    }
    return {Verdict::Unavailable, std::move(what)};
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Reads only: a file judged damaged must reach its aside name exactly as it was found.
std::optional<Problem> check_contents(sqlite3* db, bool existed) {
    {
        Statement check(db, "PRAGMA quick_check");
        if (check.prepare_rc() != SQLITE_OK) return classify(db, check.prepare_rc(), existed, "reading it");
        // Findings may come as several rows or as one row of lines; only "ok" alone means sound.
        std::vector<std::string> findings;
        int rc;
        while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
            std::string text = column_string(check.get(), 0);
            // Splits one row into lines. For 'ok', end is 2, the line is 'ok' and start becomes 3,
            // past the size, which ends the loop. Lines starting with '*** ' are headings and not
            // findings, so they are dropped along with empty ones.
            for (size_t start = 0; start <= text.size();) {
                size_t end = std::min(text.find('\n', start), text.size());
                std::string line = text.substr(start, end - start);
                if (!line.empty() && !line.starts_with("*** ")) findings.push_back(std::move(line));
                start = end + 1;
            }
        }
        // A check that breaks off is judged by its error code and not by the findings so far: a
        // busy file comes out as Unavailable and is not moved.
        if (rc != SQLITE_DONE) return classify(db, rc, existed, "checking it");
        if (findings.size() != 1 || findings[0] != "ok") {
            // Gives findings[0] below something to refer to when the check returned no usable
            // line.
            if (findings.empty()) findings.push_back("nothing");
            std::string more =
                findings.size() > 1 ? fmt::format(" and {} more findings", findings.size() - 1) : "";
            return Problem{Verdict::Damaged,
                           fmt::format("the integrity check reported {:?}{}", findings[0], more)};
        }
    }

    bool has_table = false;
    std::vector<std::string> others;
    {
        Statement schema(db, "SELECT type, name FROM sqlite_master");
        if (schema.prepare_rc() != SQLITE_OK) return classify(db, schema.prepare_rc(), existed, "reading it");
        int rc;
        while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
            std::string type = column_string(schema.get(), 0);
            std::string name = column_string(schema.get(), 1);
            // Only a table will do; a view of that name lands in others. Names starting with
            // 'sqlite_' are SQLite's own, such as the index behind a text primary key, and do not
            // show that the file belongs to another program.
            if (type == "table" && name == "settings") {
                has_table = true;
            } else if (!name.starts_with("sqlite_")) {
                others.push_back(fmt::format("{} '{}'", type, name));
            }
        }
        if (rc != SQLITE_DONE) return classify(db, rc, existed, "reading its tables");
    }
    if (!has_table) {
        // An empty database (a new or zero-length file) simply gets the table.
        if (others.empty()) return std::nullopt;
        // Keeps the message short: five foreign objects are reported as three names and '...'.
        if (others.size() > 3) {
            others.resize(3);
            others.push_back("...");
        }
        return Problem{Verdict::Damaged,
                       fmt::format("it has no 'settings' table but holds {}", fmt::join(others, ", "))};
    }

    struct Column {
        std::string name, type;
        int pk;
    };
    std::vector<Column> columns;
    {
        Statement info(db, "PRAGMA table_info(settings)");
        if (info.prepare_rc() != SQLITE_OK) return classify(db, info.prepare_rc(), existed, "reading it");
        int rc;
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
            // Columns 1, 2 and 5 of table_info are the name, the declared type and the position in
            // the primary key, where 0 means not part of it.
            columns.push_back({column_string(info.get(), 1), column_string(info.get(), 2),
                               sqlite3_column_int(info.get(), 5)});
        }
        if (rc != SQLITE_DONE) return classify(db, rc, existed, "reading its table layout");
    }
    auto find = [&](std::string_view name) -> const Column* {
        for (const Column& c : columns)
            if (iequals(c.name, name)) return &c;
        return nullptr;
    };
    const Column* key = find("key");
    const Column* value = find("value");
    // The order of the columns is free, and case is ignored as SQLite does for names. The pk tests
    // make sure that key alone is the primary key; the ON CONFLICT(key) in adopt() cannot be
    // prepared without a unique key.
    const bool right_shape = columns.size() == 2 && key && value && iequals(key->type, "TEXT") &&
                             key->pk == 1 && iequals(value->type, "INTEGER") && value->pk == 0;
    if (!right_shape) {
        std::vector<std::string> found;
        for (const Column& c : columns) {
            found.push_back(fmt::format("{} {}{}", c.name, c.type, c.pk ? " PRIMARY KEY" : ""));
        }
        return Problem{Verdict::Damaged, fmt::format("its 'settings' table has the columns ({}) instead of "
                                                     "(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
                                                     fmt::join(found, ", "))};
    }
    return std::nullopt;
}

// The outcome of one attempt to open. conn may hold a handle even when problem is set, but only an
// empty problem means that the contents passed their checks. read_only asks the caller to copy the
// values instead of adopting the connection.
struct Opened {
    Connection conn;
    std::optional<Problem> problem;
    bool existed = false;
    bool read_only = false;
};

Opened open_file(const fs::path& file, std::chrono::milliseconds busy_timeout) {
    Opened out;
    // Asked before opening, because SQLITE_OPEN_CREATE may make the file, and classify needs to
    // know whether there was one to be damaged.
    out.existed = path_exists(file);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    out.conn = Connection(raw);  // a handle comes back even when opening fails, and must be closed
    if (rc != SQLITE_OK) {
        out.problem = classify(raw, rc, out.existed, "opening it");
        return out;
    }
    // Until the file is judged sound, closing must not fold its WAL into it.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Set before the checks, so that a lock held briefly by another process is waited for and does
    // not fail the opening at once.
    sqlite3_busy_timeout(raw, int(busy_timeout.count()));

    out.problem = check_contents(raw, out.existed);
    if (out.problem) return out;
    // SQLite may hand back a read-only connection without an error although writing was asked for.
    // The steps below would have to write, so they are left out.
    if (sqlite3_db_readonly(raw, "main") == 1) {
        out.read_only = true;
        return out;
    }

    {
        // WAL is kept in the file, but asking again costs nothing and repairs a file made elsewhere.
        Statement wal(raw, "PRAGMA journal_mode=WAL");
        int step = wal.prepare_rc() == SQLITE_OK ? sqlite3_step(wal.get()) : wal.prepare_rc();
        if (step != SQLITE_ROW) {
            out.problem = classify(raw, step, out.existed, "switching it to WAL");
            return out;
        }
        if (std::string mode = column_string(wal.get(), 0); !iequals(mode, "wal")) {
            log_warning(
                "settings: '{}' stays in journal mode '{}' because WAL is not available there; "
                "writes are still synced",
                file.string(), mode);
        }
    }
    // synchronous is per connection: without FULL a WAL commit may not survive a power cut.
    for (const char* sql : {"PRAGMA synchronous=FULL", kCreateTable}) {
        if (int step = sqlite3_exec(raw, sql, nullptr, nullptr, nullptr); step != SQLITE_OK) {
            out.problem = classify(raw, step, out.existed, "preparing it for use");
            return out;
        }
    }
    // Normal closing comes back only for a connection that passed all the steps above. After an
    // earlier return the WAL stays beside the file, ready to be moved along with it.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return out;
}

// A store in a folder or file this user may not write: read as it is, so that progress still shows.
// Without write access SQLite cannot make the WAL index, so the last try opens the file as unchanging.
Opened open_read_only(const fs::path& file, std::chrono::milliseconds busy_timeout) {
    Opened out;
    out.existed = true;
    out.read_only = true;
    const std::string uri = "file:" + file.string() + "?immutable=1";
    // The plain name is tried first, then the immutable form. Damage found in the contents is
    // final, but a failed open or an Unavailable verdict leads on to the second try, whose result
    // replaces the first.
    for (const std::string& name : {file.string(), uri}) {
        sqlite3* raw = nullptr;
        int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | (name == uri ? SQLITE_OPEN_URI : 0);
        const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        // On the second round this closes the handle of the first.
        out.conn = Connection(raw);
        if (rc != SQLITE_OK) {
            out.problem = classify(raw, rc, true, "opening it read-only");
            continue;
        }
        sqlite3_busy_timeout(raw, int(busy_timeout.count()));
        out.problem = check_contents(raw, true);
        if (!out.problem || out.problem->verdict == Verdict::Damaged) return out;
    }
    return out;
}

// The folders above are made as usual; the data folder itself is the player's own (user only).
std::string make_data_dir(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return {};
    ec.clear();  // "not there yet" is what the rest is for
    if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
    if (ec) return ec.message();
    // The last folder is made by mkdir because create_directories takes no mode. Finding it there
    // after all is fine: another process may have made it since the test above.
    if (::mkdir(dir.c_str(), 0700) != 0 && !(errno == EEXIST && fs::is_directory(dir, ec)))
        return std::error_code(errno, std::generic_category()).message();
    return {};
}

// Write access to the file alone is not enough, since SQLite makes its side files in the same
// folder. A missing file is judged by the folder only.
bool may_write(const fs::path& file) {
    return ::access(file.parent_path().c_str(), W_OK) == 0 &&
           (!path_exists(file) || ::access(file.c_str(), W_OK) == 0);
}

// Renames the file and its side files; if any rename fails, puts back what was moved.
bool move_aside(const fs::path& file, const fs::path& aside, std::string& error) {
    std::vector<std::pair<fs::path, fs::path>> moved;
    // moved lists the renames done so far, and undoing them from last to first gives back the old
    // names. error keeps the first failure; the results of the undoing are not looked at.
    auto move = [&](const fs::path& from, const fs::path& to) {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            error = fmt::format("renaming '{}' to '{}': {}", from.string(), to.string(), ec.message());
            for (auto it = moved.rbegin(); it != moved.rend(); ++it) fs::rename(it->second, it->first, ec);
            return false;
        }
        moved.emplace_back(from, to);
        return true;
    };
    if (!move(file, aside)) return false;
    for (const char* suffix : kSideSuffixes) {
        fs::path side = with_suffix(file, suffix);
        // The side files must take the same new stem as the database. A WAL left behind would lie
        // beside the fresh store under that store's name, and the old database would lose the
        // commits it holds.
        if (path_exists(side) && !move(side, with_suffix(aside, suffix))) return false;
    }
    return true;
}

}  // namespace

namespace settings_detail {

// The stamp is local time down to the second. If a second file has to go aside within the same
// second, the plain name is taken and it gets '-2', the next one '-3' and so on.
fs::path free_aside_path(const fs::path& file, std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const fs::path base = with_suffix(file, std::string(".corrupt-") + stamp);
    // A side file left under a name blocks that name too, because move_aside renames side files
    // along and a rename replaces an existing target without asking.
    auto taken = [](const fs::path& p) {
        if (path_exists(p)) return true;
        for (const char* suffix : kSideSuffixes)
            if (path_exists(with_suffix(p, suffix))) return true;
        return false;
    };
    if (!taken(base)) return base;
    for (int n = 2;; ++n) {
        fs::path candidate = with_suffix(base, fmt::format("-{}", n));
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace settings_detail

SqliteSettings::SqliteSettings(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

SqliteSettings::~SqliteSettings() {
    // Statements go before their connection. Finalizing a null statement does nothing, which
    // covers the store without a database.
    for (sqlite3_stmt* stmt : {get_stmt_, set_stmt_, has_stmt_, list_stmt_}) sqlite3_finalize(stmt);
    if (db_) sqlite3_close_v2(db_);
}

// Prepares all statements before the store is built, so a store has the whole set or does not come
// into being. On success the store owns db, and the caller must release() its own hold or the
// handle would be closed twice. On failure db stays with the caller and error says why.
std::unique_ptr<SqliteSettings> SqliteSettings::adopt(sqlite3* db, fs::path file, std::string& error) {
    static constexpr const char* kSql[] = {
        "SELECT value FROM settings WHERE key = ?1",
        "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value",
        "SELECT 1 FROM settings WHERE key = ?1",
        "SELECT key, value FROM settings ORDER BY key",
    };
    sqlite3_stmt* stmts[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (int rc = sqlite3_prepare_v3(db, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts[i], nullptr);
            rc != SQLITE_OK) {
            error = fmt::format("preparing its statements: {}", sqlite_error(db, rc));
            for (sqlite3_stmt* s : stmts) sqlite3_finalize(s);
            return nullptr;
        }
    }
    std::unique_ptr<SqliteSettings> store(new SqliteSettings(db, std::move(file)));
    // The indexes follow the order of kSql, so the two must be changed together.
    store->get_stmt_ = stmts[0];
    store->set_stmt_ = stmts[1];
    store->has_stmt_ = stmts[2];
    store->list_stmt_ = stmts[3];
    return store;
}

// snapshot_of is only read from and stays with the caller. Without it the store starts empty.
std::unique_ptr<SqliteSettings> SqliteSettings::in_memory(sqlite3* snapshot_of) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection conn(raw);
    std::string error;
    if (rc == SQLITE_OK && snapshot_of) {
        sqlite3_backup* backup = sqlite3_backup_init(raw, "main", snapshot_of, "main");
        // -1 copies all pages in one step, so a result other than SQLITE_DONE means the copy is
        // not complete.
        int step = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(raw);
        if (backup) sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE) {
            log_error("settings: could not copy the stored values into memory ({}); starting empty",
                      sqlite_error(raw, step));
        }
    }
    // Needed for an empty store, and also after a copy that failed or came from a database without
    // the table. On a full copy it changes nothing.
    if (rc == SQLITE_OK) rc = sqlite3_exec(raw, kCreateTable, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (auto store = adopt(raw, {}, error)) {
            conn.release();
            return store;
        }
    } else {
        error = sqlite_error(raw, rc);
    }
    // Not even memory could be had: a store without a database still answers every call safely.
    log_error("settings: cannot keep settings even in memory ({}); every value reads as its default", error);
    return std::unique_ptr<SqliteSettings>(new SqliteSettings(nullptr, {}));
}

std::unique_ptr<SqliteSettings> SqliteSettings::open(const fs::path& data_dir,
                                                     std::chrono::milliseconds busy_timeout) {
    if (data_dir.empty()) {
        log_error("settings: no data folder was given; {}", kNotKept);
        return in_memory();
    }
    const fs::path file = data_dir / kFileName;
    if (std::string error = make_data_dir(data_dir); !error.empty()) {
        log_error("settings: cannot create the data folder '{}' ({}); {}", data_dir.string(), error,
                  kNotKept);
        return in_memory();
    }
    // Only a plain file is a store: a link is not followed (it could lead another program's
    // database or a file elsewhere into being written), and a FIFO or device is no database. (A
    // folder in its place is moved aside like a damaged file, below.)
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (fs::is_symlink(status)) {
        log_error("settings: '{}' is a symbolic link, which is not followed; {}", file.string(), kNotKept);
        return in_memory();
    }
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) {
        log_error("settings: '{}' is not a regular file; {}", file.string(), kNotKept);
        return in_memory();
    }
    // A file cut to nothing may be progress lost to a crash (the backup then brings it back, with a
    // warning of its own), or a store whose first write never came: said either way.
    if (fs::exists(status) && fs::file_size(file, ec) == 0 && !ec)
        log_info("settings: '{}' is empty (zero length); it is used as a store with no values",
                 file.string());

    // A missing file goes to open_file even where the folder may not be written, so that the
    // failed creation is what gets reported. An existing file without write access is opened for
    // reading only.
    Opened first = may_write(file) || !fs::exists(status) ? open_file(file, busy_timeout)
                                                          : open_read_only(file, busy_timeout);
    if (!first.problem) {
        if (first.read_only) {
            log_error(
                "settings: '{}' is read-only; its values are used but changes stay in memory, "
                "progress will not be kept",
                file.string());
            // first still holds the connection while its values are copied, and closes it when
            // this returns.
            return in_memory(first.conn.get());
        }
        std::string error;
        if (auto store = adopt(first.conn.get(), file, error)) {
            first.conn.release();
            if (!first.existed) log_info("settings: created '{}'", file.string());
            store->check_against_backup();
            return store;
        }
        log_error("settings: cannot use '{}' ({}); {}", file.string(), error, kNotKept);
        return in_memory();
    }
    // The file may be usable next time, so it is neither renamed nor replaced, and this run works
    // from memory.
    if (first.problem->verdict == Verdict::Unavailable) {
        log_error("settings: cannot use '{}' ({}); {}", file.string(), first.problem->what, kNotKept);
        return in_memory();
    }

    const std::string reason = first.problem->what;
    first.conn = Connection();  // closed before its files are renamed
    const fs::path aside = settings_detail::free_aside_path(file, std::chrono::system_clock::now());
    std::string move_error;
    if (!move_aside(file, aside, move_error)) {
        log_warning("settings: '{}' is damaged or unreadable ({})", file.string(), reason);
        log_error("settings: could not move '{}' aside ({}); left it untouched, {}", file.string(),
                  move_error, kNotKept);
        return in_memory();
    }
    log_warning("settings: '{}' is damaged or unreadable ({}); moved it to '{}'", file.string(), reason,
                aside.string());

    Opened fresh = open_file(file, busy_timeout);
    // The text about read-only serves the case that has no problem to quote. If adopt is what
    // fails, it writes its own message over it.
    std::string error = fresh.problem ? fresh.problem->what : std::string("it opened read-only");
    if (!fresh.problem && !fresh.read_only) {
        if (auto store = adopt(fresh.conn.get(), file, error)) {
            fresh.conn.release();
            log_warning("settings: started a fresh '{}'; the earlier values are kept in '{}'", file.string(),
                        aside.string());
            // The fresh store is at write number 0, so a backup at, say, 57 counts as ahead and
            // its values come back straight away.
            store->check_against_backup();
            return store;
        }
    }
    log_error("settings: cannot create a fresh '{}' ({}); {}", file.string(), error, kNotKept);
    return in_memory();
}

// Compares write numbers. Store at 12 and backup at 15: the values are restored and the store
// takes number 15. Store at 15 and backup at 12: the backup is made anew. Equal numbers: nothing
// to do. No usable backup: one is written, which is also what happens for a store just created.
void SqliteSettings::check_against_backup() {
    settings_backup::remove_stale_copies(file_);
    std::string why;
    auto saved = settings_backup::read(file_, &why);
    const std::string backup = settings_backup::path_for(file_).string();
    // An empty why means there was simply no backup, as on a first start, and that calls for no
    // warning.
    if (!saved && !why.empty())
        log_warning("settings: the backup '{}' is not usable ({}); it is made anew", backup, why);
    const long long own = settings_backup::write_number(db_);
    if (saved && saved->write_number > own) {
        // The store lost writes its backup still has (a damaged file started afresh, a file cut
        // short or emptied): acknowledged progress comes back from the copy.
        std::string error;
        if (settings_backup::restore(db_, *saved, &error)) {
            log_warning(
                "settings: '{}' is behind its backup (write {} of {}); restored {} value(s) from '{}'",
                file_.string(), own, saved->write_number, saved->values.size(), backup);
        } else {
            log_error("settings: could not restore '{}' from '{}' ({})", file_.string(), backup, error);
        }
        return;
    }
    if (!saved || saved->write_number < own) refresh_backup();
}

// A failure is only logged: the values are already committed in the store, and the next set_int
// tries to write the copy again.
void SqliteSettings::refresh_backup() {
    std::string error;
    if (!settings_backup::write(db_, file_, &error))
        log_warning("settings: could not update the backup of '{}' ({})", file_.string(), error);
}

std::string SqliteSettings::where() const {
    return file_.empty() ? std::string("the in-memory settings") : fmt::format("'{}'", file_.string());
}

int SqliteSettings::get_int(std::string_view key, int default_value) {
    if (!db_) return default_value;
    ResetOnExit reset(get_stmt_);
    bind_key(get_stmt_, key);
    const int rc = sqlite3_step(get_stmt_);
    // No row means the key is absent, which is an ordinary answer and not logged.
    if (rc == SQLITE_DONE) return default_value;
    if (rc != SQLITE_ROW) {
        log_error("settings: could not read {:?} from {} ({}); using the default {}", key, where(),
                  sqlite_error(db_, rc), default_value);
        return default_value;
    }
    if (auto value = column_int(get_stmt_, 0)) return *value;
    log_warning("settings: {:?} in {} holds {}, not a whole number in int range; using the default {}", key,
                where(), describe_value(get_stmt_, 0), default_value);
    return default_value;
}

// Traced on a file store at write number 7: the transaction opens, the value is inserted or
// replaced, the number is read as 7 and written as 8, and the commit makes both last together. The
// backup copied afterwards carries 8 as well. A failure before or at the commit returns false,
// without a new backup and without telling the observer.
bool SqliteSettings::set_int(std::string_view key, int value) {
    if (!db_) {
        log_error("settings: could not store {:?} = {}: no settings store is available", key, value);
        return false;
    }
    // The value and the store's write number change together; the backup follows.
    const bool counted = persistent();
    // The message is built first because ROLLBACK would replace SQLite's error text. If BEGIN
    // itself failed there is nothing to roll back, and the result of ROLLBACK is ignored.
    auto failed = [&](int rc) {
        log_error("settings: could not store {:?} = {} in {} ({})", key, value, where(),
                  sqlite_error(db_, rc));
        if (counted) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // IMMEDIATE takes the write lock at the start, so no other connection can write between
    // reading the number and storing it plus one.
    if (counted)
        if (int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return failed(rc);
    {
        ResetOnExit reset(set_stmt_);
        bind_key(set_stmt_, key);
        sqlite3_bind_int(set_stmt_, 2, value);
        if (int rc = sqlite3_step(set_stmt_); rc != SQLITE_DONE) return failed(rc);
    }
    if (counted) {
        const std::string count =
            fmt::format("PRAGMA user_version = {}", settings_backup::write_number(db_) + 1);
        if (int rc = sqlite3_exec(db_, count.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return failed(rc);
        if (int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return failed(rc);
        // Comes after COMMIT because VACUUM INTO cannot run inside a transaction. A failed backup
        // does not change the result, since the value itself is stored.
        refresh_backup();
    }
    // By now the statement is reset and the transaction closed, so the observer finds the store
    // idle.
    notify_write(key, value);
    return true;
}

// Tests for the row and not for its value, so a key holding text is present here while get_int
// gives the default for it. A failed lookup is logged and reads as absent.
bool SqliteSettings::has_key(std::string_view key) {
    if (!db_) return false;
    ResetOnExit reset(has_stmt_);
    bind_key(has_stmt_, key);
    const int rc = sqlite3_step(has_stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log_error("settings: could not look up {:?} in {} ({})", key, where(), sqlite_error(db_, rc));
    }
    return rc == SQLITE_ROW;
}

// The table names no collation for key, so ORDER BY sorts by bytes as the interface asks. If
// reading breaks off, the pairs gathered up to then are still returned, after an error in the log.
std::vector<std::pair<std::string, int>> SqliteSettings::list() {
    std::vector<std::pair<std::string, int>> out;
    if (!db_) return out;
    ResetOnExit reset(list_stmt_);
    int rc;
    while ((rc = sqlite3_step(list_stmt_)) == SQLITE_ROW) {
        std::string key = column_string(list_stmt_, 0);
        if (auto value = column_int(list_stmt_, 1)) {
            out.emplace_back(std::move(key), *value);
        } else {
            log_warning(
                "settings: {:?} in {} holds {}, not a whole number in int range; left out of the list", key,
                where(), describe_value(list_stmt_, 1));
        }
    }
    if (rc != SQLITE_DONE) log_error("settings: could not list {} ({})", where(), sqlite_error(db_, rc));
    return out;
}

}  // namespace si
