#pragma once
// What the OpenGL back end keeps from frame to frame: the programs of the materials' shaders (and
// their leaner copies), GL copies of meshes, images, code-made pixels and render textures, the
// scratch images a camera or a GUI material draws into, and the renderer's own small textures.
// Kept by what they copy (shader, mesh, texture id, file, camera id); what no frame used for a
// while goes.

#include <epoxy/gl.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/desktop/gl_program.h"
#include "engine/render/texture.h"

namespace si {
class Shader;
class Mesh;
}  // namespace si

namespace si::desktop {

class GlResourceCache {
public:
    struct Target {
        GLuint fbo = 0;
        GLuint color = 0;
        GLuint depth = 0;  // renderbuffer, or the depth texture of a Depth-format target
        int width = 0;
        int height = 0;
        int depth_bits = 0;
        RenderTextureFormat format = RenderTextureFormat::ARGB32;
        int64_t last_used = 0;
        bool temporary = false;
    };
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLuint cbo = 0;  // vertex colours, when the mesh has them
        GLsizei index_count = 0;
    };
    // Parts of a lit shader a draw can go without (a leaner copy of the program is built for it).
    enum Skip : unsigned { kSkipSpotLight = 1, kSkipOtherLights = 2, kSkipHighlight = 4, kSkipTexture = 8 };
    struct ProgramEntry {
        std::unique_ptr<GlProgram> program;  // null: the error program draws instead
        bool lit = false;
        bool instanced = false;  // reads a per-copy model matrix (a_instance0..3)
        unsigned skippable = 0;  // the Skip flags its source offers
        std::string vertex_source, fragment_source, name;
        std::map<unsigned, std::unique_ptr<GlProgram>>
            lean;  // by Skip flags; null: failed, the full one draws
    };
    // What a scratch image is for; with its owner (a camera's id, a GUI image's slot) its key.
    enum class ScratchUse { DepthNormals, GuiMaterial };

    explicit GlResourceCache(std::filesystem::path assets_dir);
    ~GlResourceCache();
    GlResourceCache(const GlResourceCache&) = delete;
    GlResourceCache& operator=(const GlResourceCache&) = delete;

    // The renderer's own programs and textures; false with a reason when one cannot be made.
    bool init(std::string* error);
    // The frame that now uses what it asks for (what it did not use ages).
    void begin_frame(int64_t frame) { frame_ = frame; }
    // Frees what no frame used for long enough, and meshes that are gone.
    void evict_unused();

    // The program of a material's shader, built on first use (a shader that is missing or fails
    // to build draws with the error program, with one log line).
    ProgramEntry& entry(const Shader* shader);
    const GlProgram* program(const Shader* shader);
    // The entry's program without the parts `skips` names that its source lets go.
    const GlProgram& lean_program(ProgramEntry& e, unsigned skips);
    const GlProgram& error_program() const { return *error_program_; }
    const GlProgram& sky_program() const { return *sky_program_; }
    const GlProgram& shadow_program() const { return *shadow_program_; }

    const GpuMesh& gpu_mesh(const std::shared_ptr<const Mesh>& mesh);

    // The GL texture of an image file (0 when it cannot be read; one warning), with its size.
    GLuint image_texture(const std::filesystem::path& file, int* width, int* height);
    // Any engine texture; white for none or one that cannot be read.
    GLuint texture_of(const Texture* texture);
    Target& target_for(const RenderTexture& texture);
    // A colour image with depth of that size, kept for its use and owner.
    Target& scratch_target(ScratchUse use, uint64_t owner, int width, int height);
    // The colour texture of a scratch image made earlier, or 0.
    GLuint scratch_texture(ScratchUse use, uint64_t owner) const;

    GLuint white() const { return white_; }
    GLuint black() const { return black_; }
    GLuint particle() const { return particle_; }    // a soft round spot
    GLuint far_depth() const { return far_depth_; }  // depth-normals: facing the camera, at the far plane

private:
    std::unique_ptr<GlProgram> load_program(const std::string& vertex_file, const std::string& fragment_file,
                                            const std::string& name, std::string* error) const;
    void make_target(Target& t, int width, int height, int depth_bits, RenderTextureFormat format);
    static void free_target(Target& t);

    std::filesystem::path assets_dir_;
    int64_t frame_ = 0;
    std::unordered_map<const Shader*, ProgramEntry> programs_;
    std::unique_ptr<GlProgram> error_program_, sky_program_, shadow_program_;
    std::unordered_map<uint64_t, GLuint> pixel_images_;  // images made by code, by texture id
    std::unordered_map<uint64_t, Target> targets_;       // by render texture id
    std::map<std::pair<ScratchUse, uint64_t>, Target> scratch_;
    std::map<std::string, GLuint> images_;  // by file path; 0 for a file that failed
    std::map<std::string, std::pair<int, int>> image_sizes_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    GLuint white_ = 0, black_ = 0, particle_ = 0, far_depth_ = 0;
};

}  // namespace si::desktop
