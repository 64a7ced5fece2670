#pragma once
// How the simulated ads look on screen: UI objects under canvases of their own, above the game's,
// kept across scene loads. Built from code, not from templates, so that the SDKs need no content.

#include <functional>
#include <string>

#include "engine/scene/world.h"
#include "kits/ads/request_network.h"

namespace si {

class Text;

inline constexpr int kAdOverlaySortOrder = 1000;  // above every canvas of the game
inline constexpr int kAdBannerSortOrder = 900;

// A full-screen card, "AdOverlay": a backdrop that swallows presses, the card "AdOverlay/Card"
// with a title, and its close button "AdOverlay/Card/Close". A video card also shows its
// countdown in "AdOverlay/Card/Countdown", returned through *countdown.
SceneObject& make_ad_card(World& world, const std::string& title, bool video, std::function<void()> on_close,
                          Ref<Text>* countdown);

// A banner strip "AdBanner_<position>" of the size at the position.
SceneObject& make_banner_strip(World& world, request_network::AdSize size,
                               request_network::AdPosition position);

}  // namespace si
