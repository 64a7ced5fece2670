#pragma once
// Screenshots of the real game under Xvfb for the tests that look at pictures: run the binary with
// --screenshot, read the PNG back, and measure it.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/run_game.h"

namespace si::test {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    struct Px {
        int r, g, b;
        int luma() const { return (3 * r + 6 * g + b) / 10; }
    };
    Px at(int x, int y) const;  // y from the top, as the PNG stores it
};

// A rectangle in picture pixels, y from the top.
struct Box {
    int x0, y0, x1, y1;
};

struct Shot {
    GameRun run;
    std::optional<Picture> picture;
    bool no_desktop = false;  // the build has no window to take it from
};

// Why screenshots cannot be taken here (xvfb-run or timeout missing), or empty.
std::string why_no_screenshots();

// Runs the game under Xvfb at 1280 x 720 with `args`, saving the frame at `at` seconds into
// folder/<name>.png; the data folder is folder/data.
Shot shoot(const std::vector<std::string>& args, double at, const std::filesystem::path& folder,
           const std::string& name);

// Where a UI object of a scene or template lands in a 1280 x 720 window, from the RectTransform
// anchors and offsets on its path and its canvas's reference resolution (transform scales are not
// followed). `root` is the scene's object list, or a template's object in a list of one.
Box ui_box(const nlohmann::json& root, const std::string& path);
nlohmann::json read_json(const std::filesystem::path& file);

int distinct_colours(const Picture& p);
int count_in(const Picture& p, Box b, const std::function<bool(Picture::Px)>& pred);
double mean_luma(const Picture& p, Box b);

}  // namespace si::test
