/*
 * Records what a frame draws and hands it to the backend. Components are kept in plain pointer
 * lists, so each must be removed before it is destroyed. render() takes the environment and
 * lights, then runs the enabled cameras by depth through their before-render calls, culling and
 * post-processing. Passes are appended to building_ in the order they are to be drawn, including
 * those made by calls to render_camera() or blit() between frames, which go out with the next
 * submit.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace si {

namespace {

// The six planes of a view, from its clip matrix; a point p is inside when dot(n, p) + d >= 0
// for every plane.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        // glm indexes a matrix by column first, so a row is gathered from one element of each
        // column.
        auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        // A clip-space point is inside when -w <= x <= w, and likewise for y and z; x + w >= 0
        // becomes the plane r3 + r0. The planes are not normalised, so only the sign of a result
        // has meaning, not its size.
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    // For each plane only the corner furthest along the normal is tested: if that one is outside,
    // the whole box is. A box beyond a corner of the view can still pass, which costs a needless
    // draw but never drops a visible one.
    bool intersects(const Bounds& b) const {
        for (const Vec4& p : planes) {
            Vec3 n(p);
            Vec3 far_corner(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y,
                            n.z >= 0 ? b.max.z : b.min.z);
            if (dot(n, far_corner) + p.w < 0) return false;
        }
        return true;
    }
};

// How far a point lies from a box: 0 inside it.
float distance_to(const Bounds& b, Vec3 p) {
    // The clamp finds the box's nearest point: for a box from 0 to 1 on each axis, (4, 0.5, 0.5)
    // clamps to (1, 0.5, 0.5), a distance of 3.
    return glm::length(glm::clamp(p, b.min, b.max) - p);
}

template <typename T>
void add_once(std::vector<T*>& list, T& item) {
    // A renderer listed twice would be drawn twice.
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <typename T>
void remove(std::vector<T*>& list, T& item) {
    std::erase(list, &item);
}

// Separates a camera object's drawing components from its effects: render_with_effects() offers
// the picture to every other enabled component.
bool is_render_component(Component* c) {
    return dynamic_cast<Camera*>(c) || dynamic_cast<Renderer*>(c) || dynamic_cast<Light*>(c) ||
           dynamic_cast<Environment*>(c);
}

}  // namespace

RenderSystem::RenderSystem(World& world) : world_(world) {
    auto copy = std::make_shared<Material>(Shader::find_known("Hidden/BlitCopy"));
    copy->name = "Blit Copy";
    copy_material_ = std::move(copy);
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::add_camera(Camera& c) {
    add_once(cameras_, c);
}
void RenderSystem::remove_camera(Camera& c) {
    remove(cameras_, c);
}
void RenderSystem::add_renderer(Renderer& r) {
    add_once(renderers_, r);
}
void RenderSystem::remove_renderer(Renderer& r) {
    remove(renderers_, r);
    // Reads the renderer's object, so the call must come while that object still exists.
    if (r.object().is_static()) ++static_removals_;
}
void RenderSystem::add_light(Light& l) {
    add_once(lights_, l);
}
void RenderSystem::remove_light(Light& l) {
    remove(lights_, l);
}
void RenderSystem::add_environment(Environment& e) {
    add_once(environments_, e);
}
void RenderSystem::remove_environment(Environment& e) {
    remove(environments_, e);
}

std::vector<Camera*> RenderSystem::cameras() const {
    std::vector<Camera*> out;
    for (Camera* c : cameras_)
        if (c->active_and_enabled()) out.push_back(c);
    // Lower depth renders first; cameras of equal depth keep the order they were added in.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void RenderSystem::animate(double dt) {
    // Copy: a particle system's object may be switched off by nothing here, but keep the loop safe.
    std::vector<Renderer*> list = renderers_;
    for (Renderer* r : list)
        if (auto* ps = dynamic_cast<ParticleSystem*>(r)) ps->simulate(float(dt));
}

void RenderSystem::render_camera(Camera& camera, const Shader* replacement, const std::string& tag,
                                 bool on_demand, RenderTexture* target) {
    CameraPass pass;
    pass.camera = Ref<Camera>(&camera);
    pass.camera_id = camera.id();
    pass.camera_name = camera.object().name();
    pass.view = camera.view();
    pass.target = target;
    pass.replacement = replacement;
    pass.replacement_tag = tag;
    pass.on_demand = on_demand;
    if (target) target->note_written();

    // Projection times view takes world points to clip space, so the planes come out in world
    // space.
    Frustum frustum(pass.view.projection * pass.view.view);
    for (Renderer* r : renderers_) {
        if (!r->active_and_enabled()) continue;
        SceneObject& o = r->object();
        if (!pass.view.culling_mask.contains(o.layer())) continue;
        std::shared_ptr<const Material> material = r->drawn_material();
        const Shader* shader = material->shader();
        if (replacement) {
            // With a tag, an object is drawn only if its own shader has a value for it that the
            // replacement also carries. With an empty tag everything is drawn with the
            // replacement. Either way the item keeps its own material and render queue.
            if (!tag.empty()) {
                std::string_view value = shader ? shader->tag(tag) : std::string_view();
                if (value.empty() || !replacement->has_tag(tag, value)) continue;
            }
            shader = replacement;
        }
        const int pieces = r->piece_count();
        for (int piece = 0; piece < pieces; ++piece) {
            // A piece with empty bounds cannot be placed, so it skips the frustum test and counts
            // as distance 0.
            Bounds b = r->piece_bounds(piece);
            if (!b.empty() && !frustum.intersects(b)) continue;
            const float distance =
                pass.view.orthographic || b.empty() ? 0.0f : distance_to(b, pass.view.position);
            // Zero or less means no limit. Orthographic views measure every distance as 0, so the
            // limit never applies to them.
            if (r->draw_distance > 0 && distance > r->draw_distance) continue;
            DrawItem item;
            item.object = ObjectRef(&o);
            item.model = o.transform().local_to_world();
            item.material = material;
            item.shader = shader;
            item.render_queue = material->render_queue();
            if (!r->build_piece_seen_from(piece, distance, item)) continue;
            pass.items.push_back(std::move(item));
        }
    }
    // Stable, so items of equal queue stay in the order the renderers were added, and pieces in
    // their own order.
    std::stable_sort(pass.items.begin(), pass.items.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.render_queue < b.render_queue; });
    building_.passes.emplace_back(std::move(pass));
}

void RenderSystem::blit(const RenderTexture* source, RenderTexture* destination, const Material* material) {
    BlitPass pass;
    pass.source = source;
    pass.destination = destination;
    // Copied, so setting _MainTex below leaves the caller's material alone, and later changes to
    // that material do not reach the recorded pass.
    pass.material = material ? *material : *copy_material_;
    if (source) pass.material.set_texture("_MainTex", source);
    if (destination) destination->note_written();
    building_.passes.emplace_back(std::move(pass));
}

// Renders a camera through a chain of pooled textures, each effect reading the current picture and
// writing a fresh one. If A writes, B does not and C does, C reads A's result, and C's is copied
// to the camera's target.
void RenderSystem::render_with_effects(Camera& camera) {
    // Held as Refs in a separate list because the calls below may add, remove or destroy
    // components; each is checked again before use.
    std::vector<Ref<Component>> components;
    for (auto& c : camera.object().components()) components.emplace_back(c.get());
    for (auto& c : components)
        if (c && c->active_and_enabled()) c->on_before_render(camera);

    // Gathered after the before-render calls, so an effect switched on or off by one of them is
    // treated accordingly.
    std::vector<Ref<Component>> effects;
    for (auto& c : components)
        if (c && c->active_and_enabled() && !is_render_component(c.get())) effects.push_back(c);
    if (!camera.active_and_enabled()) return;  // a before-render call switched it off
    RenderTexture* final_target = camera.target_texture;
    if (effects.empty()) {
        render_camera(camera, nullptr, {}, false, final_target);
        return;
    }

    const int w = camera.pixel_width(), h = camera.pixel_height();
    RenderTexture* source = pool_.get(w, h, 24, RenderTextureFormat::ARGB32);
    // An index, since effects may append passes and the vector may then move its elements.
    size_t pass_index = building_.passes.size();
    render_camera(camera, nullptr, {}, false, source);
    RenderTexture* current = source;
    bool drawn = false;
    for (auto& c : effects) {
        if (!c || !c->active_and_enabled()) continue;
        RenderTexture* destination = pool_.get(w, h, 24, RenderTextureFormat::ARGB32);
        // The count shows whether the effect wrote anything; if not, its texture goes back to the
        // pool and the next effect reads the same picture.
        uint64_t before = destination->write_count();
        c->on_post_process(*current, *destination);
        if (destination->write_count() != before) {
            pool_.release(current);
            current = destination;
            drawn = true;
        } else {
            pool_.release(destination);
        }
    }
    if (!drawn) {
        // Nothing post-processed: the camera draws straight into its target after all.
        if (auto* pass = std::get_if<CameraPass>(&building_.passes[pass_index])) pass->target = final_target;
        // render_camera() marked only the pooled texture as written, so the real target is marked
        // here.
        if (final_target) final_target->note_written();
        pool_.release(source);
        return;
    }
    blit(current, final_target, copy_material_.get());
    pool_.release(current);
}

void RenderSystem::render() {
    // Only the lights are cleared: passes already recorded since the last submit stay, ahead of
    // this frame's cameras.
    building_.lights.clear();
    building_.environment = EnvironmentState();
    for (Environment* e : environments_)
        if (e->active_and_enabled()) {
            // The first enabled environment in the order added wins; with none, the defaults set
            // above remain.
            building_.environment = *e;
            break;
        }
    building_.time = world_.time().unscaled_time();
    for (Light* l : lights_) {
        if (!l->active_and_enabled()) continue;
        LightState s;
        s.object = ObjectRef(&l->object());
        s.type = int(l->light_type);
        s.position = l->transform().position();
        s.direction = l->transform().forward();
        s.color = l->color;
        s.intensity = l->intensity;
        s.range = l->range;
        s.spot_angle = l->spot_angle;
        building_.lights.push_back(s);
    }
    // One camera's callbacks may disable or destroy another, so Refs are kept and each is checked
    // again just before its turn.
    std::vector<Ref<Camera>> cams;
    for (Camera* c : cameras()) cams.emplace_back(c);
    for (auto& c : cams)
        if (c && c->active_and_enabled()) render_with_effects(*c);
    building_.frame = world_.time().frame();
    building_.static_removals = static_removals_;
    backend_->submit(building_);
    // Moved only after submit(), which reads it; a moved-from frame has no dependable contents,
    // hence the fresh one.
    last_ = std::move(building_);
    building_ = RenderFrame();
}

void RenderSystem::end_of_frame() {
    pool_.end_frame();
}

// Records into the current world's render system, so the pass joins whichever frame that world is
// building.
void blit(const RenderTexture* source, RenderTexture* destination, const Material* material) {
    World::current().system<RenderSystem>().blit(source, destination, material);
}

void register_render_types() {
    auto& r = TypeRegistry::global();
    r.add<Camera>();
    r.add<Renderer>();
    r.add<MeshRenderer>();
    r.add<LineRenderer>();
    r.add<TextMesh>();
    r.add<ParticleSystem>();
    r.add<Light>();
    r.add<Environment>();
}

}  // namespace si
