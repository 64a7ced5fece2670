/*
 * Computes the key that ties a baked nav mesh to its geometry and settings, and moves the bake
 * between memory and a checksummed binary file. The writer appends header fields in a fixed order
 * and the reader picks them up at matching fixed offsets, so both must change together. The reader
 * hands back the stored key without judging it; comparing it with a fresh nav_bake_key is left to
 * the caller.
 */
#include "engine/navigation/baked_nav_mesh.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace si {

namespace {

constexpr char kMagic[8] = {'S', 'I', 'N', 'A', 'V', 'M', '0', '1'};
// Magic at 0, key at 8, polygon count at 16, tile size at 20, checksum at 24; the tile starts at
// 32.
constexpr size_t kHeaderSize = 8 + 8 + 4 + 4 + 8;

// FNV-1a, 64 bits.
struct Hash {
    uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void i64(int64_t v) { bytes(&v, sizeof v); }
    void f32(float v) {
        const float plain = v == 0.0f ? 0.0f : v;  // -0 and 0 bake alike
        uint32_t bits;
        std::memcpy(&bits, &plain, sizeof bits);
        i64(bits);
    }
};

uint64_t checksum(const std::vector<uint8_t>& data) {
    Hash h;
    h.bytes(data.data(), data.size());
    return h.h;
}

template <class T>
void put(std::vector<uint8_t>& out, T v) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

// No bounds check: the caller must know that at + sizeof(T) fits. The copy also makes unaligned
// offsets fine.
template <class T>
T get(const std::vector<uint8_t>& in, size_t at) {
    T v;
    std::memcpy(&v, in.data() + at, sizeof(T));
    return v;
}

}  // namespace

// Values are hashed in sequence, so reordering triangles or settings changes the key. A setting
// that affects the bake must be added here, or changing it would leave old files matching.
uint64_t nav_bake_key(const std::vector<Vec3>& triangles, const NavMeshBuildSettings& s) {
    Hash h;
    for (float v : {s.cell_size, s.cell_height, s.agent_height, s.agent_radius, s.agent_max_climb,
                    s.agent_max_slope, s.region_min_size, s.region_merge_size, s.edge_max_length,
                    s.edge_max_error, s.detail_sample_distance, s.detail_sample_max_error})
        h.f32(v);
    h.i64(s.verts_per_poly);
    // Shifts bind tighter than |, so each flag gets its own bit: first and third on gives 1 + 4 =
    // 5.
    h.i64(int64_t(s.filter_low_hanging_obstacles) | int64_t(s.filter_ledge_spans) << 1 |
          int64_t(s.filter_walkable_low_height_spans) << 2);
    h.i64(int64_t(triangles.size()));
    for (const Vec3& p : triangles) {
        // 1.2341 and 1.2344 both become 1234.
        h.i64(std::llround(double(p.x) * 1000.0));
        h.i64(std::llround(double(p.y) * 1000.0));
        h.i64(std::llround(double(p.z) * 1000.0));
    }
    return h.h;
}

std::filesystem::path baked_nav_mesh_file(const std::filesystem::path& scene_file) {
    std::filesystem::path p = scene_file;
    return p.replace_extension(".navmesh");
}

std::optional<BakedNavMesh> read_baked_nav_mesh(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<BakedNavMesh> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Must come before the reads below, and keeps the size subtraction further down from wrapping
    // below zero.
    if (bytes.size() < kHeaderSize) return fail("is too short to be a baked nav mesh");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return fail("is not a baked nav mesh");
    BakedNavMesh out;
    out.key = get<uint64_t>(bytes, 8);
    out.polygons = get<int32_t>(bytes, 16);
    const uint32_t size = get<uint32_t>(bytes, 20);
    const uint64_t sum = get<uint64_t>(bytes, 24);
    if (bytes.size() - kHeaderSize != size) return fail("is cut short or has bytes after its tile");
    out.tile.assign(bytes.begin() + kHeaderSize, bytes.end());
    if (checksum(out.tile) != sum) return fail("is damaged (its checksum does not match)");
    return out;
}

bool write_baked_nav_mesh(const std::filesystem::path& file, const BakedNavMesh& baked, std::string* error) {
    std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
    put<uint64_t>(bytes, baked.key);
    put<int32_t>(bytes, baked.polygons);
    put<uint32_t>(bytes, uint32_t(baked.tile.size()));
    put<uint64_t>(bytes, checksum(baked.tile));
    bytes.insert(bytes.end(), baked.tile.begin(), baked.tile.end());
    // Written beside and renamed over, so a failed write never leaves half a file.
    std::filesystem::path part = file;
    part += ".part";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            if (error) *error = "cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) {
        // This overwrites ec, but the failure is already decided by being in this branch.
        std::filesystem::remove(part, ec);
        if (error) *error = "cannot be written";
        return false;
    }
    return true;
}

}  // namespace si
