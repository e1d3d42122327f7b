/*
 * Runs tests against the authored Game scene through the same objects the game uses. Saves are
 * written first, then Boot loads the scene, and only then do the accessors for the game, its UI
 * and its tiles have something to return. Input goes in as injected pointer events or button
 * clicks, and results are read back from the UI or from the analytics journal.
 */
#include "tests/support/GameSceneFixture.h"

#include "engine/core/Journal.h"
#include "engine/data/Data.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIGraphics.h"
#include "framework/Managers.h"
#include "gameplay/Bullet.h"
#include "gameplay/Tile.h"
#include "sdk/events/EventTracker.h"
#include "services/Analytics.h"

namespace test {

GameSceneTest::GameSceneTest() {
    // Replaces the fixture folder that the GameTest constructor has just set as root.
    assets().SetRoot(MS_ASSETS_DIR);
    eng::RegisterSceneFiles(engine(), MS_ASSETS_DIR);
}

// A failed ASSERT returns from Boot alone; the caller's next lines still run.
void GameSceneTest::Boot() {
    ASSERT_TRUE(engine().Boot("Game"));
    ASSERT_NE(Managers::Game(), nullptr);
    ASSERT_TRUE(Managers::Game()->ui_GameScene);
}

GameManager& GameSceneTest::game() {
    return *Managers::Game();
}

UI_GameScene& GameSceneTest::ui() {
    return *game().ui_GameScene;
}

Tile& GameSceneTest::tile(size_t i) {
    EXPECT_LT(i, game().TileList.size());
    return *game().TileList.at(i);
}

Bullet* GameSceneTest::bulletOn(size_t i) {
    return tile(i).Bullet.Get();
}

bool GameSceneTest::Click(UI_GameScene::Buttons button) {
    eng::Button* b = ui().GetButton(button);
    return b && eng::EventSystem::ClickButtonForTests(*b);
}

bool GameSceneTest::Shown(UI_GameScene::Images element) {
    eng::Image* image = ui().GetImage(element);
    return image && image->gameObject().activeInHierarchy();
}

bool GameSceneTest::Shown(UI_GameScene::Buttons element) {
    eng::Button* button = ui().GetButton(element);
    return button && button->gameObject().activeInHierarchy();
}

// The marker tells a text that did not bind from one that is bound but empty.
std::string GameSceneTest::TextOf(UI_GameScene::Texts element) {
    eng::Text* text = ui().GetText(element);
    return text ? text->text : "<unbound>";
}

glm::vec2 GameSceneTest::ScreenOf(glm::vec3 world) {
    eng::Camera* camera = eng::Camera::main();
    EXPECT_NE(camera, nullptr);
    return camera ? glm::vec2(camera->WorldToScreenPoint(world)) : glm::vec2(0.0f);
}

// Takes steps + 2 frames, 8 by default: one for the press, one per move, one for the release. Both
// ends are projected before the first frame, so a camera that moves during the drag does not bend
// the path. With 6 steps the third move lies halfway and the sixth at the end point.
void GameSceneTest::Drag(glm::vec3 from, glm::vec3 to, int steps) {
    const glm::vec2 a = ScreenOf(from), b = ScreenOf(to);
    eng::Input::InjectPointerDown(a);
    Step();
    for (int i = 1; i <= steps; ++i) {
        eng::Input::InjectPointerMove(a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps)));
        Step();
    }
    eng::Input::InjectPointerUp(b);
    Step();
}

void GameSceneTest::SaveBoard(const std::vector<int>& levels) {
    std::vector<TileRecord> records;
    // Levels {0, 3} become the records {false, 0} and {true, 3}.
    for (int lv : levels) records.push_back({lv != 0, lv});
    eng::SaveData::Save("TileList", records);
}

void GameSceneTest::AnalyticsReady() {
    Vellumark::EventTracker::OnFirebaseInitialized();
}

std::vector<std::string> GameSceneTest::Events() {
    std::vector<std::string> out;
    for (const nlohmann::json& e : eng::Journal::Entries("analytics")) {
        if (e.value("call", "") != "LogEvent") continue;
        std::string line = e.value("name", "");
        // The app-open event is left out, so tests list just the events that follow from play.
        if (line == svc::Analytics::kAppOpenEvent) continue;
        // Each parameter is a [name, value] pair of strings: event "e" with [["a","1"],["b","2"]]
        // gives "e a=1 b=2".
        if (e.contains("parameters"))
            for (const auto& p : e["parameters"])
                line += " " + p[0].get<std::string>() + "=" + p[1].get<std::string>();
        out.push_back(line);
    }
    return out;
}

}  // namespace test
