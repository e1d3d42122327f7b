/*
 * Turns authored JSON values into component fields and reports each rejected value with the key
 * path where it stood. The codecs read through a LoadContext, whose path is extended by Key and
 * Index, replaced by At, and put back when the KeyScope they return ends; Fail throws with
 * whatever path is current. Object references cannot be looked up while the tree is incomplete, so
 * DeferPath queues them with their key, and ResolvePaths must run once the root objects exist. The
 * functions at the end check and join the field tables that component kinds register.
 */
#include "engine/data/Fields.h"

#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/world/Transform.h"

namespace eng {
namespace {

// Empty parts take their separator with them: "a.json", "" and "bad" give "a.json: bad", and an
// empty file name leaves no leading ": ".
std::string Compose(const std::string& file, const std::string& key, const std::string& reason) {
    std::string out = file;
    if (!key.empty()) out += (out.empty() ? "" : ": ") + key;
    if (!reason.empty()) out += (out.empty() ? "" : ": ") + reason;
    return out;
}

// Returns -1 for a non-hex character, which the colour reader tests for; 'f' gives 5 + 10 = 15.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The base class is initialised before the members, so Compose reads the three strings before they
// are moved from.
DataError::DataError(std::string file, std::string key, std::string reason)
    : std::runtime_error(Compose(file, key, reason)),
      file_(std::move(file)),
      key_(std::move(key)),
      reason_(std::move(reason)) {}

// ---------------------------------------------------------------------------------------------------
// LoadContext

LoadContext::LoadContext(std::string file, AssetResolver resolver)
    : file_(std::move(file)), resolver_(std::move(resolver)) {}

// The scope takes a copy of the path before the name is appended, so its end undoes exactly this
// step. Callers must keep it in a named local, and nested scopes must end in reverse order.
LoadContext::KeyScope LoadContext::Key(std::string_view name) {
    KeyScope scope(*this, path_);
    if (!path_.empty()) path_ += '.';
    // A key of any length may be authored; messages show a prefix.
    if (name.size() <= kQuoteMax) {
        path_ += name;
    } else {
        path_ += name.substr(0, kQuoteMax);
        path_ += "...";
    }
    return scope;
}

LoadContext::KeyScope LoadContext::Index(size_t index) {
    KeyScope scope(*this, path_);
    path_ += fmt::format("[{}]", index);
    return scope;
}

LoadContext::KeyScope LoadContext::At(std::string keyPath) {
    // The old path can be moved rather than copied because the next line replaces it whole.
    KeyScope scope(*this, std::move(path_));
    path_ = std::move(keyPath);
    return scope;
}

void LoadContext::Fail(std::string reason) const {
    throw DataError(file_, path_, std::move(reason));
}

std::shared_ptr<Object> LoadContext::FindAsset(std::type_index kind, const std::string& name) const {
    if (!resolver_ || name.empty()) return nullptr;
    return resolver_(kind, name);
}

// The current key path is copied because its scopes will have ended by the time the path is
// resolved. Keeping only the address of `kind` is enough, since type_info objects live until the
// program ends.
void LoadContext::DeferPath(std::string path, const std::type_info& kind,
                            std::function<bool(const Component&)> accepts,
                            std::function<void(Object*)> assign) {
    deferred_.push_back({std::move(path), path_, &kind, std::move(accepts), std::move(assign)});
}

int LoadContext::ResolvePaths(const std::vector<GameObject*>& roots) {
    int unresolved = 0;
    // Taking the list out first leaves the member free, so anything deferred by an assign callback
    // waits for the next call instead of disturbing this loop.
    std::vector<PathRef> refs = std::move(deferred_);
    deferred_.clear();
    for (const PathRef& ref : refs) {
        GameObject* go = FindByPath(roots, ref.path);
        Object* found = go;
        if (go && *ref.kind != typeid(GameObject)) {
            // A component reference must not fall back to the object itself: unless a component is
            // accepted, it counts as unresolved.
            found = nullptr;
            for (const auto& c : go->components())
                if (ref.accepts && ref.accepts(*c)) {
                    found = c.get();
                    break;
                }
        }
        if (!found) {
            ++unresolved;
            // An unregistered type has no authored kind name, so the message uses its type name.
            const ComponentKind* kind = ComponentRegistry::ByType(*ref.kind);
            std::string kindName = kind ? kind->name : TypeName(*ref.kind);
            std::string reason =
                go ? fmt::format("the object at '{}' has no {} component", ref.path, kindName)
                   : fmt::format("no object at path '{}'", ref.path);
            Log::Error(Compose(file_, ref.key, reason + "; the reference is left empty"));
            continue;
        }
        if (ref.assign) ref.assign(found);
    }
    return unresolved;
}

bool IsValidObjectPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string_view::npos;
}

// For "Canvas/Panel/Button" the root is matched on "Canvas" and its transform searches for
// "Panel/Button". The first root with a matching name decides: a later root of the same name is
// not tried even if the rest of the path fails.
GameObject* FindByPath(const std::vector<GameObject*>& roots, std::string_view path) {
    if (!IsValidObjectPath(path)) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : roots) {
        if (!root || root->Name() != first) continue;
        if (slash == std::string_view::npos) return root;
        Transform* t = root->transform().Find(path.substr(slash + 1));
        return t ? &t->gameObject() : nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Codecs

namespace detail {

std::string Describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return value.dump();
        default: return "an unreadable value";
    }
}

float ReadFloat(const nlohmann::json& value, LoadContext& ctx) {
    if (!value.is_number()) ctx.Fail("expected a number, got " + Describe(value));
    double d = value.get<double>();
    // The range is tested on the double, before narrowing: 1e39 is finite as a double but exceeds
    // the largest float, about 3.4e38.
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max()))
        ctx.Fail("number " + value.dump() + " is out of range");
    return static_cast<float>(d);
}

