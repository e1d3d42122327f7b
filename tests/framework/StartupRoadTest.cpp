// Start-up of the authored Game scene, end to end.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/data/Data.h"
#include "engine/storage/Storage.h"
#include "engine/ui/EventSystem.h"
#include "framework/BaseScene.h"
#include "framework/DataManager.h"
#include "framework/Managers.h"
#include "framework/SceneManagerEx.h"
#include "framework/UIManager.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/UI_GameScene.h"
#include "tests/support/GameFixture.h"

namespace {

// Registers the authored scenes but boots none, so that a test can first put in place the
// templates, observers or variant scene that start-up has to meet. Each test then calls Boot
// itself, which builds the hub and starts the game in one go, and reads the result from the
// managers, the log and the save data.
class StartupRoadTest : public test::GameTest {
protected:
    void SetUp() override {
        assets().SetRoot(MS_ASSETS_DIR);
        ASSERT_TRUE(eng::RegisterSceneFiles(engine(), MS_ASSETS_DIR));
    }
    // A variant of the Game scene, made from `doc`.
    void RegisterVariant(const char* doc) {
        // Parsed here and captured by value, because the loader runs at Boot, when this function
        // has returned and a reference to the local would dangle.
        nlohmann::json parsed = nlohmann::json::parse(doc);
        engine().RegisterScene("Variant", 9,
                               {nullptr, [parsed](eng::Engine& e) {
                                    eng::SceneDef def = eng::ParseScene(parsed, "Variant", "Variant.json");
                                    eng::LoadContext ctx("Variant.json",
                                                         e.Service<eng::DataService>().assetResolver());
                                    eng::BuildScene(e, def, ctx);
                                }});
    }
};

TEST_F(StartupRoadTest, TheGameSceneBuildsTheHubInOrderAndStarts) {
    ASSERT_TRUE(engine().Boot("Game"));
    // Comparing the whole list catches a step that is missing, doubled or out of place, not just
    // one that failed.
    EXPECT_EQ(Managers::BuildSteps(),
              (std::vector<std::string>{"application settings", "@Managers", "SceneTrasition", "GameManager",
                                        "CameraManager", "switches", "@Pool_Root", "@Sound", "fade hashes",
                                        "QuestLv", "followSpeed"}));
    EXPECT_EQ(engine().app().targetFrameRate, 60);
    EXPECT_EQ(engine().app().vSyncCount, 0);
    EXPECT_FALSE(engine().app().multiTouchEnabled);

    // Switches: true at the first start, and written.
    EXPECT_TRUE(Managers::Data()->UseSound());
    EXPECT_TRUE(Managers::Data()->UseHaptic());
    EXPECT_TRUE(eng::SaveData::KeyExists("Sound"));
    EXPECT_TRUE(eng::SaveData::KeyExists("Haptic"));

    // The transition clone sits under the kept hub; the camera's 0 follow speed became 10.
    eng::GameObject* hub = engine().Find("@Managers");
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->transform().Find("SceneTrasition"), nullptr);
    ASSERT_NE(Managers::Camera(), nullptr);
    EXPECT_EQ(Managers::Camera()->followSpeed, 10);

    // The game screen registered itself, the root registered as the current scene, and the scene,
    // which has no event system of its own, got one from the template.
    GameManager* game = Managers::Game();
    // Fatal, since the lines below dereference this pointer.
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->ui_GameScene);
    // The UI manager and the game manager each keep a handle on the game screen, and both have to
    // lead to the same object.
    EXPECT_EQ(Managers::UI()->main<UI_GameScene>(), game->ui_GameScene.Get());
    ASSERT_NE(Managers::Scene()->CurrentScene(), nullptr);
    EXPECT_EQ(Managers::Scene()->CurrentScene()->SceneType(), Define::Scene::Game);
    EXPECT_NE(engine().Find("EventSystem"), nullptr);
    // The event system's object is there as soon as Boot returns, but it is asked for as the
    // current one only after a frame has run.
    Step();
    EXPECT_NE(eng::EventSystem::current(), nullptr);
    for (const auto& e : log().Entries()) EXPECT_EQ(e.channel, eng::LogChannel::Info) << e.text;
}

