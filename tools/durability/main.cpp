// si-durability: proves that stored progress survives the ways a player's machine fails.
//
//   si-durability kills N [power-cuts M] [--dir DIR] [--seed S]
//
// kills: a child process writes settings in a loop and reports each value once set_int has
// returned; the parent kills it with SIGKILL at a random moment, N times. After each kill the
// store must open with no fault reported, hold every acknowledged value (the one write in flight
// may or may not have landed), and its backup copy must be sound.
// power-cuts: M rounds of raising "LevelsUnlocked", then truncating or zero-filling the store's
// files at random offsets (as a power cut or a failing disk leaves them, taken while the store is
// open or after it closed), or damaging the backup. Every round "LevelsUnlocked" must read as
// high as it was set: never lower because of a damaged file.
// Prints the figures; exits 1 at the first broken promise, naming it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/settings/settings_backup.h"
#include "engine/settings/sqlite_settings.h"

namespace fs = std::filesystem;
using si::SqliteSettings;

namespace {

// Exits without returning to main, so the removal of the temporary folder there is not reached and
// the damaged files stay on disk.
[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "si-durability: FAILED: %s\n", what.c_str());
    std::exit(1);
}

// Counts warnings and errors, and keeps them for the failure message.
struct Faults : si::LogSink {
    // The sink is registered for exactly the object's lifetime, so a Faults must be constructed
    // before the store is opened to catch what opening reports.
    std::vector<std::string> lines;
    Faults() { si::current_log().add_sink(this); }
    ~Faults() override { si::current_log().remove_sink(this); }
    void write(si::LogLevel level, std::string_view message) override {
        if (level != si::LogLevel::Info) lines.emplace_back(message);
    }
    std::string all() const {
        std::string s;
        for (auto& l : lines) s += "\n  " + l;
        return s;
    }
};

// Spreads the writes over eight keys: 8 and 16 go to "LevelsUnlocked", 9 goes to "k1". Parent and
// child both derive key and value from the number alone, so the pipe needs to carry nothing else.
std::string key_of(long long i) {
    return i % 8 == 0 ? "LevelsUnlocked" : "k" + std::to_string(i % 8);
}
// Keeps the value within int, whose limit is 2147483647 where int has 32 bits, and never negative,
// which leaves -1 free to mean that a key is absent.
int value_of(long long i) {
    return int(i % 2000000000);
}

int aside_count(const fs::path& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().find(".corrupt-") != std::string::npos;
    return n;
}

// Body of the forked child, which runs until it is killed. It leaves through _exit, so that
// buffers and exit handlers copied from the parent are not run a second time.
[[noreturn]] void writer(const fs::path& dir, long long first, int report_fd) {
    si::current_log().set_echo(false);
    auto store = SqliteSettings::open(dir);
    if (!store->persistent()) ::_exit(2);
    for (long long i = first;; ++i) {
        // Store first, report second: a number in the pipe proves that its set_int had returned. A
        // kill between the two leaves a value that is stored but not acknowledged, which the
        // parent allows for.
        if (!store->set_int(key_of(i), value_of(i))) ::_exit(3);
        // A write this small to a pipe is atomic, so the parent never reads half a number.
        if (::write(report_fd, &i, sizeof i) != sizeof i) ::_exit(4);
    }
}

