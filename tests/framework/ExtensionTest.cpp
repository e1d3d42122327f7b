/*
 * Drives Extension::OnComplete with futures that are already finished, still pending or failed,
 * and checks in which frame the callbacks run. Callbacks are attached first, then the engine is
 * advanced with Step, and a local record that the callbacks write by reference is read. The
 * routine count and the log show that no wait is left behind and that a failure is reported.
 */
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/Extension.h"
#include "tests/support/EngineFixture.h"

namespace {

class ExtensionTest : public test::EngineTest {};

// A result that owns heap memory, so a wait that copies or frees it wrongly shows under the sanitizers.
using Result = std::vector<std::string>;

TEST_F(ExtensionTest, OnCompleteRunsOnceWithTheResultOfADoneOrPendingTask) {
    std::promise<Result> done, pending;
    done.set_value(Result{std::string(40, 'a'), "b"});
    std::vector<std::string> ran;
    // The result form with a plain lambda, and the form without the result.
    Extension::OnComplete(done.get_future().share(), [&](Result r) { ran.push_back("done " + r.back()); });
    std::shared_future<Result> later = pending.get_future().share();
    Extension::OnComplete(later, [&](const Result& r) { ran.push_back("pending " + r.front()); });
    Extension::OnComplete(later, [&] { ran.push_back("pending, no result"); });

    Step();
    EXPECT_EQ(ran, std::vector<std::string>{"done b"});
    Step(3);
    EXPECT_EQ(ran.size(), 1u);
    // The value arrives after four frames of waiting. Both callbacks then run within one frame, in
    // the order they were attached.
    pending.set_value(Result{"c"});
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"done b", "pending c", "pending, no result"}));
    Step(3);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(engine().RoutineCount(), 0u);
    for (const auto& e : log().Entries()) EXPECT_NE(e.channel, eng::LogChannel::Exception) << e.text;
}

TEST_F(ExtensionTest, OnCompleteOfAFailedTaskLogsOnceAndRunsNothing) {
    int ran = 0;
    for (int form = 0; form < 2; ++form) {
        std::promise<std::shared_ptr<int>> failed;
        // The promise dies at the end of this pass, but the exception lives on in the state the
        // shared future holds, so the failure can still be read at the Step below.
        failed.set_exception(std::make_exception_ptr(std::runtime_error("no answer")));
        if (form == 0)
            Extension::OnComplete(failed.get_future().share(), [&](std::shared_ptr<int>) { ++ran; });
        else
            Extension::OnComplete(failed.get_future().share(), [&] { ++ran; });
    }
    Step(3);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(log().Count(eng::LogChannel::Exception, "routine 'OnComplete': no answer"), 2);  // one each
    EXPECT_EQ(log().Entries().size(), 2u);
    EXPECT_EQ(engine().RoutineCount(), 0u);
}

}  // namespace
