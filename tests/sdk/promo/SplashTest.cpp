/*
 * Tests the splash flow and the Rotate component in an engine stepped by hand. AsyncSceneTransfer
 * starts loading its target scene when it wakes and holds the load until Transfer is called.
 * CorvessaSplash releases it when the fade completes and later destroys the transfer object, which
 * outlives the scene switch. The other tests cover bad indexes, a refused load, a missing transfer
 * and Rotate's swing.
 */
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "engine/world/Engine.h"
#include "sdk/promo/AsyncSceneTransfer.h"
#include "sdk/promo/CorvessaSplash.h"
#include "sdk/promo/PromoKinds.h"
#include "sdk/promo/Rotate.h"
#include "tests/support/EngineFixture.h"

namespace {

using Vellumark::AsyncSceneTransfer;
using Vellumark::CorvessaSplash;

class SplashTest : public test::EngineTest {
protected:
    SplashTest() {
        Vellumark::RegisterPromoKinds();
        // Indexes 0 and 1 are taken, so 2 is the first one out of range. NextRoot exists only once
        // the Next scene has really been built.
        engine().RegisterScene("Splash", 0, {nullptr, [](eng::Engine&) {}});
        engine().RegisterScene("Next", 1, {nullptr, [](eng::Engine& e) { e.CreateObject("NextRoot"); }});
    }

    // A transfer object (made inactive, so its fields are set before it wakes) aimed at `index`.
    AsyncSceneTransfer* MakeTransfer(int index) {
        eng::GameObject* go = engine().CreateObject("Transfer");
        go->SetActive(false);
        auto* t = go->AddComponent<AsyncSceneTransfer>();
        t->_targetSceneIndex = index;
        go->SetActive(true);
        return t;
    }
    CorvessaSplash* MakeSplash(AsyncSceneTransfer* transfer) {
        eng::GameObject* go = engine().CreateObject("Splash");
        go->SetActive(false);
        auto* s = go->AddComponent<CorvessaSplash>();
        s->_sceneTransfer = transfer;
        go->SetActive(true);
        return s;
    }
};

TEST_F(SplashTest, TransferHoldsTheLoadUntilReleased) {
    AsyncSceneTransfer* t = MakeTransfer(1);
    Step(5);
    ASSERT_TRUE(t->HasLoad());
    // The load waits at 0.9, with activation still to come, so the target scene's root object is
    // not there yet.
    EXPECT_FLOAT_EQ(t->_asyncOp->progress(), 0.9f);
    EXPECT_FALSE(t->_asyncOp->isDone());
    EXPECT_EQ(engine().Find("NextRoot"), nullptr);
    // Copied before the release, so that isDone can be read after the switch without relying on
    // `t` outliving its scene.
    auto op = t->_asyncOp;
    t->Transfer();
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine().activeScene().name(), "Next");
    EXPECT_NE(engine().Find("NextRoot"), nullptr);
}

TEST_F(SplashTest, SplashKeepsTheTransferOverTheSwitchAndDestroysItLater) {
    AsyncSceneTransfer* t = MakeTransfer(1);
    eng::Ref<eng::GameObject> transferObject(&t->gameObject());
    CorvessaSplash* splash = MakeSplash(t);
    eng::Ref<CorvessaSplash> splashRef(splash);
    // Stepping alone does not switch the scene; the load waits for the fade event.
    Step(3);
    EXPECT_EQ(engine().activeScene().name(), "Untitled");
    splash->OnAnimationEvent("OnFadeComplete", {});
    Step();
    EXPECT_EQ(engine().activeScene().name(), "Next");
    EXPECT_FALSE(splashRef);      // the splash went with its scene
    ASSERT_TRUE(transferObject);  // the transfer survived
    EXPECT_EQ(transferObject->scene(), &engine().persistentScene());

    // The animation's last event, as the splash would call it (its component now gone, so directly).
    CorvessaSplash* late = MakeSplash(transferObject->GetComponent<AsyncSceneTransfer>());
    // This second splash, made in the new scene, is handed the surviving transfer. Destruction
    // completes in the Step, so the Ref is read after it.
    late->DestroyCanvas();
    Step();
    EXPECT_FALSE(transferObject);
}

TEST_F(SplashTest, OutOfRangeIndexLoadsNothing) {
    for (int index : {2, -1}) {  // 2 = the number of scenes in the build
        SCOPED_TRACE(index);
        log().Clear();
        AsyncSceneTransfer* t = MakeTransfer(index);
        Step(3);
        EXPECT_EQ(log().Count(eng::LogChannel::Exception, "Invalid scene is selected!"), 1);
        EXPECT_FALSE(t->HasLoad());
        // Releasing without a load must leave the active scene alone.
        t->Transfer();
        Step(2);
        EXPECT_EQ(engine().activeScene().name(), "Untitled");
    }
}

TEST_F(SplashTest, RefusedLoadWarnsAndReleasingLaterDoesNothing) {
    // Three scenes in the build, but none at index 2.
    engine().RegisterScene("Gap", 7, {nullptr, [](eng::Engine&) {}});
    // The scene at index 7 raises the count to 3, so index 2 passes the range check and fails only
    // when the engine looks the scene up.
    AsyncSceneTransfer* t = MakeTransfer(2);
    CorvessaSplash* splash = MakeSplash(t);
    Step();
    EXPECT_EQ(log().Count(eng::LogChannel::Warning, "Failed to find scene index 2"), 1);
    EXPECT_FALSE(t->HasLoad());
    // Both ways to release, through the splash and directly, meet a transfer with no load.
    splash->OnFadeComplete();
    t->Transfer();
    Step(2);
    EXPECT_EQ(engine().activeScene().name(), "Untitled");
}

TEST_F(SplashTest, SplashWithoutTransferIsGuarded) {
    CorvessaSplash* splash = MakeSplash(nullptr);
    EXPECT_EQ(log().CountContaining("CorvessaSplash has no scene transfer"), 1);
    splash->OnFadeComplete();
    splash->DestroyCanvas();
    splash->OnAnimationEvent("Unknown", {});
    Step();
    EXPECT_EQ(engine().activeScene().name(), "Untitled");
}

TEST_F(SplashTest, RotateSwingsWithTheSecondsSinceTheSceneLoaded) {
    constexpr double kPi = std::numbers::pi;
    // Time runs on before the load; the swing counts from the load.
    Step(1, 1.0);
    // If the swing counted from engine start, the first reading would be at 1 + pi/2 seconds,
    // where 60 * sin gives about 32 degrees, not 60.
    engine().LoadScene("Next");
    eng::GameObject* go = engine().CreateObject("Swing");
    go->AddComponent<Vellumark::Rotate>();
    struct Case {
        double dt;
        float yaw;
    };
    // The steps add up, so the order matters. The yaw follows 60 * sin(t): t = pi/2 gives 60,
    // 3pi/2 gives -60 and 2pi gives 0.
    for (const Case& c : {Case{kPi / 2, 60.0f}, Case{kPi, -60.0f}, Case{kPi / 2, 0.0f}}) {
        SCOPED_TRACE(c.yaw);
        Step(1, c.dt);
        const glm::quat expected = glm::angleAxis(glm::radians(c.yaw), glm::vec3(0, 1, 0));
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1
        // and its absolute value is compared.
        EXPECT_NEAR(std::abs(glm::dot(go->transform().rotation(), expected)), 1.0f, 1e-5f);
    }
}

}  // namespace
