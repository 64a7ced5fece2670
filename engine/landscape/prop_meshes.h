#pragma once
// The island's generated props: low-poly, vertex-coloured meshes built from a seed. The same kind
// and seed give the same mesh, byte for byte, on every run; the mesh is made once and shared, so
// every copy of a template draws the same mesh (and the desktop renderer draws them instanced).
//
// Sizes in metres, standing on y = 0, centred on the origin:
//   Palm 5-7 tall, leaning; Bush about 1.5 across; GrassClump 0.4-0.8 tall; Rock about 2 across;
//   Hut 4 x 4, 4 tall, door towards -z; Fence one 4 m section along x; Crate 1 x 1 x 1;
//   Watchtower 3 x 3, 8 tall, ladder towards -z; Jetty 2 wide, 12 long towards +z, deck at 0.6;
//   Campfire stones and logs about 1.2 across.

#include <cstdint>
#include <memory>

#include "engine/render/mesh.h"
#include "engine/scene/fields.h"

namespace si {

enum class PropKind { Palm, Bush, GrassClump, Rock, Hut, Fence, Crate, Watchtower, Jetty, Campfire };
SI_ENUM_NAMES(PropKind, "Palm", "Bush", "GrassClump", "Rock", "Hut", "Fence", "Crate", "Watchtower", "Jetty",
              "Campfire")

// Built on first use and kept.
std::shared_ptr<const Mesh> prop_mesh(PropKind kind, uint32_t seed);
// Built anew every call (what prop_mesh keeps).
std::shared_ptr<const Mesh> build_prop_mesh(PropKind kind, uint32_t seed);

}  // namespace si
