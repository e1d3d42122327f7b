/*
 * Draws a frame's background and 3D scene. Init builds two forms of the lit shader and a vertex
 * array per primitive. Each frame, Draw turns mesh renderers into instance records, sorts them
 * with the opaque ones first and uploads them together. Opaque runs with one key become instanced
 * calls; see-through meshes, sprites, labels and particles then share a second list, drawn far to
 * near within a sorting order, its quads going through the sprite batch. A record's index in the
 * sorted list is also its place in the instance buffer, which both passes rely on. DrawBackground
 * clears the frame, so it has to come before Draw.
 */
#include "app/desktop/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/render/GlFunctions.h"
#include "app/desktop/render/PrimitiveMeshes.h"
#include "app/desktop/render/SpriteBatch.h"
#include "app/desktop/render/TextCache.h"
#include "app/desktop/render/TextureCache.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/Text3D.h"
#include "engine/world/GameObject.h"

namespace desktop {
namespace {

// The lit program. Placement, normal matrix and colour come per instance, so every draw of a mesh
// with one texture and shading is one instanced call; TEXTURED picks the form that samples a texture.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aMvp;
layout(location = 7) in vec4 aColor;
layout(location = 8) in mat3 aNormalMatrix;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uLit;
out vec3 vLight;
out vec2 vUv;
flat out vec4 vColor;
void main() {
    gl_Position = aMvp * vec4(aPosition, 1.0);
    // Lit at the vertices: flat faces get the same light as per pixel, and the rasteriser, which does
    // most of a frame's work, only interpolates it.
    vLight = vec3(1.0);
    if (uLit == 1) {
        float diffuse = max(dot(normalize(aNormalMatrix * aNormal), uLightDir), 0.0);
        vLight = uAmbient + uLightColor * diffuse;
    }
    vUv = vec2(aUv.x, 1.0 - aUv.y);
    vColor = aColor;
}
)";

// Light scales the colour but not the alpha, so a see-through surface keeps its opacity in shadow.
// Without TEXTURED there is no sampler at all, which saves the texture read for plain surfaces.
const char* kLitFragment = R"(
in vec3 vLight;
in vec2 vUv;
flat in vec4 vColor;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 base = vColor * texture(uTexture, vUv);
#else
    vec4 base = vColor;
#endif
    fragColor = vec4(base.rgb * vLight, base.a);
}
)";

// Per-instance attribute locations: the mvp's four columns, the colour, the normal matrix's three.
constexpr unsigned kAttrMvp = 3, kAttrColor = 7, kAttrNormal = 8;

// Tells Draw which type to cast a blend item's pointer back to, so the kind and the pointer must
// be set together. Mesh items carry a null pointer and an index into the sorted draws instead.
constexpr int kKindMesh = 0, kKindSprite = 1, kKindText = 2, kKindParticles = 3;
// Each of these slots is reborn once per lifetime, so a system with a lifetime of 2 seconds emits
// about 12 particles a second.
constexpr int kParticlesPerSystem = 24;
// Text3D: 100 points make one world unit at scale 1 (as 100 pixels make one for sprites); glyphs are
// rasterised at twice the point size so labels stay sharp close up.
constexpr float kPointsPerUnit = 100.0f;

const eng::Color kMissingMaterial{0.8f, 0.8f, 0.8f, 1.0f};

// Matches the word anywhere in the shader's name, with this exact capitalisation.
bool IsUnlit(const std::string& shader) {
    return shader.find("Unlit") != std::string::npos;
}

// A stable pseudo-random value in [0, 1) for particle `i` of a system seeded by `seed`.
float Hash01(uint32_t seed, uint32_t i, uint32_t salt) {
    // Unsigned arithmetic wraps, which the mixing relies on. The salt gives one particle several
    // unrelated values: reusing a salt for two properties would tie them together.
    uint32_t h = seed * 0x9E3779B1u ^ (i + 1) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeps 24 bits, which a float holds exactly, so the largest result stays below 1. Converting
    // all 32 bits could round up to 1.
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

SpriteBatch::Vertex V(glm::vec3 p, glm::vec2 uv, glm::vec4 c) {
    return {p, uv, c};
}

}  // namespace

