#include "app/runner/CommandLine.h"

#include <algorithm>

#include <fmt/format.h>

namespace app {

bool CommandLine::Has(std::string_view flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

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
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            continue;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            if (line.scene) return fail(fmt::format("unexpected argument '{}' (give one scene name)", arg));
            line.scene = arg;
            continue;
        }
        if (named(flags, arg)) {
            line.flags.push_back(arg);
            continue;
        }
        std::string name = arg, value;
        const size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (!named(valued, name)) return fail(fmt::format("unknown option '{}'", name));
        if (eq == std::string::npos) {
            if (i + 1 >= args.size()) return fail(fmt::format("option {} needs a value", name));
            value = args[++i];
        }
        line.options.emplace_back(std::move(name), std::move(value));
    }
    return line;
}

}  // namespace app
