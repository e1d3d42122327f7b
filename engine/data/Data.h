#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/data/Fields.h"
#include "engine/world/Engine.h"

// Scenes and templates as data. A file is read, parsed into the definitions below and checked in
// full (kinds, fields, value shapes, object paths) before any object is made; a fault is a DataError
// naming the file and the key.
//
// Object entry (scene "objects" and template "root"; every key optional except "name"):
//   {"name": "Gun", "tag": "Player", "layer": 3, "active": false,
//    "position": [0, 1, 0], "rotation": [0, 90, 0] (Euler degrees), "scale": [1, 1, 1],
//    "components": [{"kind": "Spinner", "enabled": true, "<field>": <value>, ...}],
//    "children": [<object entry>, ...]}
// Template instance (inside a scene or a template):
//   {"template": "Bullet", "name": "Bullet1", "active": false, "position": [...], "rotation": [...],
//    "scale": [...]}   name, active and the transform override the template root's; nothing else.
// Object paths in fields ("Canvas/Panel/Button") start at the file's top-level objects (in a template,
// at its root's name) and descend by child names, first match.
namespace eng {

// One component of an authored object: its registered kind and its authored fields.
struct ComponentDef {
    std::string kind;
    bool enabled = true;
    nlohmann::json fields = nlohmann::json::object();  // field name -> authored value (checked)
    std::string key;                                   // key path in the file, for messages
};

// One authored object, or an instance of a template when `templateName` is set.
struct ObjectDef {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // Euler degrees
    glm::vec3 scale{1.0f};
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;

    // A template instance: the template's name, and which values above replace its root's.
    std::string templateName;
    struct Overrides {
        bool name = false, active = false, position = false, rotation = false, scale = false;
    } overrides;

    std::string key;  // key path in the file ("objects[2]"), for messages

    bool IsTemplateInstance() const { return !templateName.empty(); }
};

// A scene file: {"objects": [<object entry>, ...]}. Its name is the file's stem.
struct SceneDef {
    std::string name;
    std::string file;
    std::vector<ObjectDef> objects;
};

// A template file: {"root": <object entry>}. Its name is the file's stem, and the root carries that
// name (instances carry exactly their template's name): the root's "name" may be left out, and when
// given must equal it.
struct TemplateDef {
    std::string name;
    std::string file;
    ObjectDef root;
};

// Objects nest at most this deep in a scene or a template, and in what they make with their template
// instances: deeper in a file is a DataError naming the key; through instances, see BuildScene.
inline constexpr size_t kMaxObjectDepth = 100;
// The most objects one template may make (its own and those of the templates it instances).
inline constexpr size_t kMaxObjectsPerInstance = 10'000;

// --- reading -------------------------------------------------------------------------------------------

// The JSON in `path`, read with ParseJson's bounds (kDataFileMaxBytes, kJsonMaxDepth); `label` is the
// file's name in messages (default: the path). Throws DataError for a missing, unreadable or too large
// file, bad JSON (with its line and column), nesting too deep or a key repeated in one object, naming
// the key path where it failed.
nlohmann::json ReadDataFile(const std::filesystem::path& path, const std::string& label = {});

// Parses and checks a scene document. Throws DataError.
SceneDef ParseScene(const nlohmann::json& doc, std::string name, std::string file);
// Parses and checks a template document. Throws DataError.
TemplateDef ParseTemplate(const nlohmann::json& doc, std::string name, std::string file);

// Reads, parses and checks the scene file at `path` (named after its stem). Throws DataError.
SceneDef ReadSceneFile(const std::filesystem::path& path, const std::string& label = {});

// Reads, parses and checks the template file at `path`, named after its file name without ".json" or
// ".template.json" ("Turret.template.json" is the template "Turret"). On a fault returns
// nullopt and sets `*error` to the DataError message, or logs it as one error line when `error` is null.
std::optional<TemplateDef> LoadTemplateFile(const std::filesystem::path& path, std::string* error = nullptr);

// --- making objects ------------------------------------------------------------------------------------

// Makes a checked scene's objects at the top of the active scene as a tree being built (the caller,
// normally the engine's scene load, finishes the building). Template instances are made from the
// template asset found through `ctx`; a missing template logs one warning and its entry is left out, and
// an instance that would nest objects deeper than kMaxObjectDepth logs one error naming the template and
// is left out.
// Returns the objects made for the top-level entries.
std::vector<GameObject*> BuildScene(Engine& engine, const SceneDef& scene, LoadContext& ctx);

// Makes a checked template's object tree as a template (never called back; Engine::Instantiate clones
// it). Returns its root, or null with one error line when it cannot be made (a template that includes
// itself, one that would make more than kMaxObjectsPerInstance objects or nest deeper than
// kMaxObjectDepth, or a fault met while building).
GameObject* BuildTemplate(Engine& engine, const TemplateDef& def, LoadContext& ctx);

// Per-engine settings of data loading: the asset resolver that scene loads (and template loads through
// the asset store) use. By default it asks the engine's asset store (Assets::Load). Reached with
// engine.Service<DataService>().
class DataService : public EngineService {
public:
    explicit DataService(Engine& engine);
    // Replaces the resolver (tests, tools); an empty one makes every asset name read as missing.
    void SetAssetResolver(AssetResolver resolver) { resolver_ = std::move(resolver); }
    // The resolver in use.
    const AssetResolver& assetResolver() const { return resolver_; }

private:
    AssetResolver resolver_;
};

// --- scene registration ----------------------------------------------------------------------------------

// Name of the build list inside <assets>/scenes.
inline constexpr const char* kBuildListFile = "build.json";

// The scene names of a build list file {"scenes": ["Loading", "Game"]}: the position in the list is
// the build index, from 0. Names are flat (no '/', '\\' or leading '.') and unique. Throws DataError.
std::vector<std::string> ReadBuildList(const std::filesystem::path& path, const std::string& label = {});

// Registers every scene of <assetsDir>/scenes/build.json with the engine, by its build index. Each
// scene's prepare reads and checks <assetsDir>/scenes/<Name>.json (a fault makes the engine log
// "Scene '<Name>' could not be loaded: <message>"), and its build makes the objects from that. Files are
// named "<assets folder name>/scenes/<Name>.json" in messages. Returns false, with one error line and
// nothing registered, when the build list cannot be read.
bool RegisterSceneFiles(Engine& engine, const std::filesystem::path& assetsDir);

}  // namespace eng
