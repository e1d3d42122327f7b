#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/world/Engine.h"

namespace eng {

// A file found under the assets folder: its flat name (file name without the kind's extension) and path.
struct AssetFile {
    std::string name;
    std::filesystem::path path;
};

// Reads one asset of a kind from its file; returns null with `error` set when the file is unusable,
// or with `error` = Assets::kWrongKind when the file holds an asset of another kind (kinds that share
// a file ending tell themselves apart by the content).
using AssetLoader = std::function<std::shared_ptr<Object>(const AssetFile& file, std::string& error)>;

// The asset store: loads assets by flat name and kind from the assets folder and caches them by
// (name, kind). Each kind is registered once with the file extension that marks it (".png" for
// sprites, ".template.json" for templates, ...). A name with no file of the asked kind answers null
// (a wrong kind counts as none); an unreadable file answers null with one error line.
class Assets final : public EngineService {
public:
    // The error a loader gives for a file of another kind: that file counts as none, silently.
    static constexpr const char* kWrongKind = "<wrong kind>";

    explicit Assets(Engine& engine);
    ~Assets() override;

    // Registers the loader of a kind for files ending in `extension` (compound endings allowed). Kinds
    // are registered once per process; the table is shared by every engine.
    static void RegisterKind(std::type_index kind, std::string extension, AssetLoader loader);
    template <class T>
    static void RegisterKind(std::string extension, AssetLoader loader) {
        RegisterKind(typeid(T), std::move(extension), std::move(loader));
    }

    // The folder assets are read from (default: the build's assets folder, set by the executables).
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }
    // A process-wide default root for engines made later (executables and fixtures set it once).
    static void SetDefaultRoot(std::filesystem::path root);

    // The asset of kind T named `name`, or null. Cached: the second load of a name is a map look-up.
    template <class T>
    std::shared_ptr<T> Load(std::string_view name) {
        return std::dynamic_pointer_cast<T>(Load(typeid(T), name));
    }
    std::shared_ptr<Object> Load(std::type_index kind, std::string_view name);
    // Whether a file of that kind and name exists (without loading it).
    bool Exists(std::type_index kind, std::string_view name);

    // Every asset of kind T whose resource path is `path` or lies in the folder `path` ("" for all),
    // ordered by resource path. A file's resource path is its path under the root without the kind's
    // ending, '/'-separated ("sdk/CorvessaSettings"); an added asset's is the one it was added at. Files
    // are loaded and cached as Load does, so every query hands out the same objects; a file of another
    // kind counts as none and one that fails to load is left out (its error logged once).
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAll(std::string_view path) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAll(typeid(T), path))
            if (auto t = std::dynamic_pointer_cast<T>(std::move(a))) out.push_back(std::move(t));
        return out;
    }
    std::vector<std::shared_ptr<Object>> LoadAll(std::type_index kind, std::string_view path);

    // Adds an asset made in code under a name, as if loaded (tests, generated assets); its resource path
    // is the name.
    void Add(std::type_index kind, std::string name, std::shared_ptr<Object> asset);
    // Adds an asset made in code at a resource path ("folder/Name"), as if loaded from a file there; Load
    // finds it by the path's last part. Replaces an asset of that kind at that path.
    void AddAt(std::type_index kind, std::string resourcePath, std::shared_ptr<Object> asset);

    // Frees every cached asset that nobody else holds; returns how many were freed.
    size_t UnloadUnused();
    // Number of engine loads that reached a file (cache misses), for tests.
    size_t fileLoads() const { return fileLoads_; }
    size_t cachedCount() const { return byPath_.size(); }

    // Wraps a template root so that releasing the last holder frees the template tree.
    static std::shared_ptr<Object> HoldTemplate(GameObject* templateRoot);

private:
    void Index();
    // The resource path of a file under the root, for a kind's extension.
    std::string ResourcePathOf(const std::filesystem::path& file, const std::string& extension) const;
    // Loads the file (or answers the cached asset of that path); null for another kind or a failure.
    std::shared_ptr<Object> LoadFile(std::type_index kind, const std::string& name,
                                     const std::filesystem::path& file, const std::string& resourcePath);
    struct Key {
        std::type_index kind;
        std::string name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::string>()(k.name) ^ k.kind.hash_code();
        }
    };

    std::filesystem::path root_;
    bool indexed_ = false;
    // name -> files of that name (of any kind)
    std::unordered_map<std::string, std::vector<std::filesystem::path>> index_;
    // (kind, resource path) -> the loaded or added asset
    std::unordered_map<Key, std::shared_ptr<Object>, KeyHash> byPath_;
    // (kind, flat name) -> the resource path Load found for it
    std::unordered_map<Key, std::string, KeyHash> names_;
    // (kind, resource path) of files that hold another kind or failed to load: not read again
    std::unordered_map<Key, bool, KeyHash> skipped_;
    size_t fileLoads_ = 0;
};

}  // namespace eng
