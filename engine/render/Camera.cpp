/*
 * Converts points between world, screen and viewport space, and keeps the list from which the main
 * camera is picked. Enabling a camera appends it to a list held as an engine service, and
 * disabling or destroying it takes it out. The projection matrix, the point conversions between
 * world and screen and the rays all take their lens values from Settings, so they agree even when
 * the public fields hold unusable numbers. Screen size and transform are read afresh on each call;
 * nothing is cached.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/data/Fields.h"
#include "engine/platform/Screen.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"

namespace eng {

// The engine's enabled cameras, in the order they became enabled.
class CameraList final : public EngineService {
public:
    explicit CameraList(Engine&) {}
    std::vector<Camera*> cameras;
};

namespace {

struct Frustum {
    float nearZ, farZ, tanHalf, halfHeight;  // halfHeight: orthographic
};

// Reads the camera's public fields into values the maths can divide by; the fields themselves stay
// as they were set. Non-finite clip planes and field of view fall back to 0.3, 1000 and 60.
Frustum Settings(const Camera& c) {
    Frustum f;
    f.nearZ = std::isfinite(c.nearClipPlane) ? std::max(c.nearClipPlane, 1e-4f) : 0.3f;
    // Keeps far beyond near, since the projection divides by their difference: with near 0.3 and
    // far 0.1, far becomes about 0.30013.
    f.farZ = std::isfinite(c.farClipPlane) ? std::max(c.farClipPlane, f.nearZ * 1.0001f + 1e-4f) : 1000.0f;
    const float fov = std::isfinite(c.fieldOfView) ? std::clamp(c.fieldOfView, 0.01f, 179.0f) : 60.0f;
    f.tanHalf = std::tan(glm::radians(fov) * 0.5f);
    // A negative size counts as its absolute value, so the view is not mirrored; zero, NaN or
    // infinity gives 1e-6, which keeps the divisions in WorldToScreenPoint finite.
    f.halfHeight = std::isfinite(c.orthographicSize) && std::abs(c.orthographicSize) > 1e-6f
                       ? std::abs(c.orthographicSize)
                       : 1e-6f;
    return f;
}

}  // namespace

Camera::~Camera() {
    // The engine's teardown frees objects without OnDisable; leave the list here so it never dangles.
    if (listed_ && list_) std::erase(list_->cameras, this);
}

void Camera::OnEnable() {
    if (!list_) list_ = &Engine::Get().Service<CameraList>();
    // A repeated enable must not add a second entry. A camera that is disabled and enabled again
    // goes to the end, which can change which one main() returns.
    if (!listed_) {
        list_->cameras.push_back(this);
        listed_ = true;
    }
}

void Camera::OnDisable() {
    if (listed_ && list_) std::erase(list_->cameras, this);
    listed_ = false;
}

// The first match in enabling order wins, so a second tagged camera is returned only once the
// earlier one stops qualifying. Null when there is no engine, list or match.
Camera* Camera::main() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    auto* list = engine->FindService<CameraList>();
    if (!list) return nullptr;
    for (Camera* c : list->cameras)
        if (c->gameObject().CompareTag("MainCamera") && c->gameObject().activeInHierarchy() && c->enabled())
            return c;
    return nullptr;
}

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

glm::mat4 Camera::projectionMatrix() const {
    const Frustum f = Settings(*this);
    const float a = aspect();
    if (orthographic) {
        const float h = f.halfHeight, w = f.halfHeight * a;
        return glm::orthoLH_NO(-w, w, -h, h, f.nearZ, f.farZ);
    }
    return glm::perspectiveLH_NO(2.0f * std::atan(f.tanHalf), a, f.nearZ, f.farZ);
}

glm::mat4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

// Undoes cameraToWorldMatrix by applying the inverse steps in reverse order: translation first,
// then rotation. The conjugate is the inverse only for a unit quaternion. Neither matrix includes
// the transform's scale.
glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    const glm::mat4 inverseRotation = glm::mat4_cast(glm::conjugate(t.rotation()));
    return inverseRotation * glm::translate(glm::mat4(1.0f), -t.position());
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const glm::vec3 view = glm::vec3(worldToCameraMatrix() * glm::vec4(world, 1.0f));
    const Frustum f = Settings(*this);
    const float a = aspect();
    glm::vec2 ndc;
    if (orthographic) {
        ndc = {view.x / (f.halfHeight * a), view.y / f.halfHeight};
    } else {
        // A point in the camera's plane has no projection; keep the result finite.
        float z = view.z;
        if (std::abs(z) < 1e-7f) z = z < 0.0f ? -1e-7f : 1e-7f;
        ndc = {view.x / (z * f.tanHalf * a), view.y / (z * f.tanHalf)};
    }
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Maps -1..1 to pixels, with y growing upwards, and keeps the view depth as z. On a 540 x 960
    // screen, a point straight ahead at depth 10 gives (270, 480, 10). A negative z means the
    // point is behind the camera, where perspective x and y come out flipped.
    return {(ndc.x + 1.0f) * 0.5f * w, (ndc.y + 1.0f) * 0.5f * h, view.z};
}

// Reverses WorldToScreenPoint. Here screen.z is depth along the camera's forward axis, not
// distance from the camera; in perspective, depth 0 gives the camera's own position for every
// pixel.
glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    const Frustum f = Settings(*this);
    const float a = aspect();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const glm::vec2 ndc(screen.x / w * 2.0f - 1.0f, screen.y / h * 2.0f - 1.0f);
    glm::vec3 view;
    if (orthographic)
        view = {ndc.x * f.halfHeight * a, ndc.y * f.halfHeight, screen.z};
    else
        view = {ndc.x * screen.z * f.tanHalf * a, ndc.y * screen.z * f.tanHalf, screen.z};
    return glm::vec3(cameraToWorldMatrix() * glm::vec4(view, 1.0f));
}

glm::vec3 Camera::ScreenToViewportPoint(glm::vec3 screen) const {
    // The camera covers the whole screen, whose size is never below one pixel.
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {screen.x / w, screen.y / h, screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(glm::vec3 viewport) const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {viewport.x * w, viewport.y * h, viewport.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    const Frustum f = Settings(*this);
    const glm::vec3 nearPoint = ScreenToWorldPoint({screen, f.nearZ});
    if (orthographic) return {nearPoint, transform().forward()};
    // A second point on the same pixel, one unit deeper, gives the direction. The ray starts on
    // the near plane, so distances along it are not measured from the camera's position.
    const glm::vec3 farPoint = ScreenToWorldPoint({screen, f.nearZ + 1.0f});
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

void RegisterCameraKind() {
    RegisterKind<Camera>("Camera", {
                                       Field("fieldOfView", &Camera::fieldOfView),
                                       Field("nearClipPlane", &Camera::nearClipPlane),
                                       Field("farClipPlane", &Camera::farClipPlane),
                                       Field("orthographic", &Camera::orthographic),
                                       Field("orthographicSize", &Camera::orthographicSize),
                                       ColorField("backgroundColor", &Camera::backgroundColor),
                                       Field("depth", &Camera::depth),
                                   });
}

}  // namespace eng
