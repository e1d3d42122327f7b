#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Journal.h"
#include "services/StandIns.h"

namespace {

using svc::Answer;
using svc::Sdk;
using svc::StandIns;

class StandInsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandIns::ResetAll();
        eng::Journal::Clear();
    }
    void TearDown() override { StandIns::ResetAll(); }

    // Takes one answer of the analytics check and returns what was delivered ("" while it waits).
    std::string Take(std::vector<std::string>& got) {
        // True means the callback has already run, so the last entry of got is this answer.
        // Otherwise the callback is kept with a reference to got, which must then live until a
        // script or a reset.
        const bool now =
            StandIns::TakeAnswer(Sdk::Analytics, "CheckAndFixDependencies", "Available",
                                 [&got](const Answer& a) { got.push_back(a.get<std::string>()); });
        return now ? got.back() : "";
    }
};

TEST_F(StandInsTest, NamesRoundTripForEverySdk) {
    for (size_t i = 0; i < svc::kSdkCount; ++i) {
        // The cast relies on the enumerators running from 0 to kSdkCount - 1 without gaps.
        const auto sdk = static_cast<Sdk>(i);
        EXPECT_EQ(svc::SdkFromName(svc::SdkName(sdk)), sdk) << svc::SdkName(sdk);
    }
    // An unknown name gives an empty optional, not some default SDK.
    EXPECT_EQ(svc::SdkFromName("nosuch"), std::nullopt);
    EXPECT_STREQ(svc::SdkName(Sdk::HeaderBidding), "header-bidding");
}

TEST_F(StandInsTest, AnswersComeScriptedFirstInFirstOutThenTheDefault) {
    std::vector<std::string> got;
    StandIns::Script(Sdk::Analytics, "CheckAndFixDependencies", "UnavailableMissing");
    StandIns::Script(Sdk::Analytics, "CheckAndFixDependencies", "UnavailableOther");
    EXPECT_EQ(Take(got), "UnavailableMissing");
    EXPECT_EQ(Take(got), "UnavailableOther");
    // Both scripts are used up, so the default passed to TakeAnswer comes back.
    EXPECT_EQ(Take(got), "Available");
}

TEST_F(StandInsTest, AHeldOperationWaitsForTheNextScriptAndDeliversItOnce) {
    std::vector<std::string> got;
    StandIns::Hold(Sdk::Analytics, "CheckAndFixDependencies");
    EXPECT_EQ(Take(got), "");
    EXPECT_EQ(StandIns::Waiting(Sdk::Analytics, "CheckAndFixDependencies"), 1u);
    // The waiting callback runs inside this call, so got is filled without another step.
    StandIns::Script(Sdk::Analytics, "CheckAndFixDependencies", "UnavailableDisabled");
    EXPECT_EQ(got, (std::vector<std::string>{"UnavailableDisabled"}));
    EXPECT_EQ(StandIns::Waiting(Sdk::Analytics, "CheckAndFixDependencies"), 0u);
    // Still held: the next call waits again, and an answer scripted ahead is used at once.
    EXPECT_EQ(Take(got), "");
    // Goes to the caller that has just started waiting and so is not queued.
    StandIns::Script(Sdk::Analytics, "CheckAndFixDependencies", "Available");
    // Nobody waits now, so this answer is queued and the next Take gets it at once, although the
    // operation is still held.
    StandIns::Script(Sdk::Analytics, "CheckAndFixDependencies", "UnavailableOther");
    EXPECT_EQ(Take(got), "UnavailableOther");
}

TEST_F(StandInsTest, ResetForgetsAnswersHoldsAndWaitingCallersWithoutCallingThem) {
    std::vector<std::string> got;
    StandIns::Hold(Sdk::Analytics, "CheckAndFixDependencies");
    // Leaves a callback waiting, which the reset has to drop without running it.
    Take(got);
    // Belongs to another SDK, as a reset covers all of them.
    StandIns::Script(Sdk::Review, "LaunchReviewFlow", "LaunchFailed");
    StandIns::ResetAll();
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(StandIns::IsHeld(Sdk::Analytics, "CheckAndFixDependencies"));
    // Neither the hold nor an old script is left, so the default is given at once.
    EXPECT_EQ(Take(got), "Available");
}

TEST_F(StandInsTest, ScriptedAnswersAreCheckedAgainstTheOperation) {
    struct Case {
        Sdk sdk;
        std::string call;
        Answer answer;
        std::string error;  // part of the reason; "" when accepted
    };
    // Besides accepted answers the table has an unknown name, a number where a name is needed, a
    // call that takes no answer and an SDK that takes none at all.
    const std::vector<Case> cases{
        {Sdk::Analytics, "CheckAndFixDependencies", "Available", ""},
        {Sdk::Analytics, "CheckAndFixDependencies", "UnavailableUpdating", ""},
        {Sdk::Analytics, "CheckAndFixDependencies", "Maybe", "expected one of"},
        {Sdk::Analytics, "CheckAndFixDependencies", 3, "got 3"},
        {Sdk::Analytics, "LogEvent", "Available", "no answerable call \"LogEvent\""},
        {Sdk::Review, "LaunchReviewFlow", "LaunchFailed", ""},
        {Sdk::DataProcessing, "Set", "Ready", "takes no scripted answers"},
        {Sdk::Social, "Init", "NotInitialized", ""},
        {Sdk::AudioAd, "Initialize", "Failed", ""},
        {Sdk::Mediation, "InitializeSdk", "NeverReady", ""},
        {Sdk::Mediation, "InitializeSdk", "Later", "expected one of"},
    };
    for (const auto& c : cases) {
        const std::string why = StandIns::CheckAnswer(c.sdk, c.call, c.answer);
        if (c.error.empty())
            EXPECT_EQ(why, "") << c.call << " " << c.answer.dump();
        else
            EXPECT_NE(why.find(c.error), std::string::npos) << why;
    }
    // Each SDK asked here has one call that stands in when none is named.
    EXPECT_EQ(StandIns::DefaultCall(Sdk::Analytics), "CheckAndFixDependencies");
    EXPECT_EQ(StandIns::DefaultCall(Sdk::Review), "RequestReviewFlow");
}

TEST_F(StandInsTest, JournalEntriesSayWhatHappened) {
    // The fields given are merged into the entry beside the call name, not nested under it.
    svc::RecordCall(Sdk::Attribution, "Event", {{"name", "Stage_10"}});
    svc::RecordAnswer(Sdk::Analytics, "CheckAndFixDependencies", {{"status", "Available"}});
    svc::RecordEvent(Sdk::Mediation, "Loaded");
    // Without a channel name this returns the entries of all channels in the order they were
    // recorded.
    auto entries = eng::Journal::Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].channel, "attribution");
    EXPECT_EQ(entries[0].data.dump(), R"({"call":"Event","name":"Stage_10"})");
    EXPECT_EQ(entries[1].data.dump(), R"({"answer":"CheckAndFixDependencies","status":"Available"})");
    EXPECT_EQ(entries[2].channel, "mediation");
    EXPECT_EQ(entries[2].data.dump(), R"({"event":"Loaded"})");
}

}  // namespace
