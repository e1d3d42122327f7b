#include "app/desktop/render/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

namespace {

using desktop::MakePrimitive;
using eng::PrimitiveMesh;

TEST(PrimitiveMeshes, HaveTheSizesOfTheBuiltInPrimitivesAndFaceOutwards) {
    struct Case {
        PrimitiveMesh mesh;
        glm::vec3 extent;  // half size along each axis
    };
    const Case cases[] = {
        {PrimitiveMesh::Cube, {0.5f, 0.5f, 0.5f}},     {PrimitiveMesh::Sphere, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Cylinder, {0.5f, 1.0f, 0.5f}}, {PrimitiveMesh::Capsule, {0.5f, 1.0f, 0.5f}},
        {PrimitiveMesh::Plane, {5.0f, 0.0f, 5.0f}},    {PrimitiveMesh::Quad, {0.5f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        const auto m = MakePrimitive(c.mesh);
        const char* name = eng::PrimitiveMeshName(c.mesh);
        ASSERT_FALSE(m.indices.empty()) << name;
        ASSERT_EQ(m.indices.size() % 3, 0u) << name;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
        }
        EXPECT_TRUE(glm::all(glm::epsilonEqual(hi, c.extent, 1e-4f))) << name;
        EXPECT_TRUE(glm::all(glm::epsilonEqual(lo, -c.extent, 1e-4f))) << name;
        int facing = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size()) << name;
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& d = m.vertices[m.indices[i + 2]];
            const glm::vec3 cross = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(cross) < 1e-9f) continue;  // a pole's sliver
            // Left-handed: counter-clockwise on screen when the front faces the camera means the
            // right-handed cross product points away from the normal.
            EXPECT_LT(glm::dot(cross, a.normal + b.normal + d.normal), 0.0f) << name << " triangle " << i / 3;
            // And the normal points away from the centre (every primitive is convex or flat).
            const glm::vec3 centre = (a.position + b.position + d.position) / 3.0f;
            if (c.mesh != PrimitiveMesh::Plane && c.mesh != PrimitiveMesh::Quad) {
                EXPECT_GT(glm::dot(centre, a.normal), 0.0f) << name;
            }
            ++facing;
        }
        EXPECT_GT(facing, 0) << name;
    }
    // The quad faces a camera looking along +Z, the plane faces up.
    EXPECT_EQ(MakePrimitive(PrimitiveMesh::Quad).vertices[0].normal, glm::vec3(0, 0, -1));
    EXPECT_EQ(MakePrimitive(PrimitiveMesh::Plane).vertices[0].normal, glm::vec3(0, 1, 0));
}

}  // namespace
