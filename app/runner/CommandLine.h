#pragma once
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// A command line split into its parts: at most one positional argument (the scene), options with a
// value ("--name value" or "--name=value") in the order given, bare flags, and -h/--help.
struct CommandLine {
    std::optional<std::string> scene;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> flags;
    bool help = false;

    bool Has(std::string_view flag) const;
};

// Splits `args` (without the program name). Options named in `valued` take a value, names in
// `flags` (and -h/--help) take none. Errors, each naming the option: anything else starting with '-',
// a valued option without its value (a next argument that looks like an option is not taken as one:
// "--journal --seed"; "--journal=--seed" is), an option or flag given twice, a value given to a flag
// ("--help=1"), and a second positional argument. On an error returns nullopt with `error` set.
std::optional<CommandLine> SplitCommandLine(const std::vector<std::string>& args,
                                            std::span<const std::string_view> valued,
                                            std::span<const std::string_view> flags, std::string& error);

// Parses the whole of `text` as a number of type T (no sign for unsigned types, no spaces).
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace app
