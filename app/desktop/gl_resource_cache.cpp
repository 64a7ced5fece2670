/*
 * Builds GL objects on first request and hands back the kept copy afterwards: compiled programs,
 * vertex arrays, textures and framebuffers. init() has to succeed first, because the error program
 * it makes stands in wherever a shader has none of its own. Each lookup finds its entry by key,
 * makes or remakes it when it is missing or no longer matches, and for render and scratch targets
 * stamps it with the current frame number. evict_unused() later compares those stamps with that
 * number, and drops meshes by asking whether their source still exists. The calls need a current
 * GL context, and the ones that create something also change GL bindings.
 */
#include "app/desktop/gl_resource_cache.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/desktop/glsl_variant.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/pixel_texture.h"
#include "engine/render/shader.h"

namespace si::desktop {

namespace {

// gpu_mesh() uploads the vertex array as raw bytes with sizeof(Vertex) as the stride: 3 + 3 + 2
// floats, 32 bytes. An extra member or padding in Vertex stops the build here instead of quietly
// changing the upload.
static_assert(sizeof(Vertex) == 8 * sizeof(float), "the mesh upload expects position, normal, uv packed");

// Frames a texture nobody drew or read is kept before its GL copy goes.
constexpr int64_t kTemporaryKeepFrames = 120;
// Applies to render textures that are not marked temporary. At 60 frames a second it is one
// minute.
constexpr int64_t kKeepFrames = 3600;

// What a shader source tests to leave out the parts a draw does not need.
constexpr std::string_view kNoSpotLight = "SI_NO_SPOT_LIGHT";
// entry() looks for these names in the fragment source and lean_program() defines them, so a
// shader must spell them exactly the same; with another spelling its full program draws, without a
// message.
constexpr std::string_view kNoOtherLights = "SI_NO_OTHER_LIGHTS";
constexpr std::string_view kNoHighlight = "SI_NO_HIGHLIGHT";
constexpr std::string_view kNoTexture = "SI_NO_TEXTURE";

// Gives nullopt only when the file cannot be opened; an empty file comes back as an empty string.
// Binary mode keeps the bytes as they are on disk.
std::optional<std::string> read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Expects width * height * 4 bytes, the first row being the bottom one for GL. The new texture
// stays bound to the active texture unit, and the caller owns the name returned.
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
    // The minifying filter has to agree with the levels present. GL's default filter expects
    // mipmaps, so a texture with only level 0 would be incomplete and could not be sampled
    // properly; that is why the other branch sets GL_LINEAR explicitly.
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

// One texel with repeat wrapping, so every uv reads the same colour.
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
            // Texel centres are mapped to -1..1 on both axes. For x = 15, (15.5 / 32) * 2 - 1 =
            // -0.03125, and the same for y gives a distance of about 0.044 from the centre.
            float dx = (float(x) + 0.5f) / n * 2 - 1, dy = (float(y) + 0.5f) / n * 2 - 1;
            // The clamp cuts off the corners, whose distance is above 1: at x = 0, y = 0 it is
            // about 1.37, so a would be negative and becomes 0.
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            unsigned char* p = &px[size_t(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Squaring makes the edge fade out more gently. Near the centre a is about 0.956,
            // which stores 233; halfway out, a = 0.5 stores 64. The colour stays white throughout,
            // so filtering brings no dark rim in.
            p[3] = (unsigned char)std::lround(255.0f * a * a);
        }
    return make_texture(n, n, px.data(), false, true);
}

}  // namespace

GlResourceCache::GlResourceCache(std::filesystem::path assets_dir) : assets_dir_(std::move(assets_dir)) {}

// The GL context must still be current here. The cache owns all these names, so a texture or
// vertex array handed out earlier is dead afterwards.
GlResourceCache::~GlResourceCache() {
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
    // GL ignores the name 0 when deleting, so this also works after an init() that stopped before
    // the textures were made.
    GLuint textures[] = {white_, black_, particle_, far_depth_};
    glDeleteTextures(4, textures);
}

// Stops at the first program that fails, with the reason in `error`, which must not be null. The
// textures come last, so a failed call leaves their names at 0.
bool GlResourceCache::init(std::string* error) {
    error_program_ = load_program("shaders/gl/Error.vert", "shaders/gl/Error.frag", "gl/Error", error);
    if (!error_program_) return false;
    sky_program_ = load_program("shaders/gl/Sky.vert", "shaders/gl/Sky.frag", "gl/Sky", error);
    if (!sky_program_) return false;
    shadow_program_ =
        load_program("shaders/gl/ShadowDepth.vert", "shaders/gl/ShadowDepth.frag", "gl/ShadowDepth", error);
    if (!shadow_program_) return false;
    white_ = solid_texture(255, 255, 255, 255);
    black_ = solid_texture(0, 0, 0, 0);
    far_depth_ = solid_texture(128, 128, 255, 255);  // facing the camera, at the far plane
    particle_ = particle_texture();
    return true;
}

// Unlike entry(), this logs nothing and keeps nothing: the caller gets the program or null, with
// the reason in `error`.
std::unique_ptr<GlProgram> GlResourceCache::load_program(const std::string& vertex_file,
                                                         const std::string& fragment_file,
                                                         const std::string& name, std::string* error) const {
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

// ----- programs -----

GlResourceCache::ProgramEntry& GlResourceCache::entry(const Shader* shader) {
    // A null shader is a key like any other, and failures are stored too, so each shader is tried
    // and logged once. The reference returned stays good while other shaders are added, since
    // unordered_map does not move its elements.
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
        // When both files are missing, the message names the vertex file.
        if (!vs || !fs)
            error = (assets_dir_ / (vs ? shader->fragment_file() : shader->vertex_file())).string() +
                    ": cannot read the shader file";
        else
            e.program = GlProgram::build(*vs, *fs, shader->name(), &error);
        if (!e.program) {
            log_error("shader \"{}\" draws in the error colour: {}", shader->name(), error);
        } else {
            // This is a plain text search of the fragment source alone; a name that appears only
            // in the vertex source does not count.
            if (fs->find(kNoSpotLight) != std::string::npos) e.skippable |= kSkipSpotLight;
            if (fs->find(kNoOtherLights) != std::string::npos) e.skippable |= kSkipOtherLights;
            if (fs->find(kNoHighlight) != std::string::npos) e.skippable |= kSkipHighlight;
            if (fs->find(kNoTexture) != std::string::npos) e.skippable |= kSkipTexture;
            // The sources are kept only when a leaner copy could be built from them later. They
            // are moved out here, so the searches above must come first.
            if (e.skippable) e.vertex_source = std::move(*vs), e.fragment_source = std::move(*fs);
            e.name = shader->name();
        }
    }
    // Both flags stay false without a program, whose pointer the && guards.
    e.lit = e.program && e.program->reads("u_light_color");
    // GL reports -1 for an attribute the linked program does not actually use, so declaring
    // a_instance0 is not enough to be drawn instanced.
    e.instanced = e.program && glGetAttribLocation(e.program->id(), "a_instance0") >= 0;
    return programs_.emplace(shader, std::move(e)).first->second;
}

// Only the parts this shader offers to drop count towards the key, so different requests can share
// one copy. With skippable = 4, a request of 5 (spot light and highlight) becomes 4, the same copy
// as a request for 4 alone; a request of 1 becomes 0 and gets the full program.
const GlProgram& GlResourceCache::lean_program(ProgramEntry& e, unsigned skips) {
    skips &= e.skippable;
    if (!e.program) return *error_program_;
    if (skips == 0) return *e.program;
    auto it = e.lean.find(skips);
    if (it == e.lean.end()) {
        std::vector<std::string_view> defines;
        if (skips & kSkipSpotLight) defines.push_back(kNoSpotLight);
        if (skips & kSkipOtherLights) defines.push_back(kNoOtherLights);
        if (skips & kSkipHighlight) defines.push_back(kNoHighlight);
        if (skips & kSkipTexture) defines.push_back(kNoTexture);
        std::string error;
        // Both stages get the same defines, so what the vertex stage passes on can keep matching
        // what the fragment stage reads.
        auto lean = GlProgram::build(with_defines(e.vertex_source, defines),
                                     with_defines(e.fragment_source, defines), e.name, &error);
        if (!lean)
            log_error("shader \"{}\": its leaner copy does not build, the full one draws: {}", e.name, error);
        // A failed build is stored as null, which keeps the next draw from compiling and logging
        // it again.
        it = e.lean.emplace(skips, std::move(lean)).first;
    }
    return it->second ? *it->second : *e.program;
}

// Gives the full program, never a leaner copy, and the error program when the shader has none. The
// cache keeps ownership.
const GlProgram* GlResourceCache::program(const Shader* shader) {
    const ProgramEntry& e = entry(shader);
    return e.program ? e.program.get() : error_program_.get();
}

// ----- meshes, textures and targets -----

const GlResourceCache::GpuMesh& GlResourceCache::gpu_mesh(const std::shared_ptr<const Mesh>& mesh) {
    // Creates an empty entry for a mesh not seen before; its zero vao then leads to the upload
    // below.
    GpuMesh& m = meshes_[mesh.get()];
    // The address alone does not identify a mesh, as a new one may be allocated where a destroyed
    // one was. The weak pointer of the old mesh then locks to null, which differs from `mesh`, and
    // the data is uploaded again. A changed index count also forces an upload.
    if (m.vao && m.source.lock() == mesh && m.index_count == GLsizei(mesh->indices.size())) return m;
    // A repeated upload reuses the existing names and only replaces the contents.
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
    }
    m.source = mesh;
    m.index_count = GLsizei(mesh->indices.size());
    // The vertex array must be bound before the rest: it records the attribute layouts and the
    // element buffer binding, which a draw later restores by binding it alone.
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
    // Colours count only when there is one per vertex; a shorter array would let a draw read past
    // its end.
    if (mesh->colors.size() == mesh->vertices.size() && !mesh->colors.empty()) {
        if (!m.cbo) glGenBuffers(1, &m.cbo);
        // glVertexAttribPointer records whichever array buffer is bound at the time, so the colour
        // buffer has to replace the vertex buffer before attribute 3 is described.
        glBindBuffer(GL_ARRAY_BUFFER, m.cbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->colors.size() * sizeof(Color)), mesh->colors.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
    } else {
        // Needed when these names held a coloured mesh before: attribute 3 would otherwise still
        // read the old colours. While disabled it gives the shader GL's current constant value for
        // that attribute.
        glDisableVertexAttribArray(3);
    }
    return m;
}

