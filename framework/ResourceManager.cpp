/*
 * Turns template names into live objects and takes them back. Both directions branch on Poolable:
 * Spawn looks for it on the template and pops from the pool or instantiates, while Release looks
 * for it on the instance and pushes or destroys. The Instantiate overloads put a lifetime on top
 * of Spawn, and a delayed Destroy waits in an engine task before it reaches Release.
 */
#include "framework/ResourceManager.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "framework/Managers.h"
#include "framework/PoolManager.h"
#include "framework/Poolable.h"

std::shared_ptr<eng::Object> ResourceManager::LoadAny(std::type_index kind, const std::string& name) {
    if (kind == typeid(eng::GameObject)) {
        // Templates that already have a pool are answered from there and get no entry in the
        // cache.
        if (auto original = Managers::Pool()->GetOriginal(name)) return original;
    }
    if (auto it = loadedAsset.find(name); it != loadedAsset.end()) {
        // A hit of another kind answers none: the caller's cast does that.
        return it->second;
    }
    std::shared_ptr<eng::Object> asset = eng::Engine::Get().Service<eng::Assets>().Load(kind, name);
    // A failed load is stored as null, so the next request for the name ends at the lookup above.
    loadedAsset.emplace(name, asset);
    return asset;
}

eng::GameObject* ResourceManager::Spawn(const std::string& name, eng::Transform* parent, bool& pooled) {
    std::shared_ptr<eng::GameObject> original = Load<eng::GameObject>(name);
    if (!original) {
        eng::Log::Info("Failed to load prefab : " + name);
        return nullptr;
    }
    pooled = original->GetComponent<Poolable>() != nullptr;
    if (pooled) {
        Poolable* p = Managers::Pool()->Pop(original, parent);
        return p ? &p->gameObject() : nullptr;
    }
    eng::GameObject* go = eng::Engine::Get().Instantiate(*original, parent);
    go->SetName(original->Name());
    return go;
}

eng::GameObject* ResourceManager::Instantiate(const std::string& name, eng::Transform* parent) {
    bool pooled = false;
    return Spawn(name, parent, pooled);
}

eng::GameObject* ResourceManager::Instantiate(const std::string& name, float timer, eng::Transform* parent) {
    bool pooled = false;
    eng::GameObject* go = Spawn(name, parent, pooled);
    if (!go) return nullptr;
    // A pooled instance outlives its release, so its lifetime must be one that SetIsUsing(false)
    // can stop. A Destroy task would keep running after an early release and could take the
    // instance back from its next user.
    if (pooled)
        go->GetComponent<Poolable>()->Timer(timer);
    else
        Destroy(go, timer);
    return go;
}

eng::GameObject* ResourceManager::Instantiate(const std::string& name, glm::vec3 position, float timer) {
    bool pooled = false;
    eng::GameObject* go = Spawn(name, nullptr, pooled);
    if (!go) return nullptr;
    // Here 0 means no lifetime at all, unlike the overload above, which starts a timer of length
    // 0.
    if (timer != 0) {
        if (pooled)
            go->GetComponent<Poolable>()->Timer(timer);
        else
            Destroy(go, timer);
    }
    go->transform().SetPosition(position);
    return go;
}

void ResourceManager::Prewarm(const std::string& name, int count) {
    std::shared_ptr<eng::GameObject> original = Load<eng::GameObject>(name);
    if (original && original->GetComponent<Poolable>()) Managers::Pool()->Reserve(std::move(original), count);
}

void ResourceManager::Destroy(eng::GameObject* go, float timer) {
    if (!eng::Ref<eng::GameObject>(go)) return;
    if (!(timer > 0)) {
        Release(go);
        return;
    }
    // Milliseconds, truncated, in single precision as the delays are written (0.7 s is 700 ms, where
    // double precision makes it 699); a delay past the 32-bit range is clamped rather than overflowed.
    const float ms = std::floor(timer * 1000.0f);
    // A float holds 2147483648 (2^31) exactly, whereas the int maximum would round up to it. The
    // next float below, 2147483520, still fits an int.
    const int milliseconds = ms >= 2147483648.0f ? std::numeric_limits<int32_t>::max() : static_cast<int>(ms);
    eng::Engine::Get().StartTask(DelayedRelease(eng::Ref<eng::GameObject>(go), milliseconds), "Destroy");
}

eng::Routine ResourceManager::DelayedRelease(eng::Ref<eng::GameObject> go, int milliseconds) {
    co_await eng::WaitForSecondsRealtime{static_cast<float>(milliseconds / 1000.0)};
    // The object may have been destroyed during the wait, which leaves the Ref empty.
    if (go) Release(go.Get());
}

void ResourceManager::Release(eng::GameObject* go) {
    if (auto* p = go->GetComponent<Poolable>())
        Managers::Pool()->Push(p);
    else
        eng::Engine::Get().Destroy(go);
}

void ResourceManager::Clear() {
    loadedAsset.clear();
}
