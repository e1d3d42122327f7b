#pragma once
#include <vector>

namespace eng {
class Canvas;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
class Text3D;
}  // namespace eng

namespace desktop {

// A canvas that sorts by its own order (a root, or a nested one that overrides sorting).
struct SortedCanvas {
    eng::Canvas* canvas = nullptr;
    bool overlay = true;  // a screen-space canvas (else world space)
};

// What one frame draws, gathered by one walk over the scene's active objects. Raw pointers live for
// the frame's drawing only. The lists keep their capacity across frames.
struct DrawLists {
    std::vector<eng::MeshRenderer*> meshes;
    std::vector<eng::SpriteRenderer*> sprites;
    std::vector<eng::Text3D*> texts;
    std::vector<eng::ParticleSystem*> particles;
    std::vector<SortedCanvas> canvases;  // in drawing order once sorted

    void Clear() {
        meshes.clear();
        sprites.clear();
        texts.clear();
        particles.clear();
        canvases.clear();
    }
};

}  // namespace desktop
