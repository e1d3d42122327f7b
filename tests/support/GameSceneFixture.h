#pragma once
#include <string>

#include <glm/glm.hpp>

#include "gameplay/GameManager.h"
#include "gameplay/UI_GameScene.h"
#include "tests/support/GameFixture.h"

class Tile;
class Bullet;

namespace test {

// The authored Game scene of assets/, booted on a fresh engine with this test's own data folder.
// Saves written before Boot are the saved progress the game starts from.
class GameSceneTest : public GameTest {
protected:
    GameSceneTest();

    // Boots the Game scene (asserting that it loads).
    void Boot();

    GameManager& game();
    UI_GameScene& ui();
    // The tile at board index `i` (asserts that it exists).
    Tile& tile(size_t i);
    // The bullet standing on board index `i`, or null.
    Bullet* bulletOn(size_t i);

    // Clicks a bound button of the screen as a completed press would; false when it took no click.
    bool Click(UI_GameScene::Buttons button);
    // Whether the bound element is active in the hierarchy (false when it did not bind).
    bool Shown(UI_GameScene::Images element);
    bool Shown(UI_GameScene::Buttons element);
    std::string TextOf(UI_GameScene::Texts element);

    // The screen position of a world point through the main camera.
    glm::vec2 ScreenOf(glm::vec3 world);
    // A real touch: presses at the world point `from`, moves over `steps` frames to `to` and releases
    // there (each event in its own frame).
    void Drag(glm::vec3 from, glm::vec3 to, int steps = 6);

    // Saves a board record: `levels[i]` on tile i (0: empty).
    void SaveBoard(const std::vector<int>& levels);

    // Marks the SDK's analytics ready, as its dependency check does when it succeeds.
    void AnalyticsReady();
    // The analytics events sent so far, as "name" or "name param=value ...", oldest first.
    std::vector<std::string> Events();
};

}  // namespace test
