#pragma once
// Textures: images from the content folder, and render textures that cameras and blits draw into.
// Nothing here holds pixels: the headless model records which pass writes and reads which
// texture, and the GL front end keeps the real images keyed by id().

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/fields.h"

namespace si {

class AssetStore;

// Reading field values inside a content file (a material, a render texture): other content can be
// named, objects cannot.
class ContentContext : public LoadContext {
public:
    explicit ContentContext(AssetStore& store) : store_(store) {}
    SceneObject* resolve_object(std::string_view) override { return nullptr; }
    AssetStore& assets() override { return store_; }

private:
    AssetStore& store_;
};

class Texture {
public:
    Texture();
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    // Unique in the process, never reused: what a backend keys its own copy by.
    uint64_t id() const { return id_; }

protected:
    int width_ = 0;
    int height_ = 0;
    std::string name_;

private:
    uint64_t id_;
};

// An image file of the content folder (PNG gives its size here; other formats read as 0 x 0 until
// a backend loads them).
class Texture2D : public Texture {
public:
    explicit Texture2D(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

    [[nodiscard]] static std::shared_ptr<Texture2D> load_asset(const std::filesystem::path& file,
                                                               AssetStore& store, std::string* error);

private:
    std::filesystem::path file_;
};

enum class RenderTextureFormat { ARGB32, ARGBHalf, RGB565, R8, Depth };
SI_ENUM_NAMES(RenderTextureFormat, "ARGB32", "ARGBHalf", "RGB565", "R8", "Depth")

class RenderTexturePool;

class RenderTexture : public Texture {
public:
    static constexpr int kMaxSize = 8192;

    // Sizes outside 1..kMaxSize and depth bits other than 0, 16, 24 or 32 are clamped (to the
    // nearest size, and to 24 bits) with an error line naming the texture.
    RenderTexture(int width, int height, int depth_bits = 24,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);

    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    // The size can change only while the texture is not created (as on a device).
    bool set_size(int width, int height);

    // Makes the texture exist for the backend; rendering into a texture creates it too.
    bool create();
    void release();
    bool is_created() const { return created_; }
    bool is_temporary() const { return temporary_; }

    // How many passes (camera renders and blits) have drawn into it.
    uint64_t write_count() const { return writes_; }
    void note_written() {
        ++writes_;
        created_ = true;
    }

    // The pool of the running world (see RenderTexturePool).
    static RenderTexture* get_temporary(int width, int height, int depth_bits = 0,
                                        RenderTextureFormat format = RenderTextureFormat::ARGB32);
    static void release_temporary(RenderTexture* texture);

    // "256x256 depth 16 ARGB32" for log lines.
    std::string describe() const;

private:
    friend class RenderTexturePool;
    int depth_ = 24;
    RenderTextureFormat format_ = RenderTextureFormat::ARGB32;
    bool created_ = false;
    bool temporary_ = false;
    uint64_t writes_ = 0;
};

// Textures lent for a moment (an effect's intermediate images). A texture is meant to come back
// within the frame that took it: at the end of every frame the pool warns once about each texture
// still out, "render texture pool: N temporary texture(s) not released this frame (...)", and
// keeps counting it as lent. Returned textures are lent again to a request of the same size,
// depth and format; one that nobody has asked for in kUnusedFramesKept frames is dropped.
class RenderTexturePool {
public:
    static constexpr int kUnusedFramesKept = 30;

    RenderTexture* get(int width, int height, int depth_bits, RenderTextureFormat format);
    // A texture that is not lent by this pool (or is already back) is a fault: warning, ignored.
    void release(RenderTexture* texture);
    void end_frame();

    int lent() const;
    int idle() const;
    // Textures reported as not released, over the pool's life.
    int reported_leaks() const { return reported_leaks_; }

private:
    struct Entry {
        std::unique_ptr<RenderTexture> texture;
        bool lent = false;
        bool reported = false;
        int idle_frames = 0;
    };
    std::vector<Entry> entries_;
    int reported_leaks_ = 0;
};

// A texture field in scene data: the path of an image, or of a render texture file (.json).
using TextureRef = std::shared_ptr<const Texture>;
template <>
struct FieldCodec<TextureRef> {
    static std::string read(TextureRef& out, const Value& v, LoadContext& ctx);
    static void remap(TextureRef&, const CloneMap&) {}
    static Value write(const TextureRef& v);
    static std::string type_name() { return "texture (path)"; }
};

// A render texture described in a file, {"width": 256, "height": 256, "depth": 16, "format":
// "ARGB32"}, shared by every field that names the file (a camera's target and the material that
// shows it). It lives as long as the world's content cache.
class RenderTextureAsset {
public:
    [[nodiscard]] static std::shared_ptr<RenderTextureAsset> load_asset(const std::filesystem::path& file,
                                                                        AssetStore& store,
                                                                        std::string* error);
    RenderTexture* texture() const { return texture_.get(); }
    std::shared_ptr<RenderTexture> shared() const { return texture_; }

private:
    std::shared_ptr<RenderTexture> texture_;
};

// A render texture field: the path of a render texture file, or null.
template <>
struct FieldCodec<RenderTexture*> {
    static std::string read(RenderTexture*& out, const Value& v, LoadContext& ctx);
    static void remap(RenderTexture*&, const CloneMap&) {}
    static Value write(RenderTexture* const& v);
    static std::string type_name() { return "render texture (path)"; }
};

}  // namespace si
