/*
 * Steps a clip's time while listing the events it crosses, and writes sampled curves onto scene
 * objects. advance splits a step into passes that end at the clip's edges, has collect gather the
 * events of each stretch, and lets the wrap mode decide what happens at an edge. apply looks up
 * each curve's target on first use, samples the curve and writes by target kind; a curve that
 * fails is logged once and then skipped. The two halves share no state: apply is simply given a
 * time.
 */
#include "engine/animation/clip_playback.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animated_property_sink.h"
#include "engine/core/log.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/world.h"

namespace si {

namespace {

// Times within this of each other are the same time: frame times add up with rounding.
constexpr double kClipTimeSlack = 1e-7;
// A very short looping clip under a long frame stops coming round after this many passes.
constexpr int kMaxPassesPerStep = 1000;

// Events in the stretch from `from` to `to` (to >= from when forward), in the order of travel.
void collect(const AnimationClip& clip, double from, double to, int dir, bool include_from,
             std::vector<const AnimationEvent*>& out) {
    const auto& events = clip.events();
    if (events.empty()) return;
    // out may already hold events from earlier passes of the same step, so only the part added
    // here may be sorted.
    size_t first = out.size();
    for (const AnimationEvent& e : events) {
        bool in;
        // The start is open and the end closed, so an event on the border of two stretches fires
        // once: going 0.2 to 0.5 and then 0.5 to 0.8, an event at 0.5 belongs to the first.
        // Forwards, matches keep the order of clip.events(), so that list has to be sorted by
        // time.
        if (dir > 0)
            in = (include_from ? e.time >= from - kClipTimeSlack : e.time > from + kClipTimeSlack) &&
                 e.time <= to + kClipTimeSlack;
        else
            in = (include_from ? e.time <= from + kClipTimeSlack : e.time < from - kClipTimeSlack) &&
                 e.time >= to - kClipTimeSlack;
        if (in) out.push_back(&e);
    }
    // Backwards: later times first; events at one time keep the order they were given in.
    if (dir < 0)
        std::stable_sort(out.begin() + first, out.end(),
                         [](const AnimationEvent* a, const AnimationEvent* b) { return a->time > b->time; });
}

}  // namespace

void ClipPlayback::restart() {
    time = 0;
    backwards = false;
    include_start = true;
    pending_start = false;
    travelled = 0;
}

bool ClipPlayback::advance(const AnimationClip& clip, WrapMode wrap, double delta,
                           std::vector<const AnimationEvent*>& passed) {
    const double length = clip.length();
    // Returning before pending_start is read keeps a requested start waiting through frames that
    // do not move.
    if (delta == 0 || !std::isfinite(delta)) return false;
    int dir = delta > 0 ? 1 : -1;
    if (backwards) dir = -dir;
    // A Once clip of length 2 resting at 2 and asked to start again jumps to 0 here and fires its
    // events at 0. Anywhere but at the end it is heading for, the clip carries on from where it
    // is.
    if (pending_start) {
        pending_start = false;
        if (dir > 0 && time >= length - kClipTimeSlack) {
            time = 0;
            include_start = true;
        } else if (dir < 0 && time <= kClipTimeSlack) {
            time = length;
            include_start = true;
        }
    }
    double remaining = std::fabs(delta);
    // The whole step counts, even the part a stopped clip cannot use, so normalized_travel keeps
    // growing past 1 after a Once clip has ended.
    travelled += remaining;

    if (length <= kClipTimeSlack) {
        // Nothing to travel: a pass is only its start.
        if (include_start) collect(clip, 0, 0, 1, true, passed);
        include_start = false;
        time = 0;
        return wrap == WrapMode::Once;
    }

    // Looping with length 1, time 0.9 and delta 0.3: the first pass takes events after 0.9 up to 1
    // and leaves 0.2, time goes to 0, and the second pass takes events from 0 up to 0.2 inclusive.
    for (int pass = 0; pass < kMaxPassesPerStep; ++pass) {
        const double edge = dir > 0 ? length : 0;
        const double to_edge = std::fabs(edge - time);
        // A step that stops within the slack of the edge counts as reaching it, so rounding does
        // not put off the end to the next frame.
        if (remaining + kClipTimeSlack < to_edge) {
            double to = time + dir * remaining;
            collect(clip, time, to, dir, include_start, passed);
            include_start = false;
            time = to;
            return false;
        }
        collect(clip, time, edge, dir, include_start, passed);
        include_start = false;
        // The slack lets to_edge be slightly larger than remaining, hence the floor at zero.
        remaining = std::max(0.0, remaining - to_edge);
        time = edge;
        switch (wrap) {
            case WrapMode::Default:
            case WrapMode::Once:
                return true;
            case WrapMode::ClampForever:
                // Later steps in the same direction start on the edge with include_start off, so
                // they find an empty stretch and do not repeat the end's events.
                return false;
            case WrapMode::Loop:
                // Round to the other end; that end is a new start, so its events come next.
                time = dir > 0 ? 0 : length;
                include_start = true;
                break;
            case WrapMode::PingPong:
                // Turning on the spot: the end's events were taken on the way in.
                backwards = !backwards;
                dir = -dir;
                break;
        }
        // A loop that lands exactly on its end has already moved to the other end here; the events
        // there wait for the next step, which include_start makes take them.
        if (remaining <= kClipTimeSlack) return false;
    }
    return false;
}

double ClipPlayback::normalized_travel(const AnimationClip* clip) const {
    // A state without a clip counts seconds, as if its clip were one second long.
    double length = clip ? clip->length() : 1.0;
    // Without a length there is nothing to divide by, so any movement counts as one finished pass
    // plus the seconds moved: 0.5 gives 1.5.
    if (length <= kClipTimeSlack) return travelled > 0 ? 1.0 + travelled : 0.0;
    return travelled / length;
}

// ----- writing sampled values -----

namespace {

// Curve values are only booleans, numbers or arrays of numbers, so reading them into a field has
// no object references to resolve.
struct NoContext : LoadContext {
    explicit NoContext(World& w) : world(w) {}
    SceneObject* resolve_object(std::string_view) override { return nullptr; }
    AssetStore& assets() override { return world.assets(); }
    World& world;
};

// The value's shape must suit the field's reader. A boolean curve turns true only above 0.5, and
// dimensions must not exceed the four sampled floats.
Value field_value(const AnimationCurve& c, const std::array<float, 4>& v) {
    if (c.boolean) return Value(v[0] > 0.5f);
    if (c.dimensions == 1) return Value(double(v[0]));
    Value::Array a;
    for (int d = 0; d < c.dimensions; ++d) a.emplace_back(double(v[d]));
    return Value(std::move(a));
}

}  // namespace

void ClipBinding::fault(const AnimationClip& clip, const AnimationCurve& curve, Target& t, Component& owner,
                        const std::string& what) {
    // apply skips dead targets, which is what limits the log to one line per curve until targets_
    // is rebuilt.
    t.dead = true;
    log_warning("{} on \"{}\": clip \"{}\": curve {}: {}", owner.type().name, owner.object().path(),
                clip.name(), curve.label(), what);
}

bool ClipBinding::resolve(const AnimationClip& clip, const AnimationCurve& curve, Target& t,
                          Component& owner) {
    SceneObject& root = owner.object();
    SceneObject* obj = curve.path.empty() ? &root : root.find_child(curve.path);
    if (!obj) {
        fault(clip, curve, t, owner, fmt::format("no child \"{}\" below \"{}\"", curve.path, root.path()));
        return false;
    }
    t.object.reset(obj);
    // A lost target comes through here again, so pointers into the old component are dropped
    // before the new lookup.
    t.component.reset();
    t.sink = nullptr;
    t.field = nullptr;
    if (curve.target == CurveTarget::Material) {
        // The first component that implements the sink wins, whatever its type.
        for (auto& c : obj->components())
            if (auto* sink = dynamic_cast<AnimatedPropertySink*>(c.get())) {
                t.component.reset(c.get());
                t.sink = sink;
                break;
            }
        if (!t.sink) {
            fault(clip, curve, t, owner,
                  fmt::format("\"{}\" has no component that takes material values", obj->path()));
            return false;
        }
    } else if (curve.target == CurveTarget::Field) {
        for (auto& c : obj->components())
            if (c->type().name == curve.component) {
                t.component.reset(c.get());
                break;
            }
        if (!t.component) {
            fault(clip, curve, t, owner,
                  fmt::format("\"{}\" has no {} component", obj->path(), curve.component));
            return false;
        }
        t.field = t.component->type().field(curve.name);
        if (!t.field) {
            fault(clip, curve, t, owner, fmt::format("{} has no field \"{}\"", curve.component, curve.name));
            return false;
        }
    }
    t.resolved = true;
    return true;
}

void ClipBinding::apply(const AnimationClip& clip, double time, Component& owner) {
    // Another clip or a different number of curves discards all lookups, dead marks included.
    // targets_ must match the curves index for index.
    if (bound_to_ != &clip || targets_.size() != clip.curves().size()) {
        bound_to_ = &clip;
        targets_.assign(clip.curves().size(), Target{});
    }
    Ref<Component> alive(&owner);
    for (size_t i = 0; i < clip.curves().size(); ++i) {
        const AnimationCurve& curve = clip.curves()[i];
        Target& t = targets_[i];
        if (t.dead) continue;
        // A target that went away (destroyed child or component) is looked up again.
        bool lost =
            t.resolved &&
            (!t.object ||
             ((curve.target == CurveTarget::Material || curve.target == CurveTarget::Field) && !t.component));
        // A lost target that cannot be found again goes dead too, so a child that returns later is
        // not picked up.
        if ((!t.resolved || lost) && !resolve(clip, curve, t, owner)) continue;
        auto v = curve.evaluate(time);
        SceneObject& obj = *t.object;
        switch (curve.target) {
            case CurveTarget::Position:
                obj.transform().set_local_position(Vec3(v[0], v[1], v[2]));
                break;
            case CurveTarget::Rotation:
                obj.transform().set_local_euler_angles(Vec3(v[0], v[1], v[2]));
                break;
            case CurveTarget::Scale:
                obj.transform().set_local_scale(Vec3(v[0], v[1], v[2]));
                break;
            case CurveTarget::Active:
                // Switching runs lifecycle calls, which may take the owner (and this binding) away.
                obj.set_active(v[0] > 0.5f);
                // Nothing of this binding, t and targets_ included, may be touched once the owner
                // is gone.
                if (!alive) return;
                break;
            case CurveTarget::Material: {
                bool taken = curve.dimensions == 1
                                 ? t.sink->set_animated_float(curve.name, v[0])
                                 : t.sink->set_animated_color(curve.name, Color{v[0], v[1], v[2], v[3]});
                if (!taken)
                    fault(clip, curve, t, owner,
                          fmt::format("{} on \"{}\" has no material value \"{}\"", t.component->type().name,
                                      obj.path(), curve.name));
                break;
            }
            case CurveTarget::Field: {
                NoContext ctx(owner.world());
                void* self = t.component->type().cast_to_self(t.component.get());
                if (auto err = t.field->read(self, field_value(curve, v), ctx); !err.empty())
                    fault(clip, curve, t, owner,
                          fmt::format("field \"{}\" refused the value: {}", curve.name, err));
                break;
            }
        }
    }
}

}  // namespace si
