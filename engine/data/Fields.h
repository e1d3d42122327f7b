#pragma once
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Color.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Ref.h"
#include "engine/world/ComponentRegistry.h"
#include "engine/world/GameObject.h"

namespace eng {

// A fault in a data file: names the file, the key path inside it ("objects[2].components[0].speed")
// and the reason. what() is "<file>: <key>: <reason>" (the key part left out when empty).
class DataError : public std::runtime_error {
public:
    DataError(std::string file, std::string key, std::string reason);
    const std::string& file() const { return file_; }
    const std::string& key() const { return key_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string key_;
    std::string reason_;
};

// Finds an asset by kind and flat name for data that names one; null when there is none (or it is of
// another kind). The asset system plugs one in; without one every asset name reads as missing.
using AssetResolver = std::function<std::shared_ptr<Object>(std::type_index kind, const std::string& name)>;

// The state of one file being read: its name and the key path being read (for error messages), the
// asset resolver, and the object paths that wait until the whole tree exists.
class LoadContext {
public:
    explicit LoadContext(std::string file = {}, AssetResolver resolver = {});
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    // The file's name as error messages show it.
    const std::string& file() const { return file_; }
    // The key path being read, e.g. "objects[2].components[0].speed"; empty at the top.
    const std::string& keyPath() const { return path_; }

    // Restores the key path when it ends.
    class [[nodiscard]] KeyScope {
    public:
        KeyScope(LoadContext& ctx, std::string saved) : ctx_(&ctx), saved_(std::move(saved)) {}
        KeyScope(KeyScope&& o) noexcept : ctx_(std::exchange(o.ctx_, nullptr)), saved_(std::move(o.saved_)) {}
        KeyScope(const KeyScope&) = delete;
        KeyScope& operator=(const KeyScope&) = delete;
        KeyScope& operator=(KeyScope&&) = delete;
        ~KeyScope() {
            if (ctx_) ctx_->path_ = std::move(saved_);
        }

    private:
        LoadContext* ctx_;
        std::string saved_;
    };
    // Enters key `name` of the current object (".name" after a parent key).
    KeyScope Key(std::string_view name);
    // Enters element `index` of the current array ("[index]").
    KeyScope Index(size_t index);
    // Sets the whole key path (builders return to a key remembered while parsing).
    KeyScope At(std::string keyPath);

    // Throws DataError for the current file and key path.
    [[noreturn]] void Fail(std::string reason) const;

    // The asset of `kind` named `name`, or null (no resolver, or no such asset). Never throws for a
    // missing asset: the game tolerates those.
    std::shared_ptr<Object> FindAsset(std::type_index kind, const std::string& name) const;
    // Replaces the asset resolver (empty: every asset reads as missing).
    void SetAssetResolver(AssetResolver resolver) { resolver_ = std::move(resolver); }
    // Whether a resolver is set.
    bool HasAssetResolver() const { return static_cast<bool>(resolver_); }

