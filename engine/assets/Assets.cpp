/*
 * Finds asset files under a root folder, loads them through a loader registered per kind and hands
 * out shared pointers to one cached object per kind and resource path. A look-up by flat name goes
 * through names_ to byPath_, and on a miss through index_, which is built on first need, to
 * LoadFile and the kind's loader. The kind table and the default root are process-wide, while the
 * caches belong to each store. Kinds have to be registered before a store builds its index,
 * because file names are split by the endings known at that moment.
 */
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

// A function-local static is built on first use, so a registration that runs during static
// initialisation still finds a live table.
std::vector<KindEntry>& Kinds() {
    static std::vector<KindEntry> kinds;
    return kinds;
}

std::filesystem::path& DefaultRoot() {
    static std::filesystem::path root;
    return root;
}

bool EndsWith(std::string_view s, std::string_view end) {
    // The size test comes first because the subtraction would wrap around for a string shorter
    // than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The pointer leads into the Kinds() vector, so a later RegisterKind may move or rewrite what it
// points to. Use it at once and don't store it.
const KindEntry* KindFor(std::type_index kind) {
    for (const auto& k : Kinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

}  // namespace

// The default root is copied here, so a later SetDefaultRoot reaches only stores made after it.
Assets::Assets(Engine&) : root_(DefaultRoot()) {}

Assets::~Assets() = default;

void Assets::RegisterKind(std::type_index kind, std::string extension, AssetLoader loader) {
    for (auto& k : Kinds())
        if (k.kind == kind) {
            // Registering a kind again replaces its ending and loader in place, so a kind has at
            // most one entry.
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
    // Clearing the flag makes the next look-up that needs files walk the new root. Skip marks go
    // too, since the same resource path may now mean another file.
    indexed_ = false;
    index_.clear();
    skipped_.clear();
}

void Assets::SetDefaultRoot(std::filesystem::path root) {
    DefaultRoot() = std::move(root);
}

void Assets::Index() {
    // Set before the walk, so a missing or empty root is not probed again on each look-up. Files
    // that appear on disk later stay unseen until SetRoot resets the flag.
    indexed_ = true;
    index_.clear();
    std::error_code ec;
    if (root_.empty() || !std::filesystem::is_directory(root_, ec)) return;
    // The error_code forms keep file system errors from throwing; an error ends the walk and
    // leaves what was found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string file = it->path().filename().string();
        for (const auto& k : Kinds()) {
            if (EndsWith(file, k.extension)) {
                index_[file.substr(0, file.size() - k.extension.size())].push_back(it->path());
                // The first matching ending claims the file. With ".template.json" ahead of
                // ".json", "door.template.json" is indexed as "door" and not also as
                // "door.template".
                break;
            }
        }
    }
    // Directory order is unspecified; sorting makes Load try files of the same name in a stable
    // order.
    for (auto& [name, paths] : index_) std::sort(paths.begin(), paths.end());
}

std::string Assets::ResourcePathOf(const std::filesystem::path& file, const std::string& extension) const {
    // With root "assets" and ending ".png", "assets/ui/Icon.png" gives "ui/Icon".
    std::string rel = file.lexically_relative(root_).generic_string();
    if (EndsWith(rel, extension)) rel.resize(rel.size() - extension.size());
    return rel;
}

std::shared_ptr<Object> Assets::LoadFile(std::type_index kind, const std::string& name,
                                         const std::filesystem::path& file, const std::string& resourcePath) {
    Key pathKey{kind, resourcePath};
    if (auto it = byPath_.find(pathKey); it != byPath_.end()) return it->second;
    if (skipped_.count(pathKey)) return nullptr;
    const KindEntry* entry = KindFor(kind);
    if (!entry) return nullptr;
    // Counted before the loader runs, so failed and wrong-kind reads count as well.
    ++fileLoads_;
    std::string error;
    std::shared_ptr<Object> asset;
    // A std::exception from a loader is turned into an error text and handled like a null result.
    try {
        asset = entry->loader(AssetFile{name, file}, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!asset) {
        // A wrong kind is an expected answer, so it is remembered without a log line. Other
        // failures are logged and not marked here.
        if (error != kWrongKind)
            Log::Error(fmt::format("Asset '{}' could not be loaded from {}: {}", name, file.string(),
                                   error.empty() ? "unreadable" : error));
        else
            skipped_[pathKey] = true;
        return nullptr;
    }
    // A name the loader has already set is kept.
    if (auto* a = dynamic_cast<Asset*>(asset.get()); a && a->Name().empty()) a->SetName(name);
    byPath_[pathKey] = asset;
    return asset;
}

std::shared_ptr<Object> Assets::Load(std::type_index kind, std::string_view name) {
    Key key{kind, std::string(name)};
    if (auto it = names_.find(key); it != names_.end()) {
        if (auto found = byPath_.find(Key{kind, it->second}); found != byPath_.end()) return found->second;
        // The name outlived its asset, which UnloadUnused removed, so the search starts afresh.
        names_.erase(it);
    }
    const KindEntry* entry = KindFor(kind);
    if (!entry) return nullptr;
    if (!indexed_) Index();
    auto found = index_.find(key.name);
    if (found == index_.end()) return nullptr;
    for (const auto& path : found->second) {
        if (!EndsWith(path.filename().string(), entry->extension)) continue;
        const std::string resourcePath = ResourcePathOf(path, entry->extension);
        const bool skipped = skipped_.count(Key{kind, resourcePath}) > 0;
        std::shared_ptr<Object> asset = LoadFile(kind, key.name, path, resourcePath);
        if (!asset && (skipped || skipped_.count(Key{kind, resourcePath}))) continue;  // another kind
        // A real failure ends the search; it does not fall through to another file of the same
        // name.
        if (!asset) return nullptr;
        names_[key] = resourcePath;
        return asset;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Object>> Assets::LoadAll(std::type_index kind, std::string_view path) {
    std::string prefix(path);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // The character after the prefix must be a slash: "ui" matches "ui" and "ui/Icon" but not
    // "uikit/Icon".
    auto matches = [&prefix](const std::string& rp) {
        return prefix.empty() || rp == prefix ||
               (rp.size() > prefix.size() && rp.compare(0, prefix.size(), prefix) == 0 &&
                rp[prefix.size()] == '/');
    };
    std::vector<std::pair<std::string, std::shared_ptr<Object>>> found;
    // Cached assets come first, which brings in those added in code without a file. This pass must
    // finish before LoadFile runs, since its insertions into byPath_ could invalidate the
    // iteration.
    for (const auto& [key, asset] : byPath_)
        if (key.kind == kind && matches(key.name)) found.emplace_back(key.name, asset);
    if (const KindEntry* entry = KindFor(kind)) {
        if (!indexed_) Index();
        for (const auto& [name, paths] : index_) {
            for (const auto& file : paths) {
                if (!EndsWith(file.filename().string(), entry->extension)) continue;
                const std::string resourcePath = ResourcePathOf(file, entry->extension);
                if (!matches(resourcePath) || byPath_.count(Key{kind, resourcePath})) continue;
                if (auto asset = LoadFile(kind, name, file, resourcePath))
                    found.emplace_back(resourcePath, std::move(asset));
                else
                    skipped_[Key{kind, resourcePath}] = true;  // logged once, not read again here
            }
        }
    }
    // Both maps are unordered, so the promised order by resource path is made here.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::shared_ptr<Object>> out;
    out.reserve(found.size());
    for (auto& [rp, asset] : found) out.push_back(std::move(asset));
    return out;
}

// Answers from the index of file names alone, so assets added in code don't count and no file is
// opened.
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
    AddAt(kind, std::move(name), std::move(asset));
}

void Assets::AddAt(std::type_index kind, std::string resourcePath, std::shared_ptr<Object> asset) {
    const size_t slash = resourcePath.rfind('/');
    // "ui/Icon" is found by Load as "Icon"; a path without a slash is its own name.
    std::string name = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
    if (auto* a = dynamic_cast<Asset*>(asset.get()); a && a->Name().empty()) a->SetName(name);
    skipped_.erase(Key{kind, resourcePath});
    byPath_[Key{kind, resourcePath}] = std::move(asset);
    // The last asset added under a flat name is the one Load finds. resourcePath is moved only
    // here, after its other uses.
    names_[Key{kind, std::move(name)}] = std::move(resourcePath);
}

size_t Assets::UnloadUnused() {
    size_t freed = 0;
    for (auto it = byPath_.begin(); it != byPath_.end();) {
        // A count of one means that only byPath_ holds the asset. One held by another cached asset
        // may survive this pass and go in the next, depending on map order.
        if (it->second.use_count() == 1) {
            it = byPath_.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    // Names whose asset went are dropped when next looked up.
    return freed;
}

std::shared_ptr<Object> Assets::HoldTemplate(GameObject* templateRoot) {
    if (!templateRoot) return nullptr;
    // The deleter keeps the id and not the pointer, so it can ask whether the object still exists
    // before touching it.
    ObjectId id = templateRoot->Id();
    return std::shared_ptr<Object>(templateRoot, [id](Object*) {
        // The engine may already have freed it at teardown.
        if (Engine* e = Engine::Current())
            if (auto* go = static_cast<GameObject*>(Object::Resolve(id))) e->DestroyTemplate(go);
    });
}

}  // namespace eng
