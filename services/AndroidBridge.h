#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Stand-in for the bridge to the platform's Java classes. On this machine no Java class exists:
// finding a class, constructing an object or calling anything throws AndroidJavaException naming the
// class, unless a test has scripted the class with a handler. Every attempt is recorded in the
// journal (channel "android"), whether it succeeds or throws.
namespace svc {

// A Java-side failure (absent class, a handler's exception, a wrong return type). Catchable like any
// std::exception.
class AndroidJavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A boxed Java integer (java.lang.Integer), told apart from a primitive int.
struct AndroidJavaInteger {
    int value = 0;
    bool operator==(const AndroidJavaInteger&) const = default;
};

// An object on the Java side: its class and an instance number (0 is null).
struct JavaObjectHandle {
    std::string className;
    uint64_t instance = 0;
    bool isNull() const { return instance == 0; }
};

// A value crossing the bridge. monostate is Java null (or a void return).
using JavaValue = std::variant<std::monostate, bool, int, long long, float, double, std::string,
                               AndroidJavaInteger, JavaObjectHandle>;

// Name of the type a value holds ("int", "String", "Object", "null", ...), for messages.
const char* JavaTypeName(const JavaValue& value);

enum class JavaCallKind { Construct, StaticMethod, Method, GetStatic, SetStatic, Get, Set };

// One call handed to a scripted class. For Construct, `instance` is the new object's number (the
// handler's return is ignored); for Set and SetStatic, args holds the value.
struct JavaCall {
    JavaCallKind kind;
    std::string_view className;
    std::string_view name;  // method or field name ("<init>" for Construct)
    const std::vector<JavaValue>& args;
    uint64_t instance = 0;  // 0 for static calls
};

// A scripted class: answers every call on it; throwing (any exception) is a Java exception.
using JavaClassHandler = std::function<JavaValue(const JavaCall& call)>;
// The simple form: answers methods and fields by name, static or not.
using JavaMethodHandler =
    std::function<JavaValue(std::string_view method, const std::vector<JavaValue>& args)>;

// The bridge's registry of scripted classes (process-wide, thread-safe).
class AndroidBridge {
public:
    // Makes `className` present, answering through `handler`.
    static void ScriptClass(std::string className, JavaMethodHandler handler);
    static void ScriptClassCalls(std::string className, JavaClassHandler handler);
    // Makes `className` absent again.
    static void RemoveClass(const std::string& className);
    // Removes every scripted class.
    static void ClearClasses();
    // Whether `className` is present (scripted).
    static bool IsPresent(const std::string& className);

    // A new object of `className` for a handler to return (no constructor call is made).
    static JavaObjectHandle NewObject(std::string className);

    // The core of every call: records it and answers through the class's handler, or throws.
    static JavaValue Invoke(JavaCallKind kind, const std::string& className, std::string_view name,
                            uint64_t instance, std::vector<JavaValue> args);
    // Checks that a class is present (recorded); throws when it is absent.
    static void FindClass(const std::string& className);
};

class AndroidJavaObject;

namespace detail {

template <class>
inline constexpr bool kAlwaysFalse = false;

JavaValue HandleOf(const AndroidJavaObject& object);
AndroidJavaObject ObjectFrom(const JavaObjectHandle& handle);
[[noreturn]] void ThrowWrongType(std::string_view what, const JavaValue& got, const char* wanted);
// ObjectFrom, looked up where a template is instantiated (AndroidJavaObject is complete by then; clang
// checks a plain call's return type where the template is written).
template <class T, class H>
T ObjectFromLater(const H& handle) {
    return ObjectFrom(handle);
}

// A C++ argument as a Java value.
template <class A>
JavaValue ToJava(A&& arg) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, JavaValue>) {
        return arg;
    } else if constexpr (std::is_same_v<D, bool>) {
        return arg;
    } else if constexpr (std::is_integral_v<D> && sizeof(D) <= sizeof(int)) {
        return static_cast<int>(arg);
    } else if constexpr (std::is_integral_v<D>) {
        return static_cast<long long>(arg);
    } else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) {
        return arg;
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        return std::string(std::string_view(arg));
    } else if constexpr (std::is_same_v<D, AndroidJavaInteger> || std::is_same_v<D, JavaObjectHandle>) {
        return arg;
    } else if constexpr (std::is_base_of_v<AndroidJavaObject, D>) {
        return HandleOf(arg);
    } else {
        static_assert(kAlwaysFalse<D>, "no Java type for this argument");
    }
}

template <class... A>
std::vector<JavaValue> Args(A&&... args) {
    std::vector<JavaValue> out;
    out.reserve(sizeof...(A));
    (out.push_back(ToJava(std::forward<A>(args))), ...);
    return out;
}