    // A reference by object path, waiting for the tree to exist.
    struct PathRef {
        std::string path;  // as authored: names from the file's roots, '/' separated
        std::string key;   // key path of the field, for messages
        const std::type_info* kind = &typeid(GameObject);  // GameObject, or the component type wanted
        // Whether a component satisfies the reference (unused for GameObject references).
        std::function<bool(const Component&)> accepts;
        // Sets the field to the object found; called only while building, never while validating.
        std::function<void(Object*)> assign;
    };
    // Records a path reference at the current key path.
    void DeferPath(std::string path, const std::type_info& kind,
                   std::function<bool(const Component&)> accepts, std::function<void(Object*)> assign);
    // The path references recorded and not yet resolved, in reading order.
    const std::vector<PathRef>& deferred() const { return deferred_; }
    // Forgets the recorded path references without resolving them.
    void ClearDeferred() { deferred_.clear(); }
    // Resolves the recorded paths against `roots` (the objects made from the file's top-level entries)
    // and clears them. A path that finds nothing logs one error naming the file and key and leaves the
    // field empty. Returns the number of paths left unresolved.
    int ResolvePaths(const std::vector<GameObject*>& roots);

private:
    std::string file_;
    std::string path_;
    AssetResolver resolver_;
    std::vector<PathRef> deferred_;
};

// Whether `path` is well formed: non-empty names separated by single '/'.
bool IsValidObjectPath(std::string_view path);
// The object at `path` below `roots` (the first segment names a root, the rest descend by child
// name, first match), or null.
GameObject* FindByPath(const std::vector<GameObject*>& roots, std::string_view path);

// --- codecs ------------------------------------------------------------------------------------------
// A codec reads one authored value into a field (Read throws DataError through the context) and
// copies it for a clone (Copy). Codec<V> is the default for a field of type V.

namespace detail {
// Short description of a JSON value for messages: "a string", "an array", "3.5", ...
std::string Describe(const nlohmann::json& value);
float ReadFloat(const nlohmann::json& value, LoadContext& ctx);
// `count` finite floats from an array of exactly that length.
void ReadFloats(const nlohmann::json& value, LoadContext& ctx, float* out, size_t count);
long long ReadInteger(const nlohmann::json& value, LoadContext& ctx, long long low, unsigned long long high);
}  // namespace detail

template <class V, class = void>
struct Codec;  // no default codec for V: pass one to Field

// JSON true or false only.
template <>
struct Codec<bool> {
    void Read(const nlohmann::json& j, bool& out, LoadContext& ctx) const;
    void Copy(const bool& src, bool& dst, const CloneMap&) const { dst = src; }
};

// Exact integers only (3.0 is refused), within the type's range.
template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    void Read(const nlohmann::json& j, I& out, LoadContext& ctx) const {
        out = static_cast<I>(
            detail::ReadInteger(j, ctx, static_cast<long long>(std::numeric_limits<I>::min()),
                                static_cast<unsigned long long>(std::numeric_limits<I>::max())));
    }
    void Copy(const I& src, I& dst, const CloneMap&) const { dst = src; }
};

// Any finite number within the float range.
template <>
struct Codec<float> {
    void Read(const nlohmann::json& j, float& out, LoadContext& ctx) const {
        out = detail::ReadFloat(j, ctx);
    }
    void Copy(const float& src, float& dst, const CloneMap&) const { dst = src; }
};

// Any finite number.
template <>
struct Codec<double> {
    void Read(const nlohmann::json& j, double& out, LoadContext& ctx) const;
    void Copy(const double& src, double& dst, const CloneMap&) const { dst = src; }
};

// A JSON string.
template <>
struct Codec<std::string> {
    void Read(const nlohmann::json& j, std::string& out, LoadContext& ctx) const;
    void Copy(const std::string& src, std::string& dst, const CloneMap&) const { dst = src; }
};

// An array of exactly N finite numbers. (A glm::vec4 field holding a colour wants ColorCodec.)
template <glm::length_t N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    void Read(const nlohmann::json& j, glm::vec<N, float, glm::defaultp>& out, LoadContext& ctx) const {
        detail::ReadFloats(j, ctx, &out[0], N);
    }
    void Copy(const glm::vec<N, float, glm::defaultp>& src, glm::vec<N, float, glm::defaultp>& dst,
              const CloneMap&) const {
        dst = src;
    }
};

// A rotation authored as Euler degrees [x, y, z] (the Transform's convention).
template <>
struct Codec<glm::quat> {
    void Read(const nlohmann::json& j, glm::quat& out, LoadContext& ctx) const;
    void Copy(const glm::quat& src, glm::quat& dst, const CloneMap&) const { dst = src; }
};

// A colour: [r, g, b, a] or [r, g, b] (alpha 1) with channels in 0..1, or "#RRGGBB" / "#RRGGBBAA".
struct ColorCodec {
    void Read(const nlohmann::json& j, Color& out, LoadContext& ctx) const;
    void Copy(const Color& src, Color& dst, const CloneMap&) const { dst = src; }
};

// An enum by name from a fixed table; an unknown name lists the known ones.
template <class E>
struct EnumCodec {
    std::vector<std::pair<std::string, E>> names;

    void Read(const nlohmann::json& j, E& out, LoadContext& ctx) const {
        if (!j.is_string()) ctx.Fail("expected a name, got " + detail::Describe(j));
        const auto& s = j.get_ref<const std::string&>();
        for (const auto& [name, value] : names)
            if (name == s) {
                out = value;
                return;
            }
        std::string known;
        for (const auto& entry : names) known += (known.empty() ? "" : ", ") + entry.first;
        ctx.Fail("unknown value " + QuotePrefix(s) + " (expected one of: " + known + ")");
    }
    void Copy(const E& src, E& dst, const CloneMap&) const { dst = src; }
};

// A JSON array read element by element with `element`. Elements are read in place, so references
// recorded for them stay valid until the tree is resolved.
template <class C>
struct ListCodec {
    C element;

