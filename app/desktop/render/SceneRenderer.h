#pragma once
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/desktop/render/DrawLists.h"
#include "app/desktop/render/ShaderProgram.h"

namespace eng {
class Camera;
}

namespace desktop {

class SpriteBatch;
class TextCache;
class TextureCache;

// Draws the scene through a camera: the background (the skybox material's colour as a vertical
// gradient, else the camera's background colour), mesh renderers lit by one directional light and
// the ambient light, then sprites, 3D texts and particle billboards blended back to front. Needs a
// current context for its whole life.
class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds the programs and the primitive meshes; false with `error` set when a program does not build.
    bool Init(std::string& error);

    // Clears the frame: the skybox gradient, the camera's colour, or black without a camera.
    // `white` is a plain white texture.
    void DrawBackground(const eng::Camera* camera, SpriteBatch& batch, unsigned white, int width, int height);
    // Draws the lists through `camera` (the screen's size is the engine's Screen).
    void Draw(const eng::Camera& camera, const DrawLists& lists, SpriteBatch& batch, TextureCache& textures,
              TextCache& texts);

    // Direction towards the light, in world space (a sun high on the left, behind the viewer).
    static glm::vec3 LightDirection();
    // Mesh draw calls of the last Draw (for statistics).
    int drawCalls() const { return drawCalls_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    // A blended item of the world: a see-through mesh, a sprite, a 3D text or a particle system.
    struct BlendItem {
        int order;
        float depth;
        int kind;
        void* what;
        int slot = 0;  // a mesh's material slot
    };

    // One material slot of a mesh renderer. The primitives have one sub-mesh, so each slot draws the
    // whole mesh with its material, in slot order (a later slot over an earlier one).
    void DrawMesh(const eng::MeshRenderer& renderer, size_t slot, const glm::mat4& viewProjection,
                  TextureCache& textures);

    ShaderProgram lit_;
    int uMvp_ = -1, uNormal_ = -1, uColor_ = -1, uTexture_ = -1, uLightDir_ = -1, uLightColor_ = -1,
        uAmbient_ = -1, uLit_ = -1;
    std::array<GpuMesh, 6> meshes_{};
    std::vector<BlendItem> blendItems_;
    int drawCalls_ = 0;
};

}  // namespace desktop
