/*
 * Turns JSON scene and template files into definition trees, and those trees into live game
 * objects. Parsing checks keys, value shapes and the paths between objects before any game object
 * exists; building then creates the objects, reads the component fields a second time into the
 * real components and resolves the paths recorded on the way. A LoadContext goes along in each
 * pass and supplies the file name and key path for errors. An instance entry is built by asking
 * the asset system for its template and cloning that. Scene files are registered as a prepare step
 * that parses and a build step that consumes the parsed definition.
 */
#include "engine/data/Data.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/assets/Assets.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------------
// Reading JSON

bool IsFlatName(const std::string& s) {
    // A scene name is joined to a directory to make a file path, so separators, control characters
    // and a leading dot (".." included) are refused. The cast matters where char is signed:
    // without it the bytes of a non-ASCII UTF-8 name would be negative and count as control
    // characters.
    if (s.empty() || s[0] == '.') return false;
    for (char c : s)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Parsing and checking

template <class V>
V ReadValue(const json& j, LoadContext& ctx) {
    V v{};
    Codec<V>{}.Read(j, v, ctx);
    return v;
}

// ParseObject refuses a key that is not in this list, so a new setting has to be added here as
// well as read there.
constexpr const char* kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                       "rotation", "scale", "components", "children", "template"};

bool IsObjectKey(const std::string& key) {
    for (const char* k : kObjectKeys)
        if (key == k) return true;
    return false;
}

// Checks an entry by really reading its fields into a throwaway component, yet keeps the raw JSON
// in `fields`. MakeObject runs the same field readers on that JSON again for each component it
// makes.
ComponentDef ParseComponent(const json& j, LoadContext& ctx) {
    ComponentDef def;
    def.key = ctx.keyPath();
    if (!j.is_object()) ctx.Fail("expected a component entry {\"kind\": ...}, got " + detail::Describe(j));
    auto kindIt = j.find("kind");
    if (kindIt == j.end()) ctx.Fail("missing key 'kind'");
    const ComponentKind* kind = nullptr;
    {
        // A scope adds its key to the context's path while it lives. The registry lookup stays
        // inside it so that an unknown kind is reported at 'kind' and not at the whole entry.
        auto scope = ctx.Key("kind");
        def.kind = ReadValue<std::string>(*kindIt, ctx);
        kind = ComponentRegistry::ByName(def.kind);
        if (!kind) ctx.Fail("unknown component kind " + QuotePrefix(def.kind));
    }
    if (auto it = j.find("enabled"); it != j.end()) {
        auto scope = ctx.Key("enabled");
        def.enabled = ReadValue<bool>(*it, ctx);
    }
    // Read every field into a scratch component, so a value of the wrong shape fails here, before any
    // object exists. Path references recorded meanwhile are checked against the definition tree.
    std::unique_ptr<Component> scratch = kind->create ? kind->create() : nullptr;
    if (!scratch) ctx.Fail("component kind '" + def.kind + "' cannot be made");
    for (const auto& [key, value] : j.items()) {
        if (key == "kind" || key == "enabled") continue;
        auto scope = ctx.Key(key);
        const FieldInfo* field = kind->FindField(key);
        if (!field) ctx.Fail("unknown field of " + def.kind);
        try {
            field->read(*scratch, value, ctx);
        } catch (const DataError&) {
            // Passed on untouched, since it already names its file and key; other exceptions go
            // through Fail to gain them.
            throw;
        } catch (const std::exception& e) {
            ctx.Fail(e.what());
        }
        def.fields[key] = value;
    }
    return def;
}

