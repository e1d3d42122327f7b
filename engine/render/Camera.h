#pragma once
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Ray.h"
#include "engine/world/Component.h"

namespace eng {

class CameraList;

// A camera: a projection over the whole screen (Screen's size) from its object's position and
// rotation (scale is ignored). Camera space is the engine's own left-handed frame: +X right, +Y up,
// +Z forward, so the view matrix is the inverse of the camera's world placement with no flip, and the
// projection maps view depth [near, far] to clip depth [-1, 1]. Screen coordinates are pixels from the
// bottom-left corner, y up; a screen point's z is the depth along the camera's forward axis.
// Out-of-range settings (a near plane at or below 0, far not beyond near, a field of view outside
// (0, 180), a size or aspect of 0) are clamped where they are used; the fields keep what was set.
class Camera final : public Component {
public:
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, in degrees (perspective)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units (orthographic)
    Color backgroundColor = colors::black;
    float depth = 0.0f;  // drawing order: lower first

    // The first enabled camera on an active object tagged "MainCamera", in the order cameras became
    // enabled; null when there is none (or no engine).
    static Camera* main();

    // Width over height of the screen.
    float aspect() const;
    // View space to clip space.
    glm::mat4 projectionMatrix() const;
    // World space to view space (the inverse of the camera's position and rotation).
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 cameraToWorldMatrix() const;

    // Screen pixels and depth of a world point. A point behind the camera gets a negative z (and x, y
    // mirrored, as the projection makes them).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // The world point at screen pixel (x, y) and depth z along the camera's forward axis.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    // The ray from the near plane through a screen pixel, direction unit length.
    Ray ScreenPointToRay(glm::vec2 screen) const;
    // A screen point in viewport terms: x and y as fractions of the screen's width and height (0 at the
    // left and bottom edges, 1 at the right and top; outside the screen beyond 0..1), z kept.
    glm::vec3 ScreenToViewportPoint(glm::vec3 screen) const;
    // The other way: the screen pixels of a viewport point, z kept.
    glm::vec3 ViewportToScreenPoint(glm::vec3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    CameraList* list_ = nullptr;  // the engine's camera list it joined; services outlive every object
    bool listed_ = false;
};

// Registers the camera kind with the component registry (for data and for Instantiate); run by
// RegisterEngineKinds. Safe to call more than once.
void RegisterCameraKind();

}  // namespace eng
