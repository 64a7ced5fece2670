#pragma once
// The simulation behind both ad network SDKs (kits/ads/request_network.h and
// placement_network.h): one per run, created on first use.
//
// Loads complete after load_delay seconds of unscaled time (ads keep loading while the game is
// paused) and fill with the chance given by the fill setting; every event and result callback is
// delivered on the main loop, in this system's animation step, never inside the call that caused
// it. On screen an interstitial is a card with a close button, a banner a strip at its position
// and a video a card that counts down and then finishes (its close button skips it). They are UI
// objects under canvases of their own, drawn above the game and kept across scene loads.
//
// Tests decide instead of the clock and the dice: with `manual` set, loads wait for
// complete_loads(), videos for finish_video() or close_overlay().
//
// Trace events: "ad_request" {network, format, extras}, "ad_load" {network, format, placement,
// filled}, "ad_show" {network, format, placement}, "ad_end" {network, format, placement, result},
// "ad_banner" {size, visible}.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/fields.h"
#include "engine/scene/world.h"
#include "kits/ads/request_network.h"

namespace si {

class Text;

enum class AdFormat { Interstitial, Banner, RewardedVideo, Placement };
SI_ENUM_NAMES(AdFormat, "interstitial", "banner", "rewarded_video", "placement")

// One ad that can be loaded: an interstitial, a banner view, the rewarded video or a placement.
// The SDK object owns it; the simulation only holds it weakly, so an ad the game dropped is
// forgotten with its pending load and its strip.
struct AdSlot {
    std::string network;  // "RequestNetwork" or "PlacementNetwork"
    AdFormat format = AdFormat::Interstitial;
    std::string placement;  // placements only
    bool loaded = false;
    bool loading = false;
    double due = 0;  // unscaled time at which a pending load completes (unless manual)
    // Banners.
    request_network::AdSize size = request_network::AdSize::Banner;
    request_network::AdPosition position = request_network::AdPosition::Top;
    bool shown = false;
    bool drawn = false;
};

struct AdSimSettings {
    double load_delay = 1.0;    // unscaled seconds from a load to its result
    float request_fill = 1.0f;  // chance that a RequestNetwork load fills, 0 to 1
    float placement_fill = 1.0f;
    double video_seconds = 5.0;
    double placement_retry_seconds = 30.0;  // an unfilled placement loads again after this
    std::vector<std::string> placements{"video", "rewardedVideo"};  // the first is the default
    std::string reward_type = "Level";
    double reward_amount = 1;
    bool manual = false;
};

class AdNetworkSim : public WorldSystem {
public:
    explicit AdNetworkSim(World& world);
    ~AdNetworkSim() override;
    static AdNetworkSim& of(World& world) { return world.system<AdNetworkSim>(); }

    AdSimSettings settings;

    // ----- used by the SDKs -----
    std::shared_ptr<AdSlot> make_slot(std::string network, AdFormat format);
    void load(const std::shared_ptr<AdSlot>& slot, std::string_view extras);
    // Puts a full-screen ad up; false (and nothing shown) while another is on screen. on_end
    // runs on the main loop with true when the ad ran to its end (a card closed, a video watched).
    bool open_full_screen(const std::shared_ptr<AdSlot>& slot, bool video, std::function<void(bool)> on_end);
    // Draws the banner's strip while it is shown and filled, until the view is dropped.
    void watch_banner(const std::shared_ptr<AdSlot>& slot);
    void post(std::function<void()> event);

    bool request_initialized = false;
    bool placement_initialized = false;
    bool placement_test_mode = false;
    request_network::RewardedVideo& rewarded();
    // The placement's slot; nullptr for a name the game does not have.
    std::shared_ptr<AdSlot> placement(std::string_view name);
    const std::string& default_placement() const;
    void start_placements();
    void reload_placement(AdSlot& slot, double delay);

    // ----- test control -----
    int pending_loads(AdFormat format) const;
    // Completes every pending load of the format now, filled or not; events follow on the next
    // animation step.
    void complete_loads(AdFormat format, bool fill);
    void set_placement_ready(std::string_view placement, bool ready);
    bool overlay_open() const { return bool(overlay_.slot); }
    const AdSlot* overlay_slot() const { return overlay_.slot.get(); }
    SceneObject* overlay_object() const { return overlay_.root.get(); }
    void close_overlay();  // the close button: ends a card, skips a video
    void finish_video();   // the video's countdown ran out

    struct ShowRecord {
        std::string network;
        AdFormat format;
        std::string placement;
    };
    const std::vector<ShowRecord>& shows() const { return shows_; }
    struct RequestRecord {
        std::string network;
        AdFormat format;
        std::string extras;
    };
    const std::vector<RequestRecord>& requests() const { return requests_; }

    void animate(double dt) override;

private:
    struct Overlay {
        std::shared_ptr<AdSlot> slot;
        bool video = false;
        double remaining = 0;
        std::function<void(bool)> on_end;
        ObjectRef root;
        Ref<Text> countdown;
    };
    void resolve(AdSlot& slot, bool fill);
    bool roll(float fill);
    void end_overlay(bool completed);
    void update_banners();
    void deliver();

    struct Strip {
        std::weak_ptr<AdSlot> slot;
        ObjectRef object;
    };

    World& world_;
    Random rng_{0xAD5EED};
    std::vector<Strip> strips_;
    std::vector<std::weak_ptr<AdSlot>> slots_;
    std::map<std::string, std::shared_ptr<AdSlot>, std::less<>> placements_;
    std::unique_ptr<request_network::RewardedVideo> rewarded_;
    Overlay overlay_;
    std::vector<std::function<void()>> posted_;
    std::vector<ShowRecord> shows_;
    std::vector<RequestRecord> requests_;
};

// Scene data's knobs for the simulation (the fields of AdSimSettings but `manual`, which only a
// test sets); copied into the run's AdNetworkSim when created.
class AdNetworkSettings : public Component, public AdSimSettings {
public:
    static constexpr const char* kTypeName = "AdNetworkSettings";

    static void describe(TypeBuilder<AdNetworkSettings>& t);
    void on_created() override;
};

}  // namespace si
