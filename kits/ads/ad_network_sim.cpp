/*
 * Simulates ad networks inside the game: loads are timed, filled by chance and traced, and ads
 * appear as simple cards and strips. Slots carry the state; the game's side holds them and this
 * class keeps weak references, except for placements, which it owns. A load marks a slot with a
 * due time, animate resolves it, and resolve posts the outcome. Events are queued and go out at
 * the end of animate, so handlers never run in the middle of slot or overlay work. In manual mode,
 * loads and videos wait for complete_loads and finish_video.
 */
#include "kits/ads/ad_network_sim.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/ui/text.h"
#include "kits/ads/ad_overlay.h"

namespace si {

namespace {

std::string_view size_name(request_network::AdSize s) {
    return s == request_network::AdSize::Banner ? "banner" : "medium_rectangle";
}

}  // namespace

AdNetworkSim::AdNetworkSim(World& world) : world_(world) {}

AdNetworkSim::~AdNetworkSim() = default;

std::shared_ptr<AdSlot> AdNetworkSim::make_slot(std::string network, AdFormat format) {
    auto slot = std::make_shared<AdSlot>();
    slot->network = std::move(network);
    slot->format = format;
    // Only a weak reference is stored, so a slot the caller drops disappears with its pending
    // load; expired entries are cleared here and in animate.
    std::erase_if(slots_, [](const std::weak_ptr<AdSlot>& w) { return w.expired(); });
    slots_.push_back(slot);
    return slot;
}

void AdNetworkSim::load(const std::shared_ptr<AdSlot>& slot, std::string_view extras) {
    if (Trace* t = world_.trace())
        t->event("ad_request",
                 {{"network", slot->network}, {"format", enum_name(slot->format)}, {"extras", extras}});
    requests_.push_back({slot->network, slot->format, std::string(extras)});
    // A new load replaces one still on its way.
    slot->loading = true;
    // Unscaled time lets a load finish while the game is paused. Loading again moves the due time,
    // so only one result arrives.
    slot->due = world_.time().unscaled_time() + std::max(0.0, settings.load_delay);
}

bool AdNetworkSim::roll(float fill) {
    // Written as a negated test so that NaN also counts as no fill. Chances of 0 and 1 are decided
    // without drawing a random number.
    if (!(fill > 0.0f)) return false;
    if (fill >= 1.0f) return true;
    return rng_.value01() < fill;
}

void AdNetworkSim::resolve(AdSlot& slot, bool fill) {
    slot.loading = false;
    slot.loaded = fill;
    if (Trace* t = world_.trace())
        t->event("ad_load", {{"network", slot.network},
                             {"format", enum_name(slot.format)},
                             {"placement", slot.placement},
                             {"filled", fill}});
    if (slot.format == AdFormat::RewardedVideo) {
        auto& video = rewarded();
        if (fill)
            post([&video] { video.on_loaded.fire(); });
        else
            post([&video] { video.on_failed_to_load.fire(std::string("No fill")); });
    }
    // An unfilled placement puts itself back into loading, so it retries until it fills or its
    // readiness is set by hand.
    if (slot.format == AdFormat::Placement && !fill) reload_placement(slot, settings.placement_retry_seconds);
}

void AdNetworkSim::post(std::function<void()> event) {
    posted_.push_back(std::move(event));
}

void AdNetworkSim::deliver() {
    // Handlers may post further events (a reward, then the close); they go out in this pass too.
    for (int rounds = 0; !posted_.empty() && rounds < 16; ++rounds) {
        // The batch is taken out first, because a handler that posts would otherwise grow the
        // vector being walked. After 16 rounds any remaining events wait for the next call, so
        // handlers that keep posting cannot hang the frame.
        auto batch = std::move(posted_);
        posted_.clear();
        for (auto& e : batch) e();
    }
}

request_network::RewardedVideo& AdNetworkSim::rewarded() {
    if (!rewarded_) rewarded_ = std::make_unique<request_network::RewardedVideo>(world_);
    return *rewarded_;
}

std::shared_ptr<AdSlot> AdNetworkSim::placement(std::string_view name) {
    auto it = placements_.find(name);
    return it == placements_.end() ? nullptr : it->second;
}

const std::string& AdNetworkSim::default_placement() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kFallback = "video";
    return settings.placements.empty() ? kFallback : settings.placements.front();
}

