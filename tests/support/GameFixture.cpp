#include "tests/support/GameFixture.h"

#include "framework/GameKinds.h"
#include "framework/Poolable.h"

namespace test {

GameTest::GameTest(const std::string& folder) {
    RegisterGameKinds();
    assets().SetRoot(std::filesystem::path(MS_TEST_FIXTURES_DIR) / folder);
}

eng::GameObject* GameTest::AddTemplate(const std::string& name, bool pooled,
                                       const std::function<void(eng::GameObject&)>& fill) {
    eng::GameObject* root = engine().CreateTemplate(name);
    if (pooled) root->AddComponent<Poolable>();
    if (fill) fill(*root);
    assets().Add(typeid(eng::GameObject), name, eng::Assets::HoldTemplate(root));
    return root;
}

}  // namespace test
