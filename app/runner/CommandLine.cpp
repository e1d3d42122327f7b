/*
 * Splits an argument list in one pass from left to right: each argument becomes the scene, a flag
 * or an option, and an option written without '=' also consumes the argument after it. The first
 * problem ends the pass with a message in `error` and no result. Values stay text here.
 */
#include "app/runner/CommandLine.h"

#include <algorithm>

#include <fmt/format.h>

namespace app {

bool CommandLine::Has(std::string_view flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

namespace {

// Whether `arg` reads as an option rather than a value: a dash and more, other than a number ("-3"
// stays a value, for the option to judge).
bool LooksLikeOption(std::string_view arg) {
    // A lone "-" and an empty argument count as values.
    if (arg.size() < 2 || arg[0] != '-') return false;
    double number = 0;
    return !ParseNumber(arg, number);
}

}  // namespace

std::optional<CommandLine> SplitCommandLine(const std::vector<std::string>& args,
                                            std::span<const std::string_view> valued,
                                            std::span<const std::string_view> flags, std::string& error) {
    CommandLine line;
    auto fail = [&error](std::string message) -> std::optional<CommandLine> {
        error = std::move(message);
        return std::nullopt;
    };
    auto named = [](std::span<const std::string_view> names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<std::string> seen;  // options and flags given so far
    // Records a name on first use and returns false on a repeat.
    auto once = [&seen](const std::string& name) {
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) return false;
        seen.push_back(name);
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument or a lone "-" is too short for an option, so it lands here and is
        // taken as the scene.
        if (arg.size() < 2 || arg[0] != '-') {
            if (line.scene) return fail(fmt::format("unexpected argument '{}' (give one scene name)", arg));
            line.scene = arg;
            continue;
        }
        std::string name = arg, value;
        // Only the first '=' splits: "--a=b=c" gives "--a" and "b=c". "--a=" gives an empty value,
        // which still counts as given because the checks below look at `eq` and not at `value`.
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const bool help = name == "--help" || name == "-h";
        if (help || named(flags, name)) {
            if (eq != std::string::npos) return fail(fmt::format("option {} takes no value", name));
            // Both spellings are recorded as "--help", so "-h --help" counts as given twice.
            if (!once(help ? "--help" : name)) return fail(fmt::format("option {} is given twice", name));
            if (help)
                line.help = true;
            else
                line.flags.push_back(name);
            continue;
        }
        if (!named(valued, name)) return fail(fmt::format("unknown option '{}'", name));
        if (!once(name)) return fail(fmt::format("option {} is given twice", name));
        if (eq == std::string::npos) {
            if (i + 1 >= args.size()) return fail(fmt::format("option {} needs a value", name));
            if (LooksLikeOption(args[i + 1]))
                return fail(
                    fmt::format("option {} needs a value, not the option '{}' (write {}=VALUE for a value "
                                "that starts with '-')",
                                name, args[i + 1], name));
            // Advancing `i` here keeps the loop from reading the value again as the scene.
            value = args[++i];
        }
        line.options.emplace_back(std::move(name), std::move(value));
    }
    return line;
}

}  // namespace app
