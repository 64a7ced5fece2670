#pragma once
// Each frame's wall-clock time written to a file as it passes (milliseconds, one a line), for the
// frame-time benchmark.

#include <cstdio>
#include <memory>
#include <string>

namespace si::desktop {

class FrameTimeLog {
public:
    // nullptr and the reason when the file cannot be made.
    [[nodiscard]] static std::unique_ptr<FrameTimeLog> open(const std::string& file, std::string* error);
    ~FrameTimeLog();
    FrameTimeLog(const FrameTimeLog&) = delete;
    FrameTimeLog& operator=(const FrameTimeLog&) = delete;

    void add(double seconds);

private:
    explicit FrameTimeLog(std::FILE* f) : file_(f) {}
    std::FILE* file_;
};

}  // namespace si::desktop