// `templateRootName` is non-null just for the root of a template and switches on the rules for
// that root. `def.overrides` notes which settings the entry itself gives, so that building an
// instance can leave the others as the template has them.
ObjectDef ParseObject(const json& j, LoadContext& ctx, const std::string* templateRootName, size_t depth) {
    ObjectDef def;
    def.key = ctx.keyPath();
    // Tested on entry, so the recursion is bounded by the limit and not by the file. The top
    // object has depth 1.
    if (depth > kMaxObjectDepth) ctx.Fail(fmt::format("objects nest deeper than {} levels", kMaxObjectDepth));
    if (!j.is_object()) ctx.Fail("expected an object entry, got " + detail::Describe(j));
    // Refusing unknown keys makes a misspelt setting an error instead of one that is silently
    // ignored.
    for (const auto& item : j.items())
        if (!IsObjectKey(item.key())) {
            auto scope = ctx.Key(item.key());
            ctx.Fail("unknown key");
        }

    if (auto it = j.find("template"); it != j.end()) {
        {
            auto scope = ctx.Key("template");
            if (templateRootName) ctx.Fail("a template's root cannot be a template instance");
            def.templateName = ReadValue<std::string>(*it, ctx);
            if (!IsFlatName(def.templateName)) ctx.Fail("bad template name " + QuotePrefix(def.templateName));
        }
        // Building an instance applies none of these, so an entry that gives them fails here
        // rather than losing them without a word.
        for (const char* k : {"tag", "layer", "components", "children"})
            if (j.contains(k)) {
                auto scope = ctx.Key(k);
                ctx.Fail(
                    "not allowed on a template instance (it may set name, active, position, rotation, "
                    "scale)");
            }
    }

    // A given name comes first; failing that, an instance takes its template's name and a template
    // root the name of its template. Only a given name sets the override, so an instance without
    // one is not renamed after cloning. A '/' is refused because CheckPaths splits paths on it and
    // could never reach such an object.
    if (auto it = j.find("name"); it != j.end()) {
        auto scope = ctx.Key("name");
        def.name = ReadValue<std::string>(*it, ctx);
        if (def.name.empty()) ctx.Fail("an object's name cannot be empty");
        if (def.name.find('/') != std::string::npos)
            ctx.Fail("an object's name cannot contain '/' (paths use it)");
        if (templateRootName && def.name != *templateRootName)
            ctx.Fail("a template's root carries the template's name '" + *templateRootName +
                     "' (leave it out)");
        def.overrides.name = true;
    } else if (def.IsTemplateInstance()) {
        def.name = def.templateName;
    } else if (templateRootName) {
        def.name = *templateRootName;
    } else {
        ctx.Fail("missing key 'name'");
    }

    if (auto it = j.find("tag"); it != j.end()) {
        auto scope = ctx.Key("tag");
        def.tag = ReadValue<std::string>(*it, ctx);
        if (def.tag.empty()) ctx.Fail("a tag cannot be empty");
    }
    if (auto it = j.find("layer"); it != j.end()) {
        auto scope = ctx.Key("layer");
        def.layer = static_cast<int>(detail::ReadInteger(*it, ctx, 0, 31));
    }
    if (auto it = j.find("active"); it != j.end()) {
        auto scope = ctx.Key("active");
        def.active = ReadValue<bool>(*it, ctx);
        def.overrides.active = true;
    }
    if (auto it = j.find("position"); it != j.end()) {
        auto scope = ctx.Key("position");
        def.position = ReadValue<glm::vec3>(*it, ctx);
        def.overrides.position = true;
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        auto scope = ctx.Key("rotation");
        def.rotation = ReadValue<glm::vec3>(*it, ctx);
        def.overrides.rotation = true;
    }
    if (auto it = j.find("scale"); it != j.end()) {
        auto scope = ctx.Key("scale");
        def.scale = ReadValue<glm::vec3>(*it, ctx);
        def.overrides.scale = true;
    }
    if (auto it = j.find("components"); it != j.end()) {
        auto scope = ctx.Key("components");
        if (!it->is_array()) ctx.Fail("expected an array of components, got " + detail::Describe(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            auto index = ctx.Index(i);
            def.components.push_back(ParseComponent((*it)[i], ctx));
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        auto scope = ctx.Key("children");
        if (!it->is_array()) ctx.Fail("expected an array of objects, got " + detail::Describe(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            auto index = ctx.Index(i);
            // Children get a null root name even inside a template: they have to name themselves
            // or be instances, which the root may not be.
            def.children.push_back(ParseObject((*it)[i], ctx, nullptr, depth + 1));
        }
    }
    return def;
}

// Falls back to the C++ type name when the type has no registered kind, so the error message can
// still name it.
std::string KindName(const std::type_info& type) {
    const ComponentKind* kind = ComponentRegistry::ByType(type);
    return kind ? kind->name : TypeName(type);
}

// Checks the path references recorded while parsing against the definition tree. A path that goes
// through a template instance can only be checked once the instance exists, when building.
void CheckPaths(const std::vector<ObjectDef>& roots, LoadContext& ctx) {
    // Each level's first object by name, made when a path first passes through it: many references
    // into one wide level cost one pass over it, not one each.
    std::unordered_map<const std::vector<ObjectDef>*, std::unordered_map<std::string_view, const ObjectDef*>>
        byName;
    // try_emplace keeps the first of several siblings with one name, so a path means the first in
    // file order. The maps hold views of names and pointers into the definitions, so the tree must
    // not change while this function runs.
    auto find = [&byName](const std::vector<ObjectDef>& level, std::string_view name) -> const ObjectDef* {
        auto [it, made] = byName.try_emplace(&level);
        if (made)
            for (const ObjectDef& d : level) it->second.try_emplace(d.name, &d);
        auto found = it->second.find(name);
        return found == it->second.end() ? nullptr : found->second;
    };
    for (const LoadContext::PathRef& ref : ctx.deferred()) {
        const std::vector<ObjectDef>* level = &roots;
        const ObjectDef* at = nullptr;
        bool opaque = false;
        std::string_view rest = ref.path;
        // Takes one name per turn. For "Base/Turret/Gun", `part` is "Base", then the level becomes
        // Base's children and `rest` becomes "Turret/Gun". The loop ends with `at` on the object
        // of the last name, or null at the first name not found. A path that ends on an instance
        // counts as found; one that goes on below it is opaque. An empty path or a trailing slash
        // looks up an empty name, which no object has, and so fails.
        while (true) {
            size_t slash = rest.find('/');
            std::string_view part = rest.substr(0, slash);
            at = find(*level, part);
            if (!at || slash == std::string_view::npos) break;
            if (at->IsTemplateInstance()) {
                opaque = true;
                break;
            }
            level = &at->children;
            rest.remove_prefix(slash + 1);
        }
        if (opaque) continue;
        if (!at) throw DataError(ctx.file(), ref.key, "no object at path " + QuotePrefix(ref.path));
        // Every object has its Transform, which no entry lists.
        if (*ref.kind == typeid(GameObject) || *ref.kind == typeid(Transform) ||
            *ref.kind == typeid(Component) || at->IsTemplateInstance())
            continue;
        // A match is decided by making a component of each listed kind and asking the reference's
        // own `accepts`, not by comparing kind names. A kind that cannot be made never matches,
        // and a reference without `accepts` ends in the error below.
        bool found = false;
        for (const ComponentDef& cd : at->components) {
            const ComponentKind* kind = ComponentRegistry::ByName(cd.kind);
            std::unique_ptr<Component> probe = kind && kind->create ? kind->create() : nullptr;
            if (probe && ref.accepts && ref.accepts(*probe)) {
                found = true;
                break;
            }
        }
        if (!found)
            throw DataError(
                ctx.file(), ref.key,
                "the object at " + QuotePrefix(ref.path) + " has no " + KindName(*ref.kind) + " component");
    }
    // The recorded setters point into scratch components that are gone: drop them.
    ctx.ClearDeferred();
}

// ---------------------------------------------------------------------------------------------------
// Making objects

// The objects in `root`'s tree and its height (1 for a lone object), walked without recursion.
std::pair<size_t, size_t> Measure(const GameObject& root) {
    size_t objects = 0, height = 0;
    // Each child enters with its parent's depth plus one. A root with two children, one of which
    // has a child of its own, gives {4, 3}. The visiting order does not matter, as the results are
    // a count and a maximum.
    std::vector<std::pair<const Transform*, size_t>> pending{{&root.transform(), 1}};
    while (!pending.empty()) {
        auto [t, depth] = pending.back();
        pending.pop_back();
        ++objects;
        height = std::max(height, depth);
        for (const Transform* child : t->children()) pending.emplace_back(child, depth + 1);
    }
    return {objects, height};
}

// Makes `def` at nesting `depth` (1 at the top). While a template is made (`asTemplate`), `made`
// counts its objects against kMaxObjectsPerInstance, and a limit passed refuses the whole template;
// in a scene, an instance past a limit is left out with one error line naming its template.
GameObject* MakeObject(Engine& engine, const ObjectDef& def, Transform* parent, LoadContext& ctx,
                       bool asTemplate, size_t depth, size_t& made, GameObject** root = nullptr) {
    // The definition kept the key path it was parsed at; setting it again makes errors during
    // building point to the same place in the file.
    auto scope = ctx.At(def.key);
    if (def.IsTemplateInstance()) {
        // An asset that is missing, of another type or not a template ends the same way: a warning
        // and a null result, for this entry alone, whether a scene or a template is being made.
        auto* source = dynamic_cast<GameObject*>(ctx.FindAsset(typeid(GameObject), def.templateName).get());
        if (!source || !source->IsTemplate()) {
            Log::Warning(fmt::format("{}: {}: template '{}' not found; the entry is left out", ctx.file(),
                                     def.key, def.templateName));
            return nullptr;
        }
        // Measured before cloning, so a refused instance leaves nothing to undo. The instance's
        // root itself takes level `depth`, hence the minus one: at depth 3, a template of height 2
        // reaches level 3 + 2 - 1 = 4.
        const auto [objects, height] = Measure(*source);
        std::string problem;
        if (depth + height - 1 > kMaxObjectDepth)
            problem = fmt::format("template '{}' would nest objects deeper than {} levels", def.templateName,
                                  kMaxObjectDepth);
        else if (asTemplate && made + objects > kMaxObjectsPerInstance)
            problem = fmt::format("template '{}' would make more than {} objects in one instance",
                                  def.templateName, kMaxObjectsPerInstance);
        if (!problem.empty()) {
            if (asTemplate) ctx.Fail(problem);
            Log::Error(fmt::format("{}: {}: {}; the entry is left out", ctx.file(), def.key, problem));
            return nullptr;
        }
        // Instances nested in the source need no count of their own: the source is already built,
        // so Measure has walked their objects too.
        made += objects;
        GameObject* go =
            engine.Clone(*source, parent, asTemplate ? Engine::CloneAs::Template : Engine::CloneAs::Building);
        if (root) *root = go;
        // Applies just what the entry states. An entry without "scale", for example, keeps the
        // scale of the template instead of going back to the definition's default.
        if (def.overrides.name) go->SetName(def.name);
        if (def.overrides.active) go->SetActive(def.active);
        if (def.overrides.position) go->transform().SetLocalPosition(def.position);
        if (def.overrides.rotation) go->transform().SetLocalEulerAngles(def.rotation);
        if (def.overrides.scale) go->transform().SetLocalScale(def.scale);
        return go;
    }

    // Counts first and tests afterwards, so the object one past the limit fails before it is
    // created. As with the sum tested for instances above, exactly kMaxObjectsPerInstance objects
    // are still allowed.
    if (asTemplate && ++made > kMaxObjectsPerInstance)
        ctx.Fail(fmt::format("more than {} objects in one instance", kMaxObjectsPerInstance));
    GameObject* go =
        asTemplate ? engine.CreateTemplate(def.name, parent) : engine.CreateBuilding(def.name, parent);
    // Handed out before the steps that can throw, because BuildTemplate needs this pointer to
    // destroy a partly made tree.
    if (root) *root = go;
    go->SetTag(def.tag);
    go->SetLayer(def.layer);
    Transform& t = go->transform();
    t.SetLocalPosition(def.position);
    t.SetLocalEulerAngles(def.rotation);
    t.SetLocalScale(def.scale);
    // Building objects and templates take the flag without callbacks; children made below inherit it.
    go->SetActive(def.active);
    for (const ComponentDef& cd : def.components) {
        auto at = ctx.At(cd.key);
        const ComponentKind* kind = ComponentRegistry::ByName(cd.kind);
        if (!kind || !kind->create) ctx.Fail("unknown component kind '" + cd.kind + "'");
        Component* c = go->AddComponent(kind->create());
        c->SetEnabled(cd.enabled);
        for (const auto& [key, value] : cd.fields.items()) {
            auto field = ctx.Key(key);
            const FieldInfo* info = kind->FindField(key);
            if (!info) ctx.Fail("unknown field of " + cd.kind);
            // The same reader as in parsing, now on the live component. A path reference read here
            // is only recorded in `ctx`; it is set by ResolvePaths once the whole tree stands, so
            // a field may name an object that is made later.
            info->read(*c, value, ctx);
        }
    }
    // A null result means the child was left out; its siblings are still made. `root` is not
    // passed down, so it goes on pointing to the top object.
    for (const ObjectDef& child : def.children)
        MakeObject(engine, child, &t, ctx, asTemplate, depth + 1, made);
    return go;
}

// Names of the templates being built, innermost last: a template that includes itself would recurse
// through the asset system without end.
std::vector<std::string>& TemplatesBuilding() {
    static std::vector<std::string> names;
    return names;
}

// A template's name from its file: "Turret.json" and "Turret.template.json" both name "Turret".
std::string TemplateNameOf(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    // The order counts: "Turret.template.json" must lose ".json" before ".template" stands at the
    // end. The strict size test leaves a file called just ".json" with its name instead of an
    // empty one.
    for (std::string_view suffix : {".json", ".template"})
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.erase(name.size() - suffix.size());
    return name;
}

// Makes the short file label shown in messages: "game/assets/" with "Level1" gives
// "assets/scenes/Level1.json".
std::string SceneLabel(const std::filesystem::path& assetsDir, const std::string& name) {
    std::filesystem::path dir = assetsDir.lexically_normal();
    // A trailing slash survives normalising and leaves an empty last part; the parent path drops
    // it.
    if (dir.filename().empty()) dir = dir.parent_path();
    std::filesystem::path base = dir.filename();
    // A directory given as "." or "/" has no name to show, so the path itself is used, as in
    // "./scenes/Level1.json".
    if (base.empty() || base == ".") base = dir;
    return (base / "scenes" / (name + ".json")).generic_string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Public API

DataService::DataService(Engine& engine)
    : resolver_([&engine](std::type_index kind, const std::string& name) {
          // The Assets service is looked up at each call and not in the constructor, so it need
          // not exist when this object is made. The engine is held by reference and has to outlive
          // the resolver.
          return engine.Service<Assets>().Load(kind, name);
      }) {}

// A missing, unreadable or malformed file becomes a DataError under one name: the label, or the
// path when the label is empty.
json ReadDataFile(const std::filesystem::path& path, const std::string& label) {
    const std::string file = label.empty() ? path.generic_string() : label;
    std::string text, error;
    switch (ReadFileText(path, kDataFileMaxBytes, text, error)) {
        case FileRead::Missing: throw DataError(file, "", "file not found");
        case FileRead::Failed: throw DataError(file, "", "file could not be read: " + error);
        case FileRead::Ok: break;
    }
    JsonReadError failure;
    std::optional<json> doc = ParseJson(text, failure);
    if (!doc) throw DataError(file, failure.keyPath, "invalid JSON: " + failure.reason);
    // The move is needed: `*doc` is not itself a local variable, so returning it plainly would
    // copy the whole document.
    return std::move(*doc);
}

// Component kinds have to be registered before this runs, because each component entry looks its
// kind up. A document without "objects" gives an empty scene, whereas a template must have its
// "root". The first mistake throws, so a caller never gets part of a definition.
SceneDef ParseScene(const json& doc, std::string name, std::string file) {
    LoadContext ctx(file);
    if (!doc.is_object()) ctx.Fail("expected a scene {\"objects\": [...]}, got " + detail::Describe(doc));
    for (const auto& item : doc.items())
        if (item.key() != "objects") {
            auto scope = ctx.Key(item.key());
            ctx.Fail("unknown key");
        }
    SceneDef def;
    def.name = std::move(name);
    def.file = std::move(file);
    if (auto it = doc.find("objects"); it != doc.end()) {
        auto scope = ctx.Key("objects");
        if (!it->is_array()) ctx.Fail("expected an array of objects, got " + detail::Describe(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            auto index = ctx.Index(i);
            def.objects.push_back(ParseObject((*it)[i], ctx, nullptr, 1));
        }
    }
    // Comes last because a path may name an object that stands later in the file.
    CheckPaths(def.objects, ctx);
    return def;
}

TemplateDef ParseTemplate(const json& doc, std::string name, std::string file) {
    LoadContext ctx(file);
    if (!doc.is_object()) ctx.Fail("expected a template {\"root\": {...}}, got " + detail::Describe(doc));
    for (const auto& item : doc.items())
        if (item.key() != "root") {
            auto scope = ctx.Key(item.key());
            ctx.Fail("unknown key");
        }
    auto it = doc.find("root");
    if (it == doc.end()) ctx.Fail("missing key 'root'");
    TemplateDef def;
    def.name = std::move(name);
    def.file = std::move(file);
    if (!IsFlatName(def.name)) ctx.Fail("bad template name '" + def.name + "'");
    {
        auto scope = ctx.Key("root");
        // Passing the name makes the root take it, or fail if it states a different one.
        def.root = ParseObject(*it, ctx, &def.name, 1);
    }
    // CheckPaths starts from a list of roots, so the root is copied into one. Paths inside a
    // template therefore begin with the root's own name, as in "Turret/Barrel".
    std::vector<ObjectDef> roots{def.root};
    CheckPaths(roots, ctx);
    return def;
}

SceneDef ReadSceneFile(const std::filesystem::path& path, const std::string& label) {
    const std::string file = label.empty() ? path.generic_string() : label;
    // stem() drops just the last extension: "Level.1.json" gives a scene named "Level.1".
    return ParseScene(ReadDataFile(path, file), path.stem().string(), file);
}

// A failure returns nullopt and is told in one place: in `error` when the caller passes it,
// otherwise in the log.
std::optional<TemplateDef> LoadTemplateFile(const std::filesystem::path& path, std::string* error) {
    const std::string file = path.generic_string();
    try {
        return ParseTemplate(ReadDataFile(path, file), TemplateNameOf(path), file);
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        else
            Log::Error(fmt::format("Template could not be loaded: {}", e.what()));
        return std::nullopt;
    }
}

// Entries that were left out do not appear in the result. If an exception gets out, nothing here
// removes the objects already made.
std::vector<GameObject*> BuildScene(Engine& engine, const SceneDef& scene, LoadContext& ctx) {
    std::vector<GameObject*> roots;
    roots.reserve(scene.objects.size());
    // MakeObject tests this total only for templates; in a scene it is added up but sets no limit.
    size_t made = 0;
    for (const ObjectDef& def : scene.objects)
        if (GameObject* go = MakeObject(engine, def, nullptr, ctx, false, 1, made)) roots.push_back(go);
    // Runs after the last root is made, since a path may lead into any of them.
    ctx.ResolvePaths(roots);
    return roots;
}

GameObject* BuildTemplate(Engine& engine, const TemplateDef& def, LoadContext& ctx) {
    auto& building = TemplatesBuilding();
    // If A holds an instance of B and B one of A, the request for A comes back here while A is
    // still on the list, and the null result ends the loop.
    if (std::find(building.begin(), building.end(), def.name) != building.end()) {
        Log::Error(fmt::format("{}: template '{}' includes itself; it is not made", def.file, def.name));
        return nullptr;
    }
    building.push_back(def.name);
    // The destructor takes the name off on each way out. A name left behind would make the next
    // build of this template look like one that includes itself.
    struct Pop {
        std::vector<std::string>& names;
        ~Pop() { names.pop_back(); }
    } pop{building};

    // Declared outside the try so that the handler can reach what was made before the exception.
    GameObject* root = nullptr;
    try {
        size_t made = 0;
        MakeObject(engine, def.root, nullptr, ctx, true, 1, made, &root);
        ctx.ResolvePaths({root});
    } catch (const std::exception& e) {
        // The recorded setters point into components of this tree, so they are dropped before it
        // is destroyed.
        ctx.ClearDeferred();
        if (root) engine.DestroyTemplate(root);
        Log::Error(fmt::format("Template '{}' could not be made: {}", def.name, e.what()));
        return nullptr;
    }
    return root;
}

// The order of the list matters, as RegisterSceneFiles passes each name's position to the engine.
// Repeats are refused because they would register one name at two positions.
std::vector<std::string> ReadBuildList(const std::filesystem::path& path, const std::string& label) {
    const std::string file = label.empty() ? path.generic_string() : label;
    json doc = ReadDataFile(path, file);
    LoadContext ctx(file);
    if (!doc.is_object()) ctx.Fail("expected {\"scenes\": [...]}, got " + detail::Describe(doc));
    for (const auto& item : doc.items())
        if (item.key() != "scenes") {
            auto scope = ctx.Key(item.key());
            ctx.Fail("unknown key");
        }
    auto it = doc.find("scenes");
    if (it == doc.end()) ctx.Fail("missing key 'scenes'");
    auto scope = ctx.Key("scenes");
    if (!it->is_array()) ctx.Fail("expected an array of scene names, got " + detail::Describe(*it));
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < it->size(); ++i) {
        auto index = ctx.Index(i);
        std::string name = ReadValue<std::string>((*it)[i], ctx);
        if (!IsFlatName(name)) ctx.Fail("bad scene name " + QuotePrefix(name) + " (a flat file name)");
        if (!seen.insert(name).second) ctx.Fail("scene " + QuotePrefix(name) + " is listed twice");
        names.push_back(std::move(name));
    }
    return names;
}

// Reads only the list; a scene's own file is opened when that scene is prepared or built, so a
// broken one does not keep the others from being registered. False means that the list could not
// be read and nothing was registered.
bool RegisterSceneFiles(Engine& engine, const std::filesystem::path& assetsDir) {
    const std::filesystem::path listPath = assetsDir / "scenes" / kBuildListFile;
    std::vector<std::string> names;
    try {
        names = ReadBuildList(listPath, SceneLabel(assetsDir, "build"));
    } catch (const std::exception& e) {
        Log::Error(fmt::format("The scene list could not be read: {}", e.what()));
        return false;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string name = names[i];
        const std::filesystem::path file = assetsDir / "scenes" / (name + ".json");
        const std::string label = SceneLabel(assetsDir, name);
        // Filled by prepare, consumed by build; a background load may run them frames apart.
        auto prepared = std::make_shared<std::optional<SceneDef>>();
        SceneSource source;
        // Captures by value because the function outlives this loop; `prepared` is the shared
        // pointer, so both steps see the same slot. Errors go back as text for the caller to
        // report.
        source.prepare = [file, label, prepared](std::string& error) {
            try {
                *prepared = ReadSceneFile(file, label);
                return true;
            } catch (const std::exception& e) {
                // Drops a definition left by an earlier prepare, which build would otherwise take
                // for the current one.
                prepared->reset();
                error = e.what();
                return false;
            }
        };
        source.build = [name, file, label, prepared](Engine& eng) {
            // Without a prepared definition, because prepare did not run or failed, build reads
            // the file itself.
            if (!*prepared) {
                try {
                    *prepared = ReadSceneFile(file, label);
                } catch (const std::exception& e) {
                    Log::Error(fmt::format("Scene '{}' could not be loaded: {}", name, e.what()));
                    return;
                }
            }
            // Moving out of the optional leaves it engaged, so it is reset as well. The next load
            // then reads the file again instead of building from an emptied definition.
            SceneDef def = std::move(**prepared);
            prepared->reset();
            // Unlike the context used for parsing, this one gets the asset resolver, which
            // MakeObject needs to find templates.
            LoadContext ctx(def.file, eng.Service<DataService>().assetResolver());
            try {
                BuildScene(eng, def, ctx);
            } catch (const std::exception& e) {
                Log::Error(fmt::format("Scene '{}' was not fully made: {}", name, e.what()));
            }
        };
        engine.RegisterScene(name, static_cast<int>(i), std::move(source));
    }
    return true;
}

}  // namespace eng
