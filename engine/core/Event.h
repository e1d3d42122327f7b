#pragma once
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

// An event with handler identity. A handler is a free function, an object with a member function, or
// a callable under an explicit key; two handlers are the same when their identity is, so Remove then
// Add never doubles one, and Remove takes the last match. Raise calls a snapshot of the handlers in
// insertion order; a handler whose target is an engine object that has been destroyed is skipped.
template <class... Args>
class Event {
public:
    using Fn = void (*)(Args...);

    void Add(Fn fn) { handlers_.push_back(std::make_shared<const Handler>(FromFree(fn))); }
    void Remove(Fn fn) { RemoveLast(FromFree(fn)); }

    template <class C>
    void Add(C* target, void (C::*method)(Args...)) {
        handlers_.push_back(std::make_shared<const Handler>(FromMember(target, method)));
    }
    template <class C>
    void Remove(C* target, void (C::*method)(Args...)) {
        RemoveLast(FromMember(target, method));
    }

    // A callable under a key of the caller's choice (a lambda is only removable by its key). When
    // `owner` is given, the handler is skipped once that engine object is gone.
    void Add(std::string key, std::function<void(Args...)> fn, const Object* owner = nullptr) {
        Handler h;
        h.key = std::move(key);
        h.fn = std::move(fn);
        if (owner) h.owner = owner->Id();
        handlers_.push_back(std::make_shared<const Handler>(std::move(h)));
    }
    void Remove(const std::string& key) {
        Handler h;
        h.key = key;
        RemoveLast(h);
    }

    // Calls every handler present when the raise began. The snapshot lives in buffers kept per
    // nesting depth, so a steady raise allocates nothing.
    void Raise(Args... args) const {
        if (handlers_.empty()) return;
        static thread_local std::deque<std::vector<std::shared_ptr<const Handler>>> buffers;
        static thread_local size_t depth = 0;
        if (buffers.size() <= depth) buffers.emplace_back();
        struct Frame {
            std::vector<std::shared_ptr<const Handler>>& snapshot;
            size_t& depth;
            ~Frame() {
                snapshot.clear();
                --depth;
            }
        } frame{buffers[depth++], depth};
        frame.snapshot.assign(handlers_.begin(), handlers_.end());
        for (const auto& h : frame.snapshot) {
            if (h->owner.generation != 0 && !Object::Resolve(h->owner)) continue;
            h->fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    size_t Count() const { return handlers_.size(); }
    bool Empty() const { return handlers_.empty(); }
    void Clear() { handlers_.clear(); }

private:
    struct Handler {
        std::string key;                                        // explicit key, or empty
        const void* target = nullptr;                           // object of a member handler
        std::array<unsigned char, 2 * sizeof(void*)> method{};  // bytes of a member or free function
        ObjectId owner;                                         // engine object whose death skips the handler
        std::function<void(Args...)> fn;

        bool SameAs(const Handler& o) const {
            return key == o.key && target == o.target && method == o.method;
        }
    };

    static Handler FromFree(Fn fn) {
        Handler h;
        std::memcpy(h.method.data(), &fn, sizeof(fn));
        h.fn = fn;
        return h;
    }

    template <class C>
    static Handler FromMember(C* target, void (C::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(Handler::method), "member pointer too large");
        Handler h;
        h.target = target;
        std::memcpy(h.method.data(), &method, sizeof(method));
        h.fn = [target, method](Args... args) { (target->*method)(args...); };
        if constexpr (std::is_base_of_v<Object, C>) h.owner = target->Id();
        return h;
    }

    void RemoveLast(const Handler& like) {
        for (size_t i = handlers_.size(); i-- > 0;)
            if (handlers_[i]->SameAs(like)) {
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    std::vector<std::shared_ptr<const Handler>> handlers_;
};

}  // namespace eng
