#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderers.h"

namespace desktop {

// One vertex of a primitive: position, unit normal and texture coordinate, in the mesh's own space.
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// A primitive's triangles. Indices come in threes; each triangle is wound so that it runs
// counter-clockwise on screen when its front (the side its normals point to) faces the camera, in
// the engine's left-handed frame: cross(b - a, c - a) points against the normal.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// The built-in primitives, at the sizes a component-based engine's primitives have: cube of side 1;
// sphere of diameter 1; cylinder and capsule of diameter 1 and height 2 along Y; plane of 10 x 10 in
// XZ facing +Y; quad of 1 x 1 in XY facing -Z (towards a camera looking along +Z). All centred.
MeshData MakePrimitive(eng::PrimitiveMesh mesh);

}  // namespace desktop
