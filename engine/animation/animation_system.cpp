#include "engine/animation/animation_system.h"

#include <algorithm>

namespace si {

void AnimatedComponent::on_enabled() {
    world().system<AnimationSystem>().add(*this);
}

void AnimatedComponent::on_disabled() {
    if (auto* s = world().system_if_present<AnimationSystem>()) s->remove(*this);
}

void AnimationSystem::add(AnimatedComponent& c) {
    for (auto& m : members_)
        if (m.get() == &c) return;
    members_.emplace_back(&c);
}

void AnimationSystem::remove(AnimatedComponent& c) {
    // Emptied, not erased: the step may be walking the list right now.
    for (auto& m : members_)
        if (m.get() == &c) m.reset();
}

void AnimationSystem::animate(double dt) {
    const double unscaled = world_.time().unscaled_delta_time();
    // Components enabled during the step join from the next frame on.
    const size_t n = members_.size();
    for (size_t i = 0; i < n; ++i) {
        AnimatedComponent* c = members_[i].get();
        if (!c || !c->active_and_enabled()) continue;
        c->animate(dt, unscaled);
    }
    std::erase_if(members_, [](const Ref<AnimatedComponent>& m) { return !m; });
}

}  // namespace si
