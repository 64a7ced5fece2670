#pragma once
// Lets buttons and animation events in scene data ask for adverts by ad-scene number.

#include "engine/scene/fields.h"

namespace game {

class AdsCall : public si::Component {
public:
    static constexpr const char* kTypeName = "AdsCall";
    static void describe(si::TypeBuilder<AdsCall>& t);

    void Addscall(int ad);
    void AddsBanner(int ad);
    void BigBannerCall(int ad);
};

}  // namespace game
