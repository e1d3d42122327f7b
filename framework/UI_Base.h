#pragma once
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/world/GameObject.h"
#include "framework/Define.h"
#include "framework/Util.h"

namespace eng {
class Button;
class Image;
class Text;
class Text3D;
struct PointerEventData;
}  // namespace eng

// Base of screens and popups: binds the screen's elements by the member names of an enum, so screen
// code reaches each element as a value of its own enum.
class UI_Base : public eng::Component {
public:
    // The screen's set-up.
    virtual void Init() = 0;

    // The element of kind T bound for `value`, or none (nothing of kind T bound, the element not
    // found, or a value outside the bound enum).
    template <class T, class E>
    T* Get(E value) const {
        auto it = _objects.find(typeid(T));
        if (it == _objects.end()) return nullptr;
        const auto i = static_cast<size_t>(value);
        if (i >= it->second.size()) return nullptr;
        return static_cast<T*>(eng::Object::Resolve(it->second[i]));
    }
    template <class E>
    eng::GameObject* GetObject(E value) const {
        return Get<eng::GameObject>(value);
    }
    template <class E>
    eng::Text* GetText(E value) const {
        return Get<eng::Text>(value);
    }
    // The text package's UI text: the engine has one UI text kind, so this is GetText.
    template <class E>
    eng::Text* GetTextMesh(E value) const {
        return Get<eng::Text>(value);
    }
    template <class E>
    eng::Button* GetButton(E value) const {
        return Get<eng::Button>(value);
    }
    template <class E>
    eng::Image* GetImage(E value) const {
        return Get<eng::Image>(value);
    }

    // Takes or adds the object's UI_EventHandler and binds the action: Click into OnClickHandler,
    // Drag into OnDragHandler; any other kind binds nothing. An action bound again sits once in its
    // list, at the end. Actions are free functions or an object with a member function.
    static void BindEvent(eng::GameObject* go, void (*action)(eng::PointerEventData&),
                          Define::UIEvent type = Define::UIEvent::Click) {
        if (auto* list = DataList(go, type)) Rebind(*list, action);
    }
    template <class C>
    static void BindEvent(eng::GameObject* go, C* target, void (C::*action)(eng::PointerEventData&),
                          Define::UIEvent type = Define::UIEvent::Click) {
        if (auto* list = DataList(go, type)) Rebind(*list, target, action);
    }
    // The same for an action without arguments, into OnClickAction.
    static void BindEvent(eng::GameObject* go, void (*action)()) {
        if (auto* list = ClickActions(go)) Rebind(*list, action);
    }
    template <class C>
    static void BindEvent(eng::GameObject* go, C* target, void (C::*action)()) {
        if (auto* list = ClickActions(go)) Rebind(*list, target, action);
    }

protected:
    // Binds, for each member of E, the first T on this object or a descendant (inactive included)
    // whose object is named like the member. A member that finds none logs "Failed to bind(<name>)".
    // Each kind binds once per screen: a second Bind of a kind keeps the first and logs once.
    template <class T, class E>
    void Bind() {
        auto [it, fresh] = _objects.try_emplace(typeid(T));
        if (!fresh) {
            eng::Log::Warning("Bind(" + eng::TypeName(typeid(T)) + ") on '" + gameObject().Name() +
                              "' was asked again: the first binding stays");
            return;
        }
        constexpr auto& names = EnumNames<E>::names;
        it->second.assign(names.size(), eng::ObjectId{});
        for (size_t i = 0; i < names.size(); ++i) {
            eng::Object* found;
            if constexpr (std::is_same_v<T, eng::GameObject>)
                found = Util::FindChild(&gameObject(), names[i], true);
            else
                found = Util::FindChild<T>(&gameObject(), names[i], true);
            if (found)
                it->second[i] = found->Id();
            else
                eng::Log::Info("Failed to bind(" + std::string(names[i]) + ")");
        }
    }

private:
    // The handler's list for a pointer-data action of `type` (the handler added when missing), or null.
    static eng::Event<eng::PointerEventData&>* DataList(eng::GameObject* go, Define::UIEvent type);
    static eng::Event<>* ClickActions(eng::GameObject* go);
    template <class Ev, class... H>
    static void Rebind(Ev& list, H... handler) {
        list.Remove(handler...);
        list.Add(handler...);
    }

    std::unordered_map<std::type_index, std::vector<eng::ObjectId>> _objects;
};
