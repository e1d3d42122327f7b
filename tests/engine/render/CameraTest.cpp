/*
 * Checks how a camera maps between world, screen and viewport space, how it builds picking rays,
 * and how Camera::main() chooses among cameras. Screen points are in pixels with y growing
 * upwards, and their z is the depth along the camera's forward axis. The expected pixels assume
 * the 540 by 960 screen that the fixture sets, so its centre is (270, 480). Tests that loop over
 * several cameras destroy each one and step the engine before making the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::Camera;
using eng::GameObject;
using glm::vec3;

// One tolerance covers all three components, so for a screen point it applies to pixels in x and y
// and to world units in z.
void ExpectNear(vec3 actual, vec3 expected, float tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

class CameraTest : public test::EngineTest {
protected:
    // The screen size is static and outlives a test, and some tests change it. Setting it both
    // before and after keeps one test's size from reaching the next.
    CameraTest() { eng::Screen::SetSize(540, 960); }
    ~CameraTest() override { eng::Screen::SetSize(540, 960); }

    // With the default tag the camera is a candidate for Camera::main(); a test that wants it
    // passed over gives another tag. The object belongs to the engine, so tests remove it with
    // Destroy and do not delete the pointer.
    Camera* MakeCamera(vec3 pos = vec3(0), vec3 euler = vec3(0), bool ortho = false,
                       const std::string& tag = "MainCamera") {
        GameObject* go = engine().CreateObject("Cam");
        go->SetTag(tag);
        go->transform().SetPosition(pos);
        go->transform().SetEulerAngles(euler);
        auto* cam = go->AddComponent<Camera>();
        cam->orthographic = ortho;
        return cam;
    }
};

TEST_F(CameraTest, DefaultsAndScreen) {
    Camera* cam = MakeCamera();
    EXPECT_EQ(cam->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.3f);
    EXPECT_EQ(cam->farClipPlane, 1000.0f);
    EXPECT_FALSE(cam->orthographic);
    EXPECT_EQ(cam->orthographicSize, 5.0f);
    EXPECT_EQ(eng::Screen::width(), 540);
    EXPECT_EQ(eng::Screen::height(), 960);
    EXPECT_FLOAT_EQ(cam->aspect(), 540.0f / 960.0f);
    eng::Screen::SetSize(0, -3);  // never a zero or negative size
    EXPECT_EQ(eng::Screen::width(), 1);
    EXPECT_EQ(eng::Screen::height(), 1);
}

// A camera at the origin looking along +Z: the centre, right and up facts, both projections.
TEST_F(CameraTest, LooksAlongPlusZWithXRightAndYUp) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera* cam = MakeCamera(vec3(0), vec3(0), ortho);
        ExpectNear(cam->WorldToScreenPoint(vec3(0, 0, 10)), vec3(270, 480, 10), 1e-3f);
        vec3 right = cam->WorldToScreenPoint(vec3(2, 0, 10));
        vec3 up = cam->WorldToScreenPoint(vec3(0, 2, 10));
        EXPECT_GT(right.x, 270.0f);
        EXPECT_NEAR(right.y, 480.0f, 1e-3f);
        // Screen y must grow with world y. If the image were flipped, the centre check above would
        // still pass and only these comparisons would fail.
        EXPECT_GT(up.y, 480.0f);
        EXPECT_NEAR(up.x, 270.0f, 1e-3f);
        EXPECT_LT(cam->WorldToScreenPoint(vec3(-2, -2, 10)).x, 270.0f);
        EXPECT_LT(cam->WorldToScreenPoint(vec3(-2, -2, 10)).y, 480.0f);
        engine().Destroy(&cam->gameObject());
        Step();
    }
}

TEST_F(CameraTest, FrustumEdgesLandOnScreenEdges) {
    Camera* cam = MakeCamera();
    // Top edge of a 60-degree view at depth 10 is 10 * tan(30 degrees) up.
    const float top = 10.0f * std::tan(glm::radians(30.0f));
    ExpectNear(cam->WorldToScreenPoint(vec3(0, top, 10)), vec3(270, 960, 10), 1e-2f);
    // The field of view is vertical, so the half width is the half height times the aspect: about
    // 5.77 * 0.5625 = 3.25 units at depth 10.
    ExpectNear(cam->WorldToScreenPoint(vec3(top * cam->aspect(), 0, 10)), vec3(540, 480, 10), 1e-2f);
    cam->orthographic = true;
    // orthographicSize is half the view's height. With the default of 5, a point 5 units below the
    // centre lands on the bottom edge at any depth.
    ExpectNear(cam->WorldToScreenPoint(vec3(0, -5, 3)), vec3(270, 0, 3), 1e-3f);
}

TEST_F(CameraTest, ScreenAndWorldRoundTrip) {
    struct Setup {
        vec3 pos, euler;
        bool ortho;
    };
    const std::vector<Setup> setups = {
        {vec3(0), vec3(0), false},
        {vec3(1, 8, -6), vec3(35, 10, 0), false},
        {vec3(-3, 2, 4), vec3(0, 200, 15), false},
        {vec3(0, 12, -4), vec3(60, 0, 0), true},
    };
    // The points include the bottom left corner at the near plane's depth of 0.3 and the top right
    // corner far away, so the edges are tested as well as the middle.
    const std::vector<vec3> screens = {vec3(270, 480, 5), vec3(0, 0, 0.3f), vec3(540, 960, 50),
                                       vec3(12.5f, 900, 17)};
    for (const Setup& s : setups) {
        SCOPED_TRACE(testing::Message() << "camera at " << s.pos.x << "," << s.pos.y << "," << s.pos.z
                                        << (s.ortho ? " ortho" : ""));
        Camera* cam = MakeCamera(s.pos, s.euler, s.ortho);
        for (vec3 screen : screens) {
            vec3 world = cam->ScreenToWorldPoint(screen);
            // The allowed error grows with depth because float error does too: it is 0.002 up to
            // depth 1 and 0.1 at depth 50.
            ExpectNear(cam->WorldToScreenPoint(world), screen, 2e-3f * std::max(1.0f, screen.z));
            // The depth is the distance along the camera's forward axis.
            EXPECT_NEAR(glm::dot(world - s.pos, cam->transform().forward()), screen.z,
                        1e-3f * std::max(1.0f, screen.z));
            // The matrices say the same as the point functions.
            glm::vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * glm::vec4(world, 1.0f);
            glm::vec3 ndc = glm::vec3(clip) / clip.w;
            // Normalised coordinates run from -1 to 1, so they are shifted and halved before
            // scaling to pixels: 0 gives 270 and 1 gives 540.
            EXPECT_NEAR((ndc.x + 1) * 0.5f * 540, screen.x, 2e-2f);
            EXPECT_NEAR((ndc.y + 1) * 0.5f * 960, screen.y, 2e-2f);
        }
        engine().Destroy(&cam->gameObject());
        Step();
    }
}

TEST_F(CameraTest, ViewportIsTheScreenInFractionsOfItsSize) {
    Camera* cam = MakeCamera();
    struct Case {
        vec3 screen, viewport;
    };
    // Only x and y are scaled; z passes through untouched, even when negative. For (90, 240, 5)
    // the result is 90 / 540 = 1/6 and 240 / 960 = 0.25, still at depth 5.
    const Case cases[] = {
        {{0, 0, 2}, {0, 0, 2}},
        {{540, 960, 0}, {1, 1, 0}},
        {{270, 480, -1}, {0.5f, 0.5f, -1}},
        {{90, 240, 5}, {1.0f / 6.0f, 0.25f, 5}},
        {{-54, 1056, 0}, {-0.1f, 1.1f, 0}},  // off the screen stays outside 0..1
    };
    for (const Case& c : cases) {
        ExpectNear(cam->ScreenToViewportPoint(c.screen), c.viewport, 1e-5f);
        ExpectNear(cam->ViewportToScreenPoint(c.viewport), c.screen, 1e-3f);
    }
    // The camera made before the change must use the new size at once: 270 is half of 540 but a
    // quarter of 1080.
    eng::Screen::SetSize(1080, 960);
    ExpectNear(cam->ScreenToViewportPoint({270, 480, 0}), {0.25f, 0.5f, 0}, 1e-5f);
}

TEST_F(CameraTest, DepthMapsNearToMinusOneAndFarToOne) {
    Camera* cam = MakeCamera(vec3(0, 0, -2));
    for (auto [z, expected] : {std::pair{0.3f, -1.0f}, std::pair{1000.0f, 1.0f}}) {
        // The camera stands at z = -2, so subtracting 2 turns a depth into a world position. The
        // near plane's 0.3 becomes world z = -1.7.
        glm::vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * glm::vec4(0, 0, z - 2, 1);
        EXPECT_NEAR(clip.z / clip.w, expected, 1e-4f);
    }
}

TEST_F(CameraTest, RotatedCameraSeesAlongItsForward) {
    Camera* cam = MakeCamera(vec3(0), vec3(0, 90, 0));  // yaw right: forward is +X
    ExpectNear(cam->WorldToScreenPoint(vec3(10, 0, 0)), vec3(270, 480, 10), 1e-3f);
    EXPECT_GT(cam->WorldToScreenPoint(vec3(10, 0, -3)).x, 270.0f);  // its right is -Z
    EXPECT_LT(cam->WorldToScreenPoint(vec3(-10, 0, 0)).z, 0.0f);    // behind
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughThePoint) {
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Camera* cam = MakeCamera(vec3(2, 5, -10), vec3(20, -15, 0), ortho);
        eng::Ray centre = cam->ScreenPointToRay({270, 480});
        ExpectNear(centre.direction, cam->transform().forward(), 1e-5f);
        // Rays start on the near plane, not at the camera's position, so the origin lies 0.3 along
        // the forward axis in both projections.
        EXPECT_NEAR(glm::dot(centre.origin - vec3(2, 5, -10), cam->transform().forward()), 0.3f, 1e-4f);
        const vec3 target(4, 3, 6);
        vec3 screen = cam->WorldToScreenPoint(target);
        eng::Ray ray = cam->ScreenPointToRay({screen.x, screen.y});
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        vec3 toTarget = target - ray.origin;
        // Taking away the part of toTarget that runs along the ray leaves the perpendicular
        // offset, whose length is the distance from the target to the ray. This needs a direction
        // of length 1, which is checked just above.
        vec3 off = toTarget - ray.direction * glm::dot(toTarget, ray.direction);
        EXPECT_NEAR(glm::length(off), 0.0f, 1e-3f);
        engine().Destroy(&cam->gameObject());
        Step();
    }
}

TEST_F(CameraTest, PickingAColliderThroughTheMainCamera) {
    MakeCamera(vec3(0, 10, -10), vec3(45, 0, 0));
    GameObject* block = engine().CreateObject("Block");
    block->transform().SetPosition(vec3(1.5f, 0, 2));
    block->AddComponent<eng::BoxCollider>();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // The ray comes down from (0, 10, -10). Where it crosses the block's front face plane at z =
    // 1.5 it is still at y of about 0.9, above the block, so the top face is hit first and the hit
    // point equals the projected point.
    vec3 screen = cam->WorldToScreenPoint(vec3(1.5f, 0.5f, 2));  // the block's top face
    eng::RaycastHit hit;
    ASSERT_TRUE(engine().Service<eng::Physics>().Raycast(cam->ScreenPointToRay({screen.x, screen.y}), hit));
    EXPECT_EQ(&hit.collider->gameObject(), block);
    ExpectNear(hit.point, vec3(1.5f, 0.5f, 2), 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    // These three cameras each fail one condition: the tag, the enabled flag or the active object.
    // They are made before the valid ones, so returning simply the oldest camera would fail.
    Camera* untagged = MakeCamera(vec3(0), vec3(0), false, "Untagged");
    Camera* disabled = MakeCamera();
    disabled->SetEnabled(false);
    Camera* inactive = MakeCamera();
    inactive->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera();
    Camera* second = MakeCamera();
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // Re-enabled cameras join at the end of the order.
    first->SetEnabled(true);
    EXPECT_EQ(Camera::main(), second);
    // The tag is read when main() is called, so retagging works without disabling and enabling the
    // camera. The same holds for the untagged camera at the end.
    second->gameObject().SetTag("Untagged");
    EXPECT_EQ(Camera::main(), first);
    engine().Destroy(&first->gameObject());
    Step();
    EXPECT_EQ(Camera::main(), nullptr);
    untagged->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), untagged);
}

TEST_F(CameraTest, WideScreenChangesTheHorizontalMapping) {
    Camera* cam = MakeCamera();
    vec3 tall = cam->WorldToScreenPoint(vec3(1, 0, 10));
    eng::Screen::SetSize(1920, 1080);
    vec3 wide = cam->WorldToScreenPoint(vec3(1, 0, 10));
    ExpectNear(cam->WorldToScreenPoint(vec3(0, 0, 10)), vec3(960, 540, 10), 1e-3f);
    // Pixels per world unit at a depth follow the screen's height for a vertical field of view.
    EXPECT_NEAR((wide.x - 960) / 1080.0f, (tall.x - 270) / 960.0f, 1e-4f);
}

TEST_F(CameraTest, UnusableSettingsStayFinite) {
    Camera* cam = MakeCamera();
    // A zero near plane, a far plane behind the camera and a zero angle would each spoil the
    // projection's divisions if used as they are. Only finite results are required, not particular
    // values.
    cam->nearClipPlane = 0;
    cam->farClipPlane = -5;
    cam->fieldOfView = 0;
    vec3 s = cam->WorldToScreenPoint(vec3(1, 1, 10));
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    EXPECT_TRUE(std::isfinite(cam->projectionMatrix()[0][0]));
    cam->orthographic = true;
    cam->orthographicSize = 0;
    s = cam->WorldToScreenPoint(vec3(1, 1, 10));
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    cam->orthographic = false;
    // The depth of this point is 0, so a plain perspective division would divide by zero.
    vec3 inPlane = cam->WorldToScreenPoint(vec3(1, 0, 0));  // in the camera's own plane
    EXPECT_TRUE(std::isfinite(inPlane.x));
}

}  // namespace
