/*
 * Builds the small world the run tests play in, and the helpers that fill it. The constructor puts
 * a camera and a scene object in place, registers two materials and the pooled templates, and sets
 * the game state to a run in progress. The helpers then add a runner, guns, tagged trigger boxes
 * and bullets, and two counting helpers tell instances in use from idle ones. A test that wants a
 * gun riding on the runner has to make the runner first.
 */
#include "tests/gameplay/run/RunFixture.h"

#include "engine/assets/Assets.h"
#include "engine/data/Fields.h"
#include "gameplay/CameraManager.h"
#include "gameplay/Gun.h"
#include "gameplay/run/Player.h"
#include "gameplay/run/RBullet.h"

namespace runtest {

RunTest::RunTest() {
    eng::RegisterKind<EnableCounter>("EnableCounter", {});
    // The count is a static that outlives a test, so each fixture starts it again from zero.
    EnableCounter::count() = 0;
    // The hub finds the camera controller when it is built (at the first accessor below).
    engine().CreateObject("Main Camera")->AddComponent<CameraManager>();
    engine().CreateObject("@Scene")->AddComponent<TestScene>();
    green = std::make_shared<eng::Material>(eng::Color(0, 1, 0, 0.8f), "Standard");
    red = std::make_shared<eng::Material>(eng::Color(1, 0, 0, 0.8f), "Standard");
    assets().Add(typeid(eng::Material), "Green", green);
    assets().Add(typeid(eng::Material), "Red", red);
    AddBulletTemplate(1);
    for (const char* name : {"MoneyParticle", "MoneyParticleSP", "HitParticle", "EndBoxParticle", "Money"})
        AddEffectTemplate(name);
    // A run under way, as Init and the shot leave the state.
    game().IsEnd = false;
    game().FireRateInterval = 0.5f;
    game().CurBulletMaxLv = 1;
}

void RunTest::AddBulletTemplate(int lv, float speed) {
    AddTemplate("RBullet" + std::to_string(lv), true, [lv, speed](eng::GameObject& go) {
        go.SetTag("Bullet");
        auto* sphere = go.AddComponent<eng::SphereCollider>();
        sphere->radius = 0.2f;
        sphere->isTrigger = true;
        auto* bullet = go.AddComponent<RBullet>();
        bullet->LV = lv;
        bullet->Speed = speed;
        go.AddComponent<EnableCounter>();
    });
    // The pool's first instances are made (and enabled) at once: counting starts after them.
    resource().Destroy(TakeBullet(lv));
    // One counter serves every bullet level, so adding another template in mid-test also discards
    // what was counted so far.
    EnableCounter::count() = 0;
}

void RunTest::AddEffectTemplate(const std::string& name) {
    AddTemplate(name, true);
}

eng::GameObject* RunTest::MakeRunner(glm::vec3 position) {
    eng::GameObject* runner = engine().CreateObject("@Player");
    runner->SetTag("Player");
    runner->transform().SetPosition(position);
    auto* box = runner->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    runner->AddComponent<Player>();
    game().Player = runner;
    return runner;
}

Gun* RunTest::MakeGunHead(int lv, glm::vec3 local) {
    eng::GameObject* runner = game().Player.Get();
    // Without a runner the gun has no parent, and its local position is then its world position.
    eng::GameObject* go = engine().CreateObject("Gun0", runner ? &runner->transform() : nullptr);
    go->transform().SetLocalPosition(local);
    eng::GameObject* muzzle = engine().CreateObject("ShotPos", &go->transform());
    muzzle->transform().SetLocalPosition({0, 0, 0.5f});
    auto* gun = go->AddComponent<Gun>();
    gun->ShotPos = &muzzle->transform();
    // Only the name is set here: a level other than 1 needs its own AddBulletTemplate before such
    // a bullet can be handed out.
    gun->BulletName = "RBullet" + std::to_string(lv);
    game().GunHeadList.emplace_back(gun);
    return gun;
}

eng::GameObject* RunTest::MakeTagged(const std::string& name, const std::string& tag, glm::vec3 position) {
    eng::GameObject* go = engine().CreateObject(name);
    go->SetTag(tag);
    go->transform().SetPosition(position);
    go->AddComponent<eng::BoxCollider>()->isTrigger = true;
    return go;
}

eng::GameObject* RunTest::TakeBullet(int lv) {
    return resource().Instantiate("RBullet" + std::to_string(lv), 2.0f);
}

int RunTest::LiveCount(const std::string& name) {
    int n = 0;
    engine().ForEachObject([&](eng::GameObject& go) {
        // An object already marked for destruction may still be listed and active, so it is left
        // out by its own check.
        if (go.Name() == name && go.activeInHierarchy() && !go.IsDestroyRequested()) ++n;
    });
    return n;
}

size_t RunTest::IdleCount(const std::string& name) {
    const PoolManager::Pool* pool = Managers::Pool()->FindPool(name);
    // A 0 alone doesn't prove that the pool exists: an exhausted pool gives the same answer.
    return pool ? pool->IdleCount() : 0;
}

}  // namespace runtest
