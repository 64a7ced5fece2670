#pragma once
// RequestNetwork, our simulated ad network SDK that fills every format through an ad request:
// interstitials, banner views and one rewarded-video instance.
//
//   request_network::initialize(app_id);
//   auto request = request_network::AdRequest::Builder().add_extra("npa", "1").build();
//   auto ad = std::make_shared<request_network::Interstitial>(unit_id);
//   ad->load(request);            // fills (or not) after the simulated delay
//   if (ad->is_loaded()) ad->show();
//
// Nothing here talks to a server: AdNetworkSim (kits/ads/ad_network_sim.h) decides when a load
// completes and whether it fills, draws the ads as UI overlays, and delivers every event on the
// main loop, in its animation step. Every request, with its extras, goes to the trace.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace si {
class World;
struct AdSlot;
}  // namespace si

namespace si::request_network {

// Initializes the SDK. As with a real network, a load before it is refused: the ad stays empty
// (the rewarded video reports a failed load). The application id is configuration, not a
// secret, but it is not written anywhere.
void initialize(std::string app_id);
bool is_initialized();

// What an ad request carries: key/value extras (consent flags and the like), in the order added.
class AdRequest {
public:
    class Builder {
    public:
        Builder& add_extra(std::string key, std::string value) {
            extras_.emplace_back(std::move(key), std::move(value));
            return *this;
        }
        AdRequest build() const { return AdRequest(extras_); }

    private:
        std::vector<std::pair<std::string, std::string>> extras_;
    };

    AdRequest() = default;
    const std::vector<std::pair<std::string, std::string>>& extras() const { return extras_; }
    // "key=value" pairs joined with "&" ("npa=1"); empty without extras.
    std::string extras_text() const;

private:
    explicit AdRequest(std::vector<std::pair<std::string, std::string>> extras)
        : extras_(std::move(extras)) {}
    std::vector<std::pair<std::string, std::string>> extras_;
};

// A full-screen ad. One load fills it once; showing it uses the ad up.
class Interstitial {
public:
    explicit Interstitial(std::string ad_unit_id);
    ~Interstitial();
    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;

    void load(const AdRequest& request);
    bool is_loaded() const;
    bool show();  // false when nothing went up (not loaded, or another ad on screen)

private:
    World* world_;
    std::string unit_;
    std::shared_ptr<AdSlot> slot_;
};

enum class AdSize { Banner, MediumRectangle };  // the standard strip; the 300 x 250 box
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner at a fixed place on the screen. It is drawn while shown and holding a filled ad; a
// load replaces the ad it holds when the new one arrives.
class BannerView {
public:
    BannerView(std::string ad_unit_id, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void load(const AdRequest& request);
    void show();
    void hide();

    // Not part of the network's interface; for the simulation and tests.
    bool shown() const;
    bool has_ad() const;

private:
    World* world_;
    std::string unit_;
    std::shared_ptr<AdSlot> slot_;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// Subscribers of one SDK event, called in the order they subscribed.
template <typename... A>
class AdEvent {
public:
    using Handler = std::function<void(A...)>;
    int subscribe(Handler h) {
        handlers_.push_back({++last_id_, std::move(h)});
        return last_id_;
    }
    void unsubscribe(int id) {
        std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
    }
    size_t subscriber_count() const { return handlers_.size(); }
    void fire(const A&... args) const {
        auto copy = handlers_;  // a handler may subscribe or unsubscribe
        for (auto& [id, h] : copy) h(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int last_id_ = 0;
};

// The SDK's single rewarded-video instance (one per run): instance().
class RewardedVideo {
public:
    static RewardedVideo& instance();

    void load(const AdRequest& request, const std::string& ad_unit_id);
    bool is_loaded() const;
    bool show();  // false when nothing went up (not loaded, or another ad on screen)

    AdEvent<> on_loaded;
    AdEvent<std::string> on_failed_to_load;  // the network's message
    AdEvent<> on_opening;
    AdEvent<> on_started;
    AdEvent<Reward> on_rewarded;
    AdEvent<> on_closed;
    AdEvent<> on_left_application;

    explicit RewardedVideo(World& world);
    ~RewardedVideo();
    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;

private:
    World& world_;
    std::shared_ptr<AdSlot> slot_;
};

}  // namespace si::request_network