    template <class V>
    void Read(const nlohmann::json& j, std::vector<V>& out, LoadContext& ctx) const {
        if (!j.is_array()) ctx.Fail("expected an array, got " + detail::Describe(j));
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            auto key = ctx.Index(i);
            if constexpr (std::is_same_v<V, bool>) {
                bool b = false;
                element.Read(j[i], b, ctx);
                out[i] = b;
            } else {
                element.Read(j[i], out[i], ctx);
            }
        }
    }
    template <class V>
    void Copy(const std::vector<V>& src, std::vector<V>& dst, const CloneMap& map) const {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) {
            if constexpr (std::is_same_v<V, bool>) {
                dst[i] = static_cast<bool>(src[i]);
            } else {
                element.Copy(src[i], dst[i], map);
            }
        }
    }
};

// A JSON array of values of V, each read with Codec<V>.
template <class V>
struct Codec<std::vector<V>> : ListCodec<Codec<V>> {};

// A list read with a given element codec: ListOf(ColorCodec{}), ListOf(EnumCodec<E>{...}).
template <class C>
ListCodec<C> ListOf(C element) {
    return ListCodec<C>{std::move(element)};
}

// A reference to an object of the same file by path (see FindByPath); null or "" leaves it empty.
// A component reference takes the first component of that kind on the object at the path.
// A clone remaps a reference into the cloned tree and keeps one pointing outside as it is.
template <class T>
struct Codec<Ref<T>> {
    static_assert(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>,
                  "a path reference names a game object or a component; assets are held by std::shared_ptr");

    void Read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) const {
        out.Reset();
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail("expected an object path, got " + detail::Describe(j));
        const auto& path = j.get_ref<const std::string&>();
        if (path.empty()) return;
        if (!IsValidObjectPath(path))
            ctx.Fail("bad object path " + QuotePrefix(path) + " (expected names separated by '/')");
        Ref<T>* field = &out;
        std::function<bool(const Component&)> accepts;
        if constexpr (!std::is_same_v<T, GameObject>)
            accepts = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        ctx.DeferPath(path, typeid(T), std::move(accepts),
                      [field](Object* found) { *field = Ref<T>(dynamic_cast<T*>(found)); });
    }
    void Copy(const Ref<T>& src, Ref<T>& dst, const CloneMap& map) const {
        Object* copy = map.Find(src.Id());
        dst = copy ? Ref<T>(dynamic_cast<T*>(copy)) : src;
    }
};

// An asset held by shared pointer, authored as its flat name and looked up at once through the
// context's resolver; a missing asset (or one of another kind) leaves the field empty without an
// error. null or "" is no asset. Copies share the asset.
template <class T>
requires std::is_base_of_v<Object, T>
struct Codec<std::shared_ptr<T>> {
    void Read(const nlohmann::json& j, std::shared_ptr<T>& out, LoadContext& ctx) const {
        out.reset();
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail("expected an asset name, got " + detail::Describe(j));
        const auto& name = j.get_ref<const std::string&>();
        if (name.empty()) return;
        out = std::dynamic_pointer_cast<T>(ctx.FindAsset(typeid(T), name));
    }
    void Copy(const std::shared_ptr<T>& src, std::shared_ptr<T>& dst, const CloneMap&) const { dst = src; }
};

// A plain struct read from a JSON object member by member; unknown keys are errors, missing ones keep
// their defaults. Build it with Record<S>({Member("a", &S::a), ...}).
template <class S>
struct RecordCodec {
    struct Entry {
        std::string name;
        std::function<void(S&, const nlohmann::json&, LoadContext&)> read;
        std::function<void(const S&, S&, const CloneMap&)> copy;
    };
    std::vector<Entry> members;

    void Read(const nlohmann::json& j, S& out, LoadContext& ctx) const {
        if (!j.is_object()) ctx.Fail("expected an object, got " + detail::Describe(j));
        for (const auto& [key, value] : j.items()) {
            auto scope = ctx.Key(key);
            const Entry* entry = nullptr;
            for (const auto& m : members)
                if (m.name == key) entry = &m;
            if (!entry) ctx.Fail("unknown key");
            entry->read(out, value, ctx);
        }
    }
    void Copy(const S& src, S& dst, const CloneMap& map) const {
        for (const auto& m : members) m.copy(src, dst, map);
    }
};

