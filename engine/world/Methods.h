#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/world/Component.h"
#include "engine/world/GameObject.h"

// A table of methods of component kinds, by name, so data can name a method to call (a button's
// persistent click listeners). A method takes no argument or one int. Process-wide, like the
// component registry.
namespace eng {

// One callable method: the kind and method names, how to find a component of the kind on an object,
// and how to call the method on it: `call` for a method without argument, `callInt` for one that
// takes an int (exactly one of the two is set).
struct MethodEntry {
    std::string kind;
    std::string method;
    std::function<Component*(const GameObject&)> find;
    std::function<void(Component&)> call;
    std::function<void(Component&, int32_t)> callInt;
};

// Registers (or replaces) a method under (kind, method).
void RegisterMethod(MethodEntry entry);

// Registers a no-argument member function of component type T: RegisterMethod<Shop>("Shop", "Buy",
// &Shop::Buy). The component is the first of type T (derived types match) on the target object.
template <class T, class R>
void RegisterMethod(std::string kind, std::string method, R (T::*fn)()) {
    static_assert(std::is_base_of_v<Component, T>, "methods belong to component kinds");
    RegisterMethod(MethodEntry{std::move(kind), std::move(method),
                               [](const GameObject& go) -> Component* { return go.GetComponent<T>(); },
                               [fn](Component& c) { (static_cast<T&>(c).*fn)(); }, nullptr});
}
template <class T, class R>
void RegisterMethod(std::string kind, std::string method, R (T::*fn)() const) {
    static_assert(std::is_base_of_v<Component, T>, "methods belong to component kinds");
    RegisterMethod(MethodEntry{std::move(kind), std::move(method),
                               [](const GameObject& go) -> Component* { return go.GetComponent<T>(); },
                               [fn](Component& c) { (static_cast<const T&>(c).*fn)(); }, nullptr});
}

// Registers a member function of component type T that takes one int: the listener's authored
// argument is passed to it.
template <class T, class R>
void RegisterMethod(std::string kind, std::string method, R (T::*fn)(int32_t)) {
    static_assert(std::is_base_of_v<Component, T>, "methods belong to component kinds");
    RegisterMethod(MethodEntry{std::move(kind), std::move(method),
                               [](const GameObject& go) -> Component* { return go.GetComponent<T>(); },
                               nullptr,
                               [fn](Component& c, int32_t value) { (static_cast<T&>(c).*fn)(value); }});
}

// The registered method, or null.
const MethodEntry* FindMethod(std::string_view kind, std::string_view method);

// Calls kind.method on `target`'s component of that kind, with `argument` when given. False with
// `error` set when the method is not registered, the object has no such component, or the argument
// does not match the method (an int method without one, or an argument to a method without
// parameter); nothing is called then. Exceptions pass through.
bool InvokeMethod(GameObject& target, std::string_view kind, std::string_view method,
                  std::optional<int32_t> argument, std::string& error);
bool InvokeMethod(GameObject& target, std::string_view kind, std::string_view method, std::string& error);

}  // namespace eng
