#include "engine/core/trace.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/scene/time.h"

namespace si {

std::unique_ptr<Trace> Trace::open(const std::filesystem::path& file, std::string* error) {
    auto t = std::make_unique<Trace>();
    std::error_code ec;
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
    j["frame"] = time_ ? time_->frame() : 0;
    // Rounded to microseconds so that traces compare equal across runs and readers.
    auto round6 = [](double v) { return std::round(v * 1e6) / 1e6; };
    j["t"] = time_ ? round6(time_->time()) : 0.0;
    j["rt"] = time_ ? round6(time_->unscaled_time()) : 0.0;
    j["ev"] = ev;
    for (const TraceField& f : fields) {
        std::visit(
            [&](auto&& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string_view>)
                    j[std::string(f.name)] = std::string(v);
                else
                    j[std::string(f.name)] = v;
            },
            f.value);
    }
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
