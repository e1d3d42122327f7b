/*
 * Builds the vertex and index lists of six primitive shapes in memory, without touching GL.
 * MakePrimitive picks a builder, which adds vertices through Add and joins them through QuadFace,
 * Stitch or Triangle. Every face ends in Triangle, which settles the winding from the vertex
 * normals, so a builder may list corners in either direction but must have added their outward
 * normals first. Vertices are repeated where faces need different normals or texture coordinates
 * at the same point.
 */
#include "app/desktop/render/PrimitiveMeshes.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace desktop {
namespace {

constexpr int kSlices = 32;  // around Y
constexpr int kStacks = 16;  // pole to pole (sphere) or per cap (capsule: half of it)

// Returns the new vertex's index for use in faces. The normal may have any length except zero,
// which cannot be normalised.
uint32_t Add(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back({p, glm::normalize(n), uv});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Adds a triangle, swapping two corners when needed so that it faces where its normals point.
void Triangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    const auto& va = m.vertices[a];
    const auto& vb = m.vertices[b];
    const auto& vc = m.vertices[c];
    const glm::vec3 n = va.normal + vb.normal + vc.normal;
    const glm::vec3 cross = glm::cross(vb.position - va.position, vc.position - va.position);
    // The header's rule wants the cross product against the normals. On the cube's +X face the
    // corners arrive with it along +X, so b and c swap; a triangle without area gives 0 and is
    // kept as it is.
    if (glm::dot(cross, n) > 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Corners go around the edge, in either direction; the split runs along the diagonal from a to c.
void QuadFace(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(m, a, b, c);
    Triangle(m, a, c, d);
}

MeshData Cube() {
    MeshData m;
    // Each face: its normal, and two axes spanning it.
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // The top and bottom faces take X as their first axis, since Y would be parallel to their
        // normal and make the cross product zero.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const glm::vec3 c = n * 0.5f;
        uint32_t i0 = Add(m, c - u * 0.5f - v * 0.5f, n, {0, 0});
        uint32_t i1 = Add(m, c + u * 0.5f - v * 0.5f, n, {1, 0});
        uint32_t i2 = Add(m, c + u * 0.5f + v * 0.5f, n, {1, 1});
        uint32_t i3 = Add(m, c - u * 0.5f + v * 0.5f, n, {0, 1});
        QuadFace(m, i0, i1, i2, i3);
    }
    return m;
}

// A ring of vertices around Y at height y and radius r, normals given per ring.
uint32_t Ring(MeshData& m, float y, float r, glm::vec3 (*normal)(float angle, float ny), float ny, float v) {
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    // Runs one step past the slices, giving 33 vertices: the last sits on the first, but with U =
    // 1 instead of 0, so the texture does not run backwards across the seam.
    for (int s = 0; s <= kSlices; ++s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / kSlices;
        Add(m, {r * std::cos(a), y, r * std::sin(a)}, normal(a, ny), {static_cast<float>(s) / kSlices, v});
    }
    return first;
}

// Joins two rings made by Ring, relying on their vertices being consecutive and starting at the
// same angle.
void Stitch(MeshData& m, uint32_t lower, uint32_t upper) {
    for (int s = 0; s < kSlices; ++s) QuadFace(m, lower + s, lower + s + 1, upper + s + 1, upper + s);
}

glm::vec3 SideNormal(float a, float) {
    return {std::cos(a), 0, std::sin(a)};
}
glm::vec3 SphereNormal(float a, float ny) {
    const float r = std::sqrt(std::max(0.0f, 1 - ny * ny));
    return {r * std::cos(a), ny, r * std::sin(a)};
}

// A sphere of radius 0.5 split at the equator by `gap` (0 for a sphere; the capsule's body length).
MeshData RoundBody(float gap, int stacks) {
    MeshData m;
    uint32_t previous = 0;
    for (int i = 0; i <= stacks; ++i) {
        // Polar angle from the bottom; the equator ring is made twice when there is a gap.
        const float t = static_cast<float>(i) / stacks;
        const float phi = glm::pi<float>() * t;
        const float ny = -std::cos(phi), r = 0.5f * std::sin(phi);
        const float halfGap = gap * 0.5f;
        const float total = 1.0f + gap;
        // Needs an even stack count of at least 2, so that this ring lies on the equator and has
        // one before it. For a gap of 1 the two rings sit at y = -0.5 and 0.5 with V 0.25 and
        // 0.75, and the stitch between them is the straight body.
        if (gap > 0 && i == stacks / 2) {
            const float y0 = 0.5f * ny - halfGap, y1 = 0.5f * ny + halfGap;
            uint32_t low = Ring(m, y0, r, SphereNormal, ny, (y0 + total * 0.5f) / total);
            Stitch(m, previous, low);
            uint32_t high = Ring(m, y1, r, SphereNormal, ny, (y1 + total * 0.5f) / total);
            Stitch(m, low, high);
            previous = high;
            continue;
        }
        const float y = 0.5f * ny + (i > stacks / 2 ? halfGap : -halfGap);
        // The sine at the top pole can round to just below zero, hence the clamp. Pole rings
        // shrink to a point, so one triangle of each quad there has no area.
        uint32_t ring = Ring(m, y, std::max(r, 0.0f), SphereNormal, ny, (y + total * 0.5f) / total);
        if (i > 0) Stitch(m, previous, ring);
        previous = ring;
    }
    return m;
}

MeshData Cylinder() {
    MeshData m;
    uint32_t low = Ring(m, -1, 0.5f, SideNormal, 0, 0);
    uint32_t high = Ring(m, 1, 0.5f, SideNormal, 0, 1);
    Stitch(m, low, high);
    // The caps get their own rim vertices because their normals point along Y, not outwards. Both
    // list their corners in the same order; Triangle turns the bottom one over.
    for (float y : {-1.0f, 1.0f}) {
        const glm::vec3 n(0, y, 0);
        uint32_t centre = Add(m, {0, y, 0}, n, {0.5f, 0.5f});
        const uint32_t first = static_cast<uint32_t>(m.vertices.size());
        for (int s = 0; s <= kSlices; ++s) {
            const float a = glm::two_pi<float>() * static_cast<float>(s) / kSlices;
            Add(m, {0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n,
                {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (int s = 0; s < kSlices; ++s) Triangle(m, centre, first + s, first + s + 1);
    }
    return m;
}

MeshData Plane() {
    MeshData m;
    constexpr int kCells = 10;
    const glm::vec3 n(0, 1, 0);
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            Add(m, {static_cast<float>(x) - 5.0f, 0, static_cast<float>(z) - 5.0f}, n,
                {static_cast<float>(x) / kCells, static_cast<float>(z) / kCells});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            // Rows hold 11 vertices: the cell at x = 0, z = 1 starts at 11 and uses 11, 12, 23 and
            // 22.
            const uint32_t a = z * (kCells + 1) + x;
            QuadFace(m, a, a + 1, a + kCells + 2, a + kCells + 1);
        }
    return m;
}

MeshData Quad() {
    MeshData m;
    const glm::vec3 n(0, 0, -1);
    uint32_t a = Add(m, {-0.5f, -0.5f, 0}, n, {0, 0});
    uint32_t b = Add(m, {0.5f, -0.5f, 0}, n, {1, 0});
    uint32_t c = Add(m, {0.5f, 0.5f, 0}, n, {1, 1});
    uint32_t d = Add(m, {-0.5f, 0.5f, 0}, n, {0, 1});
    QuadFace(m, a, b, c, d);
    return m;
}

}  // namespace

MeshData MakePrimitive(eng::PrimitiveMesh mesh) {
    switch (mesh) {
        case eng::PrimitiveMesh::Cube: return Cube();
        case eng::PrimitiveMesh::Sphere: return RoundBody(0, kStacks);
        case eng::PrimitiveMesh::Cylinder: return Cylinder();
        case eng::PrimitiveMesh::Capsule: return RoundBody(1.0f, kStacks);
        case eng::PrimitiveMesh::Plane: return Plane();
        case eng::PrimitiveMesh::Quad: return Quad();
    }
    // Reached when the value matches none of the cases above.
    return Cube();
}

}  // namespace desktop