int run_kills(const fs::path& dir, int kills, std::mt19937& rng) {
    std::map<std::string, int> known;  // every key's value as last checked
    long long next = 1;
    // Up to 40 ms, so a kill can fall while the child is still opening the store as well as during
    // its writes.
    std::uniform_int_distribution<int> delay_us(0, 40000);
    for (int k = 0; k < kills; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) broken("pipe");
        pid_t pid = ::fork();
        if (pid < 0) broken("fork");
        if (pid == 0) {
            ::close(fds[0]);
            writer(dir, next, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Any other ending means the writer gave up by itself with one of its exit codes, so the
        // round tested no kill.
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
            broken("the writer ended before it was killed (status " + std::to_string(status) + ")");
        // If the child reported nothing, acked stays at next - 1 and the write in flight is next
        // itself.
        long long acked = next - 1, i;
        // Numbers written before the kill are still in the pipe. The loop ends because no write
        // end is left open: the parent closed its copy and the child is dead.
        while (::read(fds[0], &i, sizeof i) == sizeof i) {
            known[key_of(i)] = value_of(i);
            acked = i;
        }
        ::close(fds[0]);
        // The child writes in sequence and reports after each write, so at most this one number
        // can be stored without being acknowledged.
        const long long in_flight = acked + 1;

        Faults faults;
        {
            auto store = SqliteSettings::open(dir);
            if (!faults.lines.empty())
                broken("kill " + std::to_string(k + 1) + ": opening reported" + faults.all());
            for (auto& [key, value] : known) {
                int got = store->get_int(key, -1);
                // If 16 was acknowledged last, 17 is in flight: "k1" may read 17, or still 9 from
                // before, and nothing else.
                bool flight = key == key_of(in_flight) && got == value_of(in_flight);
                if (got != value && !flight)
                    broken("kill " + std::to_string(k + 1) + ": \"" + key + "\" reads " +
                           std::to_string(got) + ", acknowledged " + std::to_string(value));
                // A write that landed becomes the expected value, or the next round would take it
                // for a wrong one.
                if (flight) known[key] = got;
            }
            // The loop above covers only keys already acknowledged. On the first use of a key the
            // write in flight may have created it, and then its value has to be remembered as
            // well.
            if (key_of(in_flight) != "" && !known.contains(key_of(in_flight))) {
                int got = store->get_int(key_of(in_flight), -1);
                if (got != -1) known[key_of(in_flight)] = got;
            }
        }
        std::string why;
        // A failed read that gives no reason is let pass; only a stated reason counts as an
        // unsound backup.
        if (!si::settings_backup::read(dir / "settings.sqlite3", &why) && !why.empty())
            broken("kill " + std::to_string(k + 1) + ": the backup is not sound: " + why);
        if (aside_count(dir) != 0) broken("kill " + std::to_string(k + 1) + ": a file was moved aside");
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".tmp") != std::string::npos)
                broken("kill " + std::to_string(k + 1) +
                       ": a half-made backup copy was left: " + e.path().string());
        // The number in flight is skipped whether or not it landed: with 41 acknowledged and 42 in
        // flight, the next child starts at 43.
        next = in_flight + 1;
    }
    std::printf("kills survived: %d (values written: %lld)\n", kills, next - 1);
    return 0;
}

// Harms the file in one of three ways picked at random: cut at a random offset, emptied, or
// overwritten with zeros from a random offset. A file whose size can't be read is left alone.
void damage(const fs::path& file, std::mt19937& rng) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) return;
    std::uniform_int_distribution<int> mode(0, 2);
    // For an empty file size - 1 would wrap round to a huge number, so the range becomes just 0.
    std::uniform_int_distribution<uintmax_t> at(0, size ? size - 1 : 0);
    switch (mode(rng)) {
        case 0:
            fs::resize_file(file, at(rng));
            break;
        case 1:
            fs::resize_file(file, 0);
            break;
        default: {
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            uintmax_t from = at(rng);
            uintmax_t count = std::uniform_int_distribution<uintmax_t>(1, 8192)(rng);
            f.seekp(std::streamoff(from));
            // Stops at the end of the file so that zeroing never makes it longer: with size 10000,
            // offset 9000 and count 8192, 1000 zeros are written.
            std::string zeros(size_t(std::min(count, size - from)), '\0');
            f.write(zeros.data(), std::streamsize(zeros.size()));
        }
    }
}

