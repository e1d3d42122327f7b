#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/Collider.h"
#include "engine/render/Renderers.h"
#include "engine/world/Engine.h"
#include "framework/BaseScene.h"
#include "framework/Managers.h"
#include "framework/PoolManager.h"
#include "framework/ResourceManager.h"
#include "gameplay/GameManager.h"
#include "tests/support/GameFixture.h"

namespace runtest {

// Component-wise nearness of two points.
inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A scene root that does nothing, so pooled hand-outs have a current scene.
class TestScene : public BaseScene {
public:
    void Clear() override {}

protected:
    void Init() override {}
};

// Counts the enables of its object: how many bullets a template handed out (from a warm pool).
class EnableCounter : public eng::Component {
public:
    void OnEnable() override { ++count(); }
    static int& count() {
        static int n = 0;
        return n;
    }
};

// The run's world in small: "Main Camera" with its controller, the hub, a current scene, the materials
// "Green" and "Red", a pooled gun-head bullet "RBullet1" (LV 1, speed 20, a 0.2 trigger sphere, counted) and
// the effect and money templates the run makes, each pooled and empty.
class RunTest : public test::GameTest {
protected:
    RunTest();

    GameManager& game() { return *Managers::Game(); }
    ResourceManager& resource() { return *Managers::Resource(); }

    // A gun-head bullet template "RBullet<lv>" with LV `lv` (pooled, tag "Bullet", counted).
    void AddBulletTemplate(int lv, float speed = 20);
    // A pooled empty template (effects, the goal's pieces).
    void AddEffectTemplate(const std::string& name);
    // The runner "@Player" at `position`, tagged "Player", with a trigger and Player, and known to the
    // GameManager.
    eng::GameObject* MakeRunner(glm::vec3 position = glm::vec3(0));
    // A gun riding on the runner at `local`, firing "RBullet<lv>", captured (in GunHeadList).
    class Gun* MakeGunHead(int lv, glm::vec3 local = glm::vec3(0, 0.5f, 0));
    // A live object tagged `tag` with a trigger box at `position`.
    eng::GameObject* MakeTagged(const std::string& name, const std::string& tag,
                                glm::vec3 position = glm::vec3(0));
    // A gun-head bullet taken from the pool, as a volley would.
    eng::GameObject* TakeBullet(int lv = 1);

    // Instances of `name` handed out now (active, under the scene).
    int LiveCount(const std::string& name);
    // Idle instances in the pool of `name` (0 when it has none).
    size_t IdleCount(const std::string& name);

    std::shared_ptr<eng::Material> green, red;
};

}  // namespace runtest