// Replaces whatever `t` held and leaves the new framebuffer bound. The size is at least 1x1. The
// usage stamp and the temporary mark are left to the callers.
void GlResourceCache::make_target(Target& t, int width, int height, int depth_bits,
                                  RenderTextureFormat format) {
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
        // The depth texture lives in t.color and t.depth stays 0, so texture_of() can hand it out
        // like any colour image and free_target() deletes it once.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.color, 0);
        // With no colour image attached, the framebuffer must not name one to draw to or read
        // from, or GL 3.3 may report it incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    } else {
        // Formats not tested below are stored as RGBA8. RGB565 gets 8 bits per channel, not 5, 6
        // and 5.
        GLint internal = GL_RGBA8;
        GLenum type = GL_UNSIGNED_BYTE;
        if (format == RenderTextureFormat::ARGBHalf) internal = GL_RGBA16F, type = GL_HALF_FLOAT;
        if (format == RenderTextureFormat::RGB565) internal = GL_RGB8;
        if (format == RenderTextureFormat::R8) internal = GL_R8;
        glTexImage2D(GL_TEXTURE_2D, 0, internal, t.width, t.height, 0, GL_RGBA, type, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        // With 0 bits there is no depth buffer, so depth tests have no effect in this target. 1 to
        // 16 bits give a 16-bit buffer and anything above gives 24, even a request for 32.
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
    // glClear obeys the depth mask as it does the scissor box. Had an earlier draw left depth
    // writes off, the new depth buffer would keep undefined contents.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Zeroing the names makes a second call harmless, and a zero fbo tells target_for() and
// scratch_target() to build the target again.
void GlResourceCache::free_target(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.color = t.depth = 0;
}

GlResourceCache::Target& GlResourceCache::target_for(const RenderTexture& texture) {
    // Any difference in size, depth bits or format rebuilds the target, which loses its picture;
    // otherwise the earlier contents are kept for the next reader.
    Target& t = targets_[texture.id()];
    if (!t.fbo || t.width != texture.width() || t.height != texture.height() ||
        t.depth_bits != texture.depth() || t.format != texture.format()) {
        // A render texture may be asked for just to be read, through texture_of(), while another
        // target is being drawn into. make_target() binds its own framebuffer, so the one in use
        // is put back.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        make_target(t, texture.width(), texture.height(), texture.depth(), texture.format());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }
    // Reading and drawing both come through here, so either one keeps the target from being
    // evicted.
    t.last_used = frame_;
    t.temporary = texture.is_temporary();
    return t;
}

GlResourceCache::Target& GlResourceCache::scratch_target(ScratchUse use, uint64_t owner, int width,
                                                         int height) {
    // The framebuffer is left bound only when the target was just built, so a caller must bind
    // t.fbo itself before drawing.
    Target& t = scratch_[{use, owner}];
    if (!t.fbo || t.width != width || t.height != height)
        make_target(t, width, height, 24, RenderTextureFormat::ARGB32);
    t.last_used = frame_;
    t.temporary = true;
    return t;
}

// Does not refresh last_used: reading a scratch image this way does not keep it alive, only asking
// for its target does.
GLuint GlResourceCache::scratch_texture(ScratchUse use, uint64_t owner) const {
    auto it = scratch_.find({use, owner});
    return it == scratch_.end() ? 0 : it->second.color;
}

GLuint GlResourceCache::image_texture(const std::filesystem::path& file, int* width, int* height) {
    std::string key = file.string();
    auto it = images_.find(key);
    if (it == images_.end()) {
        stbi_set_flip_vertically_on_load(1);  // GL's rows go bottom up, as the engine's uv do
        int w = 0, h = 0, channels = 0;
        // The 4 asks for RGBA whatever the file holds, matching what make_texture() expects;
        // `channels` receives the file's own count and is not used.
        unsigned char* px = stbi_load(key.c_str(), &w, &h, &channels, 4);
        GLuint tex = 0;
        if (!px) {
            log_warning("image {} cannot be read ({}); it draws white", key, stbi_failure_reason());
        } else {
            tex = make_texture(w, h, px, true, true);
            stbi_image_free(px);
        }
        // A failed file is stored as texture 0 with size 0x0, so it is neither read nor warned
        // about again.
        it = images_.emplace(key, tex).first;
        image_sizes_[key] = {w, h};
    }
    if (width) *width = image_sizes_[key].first;
    if (height) *height = image_sizes_[key].second;
    return it->second;
}

// The returned name stays owned by the cache. For a render texture this can create a blank target,
// so something not drawn yet reads as cleared instead of failing.
GLuint GlResourceCache::texture_of(const Texture* texture) {
    if (!texture) return white_;
    if (auto* rt = dynamic_cast<const RenderTexture*>(texture)) return target_for(*rt).color;
    if (auto* pixels = dynamic_cast<const PixelTexture*>(texture)) {
        GLuint& t = pixel_images_[pixels->id()];
        // Pixels are uploaded once per texture id. They get clamped edges and no mipmaps, unlike
        // image files, which repeat and have them.
        if (!t) t = make_texture(pixels->width(), pixels->height(), pixels->rgba().data(), false, false);
        return t;
    }
    if (auto* image = dynamic_cast<const Texture2D*>(texture)) {
        std::filesystem::path file = image->file();
        // Relative paths are taken from the content folder; absolute ones are used as they stand.
        if (file.is_relative()) file = assets_dir_ / file;
        GLuint t = image_texture(file, nullptr, nullptr);
        return t ? t : white_;
    }
    return white_;
}

// Targets go by age and meshes by the end of their source; programs and image textures are not
// touched. References to targets or meshes taken earlier may dangle after this call.
void GlResourceCache::evict_unused() {
    for (auto it = targets_.begin(); it != targets_.end();) {
        int64_t idle = frame_ - it->second.last_used;
        // A temporary target last used in frame 100 is still kept in frame 220, when it has been
        // idle for 120, and goes in frame 221.
        if (idle > (it->second.temporary ? kTemporaryKeepFrames : kKeepFrames)) {
            free_target(it->second);
            // erase() returns the next element, so the loop advances only in the other branch.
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
        // A mesh that still exists keeps its buffers however long it goes undrawn.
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

}  // namespace si::desktop
