/*
 * Loads materials from JSON, hands mesh renderers private material copies and registers the kinds
 * that data can name. A material file goes through ReadDataFile and Material::FromJson to one
 * shared record codec, whose small codecs check the single values. MeshRenderer keeps two lists
 * matched by slot: the materials it shows and the copies it made itself. Comparing the two tells
 * whether a slot already holds a private copy.
 */
#include "engine/render/Renderers.h"

#include "engine/data/Data.h"

namespace eng {

Material::~Material() = default;

namespace {

// The texture's sprite name; null or "" for none.
struct TextureNameCodec {
    void Read(const nlohmann::json& j, std::string& out, LoadContext& ctx) const {
        // Cleared first, so a null in the document leaves the name empty instead of keeping what
        // the target held.
        out.clear();
        if (!j.is_null()) Codec<std::string>{}.Read(j, out, ctx);
    }
    void Copy(const std::string& src, std::string& dst, const CloneMap&) const { dst = src; }
};

// A shader name, never empty.
struct ShaderNameCodec {
    void Read(const nlohmann::json& j, std::string& out, LoadContext& ctx) const {
        Codec<std::string>{}.Read(j, out, ctx);
        // Runs after the string is read, so "" is refused here although the texture codec above
        // accepts it.
        if (out.empty()) ctx.Fail("a shader name cannot be empty");
    }
    void Copy(const std::string& src, std::string& dst, const CloneMap&) const { dst = src; }
};

const RecordCodec<Material>& MaterialCodec() {
    // Built at the first call and reused by later loads; C++ makes this initialisation
    // thread-safe.
    static const RecordCodec<Material> codec = Record<Material>({
        Member("color", &Material::color, ColorCodec{}),
        Member("texture", &Material::texture, TextureNameCodec{}),
        Member("shader", &Material::shader, ShaderNameCodec{}),
    });
    return codec;
}

}  // namespace

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& doc, std::string& error) {
    auto material = std::make_shared<Material>();
    LoadContext ctx;
    try {
        // Only DataError becomes a null result with a message; other exceptions pass on to the
        // caller. The half-filled material is dropped with the local pointer.
        MaterialCodec().Read(doc, *material, ctx);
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
    // Reached only by a value outside the enumerators, such as a cast integer. With no default
    // label in the switch, compilers can still warn when a new primitive has no case.
    return "Cube";
}

// Leaves own_ alone. If the new material differs from the copy recorded for slot 0, the next
// InstanceMaterial(0) makes a fresh copy.
void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(material));
    else
        sharedMaterials.front() = std::move(material);
}

std::shared_ptr<Material> MeshRenderer::InstanceMaterial(size_t slot) {
    // Both lists must reach the slot before it is indexed: asking for slot 2 with one material
    // grows the list from 1 to 3, the new entries null. The reference below is taken after the
    // resize, which could otherwise leave it dangling.
    if (sharedMaterials.size() <= slot) sharedMaterials.resize(slot + 1);
    if (own_.size() <= slot) own_.resize(slot + 1);
    std::shared_ptr<Material>& current = sharedMaterials[slot];
    // Compares pointers, not contents: only the very copy made for this slot is handed back. A
    // shared asset with equal values is still copied.
    if (current && current == own_[slot]) return current;
    auto copy =
        current ? std::make_shared<Material>(current->color, current->shader) : std::make_shared<Material>();
    // The constructor takes only colour and shader, so the texture is carried over separately. A
    // material named "Stone" yields "Stone (Instance)"; a new white one gets no name here.
    if (current) {
        copy->texture = current->texture;
        copy->SetName(current->Name() + " (Instance)");
    }
    current = copy;
    // Both lists now hold the same pointer, which is what lets the next call return early.
    own_[slot] = copy;
    return copy;
}

void RegisterRendererKinds() {
    Assets::RegisterKind<Material>(".material.json",
                                   [](const AssetFile& file, std::string& error) -> std::shared_ptr<Object> {
                                       // Throws DataError naming the file; the asset store reports it.
                                       const nlohmann::json doc = ReadDataFile(file.path);
                                       return Material::FromJson(doc, error);
                                   });
    // The mesh names repeat those in PrimitiveMeshName, so a new primitive has to be added in both
    // places. The key "materials" fills sharedMaterials.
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
