/*
 * Owns a text file for frame times from open until destruction, turning seconds into milliseconds,
 * so 0.0125 is written as 12.500.
 */
#include "app/desktop/frame_time_log.h"

#include <cerrno>
#include <cstring>

namespace si::desktop {

std::unique_ptr<FrameTimeLog> FrameTimeLog::open(const std::string& file, std::string* error) {
    // Mode "w" empties a file that already exists.
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) {
        *error = file + ": " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used here.
    return std::unique_ptr<FrameTimeLog>(new FrameTimeLog(f));
}

FrameTimeLog::~FrameTimeLog() {
    std::fclose(file_);
}

void FrameTimeLog::add(double seconds) {
    std::fprintf(file_, "%.3f\n", seconds * 1000.0);
}

}  // namespace si::desktop
