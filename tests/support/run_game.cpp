/*
 * Runs a program as a child process with its output sent to files, waits for it with a time limit
 * and returns what it left behind. The helpers build on each other: play_headless writes the input
 * script and picks the file names, run_game puts the game binary in front of the arguments, and
 * run_process spawns, waits and reads the output back. Output goes through files in the work
 * folder, so a later run in the same folder overwrites stdout.txt and stderr.txt.
 */
#include "support/run_game.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace si::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // The process id separates test processes running side by side, and the atomic counter
    // separates folders within one process.
    static std::atomic<int> n{0};
    path = fs::temp_directory_path() / ("si-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    // Process ids are reused, so a folder of this name may remain from an earlier process.
    fs::remove_all(path);
    fs::create_directories(path);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The overload with an error code reports failure without throwing a filesystem error, which
    // must not escape a destructor.
    fs::remove_all(path, ec);
}

fs::path TempFolder::write(const std::string& name, const std::string& text) const {
    fs::path p = path / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

// Waits for the child, killing its whole group once the time is up.
int wait_for(pid_t pid, std::chrono::seconds timeout, bool* timed_out) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // With WNOHANG the call returns 0 as long as the child is still running.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            *timed_out = true;
            ::kill(-pid, SIGKILL);
            // Collects the killed child, so that no zombie stays and status holds the signal for
            // the return value below.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal is reported the way shells do it: SIGKILL is 9, so a timed-out run gives
    // 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

GameRun run_process(const std::vector<std::string>& args, const fs::path& work_dir, const RunEnv& env,
                    std::chrono::seconds timeout) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        const std::string key = kv.substr(0, kv.find('='));
        if (!env.set.count(key) && !env.unset.count(key)) vars.push_back(kv);
    }
    for (auto& [k, v] : env.set) vars.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    // Pointers are taken only once vars is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = args;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    const fs::path out = work_dir / "stdout.txt", err = work_dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A group of its own, so that a timeout also ends what it started (Xvfb under xvfb-run).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered with the child's own pid, which is what lets wait_for
    // signal the group as -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    GameRun r;
    pid_t pid = 0;
    // If the spawn fails there is no child to wait for, and exit_code keeps its initial -1.
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0)
        r.exit_code = wait_for(pid, timeout, &r.timed_out);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    r.out = read_file(out);
    r.err = read_file(err);
    if (r.timed_out) r.err += "\n(the run was ended after " + std::to_string(timeout.count()) + " s)\n";
    return r;
}

GameRun run_game(const std::vector<std::string>& args, const fs::path& work_dir, const RunEnv& env,
                 std::chrono::seconds timeout) {
    std::vector<std::string> all{SI_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return run_process(all, work_dir, env, timeout);
}

HeadlessRun play_headless(const TempFolder& folder, const std::string& name,
                          const std::vector<std::string>& start, const std::string& seconds,
                          const std::string& input_json) {
    const fs::path input = folder.write(name + ".json", input_json);
    const fs::path trace = folder.path / (name + ".jsonl");
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), start.begin(), start.end());
    args.insert(args.end(), {"--seconds", seconds, "--input", input.string(), "--trace", trace.string(),
                             "--data-dir", (folder.path / "data").string()});
    HeadlessRun r{run_game(args, folder.path), {}};
    r.trace = read_trace(trace);
    return r;
}

std::string assets_dir() {
    return SI_ASSETS_DIR;
}

}  // namespace si::test
