/*
 * Bakes triangles into one Detour tile with Recast, restores such a tile from bytes, and answers
 * nearest-point and path queries on it. build() runs Recast's stages in a fixed order, each
 * feeding the next: height field, filters, compact field, erosion, regions, contours, polygons,
 * detail mesh, then Detour's packed data. build() and load() both drop the old mesh first,
 * assemble a local Detour and move it into detour_ as the last step. So ready() is true only after
 * a full success, and a failure leaves no mesh, though settings() already holds the new values.
 */
#include "engine/navigation/nav_mesh.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/navigation/nav_mesh_internal.h"

namespace si {

namespace {

// One tile of more cells than this a side is a mistake in the settings, not a level.
constexpr int kMaxCellsPerSide = 8192;

// Ratios like 2.0 / 0.2 must give 10 cells, not 9 or 11 from float rounding. Held to a range an
// int holds: a tiny cell size makes ratios whose conversion would be undefined.
constexpr double kMaxCellCount = 1 << 24;
// For agent height and radius: rounding up keeps at least the asked clearance. The 1e-4 absorbs
// float noise, so 10.00001 gives 10 and 10.4 gives 11.
int cells_up(float v) {
    return int(std::clamp(std::ceil(double(v) - 1e-4), -kMaxCellCount, kMaxCellCount));
}
// For climb and edge length, which are upper limits: 0.9 / 0.2 = 4.5 gives 4 cells, so no step
// higher than allowed passes. 39.99999 still gives 40.
int cells_down(float v) {
    return int(std::clamp(std::floor(double(v) + 1e-4), -kMaxCellCount, kMaxCellCount));
}

// Owns the intermediate results, so each early return in build() frees whatever was allocated so
// far; the free functions accept null.
struct RecastParts {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

}  // namespace

std::vector<std::string> NavMeshBuildSettings::problems() const {
    std::vector<std::string> out;
    // Conditions state what is right, not what is wrong, so a NaN fails its comparison and is
    // reported too.
    auto need = [&](bool ok, const char* field, float value, const char* what) {
        if (!ok) out.push_back(fmt::format("{}: {} is {}", field, value, what));
    };
    need(cell_size > 0.0f, "cell_size", cell_size, "not above 0");
    need(cell_height > 0.0f, "cell_height", cell_height, "not above 0");
    need(agent_height > 0.0f, "agent_height", agent_height, "not above 0");
    need(agent_radius >= 0.0f, "agent_radius", agent_radius, "below 0");
    need(agent_max_climb >= 0.0f, "agent_max_climb", agent_max_climb, "below 0");
    // 90 itself is refused, since a vertical wall would then count as floor.
    need(agent_max_slope >= 0.0f && agent_max_slope < 90.0f, "agent_max_slope", agent_max_slope,
         "outside 0 to 90 degrees");
    need(region_min_size >= 0.0f, "region_min_size", region_min_size, "below 0");
    need(region_merge_size >= 0.0f, "region_merge_size", region_merge_size, "below 0");
    need(edge_max_length >= 0.0f, "edge_max_length", edge_max_length, "below 0");
    need(edge_max_error >= 0.1f, "edge_max_error", edge_max_error, "below 0.1");
    // The upper bound is Detour's fixed polygon size, which its tile format can't exceed.
    need(verts_per_poly >= 3 && verts_per_poly <= DT_VERTS_PER_POLYGON, "verts_per_poly",
         float(verts_per_poly), "outside 3 to 6");
    need(detail_sample_distance >= 0.0f, "detail_sample_distance", detail_sample_distance, "below 0");
    need(detail_sample_max_error >= 0.0f, "detail_sample_max_error", detail_sample_max_error, "below 0");
    return out;
}

float NavPath::length() const {
    float sum = 0.0f;
    // Starting at 1 gives 0 for an empty or single-corner path without computing size() - 1, which
    // would wrap on an empty vector.
    for (size_t i = 1; i < corners.size(); ++i) sum += glm::length(corners[i] - corners[i - 1]);
    return sum;
}

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

// Only the mesh goes; settings() keeps the last values given.
void NavMesh::clear() {
    detour_.reset();
}
bool NavMesh::ready() const {
    return detour_ != nullptr;
}
int NavMesh::polygon_count() const {
    return detour_ ? detour_->polygons : 0;
}
const NavMeshBuildSettings& NavMesh::settings() const {
    return settings_;
}

bool NavMesh::build(const std::vector<Vec3>& triangles, const NavMeshBuildSettings& s, std::string* error) {
    clear();
    settings_ = s;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (auto p = s.problems(); !p.empty()) return fail("bad settings: " + p.front());
    // Drops an incomplete last triangle: 10 points give 9 vertices and 3 triangles.
    const int nverts = int(triangles.size() / 3 * 3);
    const int ntris = nverts / 3;
    if (ntris == 0) return fail("no triangles to build from");

    std::vector<float> verts(size_t(nverts) * 3);
    for (int i = 0; i < nverts; ++i) {
        verts[3 * i] = triangles[i].x;
        verts[3 * i + 1] = triangles[i].y;
        verts[3 * i + 2] = triangles[i].z;
    }
    std::vector<int> tris(nverts);
    // Each triangle has its own three vertices, so the indices simply count up; shared points are
    // not merged here.
    for (int i = 0; i < nverts; ++i) tris[i] = i;

    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.agent_max_slope;
    cfg.walkableHeight = cells_up(s.agent_height / s.cell_height);
    cfg.walkableClimb = cells_down(s.agent_max_climb / s.cell_height);
    cfg.walkableRadius = cells_up(s.agent_radius / s.cell_size);
    // With the defaults 12 / 0.3 gives 40 cells. A result of 0 tells Recast not to split long
    // edges.
    cfg.maxEdgeLen = cells_down(s.edge_max_length / s.cell_size);
    cfg.maxSimplificationError = s.edge_max_error;
    // Recast wants areas in cells, so the sizes are squared: 8 becomes 64 cells and 20 becomes
    // 400.
    cfg.minRegionArea = int(std::lround(s.region_min_size * s.region_min_size));
    cfg.mergeRegionArea = int(std::lround(s.region_merge_size * s.region_merge_size));
    cfg.maxVertsPerPoly = s.verts_per_poly;
    // Below 0.9 Recast's convention is 0, which turns off height sampling inside polygons. The
    // default gives 0.3 * 6 = 1.8 units between samples.
    cfg.detailSampleDist = s.detail_sample_distance < 0.9f ? 0.0f : s.cell_size * s.detail_sample_distance;
    cfg.detailSampleMaxError = s.cell_height * s.detail_sample_max_error;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Counted in double before Recast counts in int: a tiny cell size would overflow it.
    double cells_x = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
    double cells_z = std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    // Written as a negated "fits" so that NaN bounds are refused as well. At cell size 0.3 the
    // limit is about 2457 units a side.
    if (!(cells_x <= kMaxCellsPerSide && cells_z <= kMaxCellsPerSide))
        return fail(
            fmt::format("the static geometry spans {} x {} cells, more than {} a side; raise cell_size",
                        cells_x, cells_z, kMaxCellsPerSide));
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // False switches off Recast's logging and timers; failures are reported through the return
    // values instead.
    rcContext ctx(false);
    RecastParts parts;
    parts.solid = rcAllocHeightfield();
    if (!parts.solid ||
        !rcCreateHeightfield(&ctx, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the height field");
    // Area 0 is Recast's "not walkable"; the marking call only raises triangles within the slope
    // limit, so the rest must start at 0.
    std::vector<unsigned char> areas(ntris, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *parts.solid,
                              cfg.walkableClimb))
        return fail("rasterising the triangles failed");
    // Runs before the other two filters because it can make spans walkable, and those must still
    // be checked for ledges and headroom.
    if (s.filter_low_hanging_obstacles)
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *parts.solid);
    if (s.filter_ledge_spans) rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
    if (s.filter_walkable_low_height_spans)
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *parts.solid);

