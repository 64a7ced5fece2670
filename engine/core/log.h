#pragma once
// The engine's log: info, warning and error lines. Every line goes to each attached sink
// (stderr by default, the trace, a test's capture). Components never throw; they write here.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace si {

enum class LogLevel { Info, Warning, Error };

std::string_view to_string(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string message;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view message) = 0;
};

// Control characters as visible escapes ("\n", "\x1b"), so that a message stays one line.
std::string escape_controls(std::string_view text);

class Log {
public:
    Log();
    // Control characters in the message are escaped (escape_controls) before it reaches any sink.
    void write(LogLevel level, std::string_view message);
    void add_sink(LogSink* sink);
    void remove_sink(LogSink* sink);
    // Lines also go to stderr while this is on (the default); tests and headless runs may turn it off.
    void set_echo(bool echo) { echo_ = echo; }
    bool echo() const { return echo_; }

private:
    std::vector<LogSink*> sinks_;
    bool echo_ = true;
};

// The log of the running game. Falls back to a process log that only echoes to stderr.
Log& current_log();
void set_current_log(Log* log);

inline void log_info(std::string_view message) {
    current_log().write(LogLevel::Info, message);
}
inline void log_warning(std::string_view message) {
    current_log().write(LogLevel::Warning, message);
}
inline void log_error(std::string_view message) {
    current_log().write(LogLevel::Error, message);
}

template <typename... Args>
void log_info(fmt::format_string<Args...> f, Args&&... args) {
    log_info(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
}
template <typename... Args>
void log_warning(fmt::format_string<Args...> f, Args&&... args) {
    log_warning(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
}
template <typename... Args>
void log_error(fmt::format_string<Args...> f, Args&&... args) {
    log_error(std::string_view(fmt::format(f, std::forward<Args>(args)...)));
}

// Collects every line written to the current log while it lives. For tests.
class LogCapture : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void write(LogLevel level, std::string_view message) override;
    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;  // any line containing text
    void clear() { lines_.clear(); }

private:
    Log* log_;
    std::vector<LogLine> lines_;
};

}  // namespace si
