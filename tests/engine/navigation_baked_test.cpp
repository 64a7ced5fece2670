// Nav meshes baked ahead of time and kept beside their scene: the file round trip, damaged files,
// the key that tells an edited scene from the one baked, and the load that takes the file only
// when it fits the scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/engine_types.h"
#include "engine/navigation/baked_nav_mesh.h"
#include "engine/navigation/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "support/run_game.h"

namespace si {
namespace {

namespace fs = std::filesystem;

// A content folder with its scenes folder.
struct ContentFolder : test::TempFolder {
    // An ofstream does not create missing folders, so the scenes folder has to exist before a test
    // writes level.json or level.navmesh into it.
    ContentFolder() { fs::create_directories(path / "scenes"); }
};

// A file that cannot be opened gives an empty vector, because the stream iterator then equals the
// end iterator at once.
std::vector<uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Opening truncates what was there, so a shorter text never keeps the tail of a longer one. The
// stream is a temporary, so the file is flushed and closed by the end of the statement and can be
// read straight after.
void write_bytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Two boxes a side of a 20 x 20 floor with a wall across it at z = 0, open at x > wall_end.
std::vector<Vec3> floor_and_wall_triangles(float wall_end) {
    std::vector<Vec3> out;
    // Each box appends 18 vertices: 6 for the top and 6 for each of the two sides that face along
    // z. The ends along x and the bottom are left out.
    auto box = [&](Vec3 lo, Vec3 hi) {
        // The top face only: enough to walk on and to cut the floor.
        Vec3 a(lo.x, hi.y, lo.z), b(lo.x, hi.y, hi.z), c(hi.x, hi.y, hi.z), d(hi.x, hi.y, lo.z);
        // The corner order matters: (b - a) x (c - a) points up +Y, and so does the normal of the
        // second triangle, which marks the face as a top and not an underside.
        out.insert(out.end(), {a, b, c, a, c, d});
        // Its sides, so the wall stands up from the floor.
        for (auto [p, q] : {std::pair{Vec3(lo.x, lo.y, lo.z), Vec3(hi.x, hi.y, lo.z)},
                            std::pair{Vec3(lo.x, lo.y, hi.z), Vec3(hi.x, hi.y, hi.z)}}) {
            // Both corners of a pair share one z, so p and q span an upright rectangle, split here
            // into two triangles.
            out.insert(out.end(), {Vec3(p.x, p.y, p.z), Vec3(q.x, p.y, p.z), Vec3(q.x, q.y, p.z)});
            out.insert(out.end(), {Vec3(p.x, p.y, p.z), Vec3(q.x, q.y, p.z), Vec3(p.x, q.y, p.z)});
        }
    };
    box(Vec3(-10, -1, -10), Vec3(10, 0, 10));
    // With wall_end 6 the wall covers x from -10 to 6 and leaves 4 of the floor's 20 units open.
    // Another wall_end changes coordinates but not the number of vertices, 36 for both boxes.
    box(Vec3(-10, 0, -0.5f), Vec3(wall_end, 2, 0.5f));
    return out;
}

TEST(BakedNavMesh, AWrittenAndReadTileAnswersPathsAsTheBakeItCameFrom) {
    ContentFolder dir;
    NavMeshBuildSettings s;
    std::vector<Vec3> tris = floor_and_wall_triangles(6);
    NavMesh baked;
    ASSERT_TRUE(baked.build(tris, s));
    const fs::path file = dir.path / "scenes" / "level.navmesh";
    std::string error;
    ASSERT_TRUE(
        write_baked_nav_mesh(file, {nav_bake_key(tris, s), baked.polygon_count(), baked.tile_data()}, &error))
        << error;
    EXPECT_FALSE(fs::exists(dir.path / "scenes" / "level.navmesh.part"));

    // The file gives back the key, the polygon count and the tile bytes. The settings are handed
    // to load() again by the caller.
    std::optional<BakedNavMesh> read = read_baked_nav_mesh(file, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->key, nav_bake_key(tris, s));
    NavMesh loaded;
    ASSERT_TRUE(loaded.load(read->tile, read->polygons, s, &error)) << error;
    EXPECT_EQ(loaded.polygon_count(), baked.polygon_count());
    // The first two routes have to use the opening, in opposite directions; the third stays on one
    // side of the wall.
    for (auto [from, to] :
         {std::pair{Vec3(-5, 0, -5), Vec3(-5, 0, 5)}, std::pair{Vec3(8, 0, 8), Vec3(-8, 0, -8)},
          std::pair{Vec3(0, 0, -3), Vec3(0, 0, -8)}}) {
        NavPath a = baked.find_path(from, to), b = loaded.find_path(from, to);
        ASSERT_EQ(a.status, NavPathStatus::Complete);
        EXPECT_EQ(b.status, a.status);
        // The sizes must match before the loop below indexes both corner lists. The corners are
        // then compared exactly, with no tolerance, since both meshes are to hold the same tile.
        ASSERT_EQ(b.corners.size(), a.corners.size());
        for (size_t i = 0; i < a.corners.size(); ++i) EXPECT_EQ(b.corners[i], a.corners[i]) << i;
    }
    // Around the wall, not through it.
    EXPECT_GT(loaded.find_path(Vec3(-5, 0, -5), Vec3(-5, 0, 5)).length(), 20.0f);
}

TEST(BakedNavMesh, DamagedFilesAreRefusedWithWhatIsWrong) {
    ContentFolder dir;
    NavMeshBuildSettings s;
    std::vector<Vec3> tris = floor_and_wall_triangles(6);
    NavMesh mesh;
    ASSERT_TRUE(mesh.build(tris, s));
    const fs::path good = dir.path / "good.navmesh";
    ASSERT_TRUE(
        write_baked_nav_mesh(good, {nav_bake_key(tris, s), mesh.polygon_count(), mesh.tile_data()}, nullptr));
    const std::vector<uint8_t> bytes = read_bytes(good);

    // Each case pairs the contents of a file with a piece of the message its refusal must hold, so
    // a file refused for another reason still fails the test.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    std::vector<uint8_t> other_format = bytes, flipped = bytes, cut = bytes, longer = bytes;
    other_format[0] = 'X';
    // Flipping one bit in the middle leaves the length and the opening bytes as they were, so only
    // the checksum can tell.
    flipped[bytes.size() / 2] ^= 0x40;
    cut.resize(bytes.size() - 100);
    longer.push_back(0);
    for (const Case& c : {Case{"empty", {}, "too short"},
                          Case{"header only", {bytes.begin(), bytes.begin() + 20}, "too short"},
                          Case{"other format", other_format, "not a baked nav mesh"},
                          Case{"a flipped bit", flipped, "checksum"}, Case{"cut short", cut, "cut short"},
                          Case{"a byte more", longer, "bytes after"}}) {
        const fs::path file = dir.path / "bad.navmesh";
        write_bytes(file, c.bytes);
        std::string error;
        EXPECT_FALSE(read_baked_nav_mesh(file, &error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(read_baked_nav_mesh(dir.path / "missing.navmesh", &error));
    EXPECT_EQ(error, "cannot be read");

    // A tile whose counts do not add up to its size never reaches Detour.
    std::vector<uint8_t> tile = mesh.tile_data();
    std::vector<uint8_t> short_tile(tile.begin(), tile.end() - 4);
    // One NavMesh takes all three refused loads, and ready() is checked after two of them: a
    // failed load must not leave the mesh looking usable.
    NavMesh loaded;
    EXPECT_FALSE(loaded.load(short_tile, mesh.polygon_count(), s, &error));
    EXPECT_NE(error.find("do not add up"), std::string::npos) << error;
    EXPECT_FALSE(loaded.load(tile, mesh.polygon_count() + 1, s, &error));
    EXPECT_FALSE(loaded.ready());
    std::vector<uint8_t> not_detour = tile;
    // A Detour tile starts with two four-byte integers, its magic number and its version. Clearing
    // just these leaves the counts intact, so the refusal has to come from the format check and
    // not from the size check.
    std::memset(not_detour.data(), 0, 8);
    EXPECT_FALSE(loaded.load(not_detour, mesh.polygon_count(), s, &error));
    EXPECT_NE(error.find("another Detour format"), std::string::npos) << error;
}

TEST(BakedNavMesh, TheKeyChangesWithTheGeometryAndSettingsButNotWithFloatNoise) {
    const NavMeshBuildSettings s;
    const std::vector<Vec3> tris = floor_and_wall_triangles(6);
    const uint64_t key = nav_bake_key(tris, s);
    // Vertex 7 comes after the six of the floor's top, so it is (10, -1, -10) on the floor's side.
    // Floats near 10 lie about 1e-6 apart, so even a nudge of 1e-5 really changes the stored
    // value, and the key must still come out the same.
    auto nudged = [&](float by) {
        std::vector<Vec3> t = tris;
        t[7].x += by;
        return t;
    };
    NavMeshBuildSettings wider = s, unfiltered = s;
    wider.agent_radius = 0.7f;
    unfiltered.filter_ledge_spans = false;
    // Three vertices make one triangle, so this drops the last one whole.
    std::vector<Vec3> fewer(tris.begin(), tris.end() - 3);
    struct Case {
        const char* what;
        std::vector<Vec3> tris;
        NavMeshBuildSettings settings;
        bool same;
    };
    for (const Case& c :
         {Case{"float noise", nudged(1e-5f), s, true}, Case{"a wall moved 1 cm", nudged(0.01f), s, false},
          Case{"a triangle less", fewer, s, false}, Case{"a wider agent", tris, wider, false},
          Case{"a filter off", tris, unfiltered, false},
          Case{"another wall", floor_and_wall_triangles(4), s, false}})
        EXPECT_EQ(nav_bake_key(c.tris, c.settings) == key, c.same) << c.what;
}

// A scene of a floor cut by a wall (open at x > 6 unless the wall is longer) and an agent.
std::string scene_text(float wall_length) {
    // The centre moves with the length so that the wall's left end stays at x = -10. Length 16
    // gives centre -2 and a right end at 6; length 19.5 gives -0.25 and 9.5, which leaves half a
    // unit open.
    const float centre = -10 + wall_length / 2;
    return R"({"name": "Baked", "objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "scale": [20, 1, 20], "static": true,
       "components": [{"type": "BoxCollider"}]},
      {"name": "Wall", "position": [)" +
           std::to_string(centre) + R"(, 1, 0], "scale": [)" + std::to_string(wall_length) +
           R"(, 2, 1], "static": true, "components": [{"type": "BoxCollider"}]},
      {"name": "Walker", "position": [-5, 0, -5], "components": [{"type": "NavAgent"}]}
    ]})";
}

struct Loaded {
    std::unique_ptr<World> world;
    std::unique_ptr<LogCapture> log;  // after the world, which brings its own log
    // Owned by the world, so it is valid only as long as this struct keeps that world alive.
    NavigationWorld* nav = nullptr;
};

Loaded load(const ContentFolder& dir, const fs::path& scene) {
    // The scene text names its components by type, so the types are registered before the scene is
    // loaded.
    register_engine_types();
    WorldOptions options;
    options.assets_dir = dir.path.string();
    Loaded out{std::make_unique<World>(options), std::make_unique<LogCapture>()};
    std::vector<std::string> errors;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(out.world->scenes().load_file_now(scene, 1, &errors)) << (errors.empty() ? "" : errors[0]);
    out.nav = out.world->system_if_present<NavigationWorld>();
    return out;
}

// The four loads share one scene path and one baked file, so their order matters: the first writes
// the file that the later ones find. Each block ends its world before the files are changed for
// the next.
TEST(BakedNavMesh, ASceneTakesItsBakedFileOnlyWhileItFitsTheScene) {
    ContentFolder dir;
    const fs::path scene = dir.path / "scenes" / "level.json";
    const fs::path baked = dir.path / "scenes" / "level.navmesh";
    std::ofstream(scene) << scene_text(16);
    {
        Loaded l = load(dir, scene);  // no file yet: baked at load, without a warning
        LogCapture& log = *l.log;
        ASSERT_TRUE(l.nav && l.nav->ready());
        EXPECT_FALSE(l.nav->from_baked_file());
        EXPECT_TRUE(log.contains("navigation: nav mesh baked:"));
        EXPECT_FALSE(log.contains("baking at load instead"));
        std::string error;
        // Written beside the scene under the same stem, where the next load is expected to pick it
        // up.
        ASSERT_TRUE(l.nav->write_baked_file(baked, &error)) << error;
    }
    ASSERT_TRUE(fs::exists(baked));
    // Kept outside the blocks, since the last load compares its path with this one.
    NavPath at_load;
    {
        Loaded l = load(dir, scene);
        LogCapture& log = *l.log;
        ASSERT_TRUE(l.nav->ready());
        EXPECT_TRUE(l.nav->from_baked_file());
        EXPECT_TRUE(log.contains("navigation: nav mesh loaded from"));
        EXPECT_FALSE(log.contains("navigation: nav mesh baked:"));
        at_load = l.nav->find_path(Vec3(-5, 0, -5), Vec3(-5, 0, 5));
        EXPECT_EQ(at_load.status, NavPathStatus::Complete);
        // The straight line is 10 long. By way of the wall's end at x = 6, each half is about 12,
        // so the whole path is about 24.
        EXPECT_GT(at_load.length(), 20.0f);  // around the wall's open end
    }
    // The wall made longer: the file is old, the mesh is baked afresh and knows the new wall.
    std::ofstream(scene) << scene_text(19.5f);
    {
        Loaded l = load(dir, scene);
        LogCapture& log = *l.log;
        ASSERT_TRUE(l.nav->ready());
        EXPECT_FALSE(l.nav->from_baked_file());
        EXPECT_TRUE(
            log.contains("level.navmesh was baked from other geometry or settings than the scene has now"));
        EXPECT_NE(l.nav->find_path(Vec3(-5, 0, -5), Vec3(-5, 0, 5)).status, NavPathStatus::Complete);
    }
    // A damaged file: said so, baked at load, nothing lost.
    std::ofstream(scene) << scene_text(16);
    // The scene has its 16 unit wall back, so its geometry fits the file again and the damage is
    // what must get it refused.
    std::vector<uint8_t> bytes = read_bytes(baked);
    bytes[bytes.size() - 10] ^= 1;
    write_bytes(baked, bytes);
    {
        Loaded l = load(dir, scene);
        LogCapture& log = *l.log;
        ASSERT_TRUE(l.nav->ready());
        EXPECT_FALSE(l.nav->from_baked_file());
        EXPECT_TRUE(
            log.contains("level.navmesh is damaged (its checksum does not match); baking at load instead"));
        EXPECT_EQ(l.nav->find_path(Vec3(-5, 0, -5), Vec3(-5, 0, 5)).corners.size(), at_load.corners.size());
    }
}

TEST(BakedNavMesh, AWorldBuiltInCodeKeepsItsOwnBakeInTheFileItNames) {
    ContentFolder dir;
    const fs::path file = dir.path / "kept.navmesh";
    // Lays the same floor and wall as scene_text, but straight into a world and with no scene
    // file. The returned pointer belongs to that world.
    auto build = [](World& w, float wall_length) {
        auto box = [&](Vec3 centre, Vec3 size) {
            SceneObject& o = w.create_object("Box");
            o.set_static(true);
            o.transform().set_position(centre);
            o.add_component<BoxCollider>().size = size;
        };
        box(Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        box(Vec3(-10 + wall_length / 2, 1, 0), Vec3(wall_length, 2, 1));
        return &w.system<NavigationWorld>();
    };
    {
        World w;
        NavigationWorld* nav = build(w, 16);
        std::string error;
        EXPECT_FALSE(nav->write_baked_file(file, &error));  // nothing baked yet
        EXPECT_EQ(error, "there is no nav mesh to write");
        ASSERT_TRUE(nav->rebuild(NavMeshBuildSettings{}, file));  // no file yet: baked
        EXPECT_FALSE(nav->from_baked_file());
        ASSERT_TRUE(nav->write_baked_file(file, &error)) << error;
    }
    // The file holds the bake for length 16. The same length must take it; 19.5 must be baked
    // afresh, and rebuild() succeeds either way.
    for (auto [wall_length, taken] : {std::pair{16.0f, true}, std::pair{19.5f, false}}) {
        World w;
        NavigationWorld* nav = build(w, wall_length);
        ASSERT_TRUE(nav->rebuild(NavMeshBuildSettings{}, file));
        EXPECT_EQ(nav->from_baked_file(), taken) << wall_length;
        // The status shows which geometry the mesh really has: with the longer wall the far side
        // cannot be reached, so a stale mesh would show up here as Complete.
        EXPECT_EQ(nav->find_path(Vec3(-5, 0, -5), Vec3(-5, 0, 5)).status,
                  taken ? NavPathStatus::Complete : NavPathStatus::Partial)
            << wall_length;
    }
}

}  // namespace
}  // namespace si