// A Java value as the C++ type asked for; throws AndroidJavaException when it is of another type.
// Widening is allowed (int to long, float to double, boxing and unboxing an Integer); null reads as
// an empty string or a null object.
template <class T>
T FromJava(const JavaValue& v, std::string_view what) {
    if constexpr (std::is_void_v<T>) {
        return;
    } else if constexpr (std::is_same_v<T, JavaValue>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(&v)) return *b;
        ThrowWrongType(what, v, "boolean");
    } else if constexpr (std::is_same_v<T, int>) {
        if (auto* i = std::get_if<int>(&v)) return *i;
        if (auto* boxed = std::get_if<AndroidJavaInteger>(&v)) return boxed->value;
        ThrowWrongType(what, v, "int");
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == sizeof(long long)) {
        if (auto* l = std::get_if<long long>(&v)) return static_cast<T>(*l);
        if (auto* i = std::get_if<int>(&v)) return static_cast<T>(*i);
        ThrowWrongType(what, v, "long");
    } else if constexpr (std::is_same_v<T, float>) {
        if (auto* f = std::get_if<float>(&v)) return *f;
        ThrowWrongType(what, v, "float");
    } else if constexpr (std::is_same_v<T, double>) {
        if (auto* d = std::get_if<double>(&v)) return *d;
        if (auto* f = std::get_if<float>(&v)) return *f;
        ThrowWrongType(what, v, "double");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        if (std::holds_alternative<std::monostate>(v)) return {};
        ThrowWrongType(what, v, "String");
    } else if constexpr (std::is_same_v<T, AndroidJavaInteger>) {
        if (auto* boxed = std::get_if<AndroidJavaInteger>(&v)) return *boxed;
        if (auto* i = std::get_if<int>(&v)) return AndroidJavaInteger{*i};
        ThrowWrongType(what, v, "Integer");
    } else if constexpr (std::is_same_v<T, AndroidJavaObject>) {
        if (auto* h = std::get_if<JavaObjectHandle>(&v)) return ObjectFromLater<T>(*h);
        if (std::holds_alternative<std::monostate>(v)) return ObjectFromLater<T>(JavaObjectHandle{});
        ThrowWrongType(what, v, "Object");
    } else {
        static_assert(kAlwaysFalse<T>, "no C++ type for this Java value");
    }
}

}  // namespace detail

// An object on the Java side. Copies name the same object. A default-made one is null: calling it
// throws.
class AndroidJavaObject {
public:
    AndroidJavaObject() = default;
    // Constructs a new object of `className` with the constructor taking `args`; throws
    // AndroidJavaException when the class is absent or its constructor throws.
    template <class... A>
    explicit AndroidJavaObject(std::string className, A&&... args)
        : handle_(Construct(std::move(className), detail::Args(std::forward<A>(args)...))) {}
    // Wraps an existing object (a handler's answer).
    explicit AndroidJavaObject(JavaObjectHandle handle) : handle_(std::move(handle)) {}

    // Calls an instance method; T is the return type (void by default).
    template <class T = void, class... A>
    T Call(std::string_view method, A&&... args) const {
        return detail::FromJava<T>(
            Invoke(JavaCallKind::Method, method, detail::Args(std::forward<A>(args)...)), method);
    }
    // Calls a static method of the object's class.
    template <class T = void, class... A>
    T CallStatic(std::string_view method, A&&... args) const {
        return detail::FromJava<T>(
            Invoke(JavaCallKind::StaticMethod, method, detail::Args(std::forward<A>(args)...)), method);
    }
    // Reads an instance or a static field.
    template <class T>
    T Get(std::string_view field) const {
        return detail::FromJava<T>(Invoke(JavaCallKind::Get, field, {}), field);
    }
    template <class T>
    T GetStatic(std::string_view field) const {
        return detail::FromJava<T>(Invoke(JavaCallKind::GetStatic, field, {}), field);
    }
    // Writes an instance or a static field.
    template <class V>
    void Set(std::string_view field, V&& value) const {
        Invoke(JavaCallKind::Set, field, detail::Args(std::forward<V>(value)));
    }
    template <class V>
    void SetStatic(std::string_view field, V&& value) const {
        Invoke(JavaCallKind::SetStatic, field, detail::Args(std::forward<V>(value)));
    }

    const std::string& className() const { return handle_.className; }
    bool isNull() const { return handle_.isNull() && !isClass_; }
    const JavaObjectHandle& handle() const { return handle_; }

protected:
    struct ClassTag {};
    AndroidJavaObject(ClassTag, std::string className);

private:
    static JavaObjectHandle Construct(std::string className, std::vector<JavaValue> args);
    JavaValue Invoke(JavaCallKind kind, std::string_view name, std::vector<JavaValue> args) const;

    JavaObjectHandle handle_;
    bool isClass_ = false;
};

// A Java class, for its static methods and fields. Throws AndroidJavaException when the class is
// absent.
class AndroidJavaClass : public AndroidJavaObject {
public:
    explicit AndroidJavaClass(std::string className) : AndroidJavaObject(ClassTag{}, std::move(className)) {}
};

}  // namespace svc
