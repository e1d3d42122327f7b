#pragma once
#include <functional>
#include <string>

#include "engine/assets/Assets.h"
#include "tests/support/EngineFixture.h"

namespace test {

// An engine with the game's kinds registered and the fixture assets of `folder` (under
// tests/fixtures) as its asset root. The SDK's state (analytics readiness among it, every stand-in's
// scripted answers) and the journal start fresh, as in a new process, and the state is reset again at
// the end, so tests that share a process see nothing of each other.
class GameTest : public EngineTest {
protected:
    explicit GameTest(const std::string& folder = "framework");
    ~GameTest() override;

    eng::Assets& assets() { return engine().Service<eng::Assets>(); }
    // Adds a template made in code under `name`, as if it were a file; `fill` adds its parts.
    eng::GameObject* AddTemplate(const std::string& name, bool pooled,
                                 const std::function<void(eng::GameObject&)>& fill = {});
};

}  // namespace test
