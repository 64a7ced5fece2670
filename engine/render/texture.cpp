/*
 * Creates textures from image files, from JSON descriptions and on request, and lends temporary
 * render textures from a pool. Image textures take their size from the file's header without
 * decoding pixels, and render textures here keep only size, depth, format and a created flag.
 * get_temporary() and release_temporary() go to the pool of the current world's RenderSystem, so a
 * loan must be returned while the same world is current. The pool's end_frame() reports loans
 * still out and drops textures left idle too long. The field codecs at the end turn paths in scene
 * data into these textures through the asset store.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_data.h"
#include "engine/scene/world.h"

namespace si {

namespace {
// One counter serves all kinds of texture, so an id is not reused between images and render
// textures. It is atomic so that textures made on different threads still get different ids.
std::atomic<uint64_t> g_next_texture_id{1};

// Width and height from a PNG's header (signature, then the IHDR chunk), or nothing.
bool png_size(const std::filesystem::path& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    // 8 bytes of signature, 4 of chunk length, 4 of "IHDR", then 4 each for width and height:
    // hence offsets 12, 16 and 20 below. A shorter file fails the read and leaves w and h as they
    // were.
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, head) || std::string(head + 12, head + 16) != "IHDR") return false;
    auto be32 = [&](int at) {
        // PNG stores numbers with the high byte first: 00 00 02 80 is 2 * 256 + 128 = 640. The
        // casts come before the shifts so that a high byte of 0x80 or more is not shifted into the
        // sign of an int.
        return int((uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) |
                   (uint32_t(head[at + 2]) << 8) | uint32_t(head[at + 3]));
    };
    w = be32(16);
    h = be32(20);
    return true;
}

bool has_file_suffix(std::string_view s, std::string_view tail) {
    // The length test must come first, because the unsigned subtraction would wrap for a string
    // shorter than the tail.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
}  // namespace

Texture::Texture() : id_(g_next_texture_id.fetch_add(1)) {}

Texture2D::Texture2D(std::filesystem::path file) : file_(std::move(file)) {
    name_ = file_.stem().string();
    // The result is ignored: a file whose PNG header cannot be read still gives a texture, with
    // its size left at the initial values.
    png_size(file_, width_, height_);
}

std::shared_ptr<Texture2D> Texture2D::load_asset(const std::filesystem::path& file, AssetStore&,
                                                 std::string* error) {
    std::error_code ec;
    // The error_code form reports filesystem trouble as false instead of throwing. Only the file's
    // existence is tested here, not whether it holds an image.
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = fmt::format("{}: no such image file", file.string());
        return nullptr;
    }
    return std::make_shared<Texture2D>(file);
}

// ----- render textures -----

RenderTexture::RenderTexture(int width, int height, int depth_bits, RenderTextureFormat format)
    : depth_(depth_bits), format_(format) {
    width_ = width;
    height_ = height;
    // A constructor cannot refuse, so bad values are logged and replaced: a width of 0 becomes 1,
    // a depth of 20 becomes 24. set_size() refuses such sizes and keeps the old ones.
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) {
        log_error("render texture of {}x{}: sizes must be 1 to {}; clamped", width, height, kMaxSize);
        width_ = std::clamp(width, 1, kMaxSize);
        height_ = std::clamp(height, 1, kMaxSize);
    }
    if (depth_bits != 0 && depth_bits != 16 && depth_bits != 24 && depth_bits != 32) {
        log_error("render texture of {}x{}: depth of {} bits (0, 16, 24 or 32); 24 used", width_, height_,
                  depth_bits);
        depth_ = 24;
    }
}

bool RenderTexture::set_size(int width, int height) {
    // To resize a created texture, call release(), then set_size(), then create().
    if (created_) {
        log_warning("render texture \"{}\": the size cannot change while it is created", name_);
        return false;
    }
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) {
        log_error("render texture \"{}\": size {}x{} refused (1 to {})", name_, width, height, kMaxSize);
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool RenderTexture::create() {
    created_ = true;
    return true;
}

void RenderTexture::release() {
    created_ = false;
}

std::string RenderTexture::describe() const {
    return fmt::format("{}x{} depth {} {}", width_, height_, depth_, enum_name(format_));
}

RenderTexture* RenderTexture::get_temporary(int width, int height, int depth_bits,
                                            RenderTextureFormat format) {
    return World::current().system<RenderSystem>().texture_pool().get(width, height, depth_bits, format);
}

void RenderTexture::release_temporary(RenderTexture* texture) {
    World::current().system<RenderSystem>().texture_pool().release(texture);
}

// ----- the pool -----

RenderTexture* RenderTexturePool::get(int width, int height, int depth_bits, RenderTextureFormat format) {
    for (Entry& e : entries_) {
        RenderTexture& t = *e.texture;
        // Size, depth and format must all match exactly; a larger idle texture is not used for a
        // smaller request. The contents are not cleared here, so a reused texture should be drawn
        // over before it is read.
        if (!e.lent && t.width() == width && t.height() == height && t.depth() == depth_bits &&
            t.format() == format) {
            e.lent = true;
            // Cleared so that a new loan can be reported if it too is not returned.
            e.reported = false;
            e.idle_frames = 0;
            return &t;
        }
    }
    Entry e;
    e.texture = std::make_unique<RenderTexture>(width, height, depth_bits, format);
    e.texture->temporary_ = true;
    e.texture->set_name(fmt::format("TempBuffer {}", e.texture->id()));
    e.texture->create();
    e.lent = true;
    entries_.push_back(std::move(e));
    // The texture lives behind a unique_ptr, so this pointer stays valid when entries_ grows and
    // moves its entries. The pool keeps ownership.
    return entries_.back().texture.get();
}

void RenderTexturePool::release(RenderTexture* texture) {
    if (!texture) {
        log_warning("render texture pool: release of a null texture");
        return;
    }
    for (Entry& e : entries_) {
        if (e.texture.get() != texture) continue;
        if (!e.lent) {
            log_warning("render texture pool: \"{}\" ({}) released twice", texture->name(),
                        texture->describe());
            return;
        }
        // The texture stays in the pool for the next matching get(). Its idle count starts again
        // from zero.
        e.lent = false;
        e.idle_frames = 0;
        return;
    }
    log_warning("render texture pool: \"{}\" ({}) was not lent by the pool", texture->name(),
                texture->describe());
}

void RenderTexturePool::end_frame() {
    std::vector<std::string> leaked;
    for (Entry& e : entries_) {
        // Each loan is reported once: a texture held over five frames gives one warning, at the
        // first end_frame(). It stays lent and can still be released normally.
        if (e.lent && !e.reported) {
            e.reported = true;
            leaked.push_back(e.texture->describe());
        }
        if (!e.lent) ++e.idle_frames;
    }
    if (!leaked.empty()) {
        std::string list;
        for (auto& l : leaked) list += (list.empty() ? "" : ", ") + l;
        log_warning("render texture pool: {} temporary texture(s) not released this frame ({})",
                    leaked.size(), list);
        reported_leaks_ += int(leaked.size());
    }
    // Idle frames are counted just above, so a texture goes at the end_frame() that takes its
    // count past kUnusedFramesKept. Lent ones are never erased, since their borrowers still hold
    // the pointer.
    std::erase_if(entries_, [](const Entry& e) { return !e.lent && e.idle_frames > kUnusedFramesKept; });
}

int RenderTexturePool::lent() const {
    return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.lent; }));
}

int RenderTexturePool::idle() const {
    return int(entries_.size()) - lent();
}

// ----- content -----

std::shared_ptr<RenderTextureAsset> RenderTextureAsset::load_asset(const std::filesystem::path& file,
                                                                   AssetStore& store, std::string* error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<RenderTextureAsset> {
        if (error) *error = fmt::format("{}: {}", file.string(), what);
        return nullptr;
    };
    auto doc = read_json_file(file, error);
    if (!doc) return nullptr;
    if (!doc->is_object())
        return fail("a render texture file holds {\"width\", \"height\", \"depth\", \"format\"}");
    // Keys left out keep these values, so an empty object describes a 256x256 ARGB32 texture with
    // 24 bits of depth.
    int width = 256, height = 256, depth = 24;
    RenderTextureFormat format = RenderTextureFormat::ARGB32;
    for (auto& [key, v] : doc->as_object()) {
        if (key == "width" || key == "height" || key == "depth") {
            // Converting to int and back exposes fractions: 256.5 becomes 256, which differs, so
            // it is refused.
            if (!v.is_number() || v.as_number() != double(int(v.as_number())))
                return fail(fmt::format("\"{}\": expected a whole number", key));
            int n = int(v.as_number());
            if (key == "depth") {
                // A bad depth or size rejects the whole file, where the RenderTexture constructor
                // would log and substitute a value.
                if (n != 0 && n != 16 && n != 24 && n != 32) return fail("\"depth\": 0, 16, 24 or 32 bits");
                depth = n;
            } else {
                if (n < 1 || n > RenderTexture::kMaxSize)
                    return fail(fmt::format("\"{}\": 1 to {}", key, RenderTexture::kMaxSize));
                (key == "width" ? width : height) = n;
            }
        } else if (key == "format") {
            ContentContext ctx(store);
            if (auto err = FieldCodec<RenderTextureFormat>::read(format, v, ctx); !err.empty())
                return fail("\"format\": " + err);
        } else {
            // Refusing unknown keys keeps a misspelt "width" from quietly leaving the default in
            // place.
            return fail(fmt::format("unknown key \"{}\"", key));
        }
    }
    auto asset = std::make_shared<RenderTextureAsset>();
    asset->texture_ = std::make_shared<RenderTexture>(width, height, depth, format);
    asset->texture_->set_name(file.stem().string());
    return asset;
}

std::string FieldCodec<RenderTexture*>::read(RenderTexture*& out, const Value& v, LoadContext& ctx) {
    if (v.is_null()) {
        out = nullptr;
        return {};
    }
    if (!v.is_string()) return expected("the path of a render texture file (.json) or null", v);
    std::string err;
    auto asset = ctx.assets().get<RenderTextureAsset>(v.as_string(), &err);
    if (!asset) return err;
    // A bare pointer that does not keep the texture alive. The TextureRef codec takes shared()
    // instead and holds a share of it.
    out = asset->texture();
    return {};
}

std::string FieldCodec<TextureRef>::read(TextureRef& out, const Value& v, LoadContext& ctx) {
    if (v.is_null()) {
        out.reset();
        return {};
    }
    if (!v.is_string()) return expected("the path of an image or a render texture file, or null", v);
    std::string err;
    // The suffix alone picks the kind of asset, and its case matters: ".json" means a render
    // texture file, anything else is loaded as an image.
    if (has_file_suffix(v.as_string(), ".json")) {
        auto asset = ctx.assets().get<RenderTextureAsset>(v.as_string(), &err);
        if (!asset) return err;
        out = asset->shared();
        return {};
    }
    auto image = ctx.assets().get<Texture2D>(v.as_string(), &err);
    if (!image) return err;
    out = image;
    return {};
}

Value FieldCodec<TextureRef>::write(const TextureRef& v) {
    return v ? Value(v->name()) : Value();
}
Value FieldCodec<RenderTexture*>::write(RenderTexture* const& v) {
    return v ? Value(v->name()) : Value();
}

}  // namespace si
