/*
 * Binds the screen's images, buttons and texts, turns presses into operations on the GameManager,
 * the quest and the settings, and draws the values they hold. Awake has to run first, because the
 * other methods look elements up through its bindings. A stage passes through InActiveUI, which
 * starts the shot, ActiveEndGamePanel, which shows the result, and Ready, which resets the board
 * for the next one. Rewarded offers share one helper that runs a GameManager method when the
 * reward arrives. Sound and haptic choices live in the DataManager, and SetSoundAndHaptic keeps
 * the switches in step with them.
 */
#include "gameplay/UI_GameScene.h"

#include <fmt/format.h>

#include "engine/animation/Animator.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIGraphics.h"
#include "framework/DataManager.h"
#include "framework/Extension.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SoundManager.h"
#include "gameplay/CameraManager.h"
#include "gameplay/CustomReviewManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Quest.h"
#include "sdk/ads/AdsManager.h"

namespace {

using Images = UI_GameScene::Images;
using Buttons = UI_GameScene::Buttons;
using Texts = UI_GameScene::Texts;

// The stage at whose readying the review prompt is asked for.
constexpr int kReviewStage = 15;

// Asks for a rewarded ad whose reward runs `reward` on the GameManager current at that moment. The
// answer is not used: a refused ad leaves everything as it is.
void ShowRewarded(void (GameManager::*reward)()) {
    // Only the member pointer is captured. The GameManager is looked up when the reward arrives,
    // so a reward that comes after it has gone does nothing.
    Vellumark::AdsManager::ShowRewarded([reward] {
        if (GameManager* game = Managers::Game()) (game->*reward)();
    });
}

}  // namespace

// The enum type picks the getter at compile time, which matters because the three enums reuse the
// same numbers: value 0 is EndGamePanel, AddBullet or MoneyText.
template <class E>
void UI_GameScene::SetActive(E element, bool active) {
    eng::Component* c = nullptr;
    if constexpr (std::is_same_v<E, Images>)
        c = GetImage(element);
    else if constexpr (std::is_same_v<E, Buttons>)
        c = GetButton(element);
    else
        c = GetText(element);
    if (c) c->gameObject().SetActive(active);
}

// For a button, the picture changed is the Image component on the button's own object. The sprite
// is loaded only once an image has been found.
template <class E>
void UI_GameScene::SetSprite(E element, const std::string& name) {
    eng::Image* image = nullptr;
    if constexpr (std::is_same_v<E, Images>)
        image = GetImage(element);
    else if (eng::Button* button = GetButton(element))
        image = button->gameObject().GetComponent<eng::Image>();
    if (image) image->sprite = Managers::Resource()->Load<eng::Sprite>(name);
}

void UI_GameScene::Awake() {
    if (GameManager* game = Managers::Game()) game->ui_GameScene = this;
    Init();
    Bind<eng::Image, Images>();
    Bind<eng::Button, Buttons>();
    Bind<eng::Text, Texts>();

    // Each action reaches this screen through a reference, so a press never runs on a screen that is gone.
    const eng::Ref<UI_GameScene> self(this);
    // Wraps a member function of this screen into a callable for the wiring below; the reference
    // is checked at each press.
    auto own = [self](void (UI_GameScene::*op)()) {
        return [self, op] {
            if (UI_GameScene* ui = self.Get()) (ui->*op)();
        };
    };
    // This action and the quest button's need nothing from the screen, so they capture nothing and
    // find their target at the moment of the press.
    Extension::AddButtonEvent(GetButton(Buttons::AddBullet), [] {
        if (GameManager* game = Managers::Game()) game->AddBulletBtn();
    });
    Extension::AddButtonEvent(GetButton(Buttons::ShotBtn), own(&UI_GameScene::InActiveUI));
    Extension::AddButtonEvent(GetButton(Buttons::NextBtn), own(&UI_GameScene::NoThanksBtn));
    Extension::AddButtonEvent(GetButton(Buttons::QuestButton), [] { Managers::Q()->QuestClear(); });
    Extension::AddButtonEvent(GetButton(Buttons::RVRewardBtn), own(&UI_GameScene::EndRewardBtn));
    Extension::AddButtonEvent(GetButton(Buttons::UnLockBulletNoThanks),
                              own(&UI_GameScene::CloseUnLockBulletPanel));
    Extension::AddButtonEvent(GetButton(Buttons::RVUnLockRewardBtn), own(&UI_GameScene::RVUnLockReward));
    if (eng::Button* next = GetButton(Buttons::NextBtn))
        if (auto* animator = next->gameObject().GetComponent<eng::Animator>())
            animator->runtimeAnimatorController =
                Managers::Resource()->Load<eng::AnimatorController>("NextBtn");
    Extension::AddButtonEvent(GetButton(Buttons::RvGunUpgradeBtn), own(&UI_GameScene::GunUpgradeRvBtn));
    Extension::AddButtonEvent(GetButton(Buttons::GunUpgradeNoThanks),
                              own(&UI_GameScene::CloseGunUpgradePanel));
    Extension::AddButtonEvent(GetButton(Buttons::SettingBtn), own(&UI_GameScene::OpenSetting));
    // The settings panel is itself a button, so a press on the panel closes it just as the exit
    // button does.
    Extension::AddButtonEvent(GetButton(Buttons::SettingPanel), own(&UI_GameScene::CloseSetting));
    Extension::AddButtonEvent(GetButton(Buttons::SettingExitBtn), own(&UI_GameScene::CloseSetting));
    Extension::AddButtonEvent(GetButton(Buttons::SoundBtn), own(&UI_GameScene::ClickSoundBtn));
    Extension::AddButtonEvent(GetButton(Buttons::HapticBtn), own(&UI_GameScene::ClickHapticBtn));
    // With its animator off, the quest button's scale is left to the tweens of ClearQuest and
    // SetQuest.
    for (Buttons b : {Buttons::QuestButton, Buttons::SettingPanel})
        if (eng::Button* button = GetButton(b))
            if (auto* animator = button->gameObject().GetComponent<eng::Animator>())
                animator->SetEnabled(false);
}