// Needs the GL context still current. Names that are zero are skipped.
SceneRenderer::~SceneRenderer() {
    if (instanceVbo_) gl::DeleteBuffers(1, &instanceVbo_);
    for (GpuMesh& m : meshes_) {
        if (m.ibo) gl::DeleteBuffers(1, &m.ibo);
        if (m.vbo) gl::DeleteBuffers(1, &m.vbo);
        if (m.vao) gl::DeleteVertexArrays(1, &m.vao);
    }
}

// The result has to be of unit length, because the vertex shader takes its dot product with the
// normal without normalising it.
glm::vec3 SceneRenderer::LightDirection() {
    // The sun's rays run along its forward axis; shading wants the way back to it.
    return -(eng::Transform::FromEuler({50.0f, -30.0f, 0.0f}) * glm::vec3(0, 0, 1));
}

// A draw whose texture is plainTexture later uses the form of the program that samples nothing. A
// failed shader build returns before any buffer or vertex array is made.
bool SceneRenderer::Init(unsigned plainTexture, std::string& error) {
    plainTexture_ = plainTexture;
    for (size_t textured = 0; textured < lit_.size(); ++textured) {
        // GLSL wants #version ahead of everything else, so the header goes in front of the shared
        // source. Index 0 is the plain form, index 1 the textured one; DrawInstances picks by the
        // same index.
        const std::string header = textured ? "#version 330 core\n#define TEXTURED\n" : "#version 330 core\n";
        LitProgram& p = lit_[textured];
        if (!p.program.Build((header + kLitVertex).c_str(), (header + kLitFragment).c_str(), error))
            return false;
        p.uTexture = p.program.Uniform("uTexture");
        p.uLightDir = p.program.Uniform("uLightDir");
        p.uLightColor = p.program.Uniform("uLightColor");
        p.uAmbient = p.program.Uniform("uAmbient");
        p.uLit = p.program.Uniform("uLit");
    }

    gl::GenBuffers(1, &instanceVbo_);
    // The loop index is the enum value, and the sort key later uses that value to find the mesh
    // here, so a new primitive needs this count raised too.
    for (int i = 0; i < 6; ++i) {
        const MeshData data = MakePrimitive(static_cast<eng::PrimitiveMesh>(i));
        GpuMesh& m = meshes_[i];
        gl::GenVertexArrays(1, &m.vao);
        gl::GenBuffers(1, &m.vbo);
        gl::GenBuffers(1, &m.ibo);
        gl::BindVertexArray(m.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                       data.vertices.data(), GL_STATIC_DRAW);
        // The vertex array remembers its index buffer, so this bind must come while the array is
        // bound.
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                       GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // The instance attributes read the instance buffer, one record per instance; DrawInstances
        // points them at the first record of each call.
        gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Covers locations 3 to 10: four matrix columns, the colour and three normal matrix
        // columns. A divisor of 1 moves to the next record once per instance instead of once per
        // vertex.
        for (unsigned a = kAttrMvp; a < kAttrNormal + 3; ++a) {
            gl::EnableVertexAttribArray(a);
            gl::VertexAttribDivisor(a, 1);
        }
        // Unbound so that a later index buffer bind cannot replace the one this mesh remembers.
        gl::BindVertexArray(0);
        m.indexCount = static_cast<int>(data.indices.size());
    }
    // Starting sizes, not limits. The lists are cleared rather than freed each frame, so they keep
    // the room they have grown to.
    draws_.reserve(1024);
    instances_.reserve(1024);
    blendItems_.reserve(1024);
    return true;
}

