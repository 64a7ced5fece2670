#pragma once
// A trace read back as events: JSON objects with their kind in "ev" and flat fields. An event
// matches (ev, having) when it is of that kind and has each field of `having` with that value.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace si {
class Trace;
}

namespace si::test {

// Every line of a JSON Lines trace file, or of a trace kept in memory.
std::vector<nlohmann::json> read_trace(const std::filesystem::path& file);
std::vector<nlohmann::json> trace_events(const Trace& trace);

bool matches(const nlohmann::json& event, const std::string& ev, const nlohmann::json& having);

// The events of one kind that have the given fields, in order.
std::vector<nlohmann::json> events(const std::vector<nlohmann::json>& trace, const std::string& ev,
                                   const nlohmann::json& having = nlohmann::json::object());
std::vector<nlohmann::json> events(const Trace& trace, const std::string& ev,
                                   const nlohmann::json& having = nlohmann::json::object());

// Index of the first matching event at or after `from`; -1 when there is none.
int find_from(const std::vector<nlohmann::json>& trace, int from, const std::string& ev,
              const nlohmann::json& having = nlohmann::json::object());

// Two runs of the same input, run("a") and run("b"), give the same trace, and not an empty one.
template <typename Run>
void expect_the_same_trace_twice(Run run) {
    auto a = run("a");
    auto b = run("b");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace si::test