// --- stage cycle ---------------------------------------------------------------------------------------

void UI_GameScene::InActiveUI() {
    GameManager* game = Managers::Game();
    // Shot both tries to start the shot and reports whether it began. When it returns false the
    // building controls stay up and the player can press again.
    if (!game || !game->Shot()) return;
    SetActive(Images::Ready, false);
    // The first-stage hint goes with the building controls: the shot has raised the stage, after which
    // Guide no longer touches it.
    SetActive(Images::Guide, false);
}

void UI_GameScene::NoThanksBtn() {
    Ready();
}

void UI_GameScene::Ready() {
    GameManager* game = Managers::Game();
    // Only an ended stage not yet readied: a second press, or a late bonus, banks nothing again and
    // puts no second bullet on a tile.
    if (!game || !game->CanReady()) return;
    // Cleared before Reset, because the reset puts bullets back on the tiles, and a bullet made
    // while IsShot is set would join the list of flying ones.
    game->IsShot = false;
    SetActive(Images::EndGamePanel, false);
    SetActive(Images::Ready, true);
    game->Reset();
    if (CameraManager* camera = Managers::Camera()) camera->ResetCamera();
    // Every readying at stage 15 asks again; nothing records that it asked.
    if (game->Stage == kReviewStage)
        if (CustomReviewManager* review = CustomReviewManager::instance.Get())
            review->StartRoutine("ReviewDelayCo", review->ReviewDelayCo());
}

// Fills the panel for one finished stage. The amounts are only displayed here; nothing is paid by
// this method.
void UI_GameScene::ActiveEndGamePanel(int money, int giftboxCount) {
    SetActive(Images::EndGamePanel, true);
    if (eng::Text* t = GetText(Texts::RewardMoneyText)) t->text = std::to_string(money);
    if (eng::Text* t = GetText(Texts::RewardGiftBoxText)) t->text = std::to_string(giftboxCount);
    // Widened before multiplying, since five times an int above 429496729 would overflow. A stage
    // worth 120 shows 600.
    if (eng::Text* t = GetText(Texts::RVRewardMoneyText))
        t->text = std::to_string(static_cast<long long>(money) * 5);
    if (eng::Image* clear = GetImage(Images::ClearImg)) {
        eng::Transform& t = clear->transform();
        // Scale zero comes first so that the picture grows from nothing every time the panel is
        // shown, not just the first time.
        t.SetLocalScale(glm::vec3(0.0f));
        eng::Tweens::ScaleTo(t, 1.0f, 0.5f).SetEase(eng::Ease::OutCubic);
    }
    SetActive(Images::PlayerController, false);
}

void UI_GameScene::ActivePlayerController() {
    SetActive(Images::PlayerController, true);
}

// --- offers --------------------------------------------------------------------------------------------

