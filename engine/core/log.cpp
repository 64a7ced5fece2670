/*
 * Turns each message into a single line and hands it to stderr, if echo is on, and then to the
 * attached sinks in the order they were added. The free functions pick the log that callers write
 * to: the one set last, or a process-wide fallback. A capture is a sink that attaches itself to
 * that log for its own lifetime. Logs keep plain pointers to sinks and do not own them.
 */
#include "engine/core/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace si {

std::string_view to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

Log::Log() = default;

std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes of 0x80 and up would be negative and look like controls; as
        // unsigned they pass through, which keeps UTF-8 text intact.
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f)
            out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += fmt::format("\\x{:02x}", u);
    }
    return out;
}

void Log::write(LogLevel level, std::string_view raw) {
    // One message, one line: text from outside (a link, a file name) cannot start a line of its own.
    const bool clean = std::none_of(raw.begin(), raw.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    const std::string escaped = clean ? std::string() : escape_controls(raw);
    // Views either the caller's text or the escaped copy, so that copy must live until the sinks
    // have been written to.
    const std::string_view message = clean ? raw : std::string_view(escaped);
    if (echo_) {
        std::fprintf(stderr, "[%.*s] %.*s\n", int(to_string(level).size()), to_string(level).data(),
                     int(message.size()), message.data());
    }
    // A sink may remove itself while being written to; walk a copy.
    auto sinks = sinks_;
    for (LogSink* sink : sinks) sink->write(level, message);
}

void Log::add_sink(LogSink* sink) {
    sinks_.push_back(sink);
}

void Log::remove_sink(LogSink* sink) {
    // Removes every entry for this sink, so one that was added twice is gone after a single call.
    std::erase(sinks_, sink);
}

namespace {
Log& process_log() {
    // Built on first use, so logging works even from the constructors of other static objects.
    static Log log;
    return log;
}
Log* g_current = nullptr;
}  // namespace

Log& current_log() {
    return g_current ? *g_current : process_log();
}
void set_current_log(Log* log) {
    g_current = log;
}

// Remembers the log it joined, so that the destructor leaves the same one even if the current log
// has changed since. That log must outlive the capture.
LogCapture::LogCapture() : log_(&current_log()) {
    log_->add_sink(this);
}
LogCapture::~LogCapture() {
    log_->remove_sink(this);
}

void LogCapture::write(LogLevel level, std::string_view message) {
    lines_.push_back({level, std::string(message)});
}

bool LogCapture::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.message.find(text) != std::string::npos; });
}

}  // namespace si
