#pragma once
#include <array>
#include <cstdint>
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
// gradient, else the camera's background colour), mesh renderers (each material slot) lit by one
// directional light and the ambient light, opaque ones near to far in instanced calls, then
// see-through slots, sprites, 3D texts and particle billboards blended back to front. Needs a current
// context for its whole life.
class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds the programs and the primitive meshes; false with `error` set when a program does not build.
    // `plainTexture` is the plain white texture: surfaces showing it skip sampling.
    bool Init(unsigned plainTexture, std::string& error);

    // Clears the frame: the skybox gradient, the camera's colour, or black without a camera.
    // `white` is a plain white texture.
    void DrawBackground(const eng::Camera* camera, SpriteBatch& batch, unsigned white, int width, int height);
    // Draws the lists through `camera` (the screen's size is the engine's Screen).
    void Draw(const eng::Camera& camera, const DrawLists& lists, SpriteBatch& batch, TextureCache& textures,
              TextCache& texts);

    // Direction towards the light, in world space (a sun high on the left, behind the viewer).
    static glm::vec3 LightDirection();
    // Mesh draw calls of the last Draw (for statistics): one per run of material slots that share a
    // mesh, a texture, a shading and a winding, colours and placements going per instance.
    int drawCalls() const { return drawCalls_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    // The lit program in one of its two forms (sampling the surface's texture, or plain colour for
    // surfaces without one: the same picture for less work per pixel) and its uniforms.
    struct LitProgram {
        ShaderProgram program;
        int uTexture = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1, uLit = -1;
    };
    // What the lit program reads per instance: one material slot of one mesh renderer.
    struct MeshInstance {
        glm::mat4 mvp;
        glm::vec4 color;
        glm::vec3 normal[3];  // the columns of the normal matrix
    };
    // One material slot to draw, with what orders it. Draws of equal `key` share one instanced call.
    struct MeshDraw {
        uint64_t key;       // texture, mesh, shading and winding (see DrawKey)
        float depth;        // along the view: opaque slots draw near to far, so hidden pixels go unshaded
        uint32_t sequence;  // gathering order, the last tie-break
        bool blended;
        MeshInstance instance;
    };
    // A blended item of the world: a see-through mesh slot (`index` into the frame's draws), a sprite,
    // a 3D text or a particle system (`what`).
    struct BlendItem {
        int order;
        float depth;
        uint32_t sequence;
        int kind;
        const void* what;
        uint32_t index;
    };

    // Adds the draws of every material slot of `renderer` (none when its matrix flattens it).
    void AddMeshDraws(const eng::MeshRenderer& renderer, const glm::mat4& viewProjection, float depth,
                      TextureCache& textures);
    // Sorts the draws (opaque ones by key, then near to far; see-through ones after, in their order)
    // and uploads their instances; the buffer only grows, so steady frames allocate nothing.
    void UploadInstances();
    // Draws `count` instances from `first` of the sorted draws, which share one key.
    void DrawInstances(size_t first, size_t count);

    std::array<LitProgram, 2> lit_;  // [0] plain colour, [1] textured
    std::array<GpuMesh, 6> meshes_{};
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;  // instances the GPU buffer holds
    unsigned plainTexture_ = 0;    // the white texture: surfaces drawn with it use the plain program
    std::vector<MeshDraw> draws_;
    std::vector<MeshInstance> instances_;
    std::vector<BlendItem> blendItems_;
    int drawCalls_ = 0;
};

}  // namespace desktop
