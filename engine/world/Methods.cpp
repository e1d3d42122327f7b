/*
 * Keeps a list of callable component methods and runs them by name: a call finds the entry,
 * matches the argument to its signature, then looks for the component on the target.
 */
#include "engine/world/Methods.h"

#include <memory>
#include <vector>

#include <fmt/format.h>

namespace eng {
namespace {

std::vector<std::unique_ptr<MethodEntry>>& Table() {
    // Built on first use, so registrations made during static initialization find it ready.
    static std::vector<std::unique_ptr<MethodEntry>> table;
    return table;
}

}  // namespace

void RegisterMethod(MethodEntry entry) {
    // A repeated pair is overwritten in place, so pointers from FindMethod stay valid and see the
    // new functions; growth of the vector moves only the owning pointers.
    for (auto& e : Table())
        if (e->kind == entry.kind && e->method == entry.method) {
            *e = std::move(entry);
            return;
        }
    Table().push_back(std::make_unique<MethodEntry>(std::move(entry)));
}

const MethodEntry* FindMethod(std::string_view kind, std::string_view method) {
    for (const auto& e : Table())
        if (e->kind == kind && e->method == method) return e.get();
    return nullptr;
}

bool InvokeMethod(GameObject& target, std::string_view kind, std::string_view method,
                  std::optional<int32_t> argument, std::string& error) {
    const MethodEntry* entry = FindMethod(kind, method);
    if (!entry) {
        error = fmt::format("no method '{}.{}' is registered", kind, method);
        return false;
    }
    // Tests whether an argument is present, not its value: 0 still counts as one.
    if (argument && !entry->callInt) {
        error = fmt::format("'{}.{}' takes no argument", kind, method);
        return false;
    }
    if (!argument && !entry->call) {
        error = fmt::format("'{}.{}' takes an int argument", kind, method);
        return false;
    }
    Component* c = entry->find(target);
    if (!c) {
        error = fmt::format("'{}' has no {} component", target.Name(), kind);
        return false;
    }
    if (argument)
        entry->callInt(*c, *argument);
    else
        entry->call(*c);
    return true;
}

bool InvokeMethod(GameObject& target, std::string_view kind, std::string_view method, std::string& error) {
    return InvokeMethod(target, kind, method, std::nullopt, error);
}

}  // namespace eng
