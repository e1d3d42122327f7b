#include "engine/render/Renderers.h"

#include "engine/core/JsonFile.h"

namespace eng {

Material::~Material() = default;

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& doc, std::string& error) {
    if (!doc.is_object()) {
        error = "expected an object, got " + detail::Describe(doc);
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    LoadContext ctx;
    try {
        for (const auto& [key, value] : doc.items()) {
            auto scope = ctx.Key(key);
            if (key == "color") {
                ColorCodec{}.Read(value, material->color, ctx);
            } else if (key == "texture") {
                if (!value.is_null()) Codec<std::string>{}.Read(value, material->texture, ctx);
            } else if (key == "shader") {
                Codec<std::string>{}.Read(value, material->shader, ctx);
                if (material->shader.empty()) ctx.Fail("a shader name cannot be empty");
            } else {
                ctx.Fail("unknown key");
            }
        }
    } catch (const DataError& e) {
        error = e.what();
        return nullptr;
    }
    return material;
}

const char* PrimitiveMeshName(PrimitiveMesh mesh) {
    switch (mesh) {
        case PrimitiveMesh::Cube: return "Cube";
        case PrimitiveMesh::Sphere: return "Sphere";
        case PrimitiveMesh::Cylinder: return "Cylinder";
        case PrimitiveMesh::Capsule: return "Capsule";
        case PrimitiveMesh::Plane: return "Plane";
        case PrimitiveMesh::Quad: return "Quad";
    }
    return "Cube";
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(material));
    else
        sharedMaterials.front() = std::move(material);
}

std::shared_ptr<Material> MeshRenderer::InstanceMaterial(size_t slot) {
    if (sharedMaterials.size() <= slot) sharedMaterials.resize(slot + 1);
    if (own_.size() <= slot) own_.resize(slot + 1);
    std::shared_ptr<Material>& current = sharedMaterials[slot];
    if (current && current == own_[slot]) return current;
    auto copy =
        current ? std::make_shared<Material>(current->color, current->shader) : std::make_shared<Material>();
    if (current) {
        copy->texture = current->texture;
        copy->SetName(current->Name() + " (Instance)");
    }
    current = copy;
    own_[slot] = copy;
    return copy;
}

void RegisterRendererKinds() {
    Assets::RegisterKind<Material>(".material.json",
                                   [](const AssetFile& file, std::string& error) -> std::shared_ptr<Object> {
                                       auto doc = ReadJsonObjectFile(file.path, error);
                                       if (!doc) {
                                           if (error.empty()) error = "missing file";
                                           return nullptr;
                                       }
                                       return Material::FromJson(*doc, error);
                                   });
    RegisterKind<MeshRenderer>("MeshRenderer", {
                                                   EnumField("mesh", &MeshRenderer::mesh,
                                                             {{"Cube", PrimitiveMesh::Cube},
                                                              {"Sphere", PrimitiveMesh::Sphere},
                                                              {"Cylinder", PrimitiveMesh::Cylinder},
                                                              {"Capsule", PrimitiveMesh::Capsule},
                                                              {"Plane", PrimitiveMesh::Plane},
                                                              {"Quad", PrimitiveMesh::Quad}}),
                                                   Field("materials", &MeshRenderer::sharedMaterials,
                                                         ListOf(Codec<std::shared_ptr<Material>>{})),
                                                   Field("castShadows", &MeshRenderer::castShadows),
                                                   Field("receiveShadows", &MeshRenderer::receiveShadows),
                                               });
    RegisterKind<SpriteRenderer>("SpriteRenderer", {
                                                       Field("sprite", &SpriteRenderer::sprite),
                                                       ColorField("color", &SpriteRenderer::color),
                                                       Field("flipX", &SpriteRenderer::flipX),
                                                       Field("flipY", &SpriteRenderer::flipY),
                                                       Field("sortingOrder", &SpriteRenderer::sortingOrder),
                                                   });
}

}  // namespace eng
