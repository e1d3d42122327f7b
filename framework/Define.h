#pragma once
#include <array>
#include <optional>
#include <string_view>

// The framework's shared enums, with their member names (scene names and element names are read
// from them).
class Define {
public:
    enum class Scene : int { Unknown = 0, Loading = 1, Game = 2 };
    enum class Sound : int { Bgm = 0, Effect = 1, MaxCount = 2 };
    enum class UIEvent : int { Click = 0, Drag = 1 };
};

// Not used by the game; kept with its values for scenes that name it.
enum class JoyStickMethod : int { DoNotUse = 0, Fixed = 1, HardFixed = 2, Follow = 3, SlowFollow = 4 };

// Member names of an enum whose members run 0, 1, 2, ... in declaration order. Specialise
// EnumNames<E>::names for each enum that is read by name.
template <class E>
struct EnumNames;

template <>
struct EnumNames<Define::Scene> {
    static constexpr std::array<std::string_view, 3> names{"Unknown", "Loading", "Game"};
};
template <>
struct EnumNames<Define::Sound> {
    static constexpr std::array<std::string_view, 3> names{"Bgm", "Effect", "MaxCount"};
};
template <>
struct EnumNames<Define::UIEvent> {
    static constexpr std::array<std::string_view, 2> names{"Click", "Drag"};
};
template <>
struct EnumNames<JoyStickMethod> {
    static constexpr std::array<std::string_view, 5> names{"DoNotUse", "Fixed", "HardFixed", "Follow",
                                                           "SlowFollow"};
};

// The member name of `value`, or empty for a value outside the enum.
template <class E>
constexpr std::string_view EnumName(E value) {
    const auto i = static_cast<size_t>(value);
    return i < EnumNames<E>::names.size() ? EnumNames<E>::names[i] : std::string_view();
}

// The number of members of an enum.
template <class E>
constexpr int EnumCount() {
    return static_cast<int>(EnumNames<E>::names.size());
}

// The member named exactly `name` (case-sensitive), or none.
template <class E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
    for (size_t i = 0; i < EnumNames<E>::names.size(); ++i)
        if (EnumNames<E>::names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}