    parts.chf = rcAllocCompactHeightfield();
    if (!parts.chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid, *parts.chf))
        return fail("building the compact height field failed");
    // Shrinks the floor by the radius so that paths can treat the agent as a point: its centre may
    // touch the mesh border without its body entering the wall.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *parts.chf))
        return fail("eroding by the agent radius failed");
    // The region builder reads this distance field, so it has to come first. The 0 passed next is
    // the border size: a single tile has no neighbours to overlap.
    if (!rcBuildDistanceField(&ctx, *parts.chf)) return fail("building the distance field failed");
    if (!rcBuildRegions(&ctx, *parts.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("building regions failed");
    parts.cset = rcAllocContourSet();
    if (!parts.cset ||
        !rcBuildContours(&ctx, *parts.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *parts.cset))
        return fail("building contours failed");
    if (parts.cset->nconts == 0)
        return fail("nothing walkable (no surface faces up within the slope limit?)");
    parts.pmesh = rcAllocPolyMesh();
    if (!parts.pmesh || !rcBuildPolyMesh(&ctx, *parts.cset, cfg.maxVertsPerPoly, *parts.pmesh))
        return fail("building polygons failed");
    parts.dmesh = rcAllocPolyMeshDetail();
    if (!parts.dmesh || !rcBuildPolyMeshDetail(&ctx, *parts.pmesh, *parts.chf, cfg.detailSampleDist,
                                               cfg.detailSampleMaxError, *parts.dmesh))
        return fail("building the detail mesh failed");
    if (parts.pmesh->npolys == 0) return fail("nothing walkable");
    // Vertices are indexed with 16 bits and 0xffff is reserved, so the packing step below would
    // refuse such a mesh without saying why.
    if (parts.pmesh->nverts >= 0xffff) return fail("too many vertices for one tile; raise cell_size");

    // Flags 0 are excluded by the default filter: every walkable polygon gets flag 1.
    for (int i = 0; i < parts.pmesh->npolys; ++i) {
        // Detour uses the area number to look up travel cost in the query filter; Recast's
        // walkable value is mapped to area 0.
        if (parts.pmesh->areas[i] == RC_WALKABLE_AREA) parts.pmesh->areas[i] = 0;
        parts.pmesh->flags[i] = 1;
    }

    dtNavMeshCreateParams params{};
    params.verts = parts.pmesh->verts;
    params.vertCount = parts.pmesh->nverts;
    params.polys = parts.pmesh->polys;
    params.polyAreas = parts.pmesh->areas;
    params.polyFlags = parts.pmesh->flags;
    params.polyCount = parts.pmesh->npolys;
    params.nvp = parts.pmesh->nvp;
    params.detailMeshes = parts.dmesh->meshes;
    params.detailVerts = parts.dmesh->verts;
    params.detailVertsCount = parts.dmesh->nverts;
    params.detailTris = parts.dmesh->tris;
    params.detailTriCount = parts.dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agent_height;
    params.walkableRadius = s.agent_radius;
    params.walkableClimb = s.agent_max_climb;
    // Polygon vertices are stored as whole cells counted from bmin, so Detour needs the mesh's own
    // bounds together with cs and ch to get world positions back.
    rcVcopy(params.bmin, parts.pmesh->bmin);
    rcVcopy(params.bmax, parts.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    // Detour allocates this block and copies the Recast meshes into it, so parts can be freed
    // afterwards. With DT_TILE_FREE_DATA the mesh owns the block once init() succeeds.
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return fail("packing the nav mesh data failed");

    auto d = std::make_unique<Detour>();
    d->mesh = dtAllocNavMesh();
    if (!d->mesh || dtStatusFailed(d->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);  // a refused tile stays ours
        return fail("loading the nav mesh failed");
    }
    d->query = dtAllocNavMeshQuery();
    // 4096 is the most search nodes a query may use; when a search runs out of them, findPath
    // returns a partial path. The query keeps a plain pointer to the mesh, so both live and die
    // together in Detour.
    if (!d->query || dtStatusFailed(d->query->init(d->mesh, 4096)))
        return fail("starting the path query failed");
    d->polygons = parts.pmesh->npolys;
    detour_ = std::move(d);
    return true;
}

// Checks the header before Detour sees the bytes, then ends as build() does. Unlike build(), it
// stores the settings without checking them.
bool NavMesh::load(const std::vector<uint8_t>& tile, int polygons, const NavMeshBuildSettings& s,
                   std::string* error) {
    clear();
    settings_ = s;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Detour trusts the sizes in a tile's header: a tile whose parts do not add up to its size
    // would send it reading past the end.
    if (tile.size() < sizeof(dtMeshHeader)) return fail("the tile is too short");
    dtMeshHeader header;
    // Copied out because a byte buffer can't simply be read as a header struct.
    std::memcpy(&header, tile.data(), sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION)
        return fail("the tile is of another Detour format");
    // Detour pads each section to 4 bytes: 5 becomes 8, and 8 stays 8.
    auto align4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    // A negative count turns into a huge size_t here, which is defined for unsigned arithmetic;
    // the sign checks below reject it before the sum is used for anything.
    const size_t expected = align4(sizeof(dtMeshHeader)) +
                            align4(sizeof(float) * 3 * size_t(header.vertCount)) +
                            align4(sizeof(dtPoly) * size_t(header.polyCount)) +
                            align4(sizeof(dtLink) * size_t(header.maxLinkCount)) +
                            align4(sizeof(dtPolyDetail) * size_t(header.detailMeshCount)) +
                            align4(sizeof(float) * 3 * size_t(header.detailVertCount)) +
                            align4(sizeof(unsigned char) * 4 * size_t(header.detailTriCount)) +
                            align4(sizeof(dtBVNode) * size_t(header.bvNodeCount)) +
                            align4(sizeof(dtOffMeshConnection) * size_t(header.offMeshConCount));
    if (header.vertCount < 0 || header.polyCount <= 0 || header.maxLinkCount < 0 ||
        header.detailMeshCount < 0 || header.detailVertCount < 0 || header.detailTriCount < 0 ||
        header.bvNodeCount < 0 || header.offMeshConCount < 0 || expected != tile.size() ||
        polygons != header.polyCount)
        return fail("the tile's parts do not add up to its size");
    // Detour needs its own copy: it writes links into the tile and later releases it with dtFree,
    // so the memory must come from dtAlloc and can't be the caller's vector.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(tile.size()), DT_ALLOC_PERM));
    if (!data) return fail("out of memory for the tile");
    std::memcpy(data, tile.data(), tile.size());
    auto d = std::make_unique<Detour>();
    d->mesh = dtAllocNavMesh();
    if (!d->mesh || dtStatusFailed(d->mesh->init(data, int(tile.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        return fail("Detour refused the tile");
    }
    d->query = dtAllocNavMeshQuery();
    if (!d->query || dtStatusFailed(d->query->init(d->mesh, 4096)))
        return fail("starting the path query failed");
    d->polygons = polygons;
    detour_ = std::move(d);
    return true;
}

std::vector<uint8_t> NavMesh::tile_data() const {
    if (!detour_) return {};
    // The const reference selects the getTile() overload that Detour makes public.
    const dtNavMesh& mesh = *detour_->mesh;
    // A mesh initialised from a single tile holds it at index 0.
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->data) return {};
    return std::vector<uint8_t>(tile->data, tile->data + tile->dataSize);
}

std::optional<Vec3> NavMesh::nearest_point(Vec3 p, Vec3 search) const {
    if (!detour_) return std::nullopt;
    Vec3 on;
    if (!nearest_poly(*detour_, p, search, &on)) return std::nullopt;
    return on;
}

// Works in two stages: findPath gives the corridor of polygons, then findStraightPath pulls a
// string through it to get the corners. Both ends are first snapped to the mesh, so corners start
// at the snapped point and not at from.
NavPath NavMesh::find_path(Vec3 from, Vec3 to, Vec3 search) const {
    NavPath out;
    if (!detour_) return out;
    const Detour& d = *detour_;
    Vec3 start{0.0f}, end{0.0f};
    dtPolyRef start_ref = nearest_poly(d, from, search, &start);
    dtPolyRef end_ref = nearest_poly(d, to, search, &end);
    if (!start_ref || !end_ref) return out;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int npolys = 0;
    const float sp[3] = {start.x, start.y, start.z};
    float ep[3] = {end.x, end.y, end.z};
    dtStatus st =
        d.query->findPath(start_ref, end_ref, sp, ep, &d.filter, polys.data(), &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return out;
    bool partial = polys[npolys - 1] != end_ref || dtStatusDetail(st, DT_PARTIAL_RESULT);
    // With the target out of reach, the end becomes the point of the last reached polygon nearest
    // to it, such as the bank of a river facing a target on the other side.
    if (polys[npolys - 1] != end_ref) {
        float closest[3];
        d.query->closestPointOnPoly(polys[npolys - 1], ep, closest, nullptr);
        dtVcopy(ep, closest);
    }
    std::vector<float> pts(size_t(kMaxPathCorners) * 3);
    int n = 0;
    d.query->findStraightPath(sp, ep, polys.data(), npolys, pts.data(), nullptr, nullptr, &n, kMaxPathCorners,
                              0);
    out.corners.reserve(n);
    for (int i = 0; i < n; ++i) out.corners.emplace_back(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
    // No corners counts as Invalid even if the polygon search succeeded, so a caller seeing
    // Complete or Partial has at least one corner.
    out.status = n == 0 ? NavPathStatus::Invalid : partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return out;
}

}  // namespace si
