#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/world/Engine.h"
#include "engine/world/Routine.h"
#include "framework/Define.h"

// Shared static helpers on scene objects, waits, random numbers, haptics and positions.
class Util {
public:
    // The one shared game-time wait object for exactly `seconds` (single-precision equality), made on
    // the first request and kept for the whole run. One object serves any number of routines at once.
    static const eng::WaitForSeconds* WaitGet(float seconds);

    // The object's T component, added when it has none.
    template <class T>
    static T* GetOrAddComponent(eng::GameObject* go) {
        if (!go) return nullptr;
        return go->GetOrAddComponent<T>();
    }

    // A T in the object's children by name (any name when `name` is empty).
    // Recursive: the object itself and all descendants, inactive included, depth first, object first.
    // Not recursive: the direct children only, in index order, skipping a matching child without a T.
    template <class T>
    static T* FindChild(eng::GameObject* go, std::string_view name = {}, bool recursive = false) {
        if (!eng::Ref<eng::GameObject>(go)) return nullptr;
        if (recursive) {
            std::vector<T*> all;
            go->GetComponentsInChildren<T>(all, true);
            for (T* c : all)
                if (name.empty() || c->gameObject().Name() == name) return c;
            return nullptr;
        }
        eng::Transform& t = go->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            eng::Transform* child = t.GetChild(i);
            if (!child || (!name.empty() && child->gameObject().Name() != name)) continue;
            if (T* c = child->gameObject().GetComponent<T>()) return c;
        }
        return nullptr;
    }
    // The child object itself (every object has a transform).
    static eng::GameObject* FindChild(eng::GameObject* go, std::string_view name = {},
                                      bool recursive = false);

    // A deep copy through the value's serialised form (its to_json/from_json); a failure of either step
    // passes to the caller.
    template <class T>
    static T DeepCopy(const T& value) {
        nlohmann::json stream = value;
        return stream.get<T>();
    }

    // The member of E named exactly `name`; throws std::invalid_argument for a name that is no member.
    template <class E>
    static E StringToEnum(std::string_view name) {
        if (auto v = EnumFromName<E>(name)) return *v;
        throw std::invalid_argument("'" + std::string(name) + "' is not a member of the enum");
    }

    // An integer near `middleValue`, within middleValue ± range, from a logistic distribution that a
    // larger `variance` (1..9) narrows. Outside that domain (range < 0, variance > 9) it answers
    // middleValue.
    static int DistributionRandom(int middleValue, float range, int variance = 1);

    // While the haptic switch is on: power 2 a medium impact, 3 a heavy one, anything else a light one.
    static void Haptic(int power = 1);

    // The main camera's world point for a screen point, halfway between its near and far planes; the
    // origin when there is no main camera.
    static glm::vec3 UiToRealPos(glm::vec2 pos);
    // The main camera's screen position of a world point; the origin when there is no main camera.
    static glm::vec2 RealPosToUi(glm::vec3 pos);

    // Plays (stops) the object's particle systems, when it has one.
    static void ParticleStart(eng::GameObject* go);
    static void ParticleStop(eng::GameObject* go);

private:
    struct FloatKeyHash {
        size_t operator()(float f) const;
    };
    struct FloatKeyEq {
        bool operator()(float a, float b) const;
    };
    static std::unordered_map<float, std::unique_ptr<eng::WaitForSeconds>, FloatKeyHash, FloatKeyEq>&
    waitDic();
};