void AdNetworkSim::start_placements() {
    std::vector<std::string> names = settings.placements;
    if (names.empty()) names.push_back(default_placement());
    for (const std::string& name : names) {
        // A repeated start or a duplicate name keeps the existing slot and its state.
        if (placements_.count(name)) continue;
        auto slot = std::make_shared<AdSlot>();
        slot->network = "PlacementNetwork";
        slot->format = AdFormat::Placement;
        slot->placement = name;
        slots_.push_back(slot);
        placements_.emplace(name, slot);
        reload_placement(*slot, settings.load_delay);
    }
}

void AdNetworkSim::reload_placement(AdSlot& slot, double delay) {
    slot.loaded = false;
    slot.loading = true;
    slot.due = world_.time().unscaled_time() + std::max(0.0, delay);
}

void AdNetworkSim::watch_banner(const std::shared_ptr<AdSlot>& slot) {
    // The strip object stays empty until the banner is first drawn.
    strips_.push_back({slot, ObjectRef()});
}

bool AdNetworkSim::open_full_screen(const std::shared_ptr<AdSlot>& slot, bool video,
                                    std::function<void(bool)> on_end) {
    // One full-screen ad at a time: a refused call returns false and never runs its on_end.
    if (overlay_.slot) {
        log_info("{}: an ad is already on screen; this one is not shown", slot->network);
        return false;
    }
    overlay_ = Overlay{};
    overlay_.slot = slot;
    overlay_.video = video;
    overlay_.remaining = std::max(0.0, settings.video_seconds);
    overlay_.on_end = std::move(on_end);
    std::string title = slot->network + (video ? " video" : " advertisement");
    SceneObject& root = make_ad_card(
        world_, title, video, [this] { close_overlay(); }, &overlay_.countdown);
    overlay_.root.reset(&root);
    if (overlay_.countdown)
        overlay_.countdown->set_text(fmt::format("Reward in {}", int(std::ceil(overlay_.remaining))));
    shows_.push_back({slot->network, slot->format, slot->placement});
    if (Trace* t = world_.trace())
        t->event("ad_show", {{"network", slot->network},
                             {"format", enum_name(slot->format)},
                             {"placement", slot->placement}});
    return true;
}

void AdNetworkSim::end_overlay(bool completed) {
    if (!overlay_.slot) return;
    // The state is moved out and reset before anything else happens, so a nested close finds no
    // open ad and the queued handler is free to open the next one.
    Overlay ended = std::move(overlay_);
    overlay_ = Overlay{};
    if (ended.root) world_.destroy(*ended.root);
    const char* result = ended.video ? (completed ? "finished" : "skipped") : "closed";
    if (Trace* t = world_.trace())
        t->event("ad_end", {{"network", ended.slot->network},
                            {"format", enum_name(ended.slot->format)},
                            {"placement", ended.slot->placement},
                            {"result", result}});
    // Queued rather than called here; the handler gets true for a completed ad and false for a
    // video cut short.
    if (ended.on_end) post([f = std::move(ended.on_end), completed] { f(completed); });
}

void AdNetworkSim::close_overlay() {
    if (!overlay_.slot) return;
    // A still ad counts as completed whenever it is closed, a video only once its time has run
    // out.
    end_overlay(!overlay_.video || overlay_.remaining <= 0);
}

void AdNetworkSim::finish_video() {
    if (!overlay_.slot || !overlay_.video) return;
    overlay_.remaining = 0;
    end_overlay(true);
}

int AdNetworkSim::pending_loads(AdFormat format) const {
    int n = 0;
    for (auto& w : slots_)
        if (auto s = w.lock(); s && s->format == format && s->loading) ++n;
    return n;
}

void AdNetworkSim::complete_loads(AdFormat format, bool fill) {
    // Strong references are collected first, so the slots stay alive and slots_ is not being
    // walked while resolve runs.
    std::vector<std::shared_ptr<AdSlot>> due;
    for (auto& w : slots_)
        if (auto s = w.lock(); s && s->format == format && s->loading) due.push_back(s);
    for (auto& s : due) resolve(*s, fill);
}