// Without a camera the frame is cleared to black and nothing more; without a skybox material it
// keeps the camera's background colour.
void SceneRenderer::DrawBackground(const eng::Camera* camera, SpriteBatch& batch, unsigned white, int width,
                                   int height) {
    const auto* settings =
        eng::Engine::Current() ? eng::Engine::Current()->FindService<eng::RenderSettings>() : nullptr;
    const std::shared_ptr<eng::Material>* sky = settings ? &settings->skybox() : nullptr;
    const eng::Color clear = camera ? camera->backgroundColor : eng::colors::black;
    gl::ClearColor(clear.r, clear.g, clear.b, 1.0f);
    // Clearing depth works only while depth writes are on, which is why Draw turns them back on at
    // its end.
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera || !sky || !*sky) return;
    // The sky's colour overhead, paling towards the horizon at the bottom of the screen.
    const eng::Color top = (*sky)->color;
    // Each channel moves 45% of the way to white: 0.2 overhead becomes 0.56 at the bottom.
    const eng::Color bottom = glm::mix(top, eng::colors::white, 0.45f);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // With the depth test off the quad writes no depth either, so the scene still starts from the
    // cleared depth.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    batch.Begin(glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f));
    batch.Quad(white, V({0, 0, 0}, {0, 0}, {bottom.r, bottom.g, bottom.b, 1}),
               V({w, 0, 0}, {1, 0}, {bottom.r, bottom.g, bottom.b, 1}),
               V({w, h, 0}, {1, 1}, {top.r, top.g, top.b, 1}),
               V({0, h, 0}, {0, 1}, {top.r, top.g, top.b, 1}));
    batch.Flush();
}

// Appends one draw per material slot. Slots do not divide the mesh: each one draws all of it again
// with its own colour and texture.
void SceneRenderer::AddMeshDraws(const eng::MeshRenderer& renderer, const glm::mat4& viewProjection,
                                 float depth, TextureCache& textures) {
    const glm::mat4 model = renderer.transform().localToWorldMatrix();
    const glm::mat3 linear(model);
    const float det = glm::determinant(linear);
    // A uniform scale of 0.001 gives a determinant of 1e-9 and is drawn; 0.00005 gives about 1e-13
    // and is dropped. Stopping here also keeps the inverse below from dividing by zero.
    if (std::abs(det) < 1e-12f || !std::isfinite(det)) return;  // flattened to nothing
    MeshInstance instance;
    instance.mvp = viewProjection * model;
    // The inverse transpose keeps normals at right angles to the surface under uneven scale. The
    // shader normalises the result.
    const glm::mat3 normal = glm::transpose(glm::inverse(linear));
    for (int c = 0; c < 3; ++c) instance.normal[c] = normal[c];
    // A renderer without materials still shows, in the stand-in colour; so does an empty slot.
    const size_t slots = std::max<size_t>(renderer.sharedMaterials.size(), 1);
    for (size_t slot = 0; slot < slots; ++slot) {
        const eng::Material* material =
            slot < renderer.sharedMaterials.size() ? renderer.sharedMaterials[slot].get() : nullptr;
        const eng::Color color = material ? material->color : kMissingMaterial;
        // Nearly opaque colours count as opaque and keep depth writes and instancing. The
        // material's alpha alone decides: transparent texels do not move a mesh to the blended
        // pass.
        const bool blended = color.a < 0.999f;
        if (blended && color.a <= 0.0f) continue;
        const unsigned texture =
            material ? textures.GetForMaterial(renderer.sharedMaterials[slot]) : textures.white();
        instance.color = color;
        // Grouped by texture, then mesh, then shading and winding (a mirroring scale turns it over).
        const uint64_t key = static_cast<uint64_t>(texture) << 8 | static_cast<uint64_t>(renderer.mesh) << 2 |
                             static_cast<uint64_t>(material && IsUnlit(material->shader) ? 0 : 1) << 1 |
                             static_cast<uint64_t>(det < 0 ? 1 : 0);
        // Texture 5 with mesh 2, lit and not mirrored, gives the key 1280 + 8 + 2 = 1290. The mesh
        // has six bits, so its value must stay below 64 or it would spill into the texture.
        draws_.push_back({key, depth, static_cast<uint32_t>(draws_.size()), blended, instance});
    }
}

