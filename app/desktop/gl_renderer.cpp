#include "app/desktop/gl_renderer.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <optional>
#include <sstream>

#include "app/desktop/fonts.h"
#include "app/desktop/glsl_variant.h"
#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/pixel_texture.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/scene_object.h"

namespace si::desktop {

namespace {

static_assert(sizeof(Vertex) == 8 * sizeof(float), "the mesh upload expects position, normal, uv packed");

// Streamed geometry (lines, particles, text, full-screen quads): position, normal, uv, colour.
constexpr int kStreamFloats = 12;

// Frames a texture nobody drew or read is kept before its GL copy goes.
constexpr int64_t kTemporaryKeepFrames = 120;
constexpr int64_t kKeepFrames = 3600;

// What a shader source tests to leave out the parts a draw does not need.
constexpr std::string_view kNoSpotLight = "SI_NO_SPOT_LIGHT";
constexpr std::string_view kNoOtherLights = "SI_NO_OTHER_LIGHTS";

// The viewport's pixel span along one side, rounded the way the camera model rounds it.
std::pair<int, int> span(float start, float length, int size) {
    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    float a = clamp01(start), b = clamp01(start + length);
    int from = int(std::lround(a * float(size)));
    int to = int(std::lround(b * float(size)));
    return {from, std::max(1, to - from)};
}

void push_vertex(std::vector<float>& out, Vec3 p, Vec3 n, Vec2 uv, Color c) {
    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
}

void push_quad(std::vector<float>& out, Vec3 bl, Vec3 br, Vec3 tr, Vec3 tl, Vec3 n, Vec2 uv_min, Vec2 uv_max,
               Color c) {
    push_vertex(out, bl, n, uv_min, c);
    push_vertex(out, br, n, {uv_max.x, uv_min.y}, c);
    push_vertex(out, tr, n, uv_max, c);
    push_vertex(out, bl, n, uv_min, c);
    push_vertex(out, tr, n, uv_max, c);
    push_vertex(out, tl, n, {uv_min.x, uv_max.y}, c);
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

GLuint make_texture(int width, int height, const unsigned char* rgba, bool repeat, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

GLuint solid_texture(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    const unsigned char px[4] = {r, g, b, a};
    return make_texture(1, 1, px, true, false);
}

// The default look of a particle with no texture: a soft round spot.
GLuint particle_texture() {
    constexpr int n = 32;
    std::vector<unsigned char> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            unsigned char* p = &px[size_t(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = (unsigned char)std::lround(255.0f * a * a);
        }
    return make_texture(n, n, px.data(), false, true);
}

bool is_emission(std::string_view name) {
    return name == "_EmissionColor" || name == "_Emission";
}

Color default_color(std::string_view name) {
    if (name == "_Color") return Color::white;
    if (name == "_TintColor") return {0.5f, 0.5f, 0.5f, 0.5f};
    return Color::clear;
}

float luminance(Vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

}  // namespace

GlRenderer::GlRenderer(std::filesystem::path assets_dir, const FontSet* fonts)
    : assets_dir_(std::move(assets_dir)), fonts_(fonts) {}

GlRenderer::~GlRenderer() {
    for (auto& [id, t] : targets_) free_target(t);
    for (auto& [key, t] : scratch_) free_target(t);
    for (auto& [file, tex] : images_)
        if (tex) glDeleteTextures(1, &tex);
    for (auto& [id, tex] : pixel_images_) glDeleteTextures(1, &tex);
    for (auto& [mesh, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        if (m.cbo) glDeleteBuffers(1, &m.cbo);
    }
    if (shadow_.fbo) glDeleteFramebuffers(1, &shadow_.fbo);
    if (shadow_.depth) glDeleteTextures(1, &shadow_.depth);
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
    GLuint textures[] = {white_, black_, particle_, far_depth_};
    glDeleteTextures(4, textures);
    glDeleteVertexArrays(1, &stream_vao_);
    glDeleteBuffers(1, &stream_vbo_);
    glDeleteVertexArrays(1, &quad_vao_);
    glDeleteBuffers(1, &quad_vbo_);
}

std::unique_ptr<GlProgram> GlRenderer::load_program(const std::string& vertex_file,
                                                    const std::string& fragment_file, const std::string& name,
                                                    std::string* error) const {
    auto vs = read_file(assets_dir_ / vertex_file);
    if (!vs) {
        *error = (assets_dir_ / vertex_file).string() + ": cannot read the shader file";
        return nullptr;
    }
    auto fs = read_file(assets_dir_ / fragment_file);
    if (!fs) {
        *error = (assets_dir_ / fragment_file).string() + ": cannot read the shader file";
        return nullptr;
    }
    return GlProgram::build(*vs, *fs, name, error);
}

bool GlRenderer::init(std::string* error) {
    if (epoxy_gl_version() < 33) {
        *error = "OpenGL 3.3 is needed, the driver gives " + std::to_string(epoxy_gl_version() / 10) + "." +
                 std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    error_program_ = load_program("shaders/gl/Error.vert", "shaders/gl/Error.frag", "gl/Error", error);
    if (!error_program_) return false;
    sky_program_ = load_program("shaders/gl/Sky.vert", "shaders/gl/Sky.frag", "gl/Sky", error);
    if (!sky_program_) return false;
    shadow_program_ =
        load_program("shaders/gl/ShadowDepth.vert", "shaders/gl/ShadowDepth.frag", "gl/ShadowDepth", error);
    if (!shadow_program_) return false;
    glGenBuffers(1, &instance_vbo_);

    white_ = solid_texture(255, 255, 255, 255);
    black_ = solid_texture(0, 0, 0, 0);
    far_depth_ = solid_texture(128, 128, 255, 255);  // facing the camera, at the far plane
    particle_ = particle_texture();

    auto stream_layout = [] {
        const GLsizei stride = kStreamFloats * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)(8 * sizeof(float)));
    };
    glGenVertexArrays(1, &stream_vao_);
    glGenBuffers(1, &stream_vbo_);
    glBindVertexArray(stream_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, stream_vbo_);
    stream_layout();

    std::vector<float> quad;
    push_quad(quad, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -1}, {0, 0}, {1, 1}, Color::white);
    glGenVertexArrays(1, &quad_vao_);
    glGenBuffers(1, &quad_vbo_);
    glBindVertexArray(quad_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quad.size() * sizeof(float)), quad.data(), GL_STATIC_DRAW);
    stream_layout();
    glBindVertexArray(0);
    initialised_ = true;
    return true;
}

void GlRenderer::set_screen_size(int width, int height) {
    screen_width_ = std::max(1, width);
    screen_height_ = std::max(1, height);
}

void GlRenderer::clear_screen() {
    stats_ = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen_width_, screen_height_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ----- programs -----

GlRenderer::ProgramEntry& GlRenderer::entry(const Shader* shader) {
    auto it = programs_.find(shader);
    if (it != programs_.end()) return it->second;
    ProgramEntry e;
    if (!shader) {
        log_warning("a material without a shader draws in the error colour");
    } else if (!shader->is_supported()) {
        log_warning("shader \"{}\" is not supported here; it draws in the error colour", shader->name());
    } else {
        std::string error;
        auto vs = read_file(assets_dir_ / shader->vertex_file());
        auto fs = read_file(assets_dir_ / shader->fragment_file());
        if (!vs || !fs)
            error = (assets_dir_ / (vs ? shader->fragment_file() : shader->vertex_file())).string() +
                    ": cannot read the shader file";
        else
            e.program = GlProgram::build(*vs, *fs, shader->name(), &error);
        if (!e.program) {
            log_error("shader \"{}\" draws in the error colour: {}", shader->name(), error);
        } else {
            if (fs->find(kNoSpotLight) != std::string::npos) e.skippable |= kSkipSpotLight;
            if (fs->find(kNoOtherLights) != std::string::npos) e.skippable |= kSkipOtherLights;
            if (e.skippable) e.vertex_source = std::move(*vs), e.fragment_source = std::move(*fs);
            e.name = shader->name();
        }
    }
    e.lit = e.program && e.program->reads("u_light_color");
    e.instanced = e.program && glGetAttribLocation(e.program->id(), "a_instance0") >= 0;
    return programs_.emplace(shader, std::move(e)).first->second;
}

const GlProgram& GlRenderer::lean_program(ProgramEntry& e, unsigned skips) {
    skips &= e.skippable;
    if (!e.program) return *error_program_;
    if (skips == 0) return *e.program;
    auto it = e.lean.find(skips);
    if (it == e.lean.end()) {
        std::vector<std::string_view> defines;
        if (skips & kSkipSpotLight) defines.push_back(kNoSpotLight);
        if (skips & kSkipOtherLights) defines.push_back(kNoOtherLights);
        std::string error;
        auto lean = GlProgram::build(with_defines(e.vertex_source, defines), with_defines(e.fragment_source, defines),
                                     e.name, &error);
        if (!lean) log_error("shader \"{}\": its leaner copy does not build, the full one draws: {}", e.name, error);
        it = e.lean.emplace(skips, std::move(lean)).first;
    }
    return it->second ? *it->second : *e.program;
}

const GlProgram* GlRenderer::program(const Shader* shader) {
    const ProgramEntry& e = entry(shader);
    return e.program ? e.program.get() : error_program_.get();
}

// ----- textures and targets -----

void GlRenderer::make_target(Target& t, int width, int height, int depth_bits, RenderTextureFormat format) {
    free_target(t);
    t.width = std::max(1, width);
    t.height = std::max(1, height);
    t.depth_bits = depth_bits;
    t.format = format;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (format == RenderTextureFormat::Depth) {
        // The picture is the depth itself.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, t.width, t.height, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.color, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    } else {
        GLint internal = GL_RGBA8;
        GLenum type = GL_UNSIGNED_BYTE;
        if (format == RenderTextureFormat::ARGBHalf) internal = GL_RGBA16F, type = GL_HALF_FLOAT;
        if (format == RenderTextureFormat::RGB565) internal = GL_RGB8;
        if (format == RenderTextureFormat::R8) internal = GL_R8;
        glTexImage2D(GL_TEXTURE_2D, 0, internal, t.width, t.height, 0, GL_RGBA, type, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        if (depth_bits > 0) {
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            GLenum depth_format = depth_bits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
            glRenderbufferStorage(GL_RENDERBUFFER, depth_format, t.width, t.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        }
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        log_error("render target {}x{} ({} depth bits) is incomplete (GL status 0x{:x})", t.width, t.height,
                  depth_bits, unsigned(status));
    // A new texture reads as transparent black until something draws into it.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, t.width, t.height);
    glClearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::free_target(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.color = t.depth = 0;
}

GlRenderer::Target& GlRenderer::target_for(const RenderTexture& texture) {
    Target& t = targets_[texture.id()];
    if (!t.fbo || t.width != texture.width() || t.height != texture.height() ||
        t.depth_bits != texture.depth() || t.format != texture.format()) {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        make_target(t, texture.width(), texture.height(), texture.depth(), texture.format());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    t.last_used = frame_;
    t.temporary = texture.is_temporary();
    return t;
}

GlRenderer::Target& GlRenderer::scratch_target(const std::string& key, int width, int height) {
    Target& t = scratch_[key];
    if (!t.fbo || t.width != width || t.height != height)
        make_target(t, width, height, 24, RenderTextureFormat::ARGB32);
    t.last_used = frame_;
    t.temporary = true;
    return t;
}

GLuint GlRenderer::image_texture(const std::filesystem::path& file, int* width, int* height) {
    std::string key = file.string();
    auto it = images_.find(key);
    if (it == images_.end()) {
        stbi_set_flip_vertically_on_load(1);  // GL's rows go bottom up, as the engine's uv do
        int w = 0, h = 0, channels = 0;
        unsigned char* px = stbi_load(key.c_str(), &w, &h, &channels, 4);
        GLuint tex = 0;
        if (!px) {
            log_warning("image {} cannot be read ({}); it draws white", key, stbi_failure_reason());
        } else {
            tex = make_texture(w, h, px, true, true);
            stbi_image_free(px);
        }
        it = images_.emplace(key, tex).first;
        image_sizes_[key] = {w, h};
    }
    if (width) *width = image_sizes_[key].first;
    if (height) *height = image_sizes_[key].second;
    return it->second;
}

GLuint GlRenderer::render_texture(const RenderTexture& texture) {
    return target_for(texture).color;
}

GLuint GlRenderer::texture_of(const Texture* texture) {
    if (!texture) return white_;
    if (auto* rt = dynamic_cast<const RenderTexture*>(texture)) return target_for(*rt).color;
    if (auto* pixels = dynamic_cast<const PixelTexture*>(texture)) {
        GLuint& t = pixel_images_[pixels->id()];
        if (!t)
            t = make_texture(pixels->width(), pixels->height(), pixels->rgba().data(), false, false);
        return t;
    }
    if (auto* image = dynamic_cast<const Texture2D*>(texture)) {
        std::filesystem::path file = image->file();
        if (file.is_relative()) file = assets_dir_ / file;
        GLuint t = image_texture(file, nullptr, nullptr);
        return t ? t : white_;
    }
    return white_;
}

const GlRenderer::GpuMesh& GlRenderer::gpu_mesh(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& m = meshes_[mesh.get()];
    if (m.vao && m.source.lock() == mesh && m.index_count == GLsizei(mesh->indices.size())) return m;
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
    }
    m.source = mesh;
    m.index_count = GLsizei(mesh->indices.size());
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->vertices.size() * sizeof(Vertex)), mesh->vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    if (mesh->colors.size() == mesh->vertices.size() && !mesh->colors.empty()) {
        if (!m.cbo) glGenBuffers(1, &m.cbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.cbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->colors.size() * sizeof(Color)), mesh->colors.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
    } else {
        glDisableVertexAttribArray(3);
    }
    return m;
}

void GlRenderer::bind_output(const RenderTexture* texture, int* width, int* height) {
    if (texture) {
        Target& t = target_for(*texture);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        *width = t.width;
        *height = t.height;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        *width = screen_width_;
        *height = screen_height_;
    }
}

void GlRenderer::evict_unused() {
    for (auto it = targets_.begin(); it != targets_.end();) {
        int64_t idle = frame_ - it->second.last_used;
        if (idle > (it->second.temporary ? kTemporaryKeepFrames : kKeepFrames)) {
            free_target(it->second);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = scratch_.begin(); it != scratch_.end();) {
        if (frame_ - it->second.last_used > kTemporaryKeepFrames) {
            free_target(it->second);
            it = scratch_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            if (it->second.cbo) glDeleteBuffers(1, &it->second.cbo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// ----- the frame -----

GlRenderer::Lighting GlRenderer::lighting_of(const std::vector<LightState>& lights) const {
    Lighting l;
    l.ambient_sky = Vec3(environment_.ambient_sky.r, environment_.ambient_sky.g, environment_.ambient_sky.b);
    l.ambient_ground =
        Vec3(environment_.ambient_ground.r, environment_.ambient_ground.g, environment_.ambient_ground.b);
    l.ambient = (l.ambient_sky + l.ambient_ground) * 0.5f;
    int main = -1;
    float best = -1;
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightState& s = lights[i];
        float strength = s.intensity * luminance(Vec3(s.color.r, s.color.g, s.color.b));
        if (s.type == int(LightType::Directional) && strength > best) best = strength, main = int(i);
    }
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightState& s = lights[i];
        Vec3 color = Vec3(s.color.r, s.color.g, s.color.b) * s.intensity;
        Vec3 dir = glm::length(s.direction) > 1e-6f ? glm::normalize(s.direction) : Vec3(0, 0, 1);
        if (int(i) == main) {
            l.main_direction = -dir;
            l.main_color = color;
            continue;
        }
        if (s.type == int(LightType::Spot) && !l.has_spot) {
            l.has_spot = true;
            l.spot = {s.position, dir, color, s.range, s.spot_angle};
            continue;
        }
        l.extra.push_back({s.type, s.position, dir, color, s.range, s.spot_angle});
    }
    return l;
}

void GlRenderer::submit(const RenderFrame& frame) {
    if (!initialised_) return;
    frame_ = frame.frame;
    time_ = frame.time;
    environment_ = frame.environment;
    globals_.clear();
    Lighting lighting = lighting_of(frame.lights);
    frame_lighting_ = lighting;
    shadow_.valid = false;
    // One shadow map a frame, around the first camera that draws the scene to the screen.
    if (environment_.shadow_strength > 0 && luminance(lighting.main_color) > 0)
        for (const auto& pass : frame.passes)
            if (auto* camera = std::get_if<CameraPass>(&pass);
                camera && !camera->target && !camera->replacement && !camera->view.orthographic) {
                draw_shadow_map(*camera, lighting);
                break;
            }
    for (const auto& pass : frame.passes) {
        if (auto* camera = std::get_if<CameraPass>(&pass)) {
            draw_camera(*camera, lighting);
            ++stats_.camera_passes;
        } else if (auto* blit = std::get_if<BlitPass>(&pass)) {
            draw_blit(*blit);
            ++stats_.blits;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen_width_, screen_height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUseProgram(0);
    glBindVertexArray(0);
    evict_unused();
}

void GlRenderer::set_blend(Blend blend, bool depth_write) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(depth_write ? GL_TRUE : GL_FALSE);
    switch (blend) {
        case Blend::Opaque:
            glDisable(GL_BLEND);
            break;
        case Blend::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            break;
    }
}

void GlRenderer::set_view_uniforms(const GlProgram& p, const View& view, const Mat4& model) {
    if (GLint l = p.location("u_model"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(model));
    if (GLint l = p.location("u_view"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(view.view));
    if (GLint l = p.location("u_projection"); l >= 0)
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(view.projection));
    if (GLint l = p.location("u_view_dir"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(view.forward));
    if (GLint l = p.location("u_camera_position"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(view.position));
    if (GLint l = p.location("u_far_clip"); l >= 0) glUniform1f(l, view.far_clip);
    if (GLint l = p.location("u_texel"); l >= 0)
        glUniform2f(l, 1.0f / float(view.viewport_width), 1.0f / float(view.viewport_height));
}

void GlRenderer::set_light_uniforms(const GlProgram& p, Vec3 direction, Vec3 color, Vec3 ambient) {
    if (GLint l = p.location("u_light_dir"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(direction));
    if (GLint l = p.location("u_light_color"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(color));
    if (GLint l = p.location("u_ambient"); l >= 0) glUniform3fv(l, 1, glm::value_ptr(ambient));
}

int GlRenderer::bind_material(const GlProgram& p, const Material& material, const DrawItem* item,
                              bool emission) {
    int unit = 0;
    for (const GlProgram::Uniform& u : p.uniforms()) {
        if (u.name.empty() || u.name[0] != '_') continue;
        switch (u.type) {
            case GL_FLOAT_VEC4:
            case GL_FLOAT_VEC3: {
                Color c = material.has_color(u.name) ? material.get_color(u.name) : default_color(u.name);
                if (!emission && is_emission(u.name)) c = Color::clear;
                if (item && u.name == "_Color" &&
                    (item->kind == DrawKind::Line || item->kind == DrawKind::Text))
                    c = Color{c.r * item->color.r, c.g * item->color.g, c.b * item->color.b,
                              c.a * item->color.a};
                if (u.type == GL_FLOAT_VEC4)
                    glUniform4f(u.location, c.r, c.g, c.b, c.a);
                else
                    glUniform3f(u.location, c.r, c.g, c.b);
                break;
            }
            case GL_FLOAT: {
                float f = material.get_float(u.name);
                if (!emission && u.name == "_Illum") f = 0;
                glUniform1f(u.location, f);
                break;
            }
            case GL_SAMPLER_2D: {
                GLuint tex = 0;
                if (item && item->kind == DrawKind::Text && u.name == "_MainTex") {
                    tex = FontSet::atlas_texture();
                } else if (material.has_texture(u.name)) {
                    tex = texture_of(material.get_texture(u.name));
                } else if (auto g = globals_.find(u.name); g != globals_.end()) {
                    tex = g->second;
                } else if (u.name == "_CameraDepthNormalsTexture") {
                    tex = far_depth_;
                } else if (u.name == "_Silhouette" || u.name == "_Occluder") {
                    tex = black_;
                } else if (item && item->kind == DrawKind::Particles && u.name == "_MainTex") {
                    tex = particle_;
                } else {
                    tex = white_;
                }
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, tex ? tex : white_);
                glUniform1i(u.location, unit);
                ++unit;
                break;
            }
            default:
                break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
    return unit;
}

void GlRenderer::draw_stream(const std::vector<float>& vertices, GLenum mode) {
    if (vertices.empty()) return;
    glBindVertexArray(stream_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, stream_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    GLsizei count = GLsizei(vertices.size() / kStreamFloats);
    glDrawArrays(mode, 0, count);
    ++stats_.draw_calls;
    stats_.triangles += count / 3;
}

void GlRenderer::draw_fullscreen_quad() {
    glBindVertexArray(quad_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.draw_calls;
    stats_.triangles += 2;
}

void GlRenderer::draw_camera(const CameraPass& pass, const Lighting& lighting) {
    const CameraView& cv = pass.view;
    View view;
    view.view = cv.view;
    view.projection = cv.projection;
    view.position = cv.position;
    view.forward = glm::normalize(cv.rotation * Vec3(0, 0, 1));
    view.right = glm::normalize(cv.rotation * Vec3(1, 0, 0));
    view.up = glm::normalize(cv.rotation * Vec3(0, 1, 0));
    view.far_clip = cv.far_clip;
    view.replacement = pass.replacement != nullptr;

    int width = 0, height = 0;
    bind_output(pass.target, &width, &height);
    auto [vx, vw] = span(cv.rect.x, cv.rect.z, width);
    auto [vy, vh] = span(cv.rect.y, cv.rect.w, height);
    view.viewport_width = vw;
    view.viewport_height = vh;

    if (has_mode(cv.depth_texture_mode, DepthTextureMode::DepthNormals) && !pass.replacement) {
        draw_depth_normals(pass, view, vw, vh);
        bind_output(pass.target, &width, &height);
    }

    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    switch (cv.clear_flags) {
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);
            draw_sky(view);
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(cv.background.r, cv.background.g, cv.background.b, cv.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    for (const auto& group : group_copies(pass, view)) {
        if (group.size() == 1)
            draw_item(*group.front(), view, lighting);
        else
            draw_copies(group, view, lighting);
    }
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::draw_depth_normals(const CameraPass& pass, const View& view, int width, int height) {
    Target& t = scratch_target("depth-normals:" + pass.camera_name, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GlProgram* p = program(Shader::find_known("Hidden/Camera-DepthNormalTexture"));
    glUseProgram(p->id());
    set_blend(Blend::Opaque, true);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    for (const DrawItem& item : pass.items) {
        if (item.kind != DrawKind::Mesh || !item.mesh || item.render_queue >= 2500) continue;
        set_view_uniforms(*p, view, item.model);
        const GpuMesh& m = gpu_mesh(item.mesh);
        glBindVertexArray(m.vao);  // gpu_mesh binds it only when it uploads
        glDrawElements(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr);
        ++stats_.draw_calls;
        stats_.triangles += m.index_count / 3;
    }
    glDisable(GL_CULL_FACE);
    globals_["_CameraDepthNormalsTexture"] = t.color;
}

void GlRenderer::draw_sky(const View& view) {
    glUseProgram(sky_program_->id());
    Mat4 inverse = glm::inverse(view.projection * view.view);
    if (GLint l = sky_program_->location("u_inverse_view_projection"); l >= 0)
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(inverse));
    if (GLint l = sky_program_->location("u_camera_position"); l >= 0)
        glUniform3fv(l, 1, glm::value_ptr(view.position));
    set_scene_uniforms(*sky_program_, frame_lighting_, false);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    draw_fullscreen_quad();
    glDepthMask(GL_TRUE);
}

void GlRenderer::draw_item(const DrawItem& item, const View& view, const Lighting& lighting) {
    static const Material kDefaultMaterial;
    const Material& material = item.material ? *item.material : kDefaultMaterial;
    const Shader* shader = item.shader;
    // Glyphs need a shader that takes coverage from the atlas; outside replacement passes a text
    // with some other material is drawn as GUI/Text in its colour.
    if (item.kind == DrawKind::Text && !view.replacement && (!shader || shader->name() != "GUI/Text"))
        shader = Shader::find_known("GUI/Text");
    ProgramEntry& e = entry(shader);
    // The lights are chosen before the program: a draw that no other light reaches, in a frame
    // without a spot light, takes a leaner copy of it.
    const bool mesh = item.kind == DrawKind::Mesh && item.mesh && !item.mesh->indices.empty();
    OtherLights others;
    if (mesh && e.lit && !view.replacement)
        others = choose_other_lights(item.mesh->bounds().transformed(item.model), lighting);
    unsigned skips = 0;
    if (!lighting.has_spot || view.replacement) skips |= kSkipSpotLight;
    if (mesh && others.count == 0) skips |= kSkipOtherLights;
    const GlProgram& p = lean_program(e, skips);

    Blend blend = Blend::Opaque;
    if (shader && shader->name() == "Particles/Additive")
        blend = Blend::Additive;
    else if (shader && (shader->tag("RenderType") == "Transparent" || item.render_queue >= 2500))
        blend = Blend::Alpha;
    if (item.kind == DrawKind::Text && blend == Blend::Opaque && !view.replacement) blend = Blend::Alpha;
    set_blend(blend, blend == Blend::Opaque);
    if (item.kind == DrawKind::Mesh) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
    } else {
        glDisable(GL_CULL_FACE);
    }

    glUseProgram(p.id());
    const bool world_space = item.kind == DrawKind::Line || item.kind == DrawKind::Particles;
    set_view_uniforms(p, view, world_space ? Mat4(1.0f) : item.model);
    set_light_uniforms(p, lighting.main_direction, lighting.main_color, lighting.ambient);
    set_spot_uniforms(p, lighting.has_spot && !view.replacement ? &lighting.spot : nullptr);
    set_scene_uniforms(p, lighting, !view.replacement);
    bind_material(p, material, &item, true);
    ++stats_.items;

    switch (item.kind) {
        case DrawKind::Mesh: {
            if (!mesh) break;
            if (e.lit) set_other_lights(p, others);
            const GpuMesh& m = gpu_mesh(item.mesh);
            glBindVertexArray(m.vao);
            glVertexAttrib4f(3, 1, 1, 1, 1);
            reset_instance_matrix();
            glDrawElements(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr);
            ++stats_.draw_calls;
            stats_.triangles += m.index_count / 3;
            break;
        }
        case DrawKind::Line:
            scratch_vertices_.clear();
            build_line(item, view, item.color, scratch_vertices_);
            draw_stream(scratch_vertices_, GL_TRIANGLES);
            break;
        case DrawKind::Particles:
            scratch_vertices_.clear();
            build_particles(item, view, scratch_vertices_);
            draw_stream(scratch_vertices_, GL_TRIANGLES);
            break;
        case DrawKind::Text:
            scratch_vertices_.clear();
            if (build_text(item, scratch_vertices_)) draw_stream(scratch_vertices_, GL_TRIANGLES);
            break;
    }
}

void GlRenderer::build_line(const DrawItem& item, const View& view, Color color,
                            std::vector<float>& out) const {
    const auto& pts = item.points;
    if (pts.size() < 2) return;
    const float half = item.width * 0.5f;
    std::vector<Vec3> side(pts.size());
    std::vector<Vec3> facing(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec3 a = pts[i > 0 ? i - 1 : i], b = pts[i + 1 < pts.size() ? i + 1 : i];
        Vec3 tangent = b - a;
        if (glm::length(tangent) < 1e-6f) tangent = Vec3(1, 0, 0);
        Vec3 to_camera = view.position - pts[i];
        if (glm::length(to_camera) < 1e-6f) to_camera = -view.forward;
        Vec3 s = glm::cross(glm::normalize(tangent), glm::normalize(to_camera));
        if (glm::length(s) < 1e-6f) s = view.up;
        side[i] = glm::normalize(s) * half;
        facing[i] = glm::normalize(to_camera);
    }
    float total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
    float along = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        float next = along + glm::length(pts[i + 1] - pts[i]);
        float u0 = total > 0 ? along / total : 0, u1 = total > 0 ? next / total : 1;
        Vec3 bl = pts[i] - side[i], tl = pts[i] + side[i];
        Vec3 br = pts[i + 1] - side[i + 1], tr = pts[i + 1] + side[i + 1];
        push_vertex(out, bl, facing[i], {u0, 0}, color);
        push_vertex(out, br, facing[i + 1], {u1, 0}, color);
        push_vertex(out, tr, facing[i + 1], {u1, 1}, color);
        push_vertex(out, bl, facing[i], {u0, 0}, color);
        push_vertex(out, tr, facing[i + 1], {u1, 1}, color);
        push_vertex(out, tl, facing[i], {u0, 1}, color);
        along = next;
    }
}

void GlRenderer::build_particles(const DrawItem& item, const View& view, std::vector<float>& out) const {
    std::vector<size_t> order(item.particles.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Back to front, so blended particles cover each other the right way.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return glm::dot(item.particles[a].position - view.position, view.forward) >
               glm::dot(item.particles[b].position - view.position, view.forward);
    });
    const Vec3 normal = -view.forward;
    for (size_t i : order) {
        const ParticleDraw& p = item.particles[i];
        Vec3 r = view.right * (p.size * 0.5f), u = view.up * (p.size * 0.5f);
        push_quad(out, p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, normal,
                  {0, 0}, {1, 1}, p.color);
    }
}

bool GlRenderer::build_text(const DrawItem& item, std::vector<float>& out) const {
    if (!fonts_ || item.text.empty() || FontSet::atlas_texture() == 0) return false;
    TextMeshAnchor anchor = TextMeshAnchor::UpperLeft;
    TextMeshAlignment alignment = TextMeshAlignment::Left;
    if (SceneObject* o = item.object.get())
        if (const TextMesh* tm = o->get_component<TextMesh>()) anchor = tm->anchor, alignment = tm->alignment;
    ImFont* font = fonts_->font_for(item.font_size > 0 ? float(item.font_size) : 54.0f);
    const float px = font->FontSize;
    const float s = item.character_size / px;  // object units per font pixel
    auto lines = FontSet::layout(font, px, item.text, 0);
    float block_width = 0;
    for (auto& l : lines) block_width = std::max(block_width, l.width);
    const float block_height = float(lines.size()) * px;

    int a = int(anchor);
    float ax = (a % 3 == 0) ? 0.0f : (a % 3 == 1 ? -block_width * 0.5f : -block_width);
    float ay = (a / 3 == 0) ? 0.0f : (a / 3 == 1 ? block_height * 0.5f : block_height);
    const Vec3 normal(0, 0, -1);
    const Color white = Color::white;
    for (size_t li = 0; li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        float x = alignment == TextMeshAlignment::Left
                      ? 0.0f
                      : (alignment == TextMeshAlignment::Center ? (block_width - line.width) * 0.5f
                                                                : block_width - line.width);
        const float top = float(li) * px;
        for (const char* c = line.begin; c < line.end;) {
            unsigned int code = 0;
            int n = ImTextCharFromUtf8(&code, c, line.end);
            c += std::max(n, 1);
            const ImFontGlyph* g = font->FindGlyph(ImWchar(code));
            if (!g) continue;
            if (g->Visible) {
                auto at = [&](float gx, float gy) {
                    return Vec3((ax + x + gx) * s, (ay - top - gy) * s, 0.0f);
                };
                // ImGui's atlas has v going down the glyph; the quad's top takes V0.
                push_quad(out, at(g->X0, g->Y1), at(g->X1, g->Y1), at(g->X1, g->Y0), at(g->X0, g->Y0), normal,
                          {g->U0, g->V1}, {g->U1, g->V0}, white);
            }
            x += g->AdvanceX;
        }
    }
    return !out.empty();
}

void GlRenderer::draw_blit(const BlitPass& pass) {
    int width = 0, height = 0;
    bind_output(pass.destination, &width, &height);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    const Shader* shader =
        pass.material.shader() ? pass.material.shader() : Shader::find_known("Hidden/BlitCopy");
    const GlProgram* p = program(shader);
    glUseProgram(p->id());
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    bind_material(*p, pass.material, nullptr, true);
    if (GLint l = p->location("u_texel"); l >= 0) {
        int sw = pass.source ? pass.source->width() : width,
            sh = pass.source ? pass.source->height() : height;
        glUniform2f(l, 1.0f / float(std::max(sw, 1)), 1.0f / float(std::max(sh, 1)));
    }
    draw_fullscreen_quad();
    glDepthMask(GL_TRUE);
}

GLuint GlRenderer::material_image(const Texture* source, const Material& material, int width, int height,
                                  int slot) {
    if (!initialised_) return 0;
    width = std::clamp(width, 1, RenderTexture::kMaxSize);
    height = std::clamp(height, 1, RenderTexture::kMaxSize);
    Target& t = scratch_target("gui-material:" + std::to_string(slot), width, height);
    Material m = material;
    if (source) m.set_texture("_MainTex", source);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const Shader* shader = m.shader() ? m.shader() : Shader::find_known("Hidden/BlitCopy");
    const GlProgram* p = program(shader);
    glUseProgram(p->id());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Mesh shaders drawn flat: identity matrices put the quad over the whole image.
    View flat;
    flat.viewport_width = width;
    flat.viewport_height = height;
    set_view_uniforms(*p, flat, Mat4(1.0f));
    set_light_uniforms(*p, Vec3(0, 0, -1), Vec3(1.0f), Vec3(0.0f));
    set_spot_uniforms(*p, nullptr);
    Lighting flat_light;
    flat_light.main_direction = Vec3(0, 0, -1);
    flat_light.main_color = Vec3(1.0f);
    set_scene_uniforms(*p, flat_light, false);
    set_other_lights(*p, Bounds(), flat_light);
    reset_instance_matrix();
    bind_material(*p, m, nullptr, true);
    draw_fullscreen_quad();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen_width_, screen_height_);
    glUseProgram(0);
    glBindVertexArray(0);
    return t.color;
}

}  // namespace si::desktop