void AdNetworkSim::set_placement_ready(std::string_view name, bool ready) {
    std::shared_ptr<AdSlot> slot = placement(name);
    if (!slot) {
        log_warning("PlacementNetwork: no placement \"{}\" (initialize first; the game has {} placement(s))",
                    name, settings.placements.size());
        return;
    }
    // Clearing the loading mark cancels a pending load, which would otherwise overwrite the forced
    // state when it fell due.
    slot->loading = false;
    slot->loaded = ready;
}

void AdNetworkSim::update_banners() {
    for (Strip& strip : strips_) {
        auto s = strip.slot.lock();
        if (!s) {
            // The game dropped the view (a new one replaced it): its strip goes with it.
            if (strip.object) world_.destroy(*strip.object);
            continue;
        }
        bool drawn = s->shown && s->loaded;
        // Size and position are read only when the strip is made; afterwards it is just switched
        // on and off.
        if (drawn && !strip.object) strip.object.reset(&make_banner_strip(world_, s->size, s->position));
        if (strip.object && strip.object->active_self() != drawn) strip.object->set_active(drawn);
        if (drawn != s->drawn) {
            s->drawn = drawn;
            if (Trace* t = world_.trace())
                t->event("ad_banner", {{"size", size_name(s->size)}, {"visible", drawn}});
        }
    }
    // Removed after the loop, since erasing inside it would disturb the walk; the strip objects
    // were already destroyed above.
    std::erase_if(strips_, [](const Strip& s) { return s.slot.expired(); });
}

void AdNetworkSim::animate(double) {
    const double now = world_.time().unscaled_time();
    if (!settings.manual) {
        std::vector<std::shared_ptr<AdSlot>> due;
        for (auto& w : slots_)
            if (auto s = w.lock(); s && s->loading && now + Time::kEpsilon >= s->due) due.push_back(s);
        for (auto& s : due)
            resolve(*s,
                    roll(s->network == "PlacementNetwork" ? settings.placement_fill : settings.request_fill));
    }
    std::erase_if(slots_, [](const std::weak_ptr<AdSlot>& w) { return w.expired(); });
    update_banners();

    if (overlay_.slot && overlay_.video && !settings.manual) {
        overlay_.remaining -= world_.time().unscaled_delta_time();
        // The tolerance ends the video on the intended frame even if repeated subtraction leaves a
        // tiny remainder.
        if (overlay_.remaining <= Time::kEpsilon) {
            overlay_.remaining = 0;
            end_overlay(true);
        } else if (overlay_.countdown) {
            // Rounds up, so 4.2 s shows 5; the small subtraction keeps a remainder just over 3
            // from showing 4.
            overlay_.countdown->set_text(
                fmt::format("Reward in {}", int(std::ceil(overlay_.remaining - 1e-9))));
        }
    }
    // Runs last, so results from this frame's loads and overlay reach their handlers in the same
    // frame.
    deliver();
}

// ----- AdNetworkSettings -----

void AdNetworkSettings::describe(TypeBuilder<AdNetworkSettings>& t) {
    t.field("load_delay", &AdNetworkSettings::load_delay, at_least(0))
        .about("unscaled seconds from an ad load to its result");
    t.field("request_fill", &AdNetworkSettings::request_fill, between(0, 1))
        .about("chance that a request network load fills, 0 to 1");
    t.field("placement_fill", &AdNetworkSettings::placement_fill, between(0, 1))
        .about("chance that a placement network load fills, 0 to 1");
    t.field("video_seconds", &AdNetworkSettings::video_seconds, at_least(0))
        .about("how long a simulated video plays before it finishes");
    t.field("placement_retry_seconds", &AdNetworkSettings::placement_retry_seconds, at_least(0))
        .about("an unfilled placement loads again after this many seconds");
    t.field("placements", &AdNetworkSettings::placements, non_empty())
        .about("the placement network's placements; the first is the default");
    t.field("reward_type", &AdNetworkSettings::reward_type)
        .about("the reward a finished rewarded video gives");
    t.field("reward_amount", &AdNetworkSettings::reward_amount).about("how much of it");
}

void AdNetworkSettings::on_created() {
    AdSimSettings& s = AdNetworkSim::of(world()).settings;
    // The assignment below copies every shared setting, so manual is saved and put back: a scene's
    // settings must not switch off manual control chosen beforehand.
    const bool manual = s.manual;
    s = *this;
    s.manual = manual;
}

}  // namespace si
