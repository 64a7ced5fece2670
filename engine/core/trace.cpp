/*
 * Builds one JSON object per event, stamped from the attached clock, and writes it as a line to
 * the open file or, without a file, appends it to a list in memory. Numbers pass through one
 * rounding function, including those nested in document values. Fields are copied into the JSON
 * during the call, so the views and pointers in them need to live no longer than that.
 */
#include "engine/core/trace.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/value.h"
#include "engine/scene/time.h"

namespace si {

// For example, 0.30000001192092896 becomes 300000.0119 when scaled, rounds to 300000 and comes
// back as 0.3. Infinities and NaN are returned unchanged.
double trace_number(double v) {
    if (!std::isfinite(v)) return v;
    double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0.0 : r;  // no "-0.0"
}

namespace {

// Recurses through arrays and objects; the ordered JSON type keeps the members in the order the
// document has them.
nlohmann::ordered_json to_json(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null:
            return nullptr;
        case Value::Kind::Bool:
            return v.as_bool();
        case Value::Kind::Number: {
            double d = trace_number(v.as_number());
            // The limit lies just under 2^53, below which a double holds whole numbers exactly,
            // and it keeps the cast within int64_t. NaN fails the comparison and stays a double.
            if (std::abs(d) < 9e15 && d == std::floor(d)) return int64_t(d);  // a layer, a count: 3, not 3.0
            return d;
        }
        case Value::Kind::String:
            return v.as_string();
        case Value::Kind::Array: {
            auto a = nlohmann::ordered_json::array();
            for (const Value& e : v.as_array()) a.push_back(to_json(e));
            return a;
        }
        case Value::Kind::Object: {
            auto o = nlohmann::ordered_json::object();
            for (const auto& [k, e] : v.as_object()) o[k] = to_json(e);
            return o;
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Trace> Trace::open(const std::filesystem::path& file, std::string* error) {
    auto t = std::make_unique<Trace>();
    std::error_code ec;
    // The result in ec is not looked at: if the folder could not be made, opening the file fails
    // below and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    t->file_ = std::make_unique<std::ofstream>(file, std::ios::trunc);
    if (!*t->file_) {
        if (error) *error = "cannot write the trace file " + file.string();
        return nullptr;
    }
    return t;
}

void Trace::event(std::string_view ev, std::initializer_list<TraceField> fields) {
    nlohmann::ordered_json j;
    // Without a clock, all three stamps are zero.
    j["frame"] = time_ ? time_->frame() : 0;
    j["t"] = time_ ? trace_number(time_->time()) : 0.0;
    j["rt"] = time_ ? trace_number(time_->unscaled_time()) : 0.0;
    j["ev"] = ev;
    for (const TraceField& f : fields) {
        std::visit(
            [&](auto&& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string_view>)
                    j[std::string(f.name)] = std::string(v);
                else if constexpr (std::is_same_v<V, double>)
                    j[std::string(f.name)] = trace_number(v);
                else if constexpr (std::is_same_v<V, const Value*>)
                    j[std::string(f.name)] = v ? to_json(*v) : nlohmann::ordered_json();
                else
                    j[std::string(f.name)] = v;
            },
            f.value);
    }
    // Bytes that are not valid UTF-8 are replaced; the default handler would throw on them.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (file_) {
        *file_ << line << '\n';
    } else {
        lines_.push_back(std::move(line));
    }
}

void Trace::flush() {
    if (file_) file_->flush();
}

}  // namespace si