// One member of a record, with the default codec for its type or a given one.
template <class S, class V, class C>
typename RecordCodec<S>::Entry Member(std::string name, V S::*member, C codec) {
    return {
        std::move(name),
        [member, codec](S& s, const nlohmann::json& j, LoadContext& ctx) { codec.Read(j, s.*member, ctx); },
        [member, codec](const S& src, S& dst, const CloneMap& map) {
            codec.Copy(src.*member, dst.*member, map);
        }};
}
template <class S, class V>
typename RecordCodec<S>::Entry Member(std::string name, V S::*member) {
    return Member(std::move(name), member, Codec<V>{});
}
template <class S>
RecordCodec<S> Record(std::vector<typename RecordCodec<S>::Entry> members) {
    return RecordCodec<S>{std::move(members)};
}

// --- field binders -----------------------------------------------------------------------------------
// A field's reader runs twice per authored value: first on a detached scratch component while the file
// is checked (no game object, no asset resolver), then on the real component while objects are made.
// So a reader sets the component's own state only; it never reaches the game object or other objects.

// A field of component type T stored in `member`, read and copied with `codec`.
template <class T, class V, class C>
FieldInfo Field(std::string name, V T::*member, C codec) {
    static_assert(std::is_base_of_v<Component, T>, "fields belong to component kinds");
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member, codec](Component& c, const nlohmann::json& j, LoadContext& ctx) {
        auto* self = dynamic_cast<T*>(&c);
        if (!self) ctx.Fail("the field is bound to another component kind (" + TypeName(typeid(T)) + ")");
        codec.Read(j, self->*member, ctx);
    };
    f.copy = [member, codec](const Component& src, Component& dst, const CloneMap& map) {
        auto* s = dynamic_cast<const T*>(&src);
        auto* d = dynamic_cast<T*>(&dst);
        if (!s || !d) throw std::logic_error("field copy between components of another kind");
        codec.Copy(s->*member, d->*member, map);
    };
    return f;
}

// A field with the default codec for its type (Codec<V>).
template <class T, class V>
FieldInfo Field(std::string name, V T::*member) {
    return Field(std::move(name), member, Codec<V>{});
}

// A colour field (see ColorCodec).
template <class T>
FieldInfo ColorField(std::string name, Color T::*member) {
    return Field(std::move(name), member, ColorCodec{});
}

// An enum field by name: EnumField("mode", &T::mode, {{"Fast", Mode::Fast}, {"Slow", Mode::Slow}}).
template <class T, class E>
FieldInfo EnumField(std::string name, E T::*member, std::initializer_list<std::pair<const char*, E>> names) {
    EnumCodec<E> codec;
    for (const auto& [n, v] : names) codec.names.emplace_back(n, v);
    return Field(std::move(name), member, std::move(codec));
}

// Throws std::logic_error when `fields` repeat a name or use a key that data keeps for itself
// ("kind", "enabled").
void CheckFieldTable(const std::string& kind, const std::vector<FieldInfo>& fields);

// Registers component kind T under `name` with its field table (made with new T()). Registering a
// name again replaces its table. Throws std::logic_error on a bad table (see CheckFieldTable).
template <class T>
void RegisterKind(std::string name, std::vector<FieldInfo> fields) {
    static_assert(std::is_base_of_v<Component, T>, "a component kind derives from Component");
    static_assert(std::is_default_constructible_v<T>, "a component kind is made without arguments");
    CheckFieldTable(name, fields);
    ComponentKind kind;
    kind.name = std::move(name);
    kind.type = typeid(T);
    kind.create = [] {
        std::unique_ptr<Component> made(new T());
        made->template SetHooksOfKind<T>();
        return made;
    };
    kind.fields = std::move(fields);
    ComponentRegistry::Register(std::move(kind));
}

// The field table of the registered kind of type Base, for a derived kind to start from:
// RegisterKind<Derived>("Derived", WithBase(FieldsOf<Base>(), {...})). Throws std::logic_error when
// Base is not registered yet (register base kinds first).
template <class Base>
std::vector<FieldInfo> FieldsOf() {
    const ComponentKind* kind = ComponentRegistry::ByType(typeid(Base));
    if (!kind) throw std::logic_error("FieldsOf: kind " + TypeName(typeid(Base)) + " is not registered");
    return kind->fields;
}

// `base` followed by `own`.
std::vector<FieldInfo> WithBase(std::vector<FieldInfo> base, std::vector<FieldInfo> own);

}  // namespace eng
