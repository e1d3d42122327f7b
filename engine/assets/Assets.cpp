#include "engine/assets/Assets.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace eng {
namespace {

struct KindEntry {
    std::type_index kind;
    std::string extension;
    AssetLoader loader;
};

std::vector<KindEntry>& Kinds() {
    static std::vector<KindEntry> kinds;
    return kinds;
}

std::filesystem::path& DefaultRoot() {
    static std::filesystem::path root;
    return root;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

const KindEntry* KindFor(std::type_index kind) {
    for (const auto& k : Kinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

}  // namespace

Assets::Assets(Engine&) : root_(DefaultRoot()) {}

Assets::~Assets() = default;

void Assets::RegisterKind(std::type_index kind, std::string extension, AssetLoader loader) {
    for (auto& k : Kinds())
        if (k.kind == kind) {
            k.extension = std::move(extension);
            k.loader = std::move(loader);
            return;
        }
    Kinds().push_back({kind, std::move(extension), std::move(loader)});
    // Longest endings first, so ".template.json" wins over ".json".
    std::stable_sort(Kinds().begin(), Kinds().end(), [](const KindEntry& a, const KindEntry& b) {
        return a.extension.size() > b.extension.size();
    });
}

void Assets::SetRoot(std::filesystem::path root) {
    root_ = std::move(root);
    indexed_ = false;
    index_.clear();
}

void Assets::SetDefaultRoot(std::filesystem::path root) {
    DefaultRoot() = std::move(root);
}

void Assets::Index() {
    indexed_ = true;
    index_.clear();
    std::error_code ec;
    if (root_.empty() || !std::filesystem::is_directory(root_, ec)) return;
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string file = it->path().filename().string();
        for (const auto& k : Kinds()) {
            if (EndsWith(file, k.extension)) {
                index_[file.substr(0, file.size() - k.extension.size())].push_back(it->path());
                break;
            }
        }
    }
    for (auto& [name, paths] : index_) std::sort(paths.begin(), paths.end());
}

std::shared_ptr<Object> Assets::Load(std::type_index kind, std::string_view name) {
    Key key{kind, std::string(name)};
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    const KindEntry* entry = KindFor(kind);
    if (!entry) return nullptr;
    if (!indexed_) Index();
    auto found = index_.find(key.name);
    if (found == index_.end()) return nullptr;
    for (const auto& path : found->second) {
        if (!EndsWith(path.filename().string(), entry->extension)) continue;
        ++fileLoads_;
        std::string error;
        std::shared_ptr<Object> asset;
        try {
            asset = entry->loader(AssetFile{key.name, path}, error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!asset && error == kWrongKind) continue;
        if (!asset) {
            Log::Error(fmt::format("Asset '{}' could not be loaded from {}: {}", key.name, path.string(),
                                   error.empty() ? "unreadable" : error));
            return nullptr;
        }
        if (auto* a = dynamic_cast<Asset*>(asset.get()); a && a->Name().empty()) a->SetName(key.name);
        cache_[key] = asset;
        return asset;
    }
    return nullptr;
}

bool Assets::Exists(std::type_index kind, std::string_view name) {
    const KindEntry* entry = KindFor(kind);
    if (!entry) return false;
    if (!indexed_) Index();
    auto found = index_.find(std::string(name));
    if (found == index_.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const auto& p) { return EndsWith(p.filename().string(), entry->extension); });
}

void Assets::Add(std::type_index kind, std::string name, std::shared_ptr<Object> asset) {
    if (auto* a = dynamic_cast<Asset*>(asset.get()); a && a->Name().empty()) a->SetName(name);
    cache_[Key{kind, std::move(name)}] = std::move(asset);
}

size_t Assets::UnloadUnused() {
    size_t freed = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.use_count() == 1) {
            it = cache_.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

std::shared_ptr<Object> Assets::HoldTemplate(GameObject* templateRoot) {
    if (!templateRoot) return nullptr;
    ObjectId id = templateRoot->Id();
    return std::shared_ptr<Object>(templateRoot, [id](Object*) {
        // The engine may already have freed it at teardown.
        if (Engine* e = Engine::Current())
            if (auto* go = static_cast<GameObject*>(Object::Resolve(id))) e->DestroyTemplate(go);
    });
}

}  // namespace eng