void UI_GameScene::ActiveUnLockBulletPanel(int unlockLV) {
    // For unlockLV 6 the panel reads TIER 6 and shows BulletImg6, while the rewarded offer shows
    // BulletImg5 and the number 5.
    SetActive(Images::UnLockBulletPanel, true);
    if (eng::Text* t = GetText(Texts::UnLockBulletText))
        t->text = fmt::format("TIER {}\nBULLET\nUNLOCK", unlockLV);
    SetSprite(Images::UnLockBulletImg, "BulletImg" + std::to_string(unlockLV));
    if (eng::Image* img = GetImage(Images::UnLockBulletImg)) {
        eng::Transform& t = img->transform();
        t.SetLocalScale(glm::vec3(0.0f));
        // This picture grows to a scale of 4, where the end panel's ClearImg stops at 1.
        eng::Tweens::ScaleTo(t, 4.0f, 0.5f).SetEase(eng::Ease::OutCubic);
    }
    SetSprite(Images::UnLockRewardBulletImg, "BulletImg" + std::to_string(unlockLV - 1));
    if (eng::Text* t = GetText(Texts::UnLockRewardBulletLvText)) t->text = std::to_string(unlockLV - 1);
}

void UI_GameScene::CloseUnLockBulletPanel() {
    SetActive(Images::UnLockBulletPanel, false);
}

void UI_GameScene::ActiveGunUpgradePanel() {
    SetActive(Images::GunUpgradePanel, true);
    // At GunLv 2 the picture is GunImg3. Without a GameManager the panel still opens, with
    // whatever picture it had.
    if (GameManager* game = Managers::Game())
        SetSprite(Images::UpgradeGunImg, "GunImg" + std::to_string(game->GunLv + 1));
}

void UI_GameScene::CloseGunUpgradePanel() {
    SetActive(Images::GunUpgradePanel, false);
}

void UI_GameScene::EndRewardBtn() {
    // The press itself changes nothing on this screen: the panel stays as it is, and
    // GetEndRVReward runs only if the reward comes.
    ShowRewarded(&GameManager::GetEndRVReward);
}

void UI_GameScene::RVUnLockReward() {
    ShowRewarded(&GameManager::UnLockReward);
}

void UI_GameScene::GunUpgradeRvBtn() {
    ShowRewarded(&GameManager::GunLvUpgrade);
}

// --- texts and bar -------------------------------------------------------------------------------------

void UI_GameScene::SetMoneyText() {
    if (eng::Text* t = GetText(Texts::MoneyText))
        if (GameManager* game = Managers::Game()) t->text = std::to_string(game->Money);
}

void UI_GameScene::SetBulletPriceText() {
    if (eng::Text* t = GetText(Texts::BulletPriceText))
        if (GameManager* game = Managers::Game()) t->text = std::to_string(game->BulletPrice);
}

void UI_GameScene::SetBulletStackFill(float cur, float max, int bulletlv) {
    // The fill is the share of the bar that is full: cur 3 of max 10 gives about 0.3. Callers must
    // pass a max other than zero, as it is the divisor.
    if (eng::Image* fill = GetImage(Images::Fill)) fill->SetFillAmount(1.0f / max * cur);
    if (eng::Text* t = GetText(Texts::BulletStackText)) t->text = fmt::format("{} / {}", cur, max);
    SetSprite(Images::BulletImg, "BulletImg" + std::to_string(bulletlv));
}

void UI_GameScene::SetStageText(int stage) {
    if (eng::Text* t = GetText(Texts::StageText)) t->text = "LEVEL " + std::to_string(stage);
}

// Money and price are read from the GameManager, while the bar shows the values passed in.
void UI_GameScene::InitUI(float cur, float max, int bulletlv) {
    SetMoneyText();
    SetBulletPriceText();
    SetBulletStackFill(cur, max, bulletlv);
}

void UI_GameScene::Guide(bool isActive) {
    GameManager* game = Managers::Game();
    // Past stage 0 the hint is left exactly as it was, even when the call asks to hide it.
    if (!game || game->Stage != 0) return;
    SetActive(Images::Guide, true);
    // A call with false at stage 0 switches the hint on and straight off again, so it ends hidden.
    if (!isActive) SetActive(Images::Guide, false);
}

// --- quest display -------------------------------------------------------------------------------------

