#pragma once
// The run's trace: JSON Lines, one event a line, each with the frame number, scaled time "t",
// unscaled time "rt" and "ev" naming the event, then the event's own fields. Every number is
// rounded to six decimal places (times, positions, alphas alike), so that traces compare equal
// across runs and readers and a float shows as 0.3, not 0.30000001192092896.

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
class Value;

// A document value (an inspection's fields) is written as nested JSON.
using TraceValue = std::variant<int64_t, double, bool, std::string_view, const Value*>;

// How the trace writes a number: rounded to six decimal places, without a negative zero.
double trace_number(double v);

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
    TraceField(std::string_view n, const Value& v) : name(n), value(&v) {}
};

class Trace {
public:
    // Lines kept in memory (tests).
    Trace() = default;
    // Lines written to a file; nullptr and an error text when it cannot be opened.
    [[nodiscard]] static std::unique_ptr<Trace> open(const std::filesystem::path& file, std::string* error);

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