TEST_F(StartupRoadTest, AFollowSpeedOtherThanZeroStaysAndADisabledEventSystemIsEnabled) {
    // 4.5 differs from both 0, which start-up replaces, and 10, which it puts there, so reading
    // 4.5 later shows the scene's value was left alone.
    RegisterVariant(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera",
         "components": [{"kind": "Camera"}, {"kind": "CameraManager", "followSpeed": 4.5}]},
        {"name": "Events", "components": [{"kind": "EventSystem", "enabled": false}]},
        {"name": "GameScene", "components": [{"kind": "GameScene"}]}]})");
    ASSERT_TRUE(engine().Boot("Variant"));
    EXPECT_EQ(Managers::Camera()->followSpeed, 4.5f);
    eng::GameObject* events = engine().Find("Events");
    ASSERT_NE(events, nullptr);
    // A disabled component on an active object still counts as the scene's own event system, so it
    // is switched on and the template is not used.
    EXPECT_TRUE(events->GetComponent<eng::EventSystem>()->enabled());
    EXPECT_EQ(engine().Find("EventSystem"), nullptr);  // none instanced
}

TEST_F(StartupRoadTest, AnEventSystemOnAnInactiveObjectDoesNotCountAndOneIsInstanced) {
    RegisterVariant(R"({"objects": [
        {"name": "Events", "active": false, "components": [{"kind": "EventSystem"}]},
        {"name": "GameScene", "components": [{"kind": "GameScene"}]}]})");
    ASSERT_TRUE(engine().Boot("Variant"));
    // The scene's own object is called Events, so finding one named EventSystem means that another
    // was instanced.
    EXPECT_NE(engine().Find("EventSystem"), nullptr);
}

// Sits on the transition template and looks at the hub while the build instances it.
class BuildWitness : public eng::Component {
public:
    // Runs while the transition is being instanced, in the middle of the hub's build, so the flags
    // record what exists at that moment. The result of Find is used without a null check, which
    // relies on the @Managers object having been created first.
    void Awake() override {
        poolRootYet = engine().Find("@Pool_Root") != nullptr;
        gameManagerYet = engine().Find("@Managers")->GetComponent<GameManager>() != nullptr;
        // Exists asks without building anything, so the witness does not disturb the build it is
        // watching.
        hubSetYet = Managers::Exists();
    }
    static eng::Engine& engine() { return eng::Engine::Get(); }
    // Each flag starts at the opposite of what the test expects, so the test fails if Awake never
    // runs. They are static because the test has no handle on the clone, and they are not reset
    // afterwards.
    static inline bool poolRootYet = true, gameManagerYet = true, hubSetYet = false;
};

TEST_F(StartupRoadTest, TheTransitionIsMadeWithTheHubSetBeforeTheGameManagerAndThePoolsAndSavesComeInOrder) {
    eng::RegisterKind<BuildWitness>("BuildWitness", {});
    // The build instances the template added under this name, which is how the witness gets inside
    // it.
    AddTemplate("SceneTrasition", false, [](eng::GameObject& t) {
        t.AddComponent<eng::Animator>();
        t.AddComponent<BuildWitness>();
    });
    std::vector<std::string> saved;
    // Has to be set before Boot, because both saves happen while the hub is being built.
    engine().Service<eng::Storage>().SetSaveObserver(
        [&](const std::string& key, const nlohmann::json&) { saved.push_back(key); });
    ASSERT_TRUE(engine().Boot("Game"));
    EXPECT_TRUE(BuildWitness::hubSetYet);
    EXPECT_FALSE(BuildWitness::gameManagerYet);
    EXPECT_FALSE(BuildWitness::poolRootYet);
    EXPECT_EQ(saved, (std::vector<std::string>{"Haptic", "Sound"}));
}

TEST_F(StartupRoadTest, AMissingCameraOrTransitionIsOneLineAndTheStartGoesOn) {
    RegisterVariant(R"({"objects": [{"name": "GameScene", "components": [{"kind": "GameScene"}]}]})");
    // SetUp has already registered the scenes from the real folder and the variant comes from a
    // string, so moving the root now takes away just the templates, the game screen's among them.
    assets().SetRoot(std::filesystem::path(MS_TEST_FIXTURES_DIR) / "framework");  // no SceneTrasition here
    ASSERT_TRUE(engine().Boot("Variant"));
    // A missing camera leaves this accessor null, so code that uses it has to allow for that.
    EXPECT_EQ(Managers::Camera(), nullptr);
    EXPECT_EQ(log().CountContaining("\"Main Camera\""), 1);
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "Failed to load prefab : SceneTrasition"), 1);
    // Without the game screen's template the game scene logs it and does not start the game.
    EXPECT_EQ(log().CountContaining("could not be shown"), 1);
    // A few frames after the incomplete start, to show that the updates get by without a camera, a
    // transition or a game screen.
    Step(3);
}

}  // namespace
