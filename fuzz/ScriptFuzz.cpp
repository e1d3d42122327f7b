// Runner scripts: any text parses into commands or one ScriptError naming its line, and every command
// read writes back to the journal.
#include <sstream>

#include "app/runner/HeadlessRunnerScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        app::HeadlessRunnerScript script = app::HeadlessRunnerScript::Parse(in, "fuzz.jsonl", 1.0 / 60.0);
        for (const app::ScriptCommand& command : script.commands())
            command.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const app::ScriptError&) {
    }
    return 0;
}
