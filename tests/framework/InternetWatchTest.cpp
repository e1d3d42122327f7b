/*
 * Switches the simulated connection off and on and checks the popup and the time scale that
 * follow. A switch is noticed by the hub's update, so a Step has to come between SetOnline and the
 * checks, and the hub has to be built before the first one.
 */
#include <gtest/gtest.h>

#include "framework/Managers.h"
#include "framework/UIManager.h"
#include "tests/support/GameFixture.h"

namespace {

class Other : public UI_Popup {};

class InternetWatchTest : public test::GameTest {
protected:
    void SetUp() override {
        AddTemplate("UI_PopupInternet", false);
        AddTemplate("Other", false);
        Managers::UI();  // builds the hub, whose Update is the watch
    }
    UIManager& ui() { return *Managers::UI(); }
};

TEST_F(InternetWatchTest, OfflineAtTheFirstFrameStopsTimeBehindThePopupAndOnlineRestoresIt) {
    // A scale other than 1, so that putting back a fixed 1 instead of the saved value would fail
    // at the end.
    engine().SetTimeScale(0.5f);
    SetOnline(false);
    Step();
    ASSERT_EQ(ui().popupCount(), 1u);
    EXPECT_EQ(ui().topPopup()->gameObject().Name(), "UI_PopupInternet");
    EXPECT_EQ(engine().time().timeScale, 0.0f);
    Step(5);
    EXPECT_EQ(ui().popupCount(), 1u);  // one popup per loss, not per frame
    SetOnline(true);
    Step();
    EXPECT_EQ(ui().popupCount(), 0u);
    EXPECT_EQ(engine().time().timeScale, 0.5f);
}

TEST_F(InternetWatchTest, TwoLossesOpenTwoPopupsOverTimeAndSaveTheScaleOfTheMoment) {
    SetOnline(false);
    Step();
    SetOnline(true);
    Step();
    engine().SetTimeScale(2.0f);
    SetOnline(false);
    Step();
    EXPECT_EQ(ui().popupCount(), 1u);
    EXPECT_EQ(ui().order(), 11);
    SetOnline(true);
    Step();
    EXPECT_EQ(engine().time().timeScale, 2.0f);
}

TEST_F(InternetWatchTest, APopupAboveTheNoInternetPopupKeepsItOpenButTimeResumes) {
    SetOnline(false);
    Step();
    // The new popup lies on top, so the reconnect cannot close the one below it.
    ui().ShowPopupUI<Other>("Other");
    SetOnline(true);
    Step();
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "Close Popup Failed!"), 1);
    EXPECT_EQ(ui().popupCount(), 2u);
    EXPECT_EQ(engine().time().timeScale, 1.0f);
}

}  // namespace
