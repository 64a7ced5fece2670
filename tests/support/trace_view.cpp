/*
 * Turns trace lines into JSON events and searches them. Traces from a file and from memory both
 * become a vector of events, and events and find_from then pick from it with the same test,
 * matches. A line that is not valid JSON makes the parse throw, which fails the calling test.
 */
#include "support/trace_view.h"

#include <algorithm>
#include <fstream>

#include "engine/core/trace.h"

namespace si::test {

std::vector<nlohmann::json> read_trace(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::vector<nlohmann::json> trace_events(const Trace& trace) {
    std::vector<nlohmann::json> out;
    for (const std::string& line : trace.lines()) out.push_back(nlohmann::json::parse(line));
    return out;
}

bool matches(const nlohmann::json& event, const std::string& ev, const nlohmann::json& having) {
    // The default covers an event without an "ev" field, which then reads as an empty kind.
    if (event.value("ev", "") != ev) return false;
    // The contains check must come first, because indexing a const JSON object with a missing key
    // is undefined. An empty having accepts every event of the kind.
    for (auto& [k, v] : having.items())
        if (!event.contains(k) || event[k] != v) return false;
    return true;
}

std::vector<nlohmann::json> events(const std::vector<nlohmann::json>& trace, const std::string& ev,
                                   const nlohmann::json& having) {
    std::vector<nlohmann::json> out;
    for (auto& e : trace)
        if (matches(e, ev, having)) out.push_back(e);
    return out;
}

std::vector<nlohmann::json> events(const Trace& trace, const std::string& ev, const nlohmann::json& having) {
    return events(trace_events(trace), ev, having);
}

int find_from(const std::vector<nlohmann::json>& trace, int from, const std::string& ev,
              const nlohmann::json& having) {
    // A negative from starts at 0, and one past the end falls straight through to -1.
    for (int i = std::max(from, 0); i < int(trace.size()); ++i)
        if (matches(trace[i], ev, having)) return i;
    return -1;
}

}  // namespace si::test
