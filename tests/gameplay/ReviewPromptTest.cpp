// The review prompt: its registration, the 2-second game-time wait before the request, the launch
// after a granted request, the silent end on errors, and the game screen's request at stage 15.
#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "engine/storage/Storage.h"
#include "engine/world/Engine.h"
#include "framework/Managers.h"
#include "gameplay/CustomReviewManager.h"
#include "gameplay/GameManager.h"
#include "services/ReviewFlow.h"
#include "services/StandIns.h"
#include "tests/support/GameSceneFixture.h"

namespace {

class ReviewPromptTest : public test::GameSceneTest {
protected:
    ReviewPromptTest() { svc::StandIns::ResetAll(); }
    ~ReviewPromptTest() override { svc::StandIns::ResetAll(); }

    // The review flow's journal as "call Request", "answer Request None", ...
    std::vector<std::string> Review() {
        std::vector<std::string> out;
        for (const nlohmann::json& e : eng::Journal::Entries("review")) {
            const bool call = e.contains("call");
            // An entry is keyed by either "call" or "answer". Only an answer gets its error
            // appended, so a granted request reads "answer Request None".
            std::string op = e.value(call ? "call" : "answer", "");
            op = op == "RequestReviewFlow" ? "Request" : (op == "LaunchReviewFlow" ? "Launch" : op);
            out.push_back((call ? "call " : "answer ") + op + (call ? "" : " " + e.value("error", "")));
        }
        return out;
    }
    // Readies a stage at `stage` as the end panel's next button does.
    void ReadyAt(int stage) {
        // These three values put the game in the state of a shot that has ended, which Ready then
        // turns into a fresh stage.
        game().Stage = stage;
        game().IsShot = true;
        game().IsEnd = true;
        ui().Ready();
    }
};

TEST_F(ReviewPromptTest, TheSceneCarriesOnePromptAndTheFirstCreatedStaysRegistered) {
    Boot();
    CustomReviewManager* scene = CustomReviewManager::instance.Get();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->gameObject().Name(), "ReviewManager");
    eng::GameObject* second = engine().CreateObject("SecondReview");
    second->AddComponent<CustomReviewManager>();
    Step();
    EXPECT_EQ(CustomReviewManager::instance.Get(), scene);
    // Once the registered one is gone, the next one created registers.
    engine().Destroy(&scene->gameObject());
    // The destruction is only requested until a step runs; after it the registered reference reads
    // as empty.
    Step();
    EXPECT_FALSE(CustomReviewManager::instance);
    eng::GameObject* third = engine().CreateObject("ThirdReview");
    CustomReviewManager* t = third->AddComponent<CustomReviewManager>();
    // Checked without a step in between: registration happens while the component is being added.
    EXPECT_EQ(CustomReviewManager::instance.Get(), t);
}

TEST_F(ReviewPromptTest, ReadyingStageFifteenAsksTwoSecondsLaterAndLaunchesTheCard) {
    Boot();
    eng::Journal::Clear();
    ReadyAt(15);
    // 1.95 s stays just short of the 2 s wait and the next 0.1 s passes it, at 2.05 s. The three
    // extra frames leave room for request, answer and launch to follow one another.
    StepSeconds(1.95);
    EXPECT_TRUE(Review().empty());
    StepSeconds(0.1);
    Step(3);
    EXPECT_EQ(Review(), (std::vector<std::string>{"call Request", "answer Request None", "call Launch",
                                                  "answer Launch None"}));
    // Every readying at stage 15 asks again.
    eng::Journal::Clear();
    ReadyAt(15);
    StepSeconds(2.2);
    EXPECT_EQ(Review().size(), 4u);
}

TEST_F(ReviewPromptTest, OtherStagesAskNothing) {
    Boot();
    eng::Journal::Clear();
    for (int stage : {0, 14, 16, 30}) {
        ReadyAt(stage);
        // Longer than the 2 s wait, so a request started by one stage would show before the next
        // is readied.
        StepSeconds(2.5);
    }
    EXPECT_TRUE(Review().empty());
}

TEST_F(ReviewPromptTest, TheWaitCountsGameTimeAndStandsStillAtTimeScaleZero) {
    Boot();
    eng::Journal::Clear();
    ReadyAt(15);
    StepSeconds(1);
    engine().SetTimeScale(0);
    StepSeconds(5);
    EXPECT_TRUE(Review().empty());
    engine().SetTimeScale(1);
    // Game time so far is 1 + 0.9 = 1.9 s, as the 5 s at scale zero add nothing; the next 0.2 s
    // reaches 2.1 s.
    StepSeconds(0.9);
    EXPECT_TRUE(Review().empty());
    StepSeconds(0.2);
    Step();
    EXPECT_EQ(Review().at(0), "call Request");
}

TEST_F(ReviewPromptTest, AFailedRequestLaunchesNothingAndWritesNoLogLine) {
    for (svc::ReviewError error : {svc::ReviewError::RequestFailed, svc::ReviewError::StoreNotFound}) {
        // Scripted answers are used up in order, one for each of the two StoreReview calls below.
        svc::ReviewFlow::ScriptNextRequest(error);
    }
    Boot();
    eng::Journal::Clear();
    CustomReviewManager* review = CustomReviewManager::instance.Get();
    ASSERT_NE(review, nullptr);
    log().Clear();
    review->StoreReview();
    StepSeconds(2.2);
    review->StoreReview();
    StepSeconds(2.2);
    EXPECT_EQ(Review(), (std::vector<std::string>{"call Request", "answer Request RequestFailed",
                                                  "call Request", "answer Request StoreNotFound"}));
    EXPECT_TRUE(log().Entries().empty());
    EXPECT_FALSE(review->IsRoutineRunning("requireRate"));
}

TEST_F(ReviewPromptTest, AFailedLaunchEndsTheRoutineQuietly) {
    // Only the launch is scripted to fail; the request before it is still granted.
    svc::ReviewFlow::ScriptNextLaunch(false);
    Boot();
    eng::Journal::Clear();
    log().Clear();
    CustomReviewManager::instance->StoreReview();
    StepSeconds(2.2);
    EXPECT_EQ(Review(), (std::vector<std::string>{"call Request", "answer Request None", "call Launch",
                                                  "answer Launch LaunchFailed"}));
    EXPECT_TRUE(log().Entries().empty());
    EXPECT_FALSE(CustomReviewManager::instance->IsRoutineRunning("requireRate"));
}

TEST_F(ReviewPromptTest, WithoutARegisteredPromptReadyAsksNothingAndDoesEverythingElse) {
    Boot();
    engine().Destroy(&CustomReviewManager::instance->gameObject());
    Step();
    eng::Journal::Clear();
    ReadyAt(15);
    // The cleared flag shows that Ready ran its course although no prompt was registered.
    EXPECT_FALSE(game().IsShot);
    StepSeconds(2.5);
    EXPECT_TRUE(Review().empty());
}

}  // namespace
