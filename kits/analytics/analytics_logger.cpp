/*
 * Each event goes to the world's trace, when it has one, and as one JSON object per line to the
 * file that set_output opened, when there is one; with neither it is dropped.
 */
#include "kits/analytics/analytics_logger.h"

#include <nlohmann/json.hpp>

#include "engine/core/trace.h"

namespace si {

void AnalyticsLogger::set_output(const std::filesystem::path& file) {
    std::error_code ec;
    // Given ec, this reports failure without throwing; a folder that could not be made shows up
    // below as a file that does not open.
    std::filesystem::create_directories(file.parent_path(), ec);
    out_ = std::make_unique<std::ofstream>(file, std::ios::app);
    if (!*out_) {
        log_warning("analytics events will not be kept: cannot write {}", file.string());
        out_.reset();
    }
}

void AnalyticsLogger::log_event(std::string_view event, std::string_view parameter, std::string_view value) {
    if (Trace* t = world_.trace())
        t->event("analytics", {{"name", event}, {"param", parameter}, {"value", value}});
    if (out_) {
        nlohmann::ordered_json j;
        j["event"] = event;
        j["param"] = parameter;
        j["value"] = value;
        *out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        out_->flush();
    }
}

}  // namespace si