// Must run after the last AddMeshDraws and before the first DrawInstances; sorting again later
// would part the draws from their uploaded records.
void SceneRenderer::UploadInstances() {
    std::sort(draws_.begin(), draws_.end(), [](const MeshDraw& a, const MeshDraw& b) {
        // Puts opaque draws first: when the two differ, a leads exactly if b is the blended one.
        if (a.blended != b.blended) return b.blended;
        if (!a.blended) {
            if (a.key != b.key) return a.key < b.key;
            // Near before far within a key, so the depth test can reject more of the covered
            // pixels.
            if (a.depth != b.depth) return a.depth < b.depth;
        }
        // Sequence numbers are unique, which makes the order the same on each run although
        // std::sort is not stable. Blended draws stay as gathered here, since Draw orders them by
        // depth later.
        return a.sequence < b.sequence;
    });
    instances_.clear();
    for (const MeshDraw& d : draws_) instances_.push_back(d.instance);
    if (instances_.empty()) return;
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (instances_.size() > instanceCapacity_) {
        // Growing at least twofold keeps reallocations rare: from a capacity of 1000, 1001
        // instances make it 2000 and 5000 make it 5000.
        instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(MeshInstance)),
                       nullptr, GL_STREAM_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(MeshInstance)),
                      instances_.data());
}

// Draws records first to first + count - 1, which must share one key, because the state is taken
// from the first alone.
void SceneRenderer::DrawInstances(size_t first, size_t count) {
    const MeshDraw& draw = draws_[first];
    // Undoes the packing in AddMeshDraws: 1290 gives texture 5, mesh 2, the lit bit 1 and the
    // mirror bit 0.
    const unsigned texture = static_cast<unsigned>(draw.key >> 8);
    const auto mesh = static_cast<size_t>((draw.key >> 2) & 0x3f);
    const LitProgram& lit = lit_[texture == plainTexture_ ? 0 : 1];
    lit.program.Use();
    ShaderProgram::Set(lit.uLit, static_cast<int>((draw.key >> 1) & 1));
    gl::BindTexture(GL_TEXTURE_2D, texture);
    // A mirroring scale reverses the triangles' winding on screen; without the switch, culling
    // would remove the outside and show the inside.
    gl::FrontFace(draw.key & 1 ? GL_CW : GL_CCW);
    const GpuMesh& gpu = meshes_[mesh];
    gl::BindVertexArray(gpu.vao);
    // An attribute pointer captures the buffer bound at the time of the call, and the vertex array
    // stores it, so both binds have to come before the pointers are set.
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    // GL 3.3 has no instanced draw with a starting instance, so the attribute pointers are moved
    // to the first record instead.
    const size_t base = first * sizeof(MeshInstance);
    auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (unsigned c = 0; c < 4; ++c)
        gl::VertexAttribPointer(kAttrMvp + c, 4, GL_FLOAT, GL_FALSE, stride,
                                at(offsetof(MeshInstance, mvp) + c * sizeof(glm::vec4)));
    gl::VertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, color)));
    for (unsigned c = 0; c < 3; ++c)
        gl::VertexAttribPointer(kAttrNormal + c, 3, GL_FLOAT, GL_FALSE, stride,
                                at(offsetof(MeshInstance, normal) + c * sizeof(glm::vec3)));
    gl::DrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(count));
    ++drawCalls_;
}

