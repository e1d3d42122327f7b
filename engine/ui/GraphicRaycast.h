#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/world/GameObject.h"

namespace eng {

class Canvas;
class Graphic;

// What a hit test found under the pointer.
struct RaycastResult {
    Ref<GameObject> gameObject;      // the object hit (a graphic's or a collider's), empty when nothing
    glm::vec3 worldPosition{0.0f};   // where it was hit, in world space
    glm::vec2 screenPosition{0.0f};  // the pointer position tested
    float distance = 0.0f;           // along the camera ray (0 for screen-space canvases)
    bool isUI = false;               // hit a graphic (else a collider)

    bool isValid() const { return static_cast<bool>(gameObject); }
};

// The event system's hit test of a screen point: graphics of hit-testable canvases first (a canvas
// with an enabled GraphicRaycaster), topmost first: canvases in drawing order (CanvasDrawnAbove), and
// among those of one sorting canvas the one later in the hierarchy; a camera-space or world-space hit
// nearer the camera wins over a farther one of the same sorting order. Then colliders through the main
// camera: they lie below overlay canvases, and against other canvases the nearer hit wins. Layout is
// pushed before a graphic is tested.
class GraphicRaycast {
public:
    GraphicRaycast() { candidates_.reserve(16); }
    // False with `out` cleared (but for its screen position) when nothing is hit.
    bool Raycast(glm::vec2 screenPosition, RaycastResult& out);

private:
    struct Candidate {
        Graphic* graphic;
        const Canvas* sorting;
        int order;
        bool overlay;
        float distance;
        glm::vec3 world;
    };
    static bool Above(const Candidate& a, const Candidate& b);

    std::vector<Candidate> candidates_;  // reused by every hit test
};

}  // namespace eng
