#pragma once
// Internal to engine/navigation: include it only from that folder's .cpp files (Detour headers).

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/navigation/nav_mesh.h"

namespace si {

inline constexpr int kMaxPathPolys = 2048;
inline constexpr int kMaxPathCorners = 512;

struct NavMesh::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygons = 0;
    ~Detour() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

// The polygon nearest to p within the search box; 0 when there is none.
inline dtPolyRef nearest_poly(const NavMesh::Detour& d, Vec3 p, Vec3 search, Vec3* on_mesh) {
    dtPolyRef ref = 0;
    float nearest[3] = {p.x, p.y, p.z};
    const float centre[3] = {p.x, p.y, p.z};
    const float ext[3] = {search.x, search.y, search.z};
    if (dtStatusFailed(d.query->findNearestPoly(centre, ext, &d.filter, &ref, nearest))) return 0;
    if (on_mesh) *on_mesh = Vec3(nearest[0], nearest[1], nearest[2]);
    return ref;
}

}  // namespace si