// Expects the colour and depth buffers already cleared. Of its own draws it counts the instanced
// mesh calls here, not the sprite batch's.
void SceneRenderer::Draw(const eng::Camera& camera, const DrawLists& lists, SpriteBatch& batch,
                         TextureCache& textures, TextCache& texts) {
    drawCalls_ = 0;
    const glm::mat4 view = camera.worldToCameraMatrix();
    const glm::mat4 viewProjection = camera.projectionMatrix() * view;
    auto* engine = eng::Engine::Current();
    const auto* settings = engine ? engine->FindService<eng::RenderSettings>() : nullptr;
    const eng::Color ambient = settings ? settings->ambientLight : eng::Color(0.2f, 0.2f, 0.2f, 1.0f);
    // A placement that is not a number sorts as depth 0: the sort needs a strict order.
    auto viewDepth = [&](const eng::Component& c) {
        const float z = (view * glm::vec4(c.transform().position(), 1.0f)).z;
        return std::isfinite(z) ? z : 0.0f;
    };

    // Opaque meshes first, with depth writes, one instanced call per run of a key; see-through ones
    // wait for the blended pass.
    draws_.clear();
    blendItems_.clear();
    for (eng::MeshRenderer* m : lists.meshes) AddMeshDraws(*m, viewProjection, viewDepth(*m), textures);
    UploadInstances();
    gl::Enable(GL_DEPTH_TEST);
    // Equal depth passes, so a further material slot of the same mesh can draw over the first.
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // Uniforms belong to a program and are set on the one in use, so both forms get the same
    // light. They keep it through the blended pass, where DrawInstances switches back to them.
    for (const LitProgram& lit : lit_) {
        lit.program.Use();
        ShaderProgram::Set(lit.uTexture, 0);
        ShaderProgram::Set(lit.uLightDir, LightDirection());
        // With the fallback ambient of 0.2, a surface at diffuse 0.5 receives 0.2 + 0.5 = 0.7 red
        // light and 0.2 + 0.44 = 0.64 blue.
        ShaderProgram::Set(lit.uLightColor, glm::vec3(1.0f, 0.96f, 0.88f));
        ShaderProgram::Set(lit.uAmbient, glm::vec3(ambient));
    }
    // DrawInstances binds to whichever unit is active, and the samplers were just set to read unit
    // 0.
    gl::ActiveTexture(GL_TEXTURE0);
    size_t first = 0;
    // Opaque draws come first in the sorted list, so the loop ends with first at the start of the
    // blended ones.
    while (first < draws_.size() && !draws_[first].blended) {
        size_t end = first + 1;
        while (end < draws_.size() && !draws_[end].blended && draws_[end].key == draws_[first].key) ++end;
        DrawInstances(first, end - first);
        first = end;
    }
    for (size_t i = first; i < draws_.size(); ++i)
        blendItems_.push_back({0, draws_[i].depth, 0, kKindMesh, nullptr, static_cast<uint32_t>(i)});
    // Sprites alone bring a sorting order; the other kinds use 0. A sprite at -1 is therefore
    // drawn before them and one at 1 after them, whatever their depths.
    for (eng::SpriteRenderer* s : lists.sprites)
        if (s->sprite && s->color.a > 0)
            blendItems_.push_back({s->sortingOrder, viewDepth(*s), 0, kKindSprite, s, 0});
    for (eng::Text3D* t : lists.texts)
        if (!t->text.empty() && t->color.a > 0) blendItems_.push_back({0, viewDepth(*t), 0, kKindText, t, 0});
    for (eng::ParticleSystem* p : lists.particles)
        if (p->isPlaying()) blendItems_.push_back({0, viewDepth(*p), 0, kKindParticles, p, 0});
    // Numbered after gathering, so at equal order and depth meshes come before sprites, then
    // labels, then particles.
    for (size_t i = 0; i < blendItems_.size(); ++i) blendItems_[i].sequence = static_cast<uint32_t>(i);

    // Blended: lower sorting orders first, then far to near, then in the order gathered.
    std::sort(blendItems_.begin(), blendItems_.end(), [](const BlendItem& a, const BlendItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
    gl::Enable(GL_BLEND);
    // Alpha has its own factors so that the frame's opacity survives: half-transparent over opaque
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended items are still hidden by opaque meshes, but do not hide one another through the
    // depth buffer.
    gl::DepthMask(GL_FALSE);
    const glm::mat4 camToWorld = camera.cameraToWorldMatrix();
    // The first two columns are the camera's right and up axes in the world; normalising removes
    // any scale, so particle sizes do not depend on it.
    const glm::vec3 camRight = glm::normalize(glm::vec3(camToWorld[0]));
    const glm::vec3 camUp = glm::normalize(glm::vec3(camToWorld[1]));
    bool batchStarted = false;
    for (const BlendItem& item : blendItems_) {
        if (item.kind == kKindMesh) {
            // Quads queued so far lie behind this mesh and were meant to show from both sides, so
            // they must be drawn before it and before culling returns. The next quad then begins
            // the batch anew.
            batch.Flush();
            batchStarted = false;
            gl::Enable(GL_CULL_FACE);
            DrawInstances(item.index, 1);
            continue;
        }
        if (!batchStarted) {
            gl::Disable(GL_CULL_FACE);  // sprites and labels show from both sides
            batch.Begin(viewProjection);
            batchStarted = true;
        }
        if (item.kind == kKindSprite) {
            const auto& s = *static_cast<const eng::SpriteRenderer*>(item.what);
            const float ppu = s.sprite->pixelsPerUnit > 0 ? s.sprite->pixelsPerUnit : 100.0f;
            // A 200 x 100 sprite at 100 pixels per unit has halves of 1 and 0.5, so it covers 2 x
            // 1 units around its origin.
            const glm::vec2 half = s.sprite->size() / ppu * 0.5f;
            const glm::mat4 m = s.transform().localToWorldMatrix();
            auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
            float u0 = 0, u1 = 1, v0 = 1, v1 = 0;  // v: texture rows run from the image's top
            // Flipping swaps texture coordinates and leaves the corners alone, so the sprite stays
            // in place.
            if (s.flipX) std::swap(u0, u1);
            if (s.flipY) std::swap(v0, v1);
            const unsigned tex = textures.Get(s.sprite);
            batch.Quad(tex, V(at(-half.x, -half.y), {u0, v0}, s.color),
                       V(at(half.x, -half.y), {u1, v0}, s.color), V(at(half.x, half.y), {u1, v1}, s.color),
                       V(at(-half.x, half.y), {u0, v1}, s.color));
        } else if (item.kind == kKindText) {
            const auto& t = *static_cast<const eng::Text3D*>(item.what);
            const float points = std::isfinite(t.fontSize) ? std::clamp(t.fontSize, 1.0f, 500.0f) : 36.0f;
            TextStyle style;
            style.font = t.font ? &t.font->path() : nullptr;
            // 36 points are rasterised at 72 pixels, while 500 points stop at 256.
            style.pixelSize = std::clamp(static_cast<int>(std::lround(points * 2)), 8, 256);
            // Read as a 3 x 3 grid: the remainder is the column (left, centre, right) and the
            // quotient the row (top, middle, bottom). Value 5 is right and middle, so x0 = -w and
            // the top edge lies at h / 2.
            const int anchor = static_cast<int>(t.alignment);
            style.align = anchor % 3;
            const TextBlock* block = texts.Get(t.text, style);
            if (!block) continue;
            // World units per raster pixel. Dividing by the block's own pixel size keeps the
            // label's size right when the raster size was clamped: 36 points at 72 pixels give
            // 0.005, so 200 pixels span one unit.
            const float k = points / kPointsPerUnit / static_cast<float>(block->pixelSize);
            const float w = static_cast<float>(block->width) * k, h = static_cast<float>(block->height) * k;
            const float x0 = -w * 0.5f * static_cast<float>(anchor % 3);
            const float y1 = h * 0.5f * static_cast<float>(anchor / 3);  // top edge
            const glm::mat4 m = t.transform().localToWorldMatrix();
            auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
            const glm::vec2 tl = block->uvTopLeft, br = block->uvBottomRight;
            batch.Quad(block->texture, V(at(x0, y1 - h), {tl.x, br.y}, t.color),
                       V(at(x0 + w, y1 - h), br, t.color), V(at(x0 + w, y1), {br.x, tl.y}, t.color),
                       V(at(x0, y1), tl, t.color));
        } else {
            const auto& p = *static_cast<const eng::ParticleSystem*>(item.what);
            const glm::vec3 origin = p.transform().position();
            const glm::vec3 scale = p.transform().lossyScale();
            // One factor for size and speed, from the largest axis. The system's rotation is not
            // used, so particles rise along the world's Y however it is turned.
            const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z), 1e-3f});
            const float duration = std::isfinite(p.duration) && p.duration > 0 ? p.duration : 1.0f;
            // The lower bound also keeps the division and the fmod by the lifetime away from zero.
            const float life =
                std::isfinite(p.startLifetime) ? std::clamp(p.startLifetime, 0.05f, 10.0f) : 1.0f;
            const float size = std::isfinite(p.startSize) ? std::clamp(p.startSize, 0.0f, 10.0f) : 0.24f;
            const float baseSpeed =
                std::isfinite(p.startSpeed) ? std::clamp(p.startSpeed, 0.0f, 100.0f) : 1.75f;
            // A looping system runs on the continuous game clock (its cycle time jumps back at each
            // cycle); a single cycle on its own time, so nothing is born before it starts or after it ends.
            const float t = p.loop && engine ? static_cast<float>(engine->time().time) : p.time();
            // Depends on the object's id alone, so the hashes repeat from frame to frame. No
            // particle is stored: each position is worked out afresh from the time.
            const uint32_t seed = static_cast<uint32_t>(p.Id().index) * 7919u + p.Id().generation;
            for (int i = 0; i < kParticlesPerSystem; ++i) {
                const auto u = static_cast<uint32_t>(i);
                const float phase = Hash01(seed, u, 1) * life;
                // With a lifetime of 2 and a phase of 0.5, t = 1 gives age 1.5 and birth at -0.5,
                // which a single cycle skips; t = 3 gives birth at 1.5, drawn if the duration
                // reaches that far.
                const float age = std::fmod(t + phase, life);
                const float born = t - age;
                if (!p.loop && (born < 0 || born > duration)) continue;
                // Outwards and mostly upwards, at its own speed.
                const float yaw = Hash01(seed, u, 2) * 6.2831853f;
                const float rise = 0.3f + 0.7f * Hash01(seed, u, 3);
                // Completes a unit vector, so speed does not depend on direction: a rise of 0.6
                // leaves 0.8 for the horizontal part.
                const float flat = std::sqrt(1 - rise * rise);
                const glm::vec3 dir(flat * std::cos(yaw), rise, flat * std::sin(yaw));
                // Between 0.6 and 1.4 times the base speed: 1.75 spreads over 1.05 to 2.45 at
                // scale 1.
                const float speed = baseSpeed * (0.6f + 0.8f * Hash01(seed, u, 4)) * s;
                const float f = age / life;
                const glm::vec3 c = origin + dir * speed * age;
                // Shrinks to half over the lifetime: a size of 0.24 at scale 1 goes from a radius
                // of 0.12 towards 0.06.
                const float r = 0.5f * size * s * (1.0f - 0.5f * f);
                // The authored colour, each particle a shade darker or not, fading out with age.
                const float shade = 0.85f + 0.15f * Hash01(seed, u, 5);
                const glm::vec4 color(glm::vec3(p.startColor) * shade, p.startColor.a * (1.0f - f));
                // Spanning the quad with the camera's axes turns each particle to face the viewer.
                const glm::vec3 dx = camRight * r, dy = camUp * r;
                batch.Quad(textures.dot(), V(c - dx - dy, {0, 1}, color), V(c + dx - dy, {1, 1}, color),
                           V(c + dx + dy, {1, 0}, color), V(c - dx + dy, {0, 0}, color));
            }
        }
    }
    // The last quads must go out while culling and depth writes are still off.
    batch.Flush();
    // The last mesh drawn may have left the mirrored winding set. Blending and the depth test are
    // not switched off here.
    gl::FrontFace(GL_CCW);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_CULL_FACE);
}

}  // namespace desktop
