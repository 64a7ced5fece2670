#pragma once
// The run's trace: JSON Lines, one event a line, each with the frame number, scaled time "t",
// unscaled time "rt" and "ev" naming the event, then the event's own fields.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace si {

class Time;

using TraceValue = std::variant<int64_t, double, bool, std::string_view>;

struct TraceField {
    std::string_view name;
    TraceValue value;
    TraceField(std::string_view n, int v) : name(n), value(int64_t(v)) {}
    TraceField(std::string_view n, int64_t v) : name(n), value(v) {}
    TraceField(std::string_view n, double v) : name(n), value(v) {}
    TraceField(std::string_view n, float v) : name(n), value(double(v)) {}
    TraceField(std::string_view n, bool v) : name(n), value(v) {}
    TraceField(std::string_view n, std::string_view v) : name(n), value(v) {}
    TraceField(std::string_view n, const std::string& v) : name(n), value(std::string_view(v)) {}
    TraceField(std::string_view n, const char* v) : name(n), value(std::string_view(v)) {}
};

class Trace {
public:
    // Lines kept in memory (tests).
    Trace() = default;
    // Lines written to a file; nullptr and an error text when it cannot be opened.
    static std::unique_ptr<Trace> open(const std::filesystem::path& file, std::string* error);

    void set_time(const Time* time) { time_ = time; }
    void event(std::string_view ev, std::initializer_list<TraceField> fields);
    const std::vector<std::string>& lines() const { return lines_; }
    void flush();

private:
    const Time* time_ = nullptr;
    std::unique_ptr<std::ofstream> file_;
    std::vector<std::string> lines_;
};

}  // namespace si