// `out` must point to at least `count` consecutive floats. They are written as they are read, so a
// fault at element 2 leaves elements 0 and 1 already changed.
void ReadFloats(const nlohmann::json& value, LoadContext& ctx, float* out, size_t count) {
    if (!value.is_array() || value.size() != count)
        ctx.Fail(fmt::format("expected an array of {} numbers, got {}", count,
                             value.is_array() ? fmt::format("{} elements", value.size()) : Describe(value)));
    for (size_t i = 0; i < count; ++i) {
        auto key = ctx.Index(i);
        out[i] = ReadFloat(value[i], ctx);
    }
}

// The JSON parser stores non-negative integers as unsigned and negative ones as signed, hence two
// branches. The unsigned branch compares with `high` alone, which relies on `low` being zero or
// less, as it is for the limits of integer types.
long long ReadInteger(const nlohmann::json& value, LoadContext& ctx, long long low, unsigned long long high) {
    if (value.is_number_float()) ctx.Fail("expected an integer, got " + value.dump());
    if (!value.is_number()) ctx.Fail("expected an integer, got " + Describe(value));
    if (value.is_number_unsigned()) {
        auto u = value.get<unsigned long long>();
        if (u > high) ctx.Fail(fmt::format("integer {} is out of range ({}..{})", u, low, high));
        // A value above the long long range wraps here, and the cast in the integer codec restores
        // it: 2^64 - 1 passes through as -1.
        return static_cast<long long>(u);
    }
    auto s = value.get<long long>();
    // The sign is tested before the cast, because -1 as unsigned would exceed any smaller `high`
    // and be refused.
    if (s < low || (s >= 0 && static_cast<unsigned long long>(s) > high))
        ctx.Fail(fmt::format("integer {} is out of range ({}..{})", s, low, high));
    return s;
}

}  // namespace detail

void Codec<bool>::Read(const nlohmann::json& j, bool& out, LoadContext& ctx) const {
    if (!j.is_boolean()) ctx.Fail("expected true or false, got " + detail::Describe(j));
    out = j.get<bool>();
}

void Codec<double>::Read(const nlohmann::json& j, double& out, LoadContext& ctx) const {
    if (!j.is_number()) ctx.Fail("expected a number, got " + detail::Describe(j));
    double d = j.get<double>();
    if (!std::isfinite(d)) ctx.Fail("number " + j.dump() + " is out of range");
    out = d;
}

void Codec<std::string>::Read(const nlohmann::json& j, std::string& out, LoadContext& ctx) const {
    if (!j.is_string()) ctx.Fail("expected a string, got " + detail::Describe(j));
    out = j.get<std::string>();
}

void Codec<glm::quat>::Read(const nlohmann::json& j, glm::quat& out, LoadContext& ctx) const {
    // Reading into a local leaves `out` untouched when the array is bad.
    glm::vec3 degrees;
    detail::ReadFloats(j, ctx, &degrees[0], 3);
    out = Transform::FromEuler(degrees);
}

void ColorCodec::Read(const nlohmann::json& j, Color& out, LoadContext& ctx) const {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // Lengths 7 and 9 leave whole digit pairs after '#', so s[i + 1] below stays inside the
        // string.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        float channels[4] = {0, 0, 0, 1};
        for (size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0)
                ok = false;
            else
                channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) ctx.Fail("bad colour " + QuotePrefix(s) + " (expected \"#RRGGBB\" or \"#RRGGBBAA\")");
        out = Color(channels[0], channels[1], channels[2], channels[3]);
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        ctx.Fail("expected a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\", got " + detail::Describe(j));
    // Channels are gathered here so that a fault in a later one leaves `out` unchanged; three
    // elements keep alpha 1.
    Color c(0, 0, 0, 1);
    for (size_t i = 0; i < j.size(); ++i) {
        auto key = ctx.Index(i);
        float v = detail::ReadFloat(j[i], ctx);
        if (v < 0 || v > 1) ctx.Fail("colour channel " + j[i].dump() + " is outside 0..1");
        c[static_cast<glm::length_t>(i)] = v;
    }
    out = c;
}

// ---------------------------------------------------------------------------------------------------
// Kind tables

void CheckFieldTable(const std::string& kind, const std::vector<FieldInfo>& fields) {
    std::unordered_set<std::string> seen;
    for (const auto& f : fields) {
        // "kind" and "enabled" sit beside the fields in a component entry, so a field of that name
        // could not be told apart from them.
        if (f.name.empty() || f.name == "kind" || f.name == "enabled")
            throw std::logic_error(
                fmt::format("component kind '{}': field name '{}' is reserved", kind, f.name));
        if (!f.read || !f.copy)
            throw std::logic_error(
                fmt::format("component kind '{}': field '{}' lacks a reader or a copier", kind, f.name));
        // This also catches a derived kind that lists a field its base table already has.
        if (!seen.insert(f.name).second)
            throw std::logic_error(
                fmt::format("component kind '{}': field '{}' is listed twice", kind, f.name));
    }
}

// Base fields stay first and in order. Duplicates are kept here; CheckFieldTable rejects them when
// the kind is registered.
std::vector<FieldInfo> WithBase(std::vector<FieldInfo> base, std::vector<FieldInfo> own) {
    base.reserve(base.size() + own.size());
    for (auto& f : own) base.push_back(std::move(f));
    return base;
}

}  // namespace eng
