/*
 * Adds the game's kinds, a fixture asset root and clean SDK state to the engine fixture. The base
 * constructor has already built the engine when this one sets the asset root, and the destructor
 * resets the SDK before the base tears the engine down.
 */
#include "tests/support/GameFixture.h"

#include "engine/core/Journal.h"
#include "framework/GameKinds.h"
#include "framework/Poolable.h"
#include "sdk/SdkState.h"

namespace test {

GameTest::GameTest(const std::string& folder) {
    Vellumark::SdkState::NewProcess();
    eng::Journal::Clear();
    RegisterGameKinds();
    assets().SetRoot(std::filesystem::path(MS_TEST_FIXTURES_DIR) / folder);
}

GameTest::~GameTest() {
    Vellumark::SdkState::NewProcess();
}

eng::GameObject* GameTest::AddTemplate(const std::string& name, bool pooled,
                                       const std::function<void(eng::GameObject&)>& fill) {
    eng::GameObject* root = engine().CreateTemplate(name);
    // Added before `fill` runs, so `fill` can already find the component on the root.
    if (pooled) root->AddComponent<Poolable>();
    if (fill) fill(*root);
    assets().Add(typeid(eng::GameObject), name, eng::Assets::HoldTemplate(root));
    return root;
}

}  // namespace test
