#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Event.h"

namespace Vellumark {

// The key of one handler of one ad object: its kind, its serial number and the handler's name, so
// that Dispose removes exactly what the object added.
inline std::string SubscriptionKey(std::string_view kind, uint64_t serial, std::string_view handler) {
    return fmt::format("{}#{}.{}", kind, serial, handler);
}

// Adds a member handler of a shared ad object under `key`. The handler holds the object weakly: while
// it runs the object stays alive (a handler that makes the facade replace its own object finishes on a
// live one), and a raise that reaches an object already gone or disposed (a snapshot taken before the
// disposal) does nothing. T has IsDisposed().
template <class T, class... A>
void SubscribeWeak(eng::Event<A...>& event, const std::string& key, const std::shared_ptr<T>& self,
                   void (T::*method)(A...)) {
    std::weak_ptr<T> weak = self;
    event.Add(key, [weak, method](A... args) {
        if (std::shared_ptr<T> s = weak.lock(); s && !s->IsDisposed()) ((*s).*method)(args...);
    });
}

}  // namespace Vellumark
