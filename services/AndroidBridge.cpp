/*
 * Routes Java calls to handlers registered by class name and journals them. A call on an object
 * goes through AndroidJavaObject::Invoke to AndroidBridge::Invoke, which builds one journal entry,
 * finds the handler and runs it. It then records either the result, which it returns, or an error,
 * which it throws as AndroidJavaException. The registry's mutex guards only the map and is not
 * held while a handler runs.
 */
#include "services/AndroidBridge.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Journal.h"
#include "services/StandIns.h"

namespace svc {
namespace {

struct Registry {
    std::mutex mutex;
    // Handlers are shared, so a call in progress keeps its own alive when another thread replaces
    // or removes the class.
    std::unordered_map<std::string, std::shared_ptr<const JavaClassHandler>> classes;
};

Registry& Reg() {
    static Registry r;
    return r;
}

// Starts at 1 because instance 0 means null. It is atomic so that objects made on different
// threads get different numbers.
std::atomic<uint64_t> g_nextInstance{1};

// Returns a shared owner instead of a reference into the map. The caller can then run the handler
// unlocked, and the handler may itself use the bridge without deadlocking on this non-recursive
// mutex.
std::shared_ptr<const JavaClassHandler> HandlerOf(const std::string& className) {
    std::lock_guard lock(Reg().mutex);
    auto it = Reg().classes.find(className);
    return it == Reg().classes.end() ? nullptr : it->second;
}

const char* KindName(JavaCallKind kind) {
    switch (kind) {
        case JavaCallKind::Construct: return "new";
        case JavaCallKind::StaticMethod: return "CallStatic";
        case JavaCallKind::Method: return "Call";
        case JavaCallKind::GetStatic: return "GetStatic";
        case JavaCallKind::SetStatic: return "SetStatic";
        case JavaCallKind::Get: return "Get";
        case JavaCallKind::Set: return "Set";
    }
    return "?";
}

nlohmann::json ToJson(const JavaValue& v) {
    return std::visit(
        [](const auto& x) -> nlohmann::json {
            using X = std::decay_t<decltype(x)>;
            // A null object and monostate are both written as null. A boxed integer is wrapped
            // under "Integer" to tell it from a plain int, and an object shows its class but not
            // its instance number.
            if constexpr (std::is_same_v<X, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<X, AndroidJavaInteger>)
                return {{"Integer", x.value}};
            else if constexpr (std::is_same_v<X, JavaObjectHandle>)
                return x.isNull() ? nlohmann::json(nullptr) : nlohmann::json{{"object", x.className}};
            else if constexpr (std::is_same_v<X, float>)
                return static_cast<double>(x);
            else
                return x;
        },
        v);
}

std::string AbsentMessage(const std::string& className) {
    return fmt::format("Java class '{}' is not available on this platform", className);
}

}  // namespace

const char* JavaTypeName(const JavaValue& value) {
    // The case numbers are the positions of the types in the JavaValue variant, so a change to
    // that list must be repeated here.
    switch (value.index()) {
        case 0: return "null";
        case 1: return "boolean";
        case 2: return "int";
        case 3: return "long";
        case 4: return "float";
        case 5: return "double";
        case 6: return "String";
        case 7: return "Integer";
        case 8: return "Object";
    }
    return "?";
}

void AndroidBridge::ScriptClass(std::string className, JavaMethodHandler handler) {
    ScriptClassCalls(std::move(className), [handler = std::move(handler)](const JavaCall& call) -> JavaValue {
        // The simple handler is not told the kind of call, so construction is answered here
        // without asking it, and any constructor arguments are accepted.
        if (call.kind == JavaCallKind::Construct) return {};
        return handler(call.name, call.args);
    });
}

void AndroidBridge::ScriptClassCalls(std::string className, JavaClassHandler handler) {
    std::lock_guard lock(Reg().mutex);
    // Scripting a class again replaces its handler; a call that has already fetched the old one
    // finishes with it.
    Reg().classes[std::move(className)] = std::make_shared<const JavaClassHandler>(std::move(handler));
}

void AndroidBridge::RemoveClass(const std::string& className) {
    std::lock_guard lock(Reg().mutex);
    Reg().classes.erase(className);
}

void AndroidBridge::ClearClasses() {
    std::lock_guard lock(Reg().mutex);
    Reg().classes.clear();
}

bool AndroidBridge::IsPresent(const std::string& className) {
    return HandlerOf(className) != nullptr;
}

JavaObjectHandle AndroidBridge::NewObject(std::string className) {
    return JavaObjectHandle{std::move(className), g_nextInstance++};
}

void AndroidBridge::FindClass(const std::string& className) {
    const bool present = IsPresent(className);
    nlohmann::json entry{{"call", "class"}, {"class", className}};
    if (!present) entry["error"] = AbsentMessage(className);
    // Journaled before the throw, so a failed lookup leaves its entry and error behind.
    eng::Journal::Record(SdkName(Sdk::Android), std::move(entry));
    if (!present) throw AndroidJavaException(AbsentMessage(className));
}

JavaValue AndroidBridge::Invoke(JavaCallKind kind, const std::string& className, std::string_view name,
                                uint64_t instance, std::vector<JavaValue> args) {
    nlohmann::json entry{{"call", KindName(kind)}, {"class", className}};
    if (kind != JavaCallKind::Construct) entry["name"] = std::string(name);
    nlohmann::json jargs = nlohmann::json::array();
    // Arguments are written before any check, so the entry of a failed call lists them too.
    for (const auto& a : args) jargs.push_back(ToJson(a));
    entry["args"] = std::move(jargs);

    // The shared end of the failure paths: it adds the error, journals the entry and throws. It
    // moves the entry away, so it can run only once per call. The JavaValue return type is there
    // to allow `return fail(...)`.
    auto fail = [&](std::string message) -> JavaValue {
        entry["error"] = message;
        eng::Journal::Record(SdkName(Sdk::Android), std::move(entry));
        throw AndroidJavaException(std::move(message));
    };

    auto handler = HandlerOf(className);
    if (!handler) return fail(AbsentMessage(className));
    const bool isStatic = kind == JavaCallKind::StaticMethod || kind == JavaCallKind::GetStatic ||
                          kind == JavaCallKind::SetStatic || kind == JavaCallKind::Construct;
    // An AndroidJavaClass carries instance 0, so its static calls pass this test while an instance
    // method or field used through it fails here.
    if (!isStatic && instance == 0)
        return fail(fmt::format("{} '{}' on a null object of class '{}'", KindName(kind), name, className));

    // The call holds views and a reference to the local args, so a handler must not keep it after
    // returning.
    JavaCall call{kind, className, kind == JavaCallKind::Construct ? std::string_view("<init>") : name, args,
                  instance};
    JavaValue result;
    try {
        result = (*handler)(call);
    } catch (const std::exception& e) {
        // Whatever the handler throws reaches the caller as AndroidJavaException with the class
        // and member in front: "busy" thrown from run of class a.B becomes "a.B.run: busy".
        return fail(fmt::format("{}.{}: {}", className, call.name, e.what()));
    } catch (...) {
        return fail(fmt::format("{}.{}: unknown exception", className, call.name));
    }
    // A handler's return value means nothing for a constructor, so it stays out of the entry.
    if (kind != JavaCallKind::Construct) entry["result"] = ToJson(result);
    eng::Journal::Record(SdkName(Sdk::Android), std::move(entry));
    return result;
}

namespace detail {

JavaValue HandleOf(const AndroidJavaObject& object) {
    return object.handle();
}

AndroidJavaObject ObjectFrom(const JavaObjectHandle& handle) {
    return AndroidJavaObject(handle);
}

void ThrowWrongType(std::string_view what, const JavaValue& got, const char* wanted) {
    throw AndroidJavaException(fmt::format("'{}' gave a {}, not a {}", what, JavaTypeName(got), wanted));
}

}  // namespace detail

AndroidJavaObject::AndroidJavaObject(ClassTag, std::string className) : isClass_(true) {
    // Throws for an absent class before the wrapper exists. The instance number stays 0, and
    // isClass_ is what makes isNull() answer false.
    AndroidBridge::FindClass(className);
    handle_.className = std::move(className);
}

JavaObjectHandle AndroidJavaObject::Construct(std::string className, std::vector<JavaValue> args) {
    // The number is taken before the call so that the handler sees it in JavaCall::instance and
    // can tie its own state to the object. If the constructor throws, the handle is dropped and
    // its number is not used again.
    JavaObjectHandle h = AndroidBridge::NewObject(className);
    AndroidBridge::Invoke(JavaCallKind::Construct, className, "<init>", h.instance, std::move(args));
    return h;
}

JavaValue AndroidJavaObject::Invoke(JavaCallKind kind, std::string_view name,
                                    std::vector<JavaValue> args) const {
    // A default-made object or one read from a Java null has no class name, so there is no handler
    // to look up. A handle with a class name but instance 0 goes on and is judged by
    // AndroidBridge::Invoke.
    if (handle_.className.empty())
        throw AndroidJavaException(fmt::format("{} '{}' on a null object", KindName(kind), name));
    return AndroidBridge::Invoke(kind, handle_.className, name, handle_.instance, std::move(args));
}

}  // namespace svc