void UI_GameScene::SetQuest(int count) {
    // Starts by undoing what ClearQuest leaves behind (tick, met picture, pulse), so this can
    // follow a claim directly.
    const Quest* quest = Managers::Q();
    SetActive(Images::Check, false);
    SetSprite(Buttons::QuestButton, "QuestDefault");
    // Once every quest is claimed the last goal stays on show, met and finished: the tick and the met
    // look, with no pulse, since nothing more can be claimed.
    const bool done = quest->AllDone();
    // RowOf keeps the index inside the table: at quest level 164 it gives row 163, which holds
    // level 34 and count 25, so the text reads 25 / 25.
    const auto& row = quest->QuestLvAndCount[Quest::RowOf(quest->QuestLv)];
    SetSprite(Images::QuestBulletImg, "BulletImg" + std::to_string(row[0]));
    if (eng::Text* t = GetText(Texts::QuestText))
        t->text = fmt::format("{} / {}", done ? row[1] : count, row[1]);
    if (eng::Button* button = GetButton(Buttons::QuestButton)) {
        // The pulse loops forever, so it must be killed here. The scale is set afterwards, because
        // a pulse stopped halfway leaves the button at an in-between size.
        eng::Tweens::KillTweensOf(button->transform());
        button->transform().SetLocalScale(glm::vec3(1.0f));
    }
    if (done) {
        SetActive(Images::Check, true);
        SetSprite(Buttons::QuestButton, "QuestClear");
    }
}

void UI_GameScene::ClearQuest() {
    SetActive(Images::Check, true);
    SetSprite(Buttons::QuestButton, "QuestClear");
    if (eng::Button* button = GetButton(Buttons::QuestButton)) {
        // Any earlier pulse is killed first, so repeated calls while the quest stays met do not
        // stack tweens on the same scale.
        eng::Tweens::KillTweensOf(button->transform());
        eng::Tweens::ScaleTo(button->transform(), 1.2f, 0.5f)
            .SetEase(eng::Ease::OutCubic)
            .SetLoops(-1, eng::LoopType::Yoyo);
    }
}

// QuestClear uses this as the starting point of the coins. An unbound button gives (0, 0), so the
// coins still fly and pay, only from the origin.
glm::vec2 UI_GameScene::QusetPos() {
    eng::Button* button = GetButton(Buttons::QuestButton);
    return button ? glm::vec2(button->transform().position()) : glm::vec2(0.0f);
}

// The end point of the coin flights, with the same (0, 0) fallback.
glm::vec2 UI_GameScene::MoneyPos() {
    eng::Text* text = GetText(Texts::MoneyText);
    return text ? glm::vec2(text->transform().position()) : glm::vec2(0.0f);
}

// --- settings ------------------------------------------------------------------------------------------

void UI_GameScene::OpenSetting() {
    SetActive(Buttons::SettingPanel, true);
    DataManager* data = Managers::Data();
    // The switches are redrawn from the stored choices at each opening.
    SetSoundAndHaptic(data->UseSound(), data->UseHaptic());
}

void UI_GameScene::CloseSetting() {
    SetActive(Buttons::SettingPanel, false);
}

void UI_GameScene::ClickSoundBtn() {
    DataManager* data = Managers::Data();
    data->SetUseSound(!data->UseSound());
    // Switching sound off stops everything in SetSoundAndHaptic, so switching it on has to start
    // the background music again. The setting is flipped before this test, so the test sees the
    // new choice.
    if (data->UseSound()) Managers::Sound()->Play("BackGround", Define::Sound::Bgm, 0.5f);
    SetSoundAndHaptic(data->UseSound(), data->UseHaptic());
}

void UI_GameScene::ClickHapticBtn() {
    DataManager* data = Managers::Data();
    data->SetUseHaptic(!data->UseHaptic());
    // The sound choice is passed through unchanged, because the helper sets both switches
    // together.
    SetSoundAndHaptic(data->UseSound(), data->UseHaptic());
}

// Draws both switches and stores both values. The callers here pass values just read from the
// DataManager, so for them the store repeats what is already there.
void UI_GameScene::SetSoundAndHaptic(bool isSound, bool isHaptic) {
    SetSprite(Buttons::SoundBtn, isSound ? "SettingON" : "SettingOFF");
    SetSprite(Buttons::HapticBtn, isHaptic ? "SettingON" : "SettingOFF");
    DataManager* data = Managers::Data();
    data->SetUseHaptic(isHaptic);
    data->SetUseSound(isSound);
    // Runs on every call with sound off, including opening the settings or switching haptics.
    if (!isSound) Managers::Sound()->AllStop();
}
