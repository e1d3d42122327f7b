#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/world/Engine.h"
#include "framework/Poolable.h"

// One pool per template, keyed by the template's name, under the persistent object "@Pool_Root".
class PoolManager {
public:
    // One template's idle instances, on a stack under a root named after the template + "_Root".
    class Pool {
    public:
        const std::shared_ptr<eng::GameObject>& Original() const { return _original; }
        eng::Transform* Root() const { return _root.Get(); }
        void SetRoot(eng::Transform* root) { _root = root; }

        // Makes the root and `count` idle instances.
        void Init(std::shared_ptr<eng::GameObject> original, int count = 5);
        // Takes an instance back: under the root, inactive, not in use. An instance that is already
        // idle in its pool is ignored.
        void Push(Poolable* poolable);
        // Hands out the instance pushed last (or a new one), active, under `parent` or at the top of
        // the current scene.
        Poolable* Pop(eng::Transform* parent);
        // Makes idle instances until `count` are idle.
        void Reserve(int count);
        size_t IdleCount() const { return _poolStack.size(); }

    private:
        Poolable* Create();

        std::shared_ptr<eng::GameObject> _original;
        eng::Ref<eng::Transform> _root;
        // Idle instances, the last pushed at the back; room for every instance made, so taking them back
        // never allocates.
        std::vector<eng::Ref<Poolable>> _poolStack;
        size_t _made = 0;
    };

    // Creates "@Pool_Root", kept across scene loads.
    void Init();
    void CreatePool(std::shared_ptr<eng::GameObject> original, int count = 5);
    void Push(Poolable* poolable);
    Poolable* Pop(std::shared_ptr<eng::GameObject> original, eng::Transform* parent = nullptr);
    // Makes sure the pool of `original` (made when missing) holds at least `count` idle instances.
    void Reserve(std::shared_ptr<eng::GameObject> original, int count);
    // The template of the pool named `name`, or none.
    std::shared_ptr<eng::GameObject> GetOriginal(const std::string& name) const;
    // Destroys every pool root with its idle instances; instances handed out stay.
    void Clear();

    // For tests and diagnostics.
    const Pool* FindPool(const std::string& name) const;
    eng::Transform* root() const { return _root.Get(); }

private:
    std::unordered_map<std::string, std::unique_ptr<Pool>> _pool;
    eng::Ref<eng::Transform> _root;
};
