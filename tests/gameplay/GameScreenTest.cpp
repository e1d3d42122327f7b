// The game screen: its set-up, each button's effect, texts and bar, panels, settings and the guide.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/assets/Sprite.h"
#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/storage/Storage.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIGraphics.h"
#include "framework/DataManager.h"
#include "framework/Managers.h"
#include "framework/SoundManager.h"
#include "framework/UIManager.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Quest.h"
#include "gameplay/Tile.h"
#include "tests/support/GameSceneFixture.h"

namespace {

using Buttons = UI_GameScene::Buttons;
using Images = UI_GameScene::Images;
using Texts = UI_GameScene::Texts;

// Drives the booted game screen from outside and reads back what a player would see. A typical
// test writes saves or adds assets, calls Boot, presses a button through Click or calls a screen
// operation directly, and then checks visibility, texts, sprite names and game state. Saves and
// sprites go in before Boot, so that the start of play already finds them. Effects that run over
// time, such as the clear picture's pop and the quest button's pulse, move on only when the test
// steps the clock.
class GameScreenTest : public test::GameSceneTest {
protected:
    // Sprites the screen names, made in code, so the tests see which one an element shows.
    void AddSprites() {
        // The list ends up with four state pictures, one picture for each bullet level from 1 to
        // 34 and one for each gun number from 1 to 10.
        std::vector<std::string> names = {"QuestDefault", "QuestClear", "SettingON", "SettingOFF"};
        for (int i = 1; i <= 34; ++i) names.push_back("BulletImg" + std::to_string(i));
        for (int i = 1; i <= 10; ++i) names.push_back("GunImg" + std::to_string(i));
        // A name that already exists is skipped, so a sprite added earlier keeps its place.
        for (const std::string& n : names)
            if (!assets().Exists(typeid(eng::Sprite), n))
                assets().Add(typeid(eng::Sprite), n, eng::Sprite::Make(n, 8, 8));
    }
    // The name of the sprite an image (or a button's image) shows, "" for none.
    std::string SpriteOf(eng::Component* c) {
        // An unbound element gives its own marker instead of "", so a failed binding cannot pass
        // for an image without a sprite, and the null pointer is never followed.
        if (!c) return "<unbound>";
        eng::Image* image = c->gameObject().GetComponent<eng::Image>();
        return image && image->sprite ? image->sprite->Name() : "";
    }
    std::string SpriteOf(Images e) { return SpriteOf(ui().GetImage(e)); }
    std::string SpriteOf(Buttons e) { return SpriteOf(ui().GetButton(e)); }
};

TEST_F(GameScreenTest, EveryElementBindsAndEveryButtonIsWiredWithItsPressAnimation) {
    Boot();
    EXPECT_EQ(log().CountContaining("Failed to bind"), 0);
    // The loops turn an index into an enumerator, so they rely on the enumerators running from 0
    // without gaps.
    for (int i = 0; i < EnumCount<Images>(); ++i)
        EXPECT_NE(ui().GetImage(static_cast<Images>(i)), nullptr) << EnumName(static_cast<Images>(i));
    for (int i = 0; i < EnumCount<Texts>(); ++i)
        EXPECT_NE(ui().GetText(static_cast<Texts>(i)), nullptr) << EnumName(static_cast<Texts>(i));
    int wired = 0;
    for (int i = 0; i < EnumCount<Buttons>(); ++i) {
        const auto b = static_cast<Buttons>(i);
        eng::Button* button = ui().GetButton(b);
        ASSERT_NE(button, nullptr) << EnumName(b);
        // These two buttons are bound but must have no listener; the press animation is not
        // checked for them.
        const bool bindOnly = b == Buttons::RVKunaiBtn || b == Buttons::KuaniNoThanks;
        EXPECT_EQ(button->onClick.listenerCount(), bindOnly ? 0u : 1u) << EnumName(b);
        if (bindOnly) continue;
        ++wired;
        EXPECT_EQ(button->transition, eng::Transition::Animation) << EnumName(b);
        auto* animator = button->gameObject().GetComponent<eng::Animator>();
        ASSERT_NE(animator, nullptr) << EnumName(b);
        // Both of these buttons still need the Animation transition and an Animator, but the
        // component has to start disabled.
        const bool off = b == Buttons::QuestButton || b == Buttons::SettingPanel;
        EXPECT_EQ(animator->enabled(), !off) << EnumName(b);
    }
    // 14 wired buttons and the 2 that are only bound make 16 buttons in all.
    EXPECT_EQ(wired, 14);
    // With 16 buttons, images and texts together come to 29. The test with the reduced template
    // counts its failed bindings from the same 45, so a new element changes both places.
    EXPECT_EQ(EnumCount<Images>() + EnumCount<Buttons>() + EnumCount<Texts>(), 45);
}

TEST_F(GameScreenTest, TheScreenStartsWithThePanelsHiddenAndTheBuildingControlsShown) {
    // The haptic count below is an exact total, so entries left from before the boot must be
    // dropped first.
    eng::Journal::Clear();
    Boot();
    // One light haptic per wired button, at wiring.
    EXPECT_EQ(eng::Journal::Count("haptics"), 14u);
    for (Images hidden : {Images::EndGamePanel, Images::UnLockBulletPanel, Images::GunUpgradePanel,
                          Images::PlayerController, Images::KunaiPanel})
        EXPECT_FALSE(Shown(hidden)) << EnumName(hidden);
    // The settings panel is itself a button, which is why it is not in the image loop above.
    EXPECT_FALSE(Shown(Buttons::SettingPanel));
    EXPECT_TRUE(Shown(Images::Ready));
    EXPECT_TRUE(Shown(Buttons::AddBullet));
    EXPECT_TRUE(Shown(Buttons::ShotBtn));
    EXPECT_TRUE(Shown(Images::Guide));  // stage 0: the first-stage hint
    EXPECT_EQ(Managers::UI()->main<UI_GameScene>(), &ui());
    EXPECT_EQ(ui().GetComponent<eng::Canvas>()->sortingOrder, 0);
}

TEST_F(GameScreenTest, TheGuideHidesAtTheFirstBuyPressWhetherOrNotItBuys) {
    // With no money the first bullet, priced at 100, cannot be bought. The press therefore buys
    // nothing, and the guide must hide all the same.
    eng::SaveData::Save("Money", 0);
    Boot();
    ASSERT_TRUE(Shown(Images::Guide));
    Click(Buttons::AddBullet);
    EXPECT_TRUE(game().BulletList.empty());
    EXPECT_FALSE(Shown(Images::Guide));
    ui().Guide(true);
    EXPECT_TRUE(Shown(Images::Guide));
    // At any other stage the guide operations change nothing.
    game().Stage = 4;
    ui().Guide(false);
    EXPECT_TRUE(Shown(Images::Guide));
}

// Counterpart of the test below: the controls stay while IsShot stays false and go once a shot has
// started.
TEST_F(GameScreenTest, ARefusedShotLeavesEveryBuildingControlShown) {
    // An empty board refuses the shot.
    Boot();
    Click(Buttons::ShotBtn);
    EXPECT_TRUE(Shown(Images::Ready));
    EXPECT_TRUE(Shown(Buttons::AddBullet));
    EXPECT_FALSE(game().IsShot);
}

TEST_F(GameScreenTest, AStartedShotHidesTheBuildingControlsAndTheFirstStageHint) {
    SaveBoard({1});  // a board restored at stage 0: the guide shows and no purchase will hide it
    Boot();
    ASSERT_TRUE(Shown(Images::Guide));
    Click(Buttons::ShotBtn);
    ASSERT_TRUE(game().IsShot);
    // Starting the shot moves the stage from 0 to 1. The guide operations act only at stage 0, so
    // a Guide(false) made after this step would leave the hint on the screen.
    EXPECT_EQ(game().Stage, 1);
    EXPECT_FALSE(Shown(Images::Ready));
    EXPECT_FALSE(Shown(Images::Guide));
}

TEST_F(GameScreenTest, NextReadiesTheStage) {
    Boot();
    // The state after a shot is built by hand here, without playing one: the flag is set, the end
    // panel is open and the ready controls are hidden.
    game().IsShot = true;
    ui().ActiveEndGamePanel(10, 0);
    ui().GetImage(Images::Ready)->gameObject().SetActive(false);
    Managers::Camera()->transform().SetPosition({5, 5, 5});
    // Position and zoom are both moved off their board values, so the checks at the end show that
    // Next resets them and not that they never changed.
    Managers::Camera()->_Zoom = 0.7f;
    Click(Buttons::NextBtn);
    EXPECT_FALSE(game().IsShot);
    EXPECT_FALSE(Shown(Images::EndGamePanel));
    EXPECT_TRUE(Shown(Images::Ready));
    // The board view again.
    EXPECT_EQ(Managers::Camera()->transform().position(), glm::vec3(0, 13, 1.5f));
    EXPECT_EQ(Managers::Camera()->_Zoom, 0.0f);
}

TEST_F(GameScreenTest, TheEndPanelShowsTheStageMoneyAndPopsTheClearPicture) {
    Boot();
    ui().ActivePlayerController();
    EXPECT_TRUE(Shown(Images::PlayerController));
    ui().ActiveEndGamePanel(37, 2);
    EXPECT_TRUE(Shown(Images::EndGamePanel));
    // Opening the end panel must also take away the player controller that was shown just before.
    EXPECT_FALSE(Shown(Images::PlayerController));
    EXPECT_EQ(TextOf(Texts::RewardMoneyText), "37");
    EXPECT_EQ(TextOf(Texts::RewardGiftBoxText), "2");
    // This text shows five times the stage money: 37 * 5 = 185.
    EXPECT_EQ(TextOf(Texts::RVRewardMoneyText), "185");
    eng::Transform& clear = ui().GetImage(Images::ClearImg)->transform();
    // The pop starts from scale 0 as soon as the panel opens. It has to be over within 0.6 seconds
    // and end on exactly 1, since both comparisons are exact.
    EXPECT_EQ(clear.localScale(), glm::vec3(0.0f));
    StepSeconds(0.6);
    EXPECT_EQ(clear.localScale(), glm::vec3(1.0f));
}

TEST_F(GameScreenTest, TheOfferPanelsShowTheirLevelsAndCloseWithNoThanks) {
    AddSprites();
    eng::SaveData::Save("GunLv", 4);
    Boot();
    // The panel for level 3 shows that level's picture, while its reward picture is one level
    // lower, 2.
    ui().ActiveUnLockBulletPanel(3);
    EXPECT_EQ(SpriteOf(Images::UnLockBulletImg), "BulletImg3");
    EXPECT_EQ(SpriteOf(Images::UnLockRewardBulletImg), "BulletImg2");
    StepSeconds(0.6);
    // This picture pops up to scale 4, unlike the clear picture, which ends at 1.
    EXPECT_EQ(ui().GetImage(Images::UnLockBulletImg)->transform().localScale(), glm::vec3(4.0f));
    Click(Buttons::UnLockBulletNoThanks);
    EXPECT_FALSE(Shown(Images::UnLockBulletPanel));

    ui().ActiveGunUpgradePanel();
    EXPECT_TRUE(Shown(Images::GunUpgradePanel));
    // The offer shows the next gun, not the current one: saved level 4 gives 4 + 1 = 5.
    EXPECT_EQ(SpriteOf(Images::UpgradeGunImg), "GunImg5");
    Click(Buttons::GunUpgradeNoThanks);
    EXPECT_FALSE(Shown(Images::GunUpgradePanel));
}

TEST_F(GameScreenTest, RewardedButtonsWithoutAnAdLeaveTheirPanelsOpenAndGrantNothing) {
    Boot();
    ui().ActiveEndGamePanel(40, 0);
    ui().ActiveUnLockBulletPanel(3);
    ui().ActiveGunUpgradePanel();
    // Money is read after the panels open, so the later comparison covers only what the three
    // presses do.
    const int money = game().Money;
    for (Buttons b : {Buttons::RVRewardBtn, Buttons::RVUnLockRewardBtn, Buttons::RvGunUpgradeBtn})
        EXPECT_TRUE(Click(b)) << EnumName(b);
    // One frame passes before the checks, so a grant or a closing panel that takes effect a frame
    // later would be noticed too.
    Step();
    EXPECT_TRUE(Shown(Images::EndGamePanel));
    EXPECT_TRUE(Shown(Images::UnLockBulletPanel));
    EXPECT_TRUE(Shown(Images::GunUpgradePanel));
    EXPECT_EQ(game().Money, money);
    EXPECT_EQ(game().GunLv, 0);
    EXPECT_TRUE(game().BulletList.empty());
}

TEST_F(GameScreenTest, TheBarAndTextsShowTheirValues) {
    AddSprites();
    Boot();
    // The arguments are the purchase count, the step to reach and the bullet level. The first two
    // give both the fill, 3 / 52, and the text; the third picks the sprite.
    ui().SetBulletStackFill(3, 52, 1);
    EXPECT_FLOAT_EQ(ui().GetImage(Images::Fill)->fillAmount(), 3.0f / 52.0f);
    EXPECT_EQ(TextOf(Texts::BulletStackText), "3 / 52");
    EXPECT_EQ(SpriteOf(Images::BulletImg), "BulletImg1");
    ui().SetBulletStackFill(0, 92, 2);
    EXPECT_EQ(TextOf(Texts::BulletStackText), "0 / 92");
    EXPECT_EQ(SpriteOf(Images::BulletImg), "BulletImg2");
    ui().SetStageText(1);
    EXPECT_EQ(TextOf(Texts::StageText), "LEVEL 1");
    // SetBulletPriceText takes no argument and shows the price held by the game, so the field has
    // to be set before the call.
    game().BulletPrice = 310;
    ui().SetBulletPriceText();
    EXPECT_EQ(TextOf(Texts::BulletPriceText), "310");
    // InitUI takes the same three values in the same order as SetBulletStackFill and must leave
    // the same kind of text.
    ui().InitUI(5, 161, 3);
    EXPECT_EQ(TextOf(Texts::BulletStackText), "5 / 161");
}

TEST_F(GameScreenTest, TheQuestButtonPulsesWhileTheQuestIsMetAndClaimsNothingOtherwise) {
    AddSprites();
    Boot();
    // Quest level 0 asks for one bullet of level 1, and the board is still empty, hence "0 / 1"
    // and the level 1 picture.
    EXPECT_EQ(TextOf(Texts::QuestText), "0 / 1");
    EXPECT_EQ(SpriteOf(Buttons::QuestButton), "QuestDefault");
    EXPECT_EQ(SpriteOf(Images::QuestBulletImg), "BulletImg1");
    EXPECT_FALSE(Shown(Images::Check));
    Click(Buttons::QuestButton);  // not met: nothing
    EXPECT_EQ(Managers::Q()->QuestLv, 0);

    // The starting money of 160 covers the price of 100, so this purchase goes through.
    Click(Buttons::AddBullet);  // one level-1 bullet meets quest level 0
    EXPECT_TRUE(game().IsQuestClear);
    EXPECT_EQ(TextOf(Texts::QuestText), "1 / 1");
    EXPECT_EQ(SpriteOf(Buttons::QuestButton), "QuestClear");
    EXPECT_TRUE(Shown(Images::Check));
    eng::Transform& button = ui().GetButton(Buttons::QuestButton)->transform();
    StepSeconds(0.5);
    // The pulse grows to 1.2 in half a second and is back at 1 after a full second. The tolerance
    // allows for the clock moving in frame steps.
    EXPECT_NEAR(button.localScale().x, 1.2f, 0.02f);
    StepSeconds(0.5);
    EXPECT_NEAR(button.localScale().x, 1.0f, 0.02f);
    // Setting the quest again must end the pulse and put the scale back to exactly 1; stopping the
    // tween alone would keep whatever size the last step had reached.
    ui().SetQuest(0);
    EXPECT_FALSE(eng::Tweens::IsTweening(button));
    EXPECT_EQ(button.localScale(), glm::vec3(1.0f));
    EXPECT_FALSE(Shown(Images::Check));
}

TEST_F(GameScreenTest, MoreMatchingBulletsThanNeededShowTheNeededCountAndAQuestLevelPastTheTableIsNeverMet) {
    // Seven bullets are two more than the quest needs, so the shown count has to be cut to the
    // needed one: "5 / 5", not "7 / 5".
    SaveBoard({1, 1, 1, 1, 1, 1, 1});
    Managers::Q();  // the hub exists before the boot, so the level can be set
    Boot();
    Managers::Q()->QuestLv = 1;  // five level-1 bullets
    // The quest level was written straight into the field, so the check is called by hand to count
    // the board again and renew the text.
    game().CheckQuestClear();
    EXPECT_EQ(TextOf(Texts::QuestText), "5 / 5");
    Managers::Q()->QuestLv = 2;  // one level-2 bullet
    game().CheckQuestClear();
    EXPECT_EQ(TextOf(Texts::QuestText), "0 / 1");
    EXPECT_FALSE(game().IsQuestClear);
    // This is the first level past the last row. There is nothing to count, so the text becomes
    // "-" and the quest stays unmet, whatever is on the board.
    Managers::Q()->QuestLv = Quest::kQuestCount;
    game().CheckQuestClear();
    EXPECT_FALSE(game().IsQuestClear);
    EXPECT_EQ(TextOf(Texts::QuestText), "-");
}

TEST_F(GameScreenTest, QuestAndMoneyPositionsAreScreenPixels) {
    Boot();
    const glm::vec2 quest = ui().QusetPos();
    const glm::vec2 money = ui().MoneyPos();
    // Only x and y are compared; the conversion to vec2 drops the depth.
    EXPECT_EQ(quest, glm::vec2(ui().GetButton(Buttons::QuestButton)->transform().position()));
    EXPECT_EQ(money, glm::vec2(ui().GetText(Texts::MoneyText)->transform().position()));
    for (glm::vec2 p : {quest, money}) {
        EXPECT_GT(p.x, 0);
        EXPECT_LT(p.x, 540);
        // Screen y grows upward, so an element near the top has a large y, here between 700 and
        // 960.
        EXPECT_GT(p.y, 700);  // at the top of the 960-pixel screen
        EXPECT_LT(p.y, 960);
    }
}

TEST_F(GameScreenTest, TheSettingsPanelShowsAndFlipsTheSavedSwitches) {
    AddSprites();
    // Only the haptic switch is saved. The sound switch has no saved value, so its ON picture
    // below also shows that it is on by default.
    eng::SaveData::Save("Haptic", false);
    Boot();
    Click(Buttons::SettingBtn);
    EXPECT_TRUE(Shown(Buttons::SettingPanel));
    EXPECT_EQ(SpriteOf(Buttons::SoundBtn), "SettingON");
    EXPECT_EQ(SpriteOf(Buttons::HapticBtn), "SettingOFF");

    std::vector<std::string> keys;
    // The observer is set after Boot, so the list holds only saves made by the presses that
    // follow.
    engine().Service<eng::Storage>().SetSaveObserver(
        [&](const std::string& key, const nlohmann::json&) { keys.push_back(key); });
    eng::AudioSource* bgm = Managers::Sound()->Source(Define::Sound::Bgm);
    Click(Buttons::SoundBtn);  // off: the music and the effects stop at once
    EXPECT_FALSE(Managers::Data()->UseSound());
    EXPECT_EQ(SpriteOf(Buttons::SoundBtn), "SettingOFF");
    EXPECT_FALSE(bgm->isPlaying());
    // One press makes three saves: the pressed switch's own key first, then Haptic and Sound in
    // that order, whichever switch was pressed.
    EXPECT_EQ(keys, (std::vector<std::string>{"Sound", "Haptic", "Sound"}));  // the other switch too

    keys.clear();
    Click(Buttons::HapticBtn);
    EXPECT_TRUE(Managers::Data()->UseHaptic());
    EXPECT_EQ(SpriteOf(Buttons::HapticBtn), "SettingON");
    EXPECT_EQ(keys, (std::vector<std::string>{"Haptic", "Haptic", "Sound"}));

    Click(Buttons::SettingExitBtn);
    EXPECT_FALSE(Shown(Buttons::SettingPanel));
    Click(Buttons::SettingBtn);
    Click(Buttons::SettingPanel);  // a press on the panel itself closes it too
    EXPECT_FALSE(Shown(Buttons::SettingPanel));
}

TEST_F(GameScreenTest, SwitchingSoundOnRestartsTheMusicAtHalfVolume) {
    assets().Add(typeid(eng::AudioClip), "BackGround", eng::AudioClip::MakeSilent("BackGround", 1.0f));
    // Sound is saved as off before the boot, so the music starts out stopped and the press below
    // is what starts it.
    eng::SaveData::Save("Sound", false);
    Boot();
    eng::AudioSource* bgm = Managers::Sound()->Source(Define::Sound::Bgm);
    EXPECT_FALSE(bgm->isPlaying());
    Click(Buttons::SettingBtn);
    Click(Buttons::SoundBtn);
    EXPECT_TRUE(Managers::Data()->UseSound());
    EXPECT_TRUE(bgm->isPlaying());
    // The test stops here if no clip is set, because the next line reads the clip's name.
    ASSERT_TRUE(bgm->clip);
    EXPECT_EQ(bgm->clip->Name(), "BackGround");
    EXPECT_FLOAT_EQ(bgm->volume(), 0.5f);
}

// A screen whose template lacks most elements: every operation skips what did not bind.
TEST_F(GameScreenTest, OperationsSkipElementsThatFailedToBind) {
    // The asset root has to change before Boot, since the screen template is loaded and bound
    // during it.
    assets().SetRoot(std::filesystem::path(MS_TEST_FIXTURES_DIR) / "gameplay");
    Boot();
    // Three of the 45 elements bind, so 42 messages are expected, one for each that does not.
    EXPECT_EQ(log().CountContaining("Failed to bind("), 45 - 3);
    EXPECT_NE(ui().GetText(Texts::MoneyText), nullptr);
    UI_GameScene& s = ui();
    // These calls have no expectations of their own: each one must return without following a null
    // element.
    s.Ready();
    s.ActiveEndGamePanel(1, 2);
    s.ActivePlayerController();
    s.ActiveUnLockBulletPanel(3);
    s.CloseUnLockBulletPanel();
    s.ActiveGunUpgradePanel();
    s.CloseGunUpgradePanel();
    s.SetBulletStackFill(1, 2, 3);
    s.SetStageText(2);
    s.Guide(true);
    s.SetQuest(1);
    s.ClearQuest();
    // With no quest button to measure, the position falls back to zero.
    EXPECT_EQ(s.QusetPos(), glm::vec2(0.0f));
    s.InitUI(1, 2, 3);
    game().GetMoney(5);
    // Elements that did bind must keep working: the starting 160 plus 5 gives 165.
    EXPECT_EQ(TextOf(Texts::MoneyText), "165");
    // A few frames run at the end, so per-frame work also meets the missing elements.
    Step(3);
}

}  // namespace
