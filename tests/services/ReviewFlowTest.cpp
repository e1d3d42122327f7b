/*
 * Checks the two-part review flow: a request completes on a later frame and yields an info object,
 * which a launch then needs. The tests step the engine to let operations finish, then read their
 * error and the review channel of the journal. Outcomes are scripted in separate queues for
 * requests and launches; these are static, so the fixture clears them first. A small component
 * runs the same sequence as a coroutine.
 */
#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "services/ReviewFlow.h"
#include "tests/support/EngineFixture.h"

using eng::Journal;
using nlohmann::json;
using svc::ReviewError;
using svc::ReviewFlow;

namespace {

class ReviewFlowTest : public test::EngineTest {
protected:
    ReviewFlowTest() {
        Journal::Clear();
        ReviewFlow::ClearScripts();
    }
    ReviewFlow flow;
};

TEST_F(ReviewFlowTest, ARequestCompletesOnALaterFrameThenTheLaunch) {
    auto request = flow.RequestReviewFlow();
    int completions = 0;
    request->completed.Add("count", [&](svc::ReviewOperation&) { ++completions; });
    EXPECT_FALSE(request->isDone());
    Step();
    // Stops the test here if the request is not done, since its result is read next.
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->error(), ReviewError::None);
    ASSERT_TRUE(request->GetResult().valid());

    auto launch = flow.LaunchReviewFlow(request->GetResult());
    EXPECT_FALSE(launch->isDone());
    Step();
    EXPECT_TRUE(launch->isDone());
    EXPECT_EQ(launch->error(), ReviewError::None);
    Step(3);
    // Four more frames have passed, and the completed event was still raised just once.
    EXPECT_EQ(completions, 1);

    const auto entries = Journal::Entries("review");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], (json{{"call", "RequestReviewFlow"}}));
    EXPECT_EQ(entries[1], (json{{"answer", "RequestReviewFlow"}, {"error", "None"}}));
    EXPECT_EQ(entries[2]["call"], "LaunchReviewFlow");
    EXPECT_EQ(entries[3], (json{{"answer", "LaunchReviewFlow"}, {"error", "None"}}));
}

TEST_F(ReviewFlowTest, ScriptedAnswersAreUsedInOrder) {
    // A plain false stands for the operation's own failure: RequestFailed here, LaunchFailed for a
    // launch.
    ReviewFlow::ScriptNextRequest(false);
    ReviewFlow::ScriptNextRequest(ReviewError::StoreNotFound);
    ReviewFlow::ScriptNextLaunch(false);
    auto first = flow.RequestReviewFlow();
    auto second = flow.RequestReviewFlow();
    // All three are pending at once, and each gets the outcome at its own place in the queue.
    auto third = flow.RequestReviewFlow();
    Step();
    EXPECT_EQ(first->error(), ReviewError::RequestFailed);
    EXPECT_FALSE(first->GetResult().valid()) << "a failed request gives no info";
    EXPECT_EQ(second->error(), ReviewError::StoreNotFound);
    EXPECT_EQ(third->error(), ReviewError::None) << "scripts used up: success";

    auto launch = flow.LaunchReviewFlow(third->GetResult());
    // The same info can be launched twice. The only launch script went to the first, so this one
    // succeeds.
    auto again = flow.LaunchReviewFlow(third->GetResult());
    Step();
    EXPECT_EQ(launch->error(), ReviewError::LaunchFailed);
    EXPECT_EQ(again->error(), ReviewError::None);
}

TEST_F(ReviewFlowTest, LaunchingWithoutAGrantedRequestFails) {
    // Even a scripted success does not help: an invalid info fails the launch with InvalidInfo.
    ReviewFlow::ScriptNextLaunch(true);
    auto launch = flow.LaunchReviewFlow({});
    Step();
    EXPECT_EQ(launch->error(), ReviewError::InvalidInfo);
    EXPECT_STREQ(svc::ReviewErrorName(launch->error()), "InvalidInfo");
}

// The game's prompt: wait for the request, launch on success, log the error otherwise.
class Prompt : public eng::Component {
public:
    std::vector<std::string> lines;
    ReviewFlow flow;
    eng::Routine Ask() {
        auto request = flow.RequestReviewFlow();
        // Suspends the routine until the request is done; its error and result are read only after
        // that.
        co_await request->Wait();
        if (request->error() != ReviewError::None) {
            lines.push_back(std::string("request failed: ") + svc::ReviewErrorName(request->error()));
            // Ends the routine before the launch, since a failed request gives no valid info.
            co_return;
        }
        auto launch = flow.LaunchReviewFlow(request->GetResult());
        co_await launch->Wait();
        lines.push_back(std::string("launch: ") + svc::ReviewErrorName(launch->error()));
    }
};

TEST_F(ReviewFlowTest, ARoutineAwaitsRequestThenLaunch) {
    auto* prompt = engine().CreateObject("Prompt")->AddComponent<Prompt>();
    prompt->StartRoutine("ask", prompt->Ask());
    // Each operation needs a later frame to complete, so five frames leave room for both, one
    // after the other.
    Step(5);
    EXPECT_EQ(prompt->lines, (std::vector<std::string>{"launch: None"}));

    ReviewFlow::ScriptNextRequest(ReviewError::RequestFailed);
    prompt->StartRoutine("ask", prompt->Ask());
    Step(5);
    EXPECT_EQ(prompt->lines, (std::vector<std::string>{"launch: None", "request failed: RequestFailed"}));
    // The first run wrote four entries, a call and an answer for each operation. The second wrote
    // two, as it never reached the launch.
    EXPECT_EQ(Journal::Count("review"), 6u);
}

}  // namespace
