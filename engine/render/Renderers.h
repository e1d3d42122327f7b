#pragma once
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Color.h"
#include "engine/data/Fields.h"
#include "engine/render/ColorTarget.h"
#include "engine/world/Component.h"
#include "engine/world/Engine.h"

// Drawable data: materials, mesh and sprite renderers, and the per-engine render settings. The
// desktop player draws from these; headless they are data that tests read.
namespace eng {

// A surface description (extension ".material.json"):
//   {"color": [r, g, b, a] (or "#RRGGBB[AA]"; default white), "texture": "spriteName" (optional),
//    "shader": "Standard" | "Unlit" | "Skybox" | ... (default "Standard")}
// Unknown keys are load errors naming the key.
class Material final : public Asset {
public:
    Material() = default;
    Material(Color color, std::string shader) : color(color), shader(std::move(shader)) {}
    ~Material() override;

    Color color = colors::white;
    // Flat name of the sprite asset drawn on the surface; empty for none (resolved by the player).
    std::string texture;
    // Name of the shading the player applies.
    std::string shader = "Standard";

    // Reads a material document; null with `error` set (naming the key) when it is malformed.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& doc, std::string& error);
};

// The built-in meshes a MeshRenderer can show (what a mesh filter would hold).
enum class PrimitiveMesh { Cube, Sphere, Cylinder, Capsule, Plane, Quad };

// Name of a primitive as data writes it ("Cube", ...).
const char* PrimitiveMeshName(PrimitiveMesh mesh);

// Draws a primitive mesh with one material per sub-mesh (the primitives have one).
class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    // The first material, or null when there is none.
    std::shared_ptr<Material> material() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
    }
    // Makes `material` the first (adding a slot when there is none).
    void SetMaterial(std::shared_ptr<Material> material);
    // This renderer's own material in `slot`: at the first call a copy of the material there (a new
    // white one when the slot is empty or missing; the slots grow to reach it) takes its place in
    // `sharedMaterials`, and later calls hand back that copy while it stays in its slot. Changing it
    // changes no other renderer, also none that shared the asset; a clone makes its own copy in turn.
    std::shared_ptr<Material> InstanceMaterial(size_t slot = 0);

private:
    std::vector<std::shared_ptr<Material>> own_;  // the copies InstanceMaterial made, by slot
};

// Draws a sprite as a quad in the world, tinted by `color`.
class SpriteRenderer : public Component, public ColorTarget {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = colors::white;
    Color targetColor() const override { return color; }
    void SetTargetColor(const Color& c) override { color = c; }
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;  // higher draws later (on top)
};

// Per-engine render settings: the skybox material (null draws the camera's clear colour).
// Reached with engine.Service<RenderSettings>() or the static facade below.
class RenderSettings final : public EngineService {
public:
    explicit RenderSettings(Engine&) {}

    const std::shared_ptr<Material>& skybox() const { return skybox_; }
    void SetSkybox(std::shared_ptr<Material> material) { skybox_ = std::move(material); }
    Color ambientLight = Color(0.2f, 0.2f, 0.2f, 1.0f);

    // The current engine's settings.
    static RenderSettings& Current() { return Engine::Get().Service<RenderSettings>(); }

private:
    std::shared_ptr<Material> skybox_;
};

// Registers the kinds of this file (asset kind ".material.json"; components "MeshRenderer",
// "SpriteRenderer"). Idempotent; run by RegisterEngineKinds.
void RegisterRendererKinds();

}  // namespace eng
