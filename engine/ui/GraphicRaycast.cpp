/*
 * Finds the topmost graphic or collider under a screen point. Raycast collects a Candidate for
 * each graphic whose rect contains the point, keeps the best one by Above, and then lets a
 * collider replace it if the collider is nearer and the graphic is not on an overlay canvas.
 * World-space canvases and colliders are tested with the main camera's ray, the other canvases
 * with a line straight through the pixel. IntersectPlane serves both, giving the hit in the
 * graphic's local units.
 */
#include "engine/ui/GraphicRaycast.h"

#include <cmath>
#include <limits>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"
#include "engine/ui/UIState.h"
#include "engine/world/Engine.h"

namespace eng {
namespace {

// Where a line meets the plane of `m`'s x and y axes, in that plane's coordinates. False when the line
// runs along the plane or the axes are degenerate (a zero scale).
bool IntersectPlane(const glm::mat4& m, glm::vec3 origin, glm::vec3 dir, float& t, glm::vec2& local,
                    glm::vec3& world) {
    // Columns 0 and 1 of the matrix are the plane's x and y axes in world space, and column 3 is
    // its origin.
    const glm::vec3 ax(m[0]), ay(m[1]), p0(m[3]);
    const glm::vec3 n = glm::cross(ax, ay);
    const float denom = glm::dot(dir, n);
    // Written as a negated comparison so that a NaN is rejected too.
    if (!(std::abs(denom) > 1e-12f)) return false;
    t = glm::dot(p0 - origin, n) / denom;
    world = origin + dir * t;
    // Solve world - p0 = u * ax + v * ay without inverting m (its z scale may be 0).
    const glm::vec3 d = world - p0;
    // Dotting d with both axes gives two equations for u and v, solved by Cramer's rule; this also
    // holds for axes that are scaled or not perpendicular. With ax = (2, 0, 0), ay = (0, 1, 0) and
    // d = (4, 3, 0), det is 4 and local is (8 / 4, 12 / 4) = (2, 3).
    const float xx = glm::dot(ax, ax), xy = glm::dot(ax, ay), yy = glm::dot(ay, ay);
    const float det = xx * yy - xy * xy;
    if (!(std::abs(det) > 1e-20f)) return false;
    const float dx = glm::dot(d, ax), dy = glm::dot(d, ay);
    local = {(dx * yy - dy * xy) / det, (dy * xx - dx * xy) / det};
    return std::isfinite(local.x) && std::isfinite(local.y);
}

}  // namespace

bool GraphicRaycast::Above(const Candidate& a, const Candidate& b) {
    // Within one sorting canvas only the hierarchy counts, and distance is ignored.
    if (a.sorting == b.sorting) return DrawnAfter(&a.graphic->transform(), &b.graphic->transform());
    // Of one rank, a nearer hit of a camera-space or world-space canvas is on top.
    if (a.overlay == b.overlay && a.order == b.order && !a.overlay && a.distance != b.distance)
        return a.distance < b.distance;
    return CanvasDrawnAbove(*a.sorting, *b.sorting);
}

bool GraphicRaycast::Raycast(glm::vec2 screen, RaycastResult& out) {
    out = RaycastResult{};
    out.screenPosition = screen;
    Engine& engine = Engine::Get();
    Camera* camera = Camera::main();
    Ray cameraRay;
    if (camera) {
        cameraRay = camera->ScreenPointToRay(screen);
        // With a unit direction, t is a distance in world units and can be compared with the
        // collider's hit distance. A zero or non-finite direction drops the camera, so only
        // screen-space graphics can be hit.
        float len = glm::length(cameraRay.direction);
        if (!(len > 0.0f) || !std::isfinite(len))
            camera = nullptr;
        else
            cameraRay.direction /= len;
    }

    candidates_.clear();
    if (UIState* ui = engine.FindService<UIState>()) {
        for (Graphic* g : ui->graphics()) {
            if (!g->raycastTarget || !g->isActiveAndEnabled() || g->gameObject().IsDestroyRequested())
                continue;
            Canvas* canvas = g->canvas();
            if (!canvas) continue;
            // Looked up on the graphic's nearest enabled canvas, so a nested canvas needs a
            // raycaster of its own even when its parent canvas has one.
            auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
            if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
            RectTransform* rt = g->rectTransform();
            if (!rt) continue;
            const Canvas* root = canvas->rootCanvas();
            const bool world = root->renderMode == RenderMode::WorldSpace;
            if (world && !camera) continue;  // a world-space canvas is seen through the main camera only
            // Must precede the reads of the forward axis, the matrix and the rect, which could
            // otherwise describe an outdated placement.
            rt->ApplyLayout();
            // Elements of screen-space canvases have pixel positions as world positions, so the
            // line starts at the pixel and runs along z.
            const glm::vec3 origin = world ? cameraRay.origin : glm::vec3(screen, 0.0f);
            const glm::vec3 dir = world ? cameraRay.direction : glm::vec3(0.0f, 0.0f, 1.0f);
            if (raycaster->ignoreReversedGraphics && glm::dot(g->transform().forward(), dir) < 0.0f) continue;
            float t = 0;
            glm::vec2 local;
            glm::vec3 hitPoint;
            if (!IntersectPlane(g->transform().localToWorldMatrix(), origin, dir, t, local, hitPoint))
                continue;
            // A negative t is behind the camera. On screen-space canvases the sign only reflects
            // the element's z, so it is not checked.
            if (world && t < 0.0f) continue;
            if (!rt->rect().Contains(local)) continue;
            const Canvas* sorting = canvas->sortingCanvas();
            const bool overlay = root->renderMode == RenderMode::ScreenSpaceOverlay;
            // A camera-space canvas has no real hit distance here, so its plane distance stands in
            // when it is ranked against world-space hits and colliders.
            const float distance = world ? t : (overlay ? 0.0f : root->planeDistance);
            candidates_.push_back({g, sorting, sorting->sortingOrder, overlay, distance, hitPoint});
        }
    }
    const Candidate* best = nullptr;
    for (const Candidate& c : candidates_)
        if (!best || Above(c, *best)) best = &c;

    // Colliders lie below overlay canvases; against other canvases the nearer hit wins.
    if (camera && !(best && best->overlay)) {
        if (Physics* physics = engine.FindService<Physics>()) {
            float reach = camera->farClipPlane;
            // An unusable far plane means no limit on the ray.
            if (!std::isfinite(reach) || reach <= 0.0f) reach = std::numeric_limits<float>::infinity();
            RaycastHit hit;
            // The comparison is strict, so at equal distance the graphic keeps the hit.
            if (physics->Raycast(cameraRay, hit, reach) && hit.collider &&
                (!best || hit.distance < best->distance)) {
                out.gameObject = &hit.collider->gameObject();
                out.worldPosition = hit.point;
                out.distance = hit.distance;
                out.isUI = false;
                return true;
            }
        }
    }
    if (!best) return false;
    out.gameObject = &best->graphic->gameObject();
    out.worldPosition = best->world;
    out.distance = best->distance;
    out.isUI = true;
    return true;
}

}  // namespace eng
