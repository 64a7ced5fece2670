// Frame time of the desktop renderer: the real game draws build index 1 in a 1280 x 720 window
// under Xvfb (Mesa's llvmpipe renders on the CPU) for 600 frames, after a short warm-up, and
// writes each frame's wall-clock time; this reports their median and 95th percentile and the CPU
// cores the software renderer had.
//
//   xvfb-run is needed (apt-get install xvfb). Run: build/release/bench/render_frame_bench
//   [SCENE_FILE] (another scene instead of build index 1, for a before-and-after comparison).
//   LP_NUM_THREADS limits llvmpipe's threads, as for the game.

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 600;
constexpr int kWarmUp = 30;  // first frames: shaders compile, the nav mesh bakes

// Start the level, then close the story's five pages, so most frames show the island in play.
const char* kInput = R"([
  {"at": 0.3, "click": "Canvas/Level_Start/Btn_Start"},
  {"at": 2.0, "key": "Return", "down": true}, {"at": 2.0, "key": "Return", "down": false},
  {"at": 2.5, "key": "Return", "down": true}, {"at": 2.5, "key": "Return", "down": false},
  {"at": 3.0, "key": "Return", "down": true}, {"at": 3.0, "key": "Return", "down": false},
  {"at": 3.5, "key": "Return", "down": true}, {"at": 3.5, "key": "Return", "down": false},
  {"at": 4.0, "key": "Return", "down": true}, {"at": 4.0, "key": "Return", "down": false},
  {"at": 4.5, "axis": "Vertical", "value": 1}
])";

int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The cores this process may run on (taskset narrows them), which is what llvmpipe starts its
// threads for; the machine's own count when that cannot be read.
unsigned usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return unsigned(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scene = argc > 1 ? argv[1] : "";
    const fs::path dir = fs::temp_directory_path() / ("si-frame-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path input = dir / "input.json", times = dir / "frames.txt";
    std::ofstream(input) << kInput;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", SI_BINARY};
    if (scene.empty())
        args.insert(args.end(), {"--build-index", "1"});
    else
        args.insert(args.end(), {"--scene", scene});
    args.insert(args.end(), {"--input", input.string(), "--frames", std::to_string(kFrames + kWarmUp),
                             "--frame-times", times.string(), "--data-dir", (dir / "data").string()});
    const int rc = run(args);
    std::vector<double> ms;
    std::ifstream in(times);
    for (double v; in >> v;) ms.push_back(v);
    fs::remove_all(dir);
    if (rc != 0 || ms.size() < size_t(kFrames + kWarmUp)) {
        std::fprintf(stderr, "render_frame_bench: the game under xvfb-run failed (exit %d, %zu frames)\n", rc,
                     ms.size());
        return 1;
    }
    std::vector<double> warm(ms.begin(), ms.begin() + kWarmUp), frames(ms.begin() + kWarmUp, ms.end());
    double sum = 0;
    for (double v : frames) sum += v;
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("%s, 1280x720 under Xvfb (llvmpipe), %d frames after %d warm-up frames\n",
                scene.empty() ? "build index 1" : scene.c_str(), kFrames, kWarmUp);
    std::printf("  median %.2f ms   p95 %.2f ms   mean %.2f ms   worst %.2f ms   (warm-up worst %.2f ms)\n",
                percentile(frames, 0.5), percentile(frames, 0.95), sum / double(frames.size()),
                percentile(frames, 1.0), percentile(warm, 1.0));
    std::printf("  %u CPU cores usable (of %u), llvmpipe threads: %s\n", usable_cores(),
                std::thread::hardware_concurrency(), threads ? threads : "its default (one a usable core)");
    return 0;
}
