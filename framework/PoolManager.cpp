/*
 * Keeps idle instances of a template on a stack and hands them out again instead of creating new
 * ones. The manager finds a pool by object name, and its Pop creates a pool of five when there is
 * none. Pushing parks an instance, inactive, under its pool's root; popping activates it, moves it
 * out and marks it in use. An instance must keep its name while it is out, or Push cannot find its
 * pool.
 */
#include "framework/PoolManager.h"

#include <algorithm>

#include "framework/BaseScene.h"
#include "framework/Extension.h"
#include "framework/Managers.h"
#include "framework/SceneManagerEx.h"

void PoolManager::Pool::Init(std::shared_ptr<eng::GameObject> original, int count) {
    _original = std::move(original);
    eng::GameObject* root = eng::Engine::Get().CreateObject(_original->Name() + "_Root");
    _root = &root->transform();
    for (int i = 0; i < count; ++i) Push(Create());
}

Poolable* PoolManager::Pool::Create() {
    eng::GameObject* go = eng::Engine::Get().Instantiate(*_original);
    // The manager's Push looks the pool up by this name, so an instance carries exactly its
    // template's name.
    go->SetName(_original->Name());
    // Room for every instance made, so pushing one back never allocates; grown by doubling.
    if (_poolStack.capacity() < ++_made) _poolStack.reserve(std::max(_made, 2 * _poolStack.capacity()));
    return Extension::GetOrAddComponent<Poolable>(go);
}

void PoolManager::Pool::Push(Poolable* poolable) {
    // A second release is ignored; otherwise the instance would sit on the stack twice and go to
    // two callers.
    if (!eng::Ref<Poolable>(poolable) || poolable->inPool) return;
    // Marked first: a release made from the instance's own OnDisable below is then ignored too.
    poolable->inPool = true;
    poolable->transform().SetParent(Root(), true);
    poolable->gameObject().SetActive(false);
    poolable->SetIsUsing(false);
    _poolStack.push_back(poolable);
}

Poolable* PoolManager::Pool::Pop(eng::Transform* parent) {
    Poolable* poolable = nullptr;
    // An idle instance destroyed from outside is skipped rather than handed out dead.
    while (!_poolStack.empty() && !poolable) {
        poolable = _poolStack.back().Get();
        _poolStack.pop_back();
    }
    // An empty stack grows the pool, so the starting count is no upper limit.
    if (!poolable) poolable = Create();
    poolable->gameObject().SetActive(true);
    // Cleared only once it is active: a release from its own OnEnable is ignored, never pushed while
    // it is being handed out.
    poolable->inPool = false;
    // Idle instances hang below "@Pool_Root", which is kept across scene loads, so one without a
    // parent is first brought into the scene; the SetParent below, given null, then detaches it.
    if (!parent) {
        BaseScene* scene = Managers::Scene()->CurrentScene();
        if (scene)
            poolable->transform().SetParent(&scene->transform(), true);
        else
            eng::Engine::Get().MoveToScene(&poolable->gameObject(), eng::Engine::Get().activeScene());
    }
    poolable->transform().SetParent(parent, true);
    poolable->SetIsUsing(true);
    return poolable;
}

// Counts idle instances only: with 3 idle and a count of 5 it makes 2 more. A negative count is
// raised to 0 first, since as size_t it would be huge.
void PoolManager::Pool::Reserve(int count) {
    while (_poolStack.size() < static_cast<size_t>(std::max(count, 0))) Push(Create());
}

void PoolManager::Init() {
    eng::GameObject* root = eng::Engine::Get().CreateObject("@Pool_Root");
    eng::Engine::Get().DontDestroyOnLoad(root);
    _root = &root->transform();
}

void PoolManager::CreatePool(std::shared_ptr<eng::GameObject> original, int count) {
    auto pool = std::make_unique<Pool>();
    // Copied first, because the move below leaves original empty.
    const std::string name = original->Name();
    pool->Init(std::move(original), count);
    pool->Root()->SetParent(_root.Get(), true);
    _pool[name] = std::move(pool);
}

void PoolManager::Push(Poolable* poolable) {
    if (!eng::Ref<Poolable>(poolable)) return;
    auto it = _pool.find(poolable->gameObject().Name());
    if (it == _pool.end()) {
        eng::Engine::Get().Destroy(&poolable->gameObject());
        return;
    }
    it->second->Push(poolable);
}

Poolable* PoolManager::Pop(std::shared_ptr<eng::GameObject> original, eng::Transform* parent) {
    if (!original) return nullptr;
    auto it = _pool.find(original->Name());
    if (it == _pool.end()) {
        CreatePool(original, 5);
        it = _pool.find(original->Name());
    }
    return it->second->Pop(parent);
}

void PoolManager::Reserve(std::shared_ptr<eng::GameObject> original, int count) {
    if (!original) return;
    auto it = _pool.find(original->Name());
    if (it == _pool.end()) {
        CreatePool(std::move(original), std::max(count, 0));
        return;
    }
    it->second->Reserve(count);
}

std::shared_ptr<eng::GameObject> PoolManager::GetOriginal(const std::string& name) const {
    auto it = _pool.find(name);
    return it == _pool.end() ? nullptr : it->second->Original();
}

// Destroys the pool roots with the idle instances under them. An instance that is out and pushed
// later finds no pool and is destroyed, unless a new pool has taken the name.
void PoolManager::Clear() {
    if (!_root) return;
    for (eng::Transform* child : _root->children()) eng::Engine::Get().Destroy(&child->gameObject());
    _pool.clear();
}

const PoolManager::Pool* PoolManager::FindPool(const std::string& name) const {
    auto it = _pool.find(name);
    return it == _pool.end() ? nullptr : it->second.get();
}
