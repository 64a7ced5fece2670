#pragma once
// End-to-end helpers: run the real `silent-isle` binary (or any program) in a temporary folder,
// with a bounded time, and read its trace back (support/trace_view.h).

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/trace_view.h"

namespace si::test {

struct TempFolder {
    std::filesystem::path path;
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path write(const std::string& name, const std::string& text) const;
};

struct GameRun {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    bool timed_out = false;
};

// What a run's environment changes: variables set (over the inherited ones) and left out.
struct RunEnv {
    std::map<std::string, std::string> set;
    std::set<std::string> unset;
};

// Longer than any run a test makes, even under the sanitizers: a run that hangs fails its test
// instead of holding up the suite.
inline constexpr std::chrono::seconds kRunTimeout{300};

// Whether the checks that play a run twice to compare the traces play the second time. Under the
// sanitizers a game run costs several times more and one play shows a memory fault; the replay is
// compared in the optimised build.
#ifdef SI_SANITIZED
inline constexpr bool kReplayChecked = false;
#else
inline constexpr bool kReplayChecked = true;
#endif

// Runs argv[0] (searched on PATH) with the rest as its arguments, no shell, in work_dir's
// stdout.txt and stderr.txt, in a process group of its own; a run still going after `timeout` is
// killed with everything it started (timed_out, and the exit code says SIGKILL).
GameRun run_process(const std::vector<std::string>& argv, const std::filesystem::path& work_dir,
                    const RunEnv& env = {}, std::chrono::seconds timeout = kRunTimeout);

// The game (SI_BINARY) with these arguments.
GameRun run_game(const std::vector<std::string>& args, const std::filesystem::path& work_dir,
                 const RunEnv& env = {}, std::chrono::seconds timeout = kRunTimeout);

struct HeadlessRun {
    GameRun run;
    std::vector<nlohmann::json> trace;
};

// The game headless from `start` ({"--build-index", "1"}, {"--scene", FILE}) for `seconds` with the
// input script `input_json`, written to folder/<name>.json; the trace (folder/<name>.jsonl) read
// back. Stored settings live in folder/data.
HeadlessRun play_headless(const TempFolder& folder, const std::string& name,
                          const std::vector<std::string>& start, const std::string& seconds,
                          const std::string& input_json);

std::string assets_dir();
std::string read_file(const std::filesystem::path& file);

}  // namespace si::test