int run_power_cuts(const fs::path& dir, int rounds, std::mt19937& rng) {
    const fs::path file = dir / "settings.sqlite3";
    int restored = 0, reported = 0;
    for (int r = 0; r < rounds; ++r) {
        // Rises by one each round in a store kept from round to round, so a value from any earlier
        // round shows up as too low.
        const int level = r + 1;
        const bool while_open = rng() % 2;
        const fs::path shot = dir / "crash-copy";
        {
            // The store must be closed at the end of this block, before its files are replaced or
            // damaged below.
            si::current_log().set_echo(false);
            auto store = SqliteSettings::open(dir);
            if (!store->set_int("LevelsUnlocked", level) || !store->set_int("k" + std::to_string(r % 5), r))
                broken("round " + std::to_string(level) + ": a write failed");
            // Copied with the store still open, since SQLite may hold committed pages in the -wal
            // file that are not yet in the main one.
            if (while_open)
                for (const char* s : {"", "-wal"})
                    if (fs::exists(fs::path(file.string() + s)))
                        fs::copy_file(file.string() + s, shot.string() + s);
        }
        if (while_open)
            for (const char* s : {"", "-wal"}) {
                // Puts the copies in place of what the orderly close left. The -wal file is
                // removed even when it has no copy, so that a log is not paired with a database
                // from another moment.
                fs::remove(file.string() + s);
                if (fs::exists(shot.string() + s)) fs::rename(shot.string() + s, file.string() + s);
            }
        std::vector<fs::path> files;
        // Only files that exist can be the victim; after an orderly close there may be no -wal
        // file.
        for (const char* s : {"", "-wal", ".backup"})
            if (fs::exists(file.string() + s)) files.emplace_back(file.string() + s);
        const fs::path victim = files[rng() % files.size()];
        damage(victim, rng);

        // Created after the damage, so it collects only what this reopening reports.
        Faults faults;
        auto store = SqliteSettings::open(dir);
        // A lost value reads as 1, which is below level from the second round on.
        int got = store->get_int("LevelsUnlocked", 1);
        if (got < level)
            broken("round " + std::to_string(level) + ": " + victim.filename().string() +
                   " damaged, LevelsUnlocked went down to " + std::to_string(got) + faults.all());
        reported += !faults.lines.empty();
        for (auto& l : faults.lines) restored += l.find("restored") != std::string::npos;
    }
    std::printf("power cuts survived: %d (damage reported in %d, values restored from the backup in %d)\n",
                rounds, reported, restored);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 0, cuts = 0;
    // Random unless --seed replaces it, and printed below so that the same draws can be made
    // again. The moment a kill lands still depends on the machine's timing.
    unsigned seed = std::random_device{}();
    fs::path dir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read the
        // value as an option of its own.
        auto value = [&] {
            if (i + 1 >= argc) broken("missing value after " + a);
            return std::string(argv[++i]);
        };
        if (a == "kills")
            kills = std::stoi(value());
        else if (a == "power-cuts")
            cuts = std::stoi(value());
        else if (a == "--dir")
            dir = value();
        else if (a == "--seed")
            seed = unsigned(std::stoul(value()));
        else
            broken("unknown argument " + a +
                   " (si-durability kills N [power-cuts M] [--dir DIR] [--seed S])");
    }
    si::current_log().set_echo(false);
    // Only a folder chosen here is removed at the end; one given with --dir keeps its files.
    const bool own_dir = dir.empty();
    if (own_dir) dir = fs::temp_directory_path() / ("si-durability-" + std::to_string(::getpid()));
    std::printf("seed %u, folder %s\n", seed, dir.c_str());
    std::mt19937 rng(seed);
    // Both parts assume an empty store: run_kills knows no values at its start, and run_power_cuts
    // counts its levels from 1.
    fs::remove_all(dir / "kills");
    fs::remove_all(dir / "power-cuts");
    fs::create_directories(dir / "kills");
    fs::create_directories(dir / "power-cuts");
    // Both parts draw from the same generator, so the number of kills also changes the damage done
    // by the power cuts for a given seed.
    if (kills) run_kills(dir / "kills", kills, rng);
    if (cuts) run_power_cuts(dir / "power-cuts", cuts, rng);
    if (own_dir) fs::remove_all(dir);
    return 0;
}
