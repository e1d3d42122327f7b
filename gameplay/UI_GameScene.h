#pragma once
#include <array>
#include <string_view>

#include <glm/glm.hpp>

#include "framework/UI_Scene.h"

// The game's only screen. While it is created it registers itself with the GameManager, binds its
// elements by the member names of its three enums and wires its buttons. It holds no game state: it
// shows values of the GameManager and the quest state and turns presses into their operations. An
// element that failed to bind is skipped by every operation (the bind's log line is its only trace).
class UI_GameScene : public UI_Scene {
public:
    enum class Images : int {
        EndGamePanel,
        UnLockBulletPanel,
        UnLockBulletImg,
        UnLockRewardBulletImg,
        Fill,
        BulletImg,
        QuestBulletImg,
        Check,
        ClearImg,
        Money,
        Guide,
        Ready,
        KunaiPanel,
        KuaniImg,
        PlayerController,
        GunUpgradePanel,
        UpgradeGunImg,
    };
    enum class Buttons : int {
        AddBullet,
        ShotBtn,
        NextBtn,
        QuestButton,
        RVRewardBtn,
        UnLockBulletNoThanks,
        RVUnLockRewardBtn,
        SettingBtn,
        SettingPanel,
        SoundBtn,
        HapticBtn,
        SettingExitBtn,
        RVKunaiBtn,
        KuaniNoThanks,
        RvGunUpgradeBtn,
        GunUpgradeNoThanks,
    };
    enum class Texts : int {
        MoneyText,
        BulletPriceText,
        BulletStackText,
        QuestText,
        StageText,
        RewardMoneyText,
        RVRewardMoneyText,
        RewardGiftBoxText,
        UnLockBulletText,
        UnLockRewardBulletLvText,
        KunaiText,
        KunaiLvText,
    };

    // Registers with the GameManager, then sets the screen up (Init, binding, wiring).
    void Awake() override;
    // Starts the next stage: shot state off, end panel hidden, building controls shown, the stage
    // reset, the board camera, and at stage 15 the review request.
    void Ready();
    // The end panel with the stage's money, five times it and the gift boxes won; hides the touch area.
    void ActiveEndGamePanel(int money, int giftboxCount);
    // Shows the run's touch area.
    void ActivePlayerController();
    // The new-level panel for `unlockLV`, and its rewarded offer of one level below.
    void ActiveUnLockBulletPanel(int unlockLV);
    void CloseUnLockBulletPanel();
    // The gun-upgrade offer, showing the next gun level.
    void ActiveGunUpgradePanel();
    void CloseGunUpgradePanel();
    void SetMoneyText();
    void SetBulletPriceText();
    // The purchase bar: fill cur / max, "cur / max" and the bought level's picture.
    void SetBulletStackFill(float cur, float max, int bulletlv);
    // "LEVEL <stage>".
    void SetStageText(int stage);
    // At stage 0 only: shows the first-stage hint, and hides it again when `isActive` is false.
    void Guide(bool isActive);
    // The quest display in its default look with `count` bullets counted. Once every quest is claimed it
    // shows the last goal as met and finished (the tick and the met look, no pulse), whatever `count`.
    void SetQuest(int count);
    // The quest display in its met look: the tick and an endless pulse of the quest button.
    void ClearQuest();
    // Screen positions of the quest button and the money text.
    glm::vec2 QusetPos();
    glm::vec2 MoneyPos();
    // Money, price and bar at once; nothing calls it.
    void InitUI(float cur, float max, int bulletlv);

private:
    void InActiveUI();
    void NoThanksBtn();
    void EndRewardBtn();
    void RVUnLockReward();
    void GunUpgradeRvBtn();
    void OpenSetting();
    void CloseSetting();
    void ClickSoundBtn();
    void ClickHapticBtn();
    void SetSoundAndHaptic(bool isSound, bool isHaptic);

    // Shows or hides a bound element; nothing when it did not bind.
    template <class E>
    void SetActive(E element, bool active);
    // Gives a bound image (or a button's image) the sprite named `name`.
    template <class E>
    void SetSprite(E element, const std::string& name);
};

template <>
struct EnumNames<UI_GameScene::Images> {
    static constexpr std::array<std::string_view, 17> names{"EndGamePanel",
                                                            "UnLockBulletPanel",
                                                            "UnLockBulletImg",
                                                            "UnLockRewardBulletImg",
                                                            "Fill",
                                                            "BulletImg",
                                                            "QuestBulletImg",
                                                            "Check",
                                                            "ClearImg",
                                                            "Money",
                                                            "Guide",
                                                            "Ready",
                                                            "KunaiPanel",
                                                            "KuaniImg",
                                                            "PlayerController",
                                                            "GunUpgradePanel",
                                                            "UpgradeGunImg"};
};
template <>
struct EnumNames<UI_GameScene::Buttons> {
    static constexpr std::array<std::string_view, 16> names{
        "AddBullet",         "ShotBtn",       "NextBtn",
        "QuestButton",       "RVRewardBtn",   "UnLockBulletNoThanks",
        "RVUnLockRewardBtn", "SettingBtn",    "SettingPanel",
        "SoundBtn",          "HapticBtn",     "SettingExitBtn",
        "RVKunaiBtn",        "KuaniNoThanks", "RvGunUpgradeBtn",
        "GunUpgradeNoThanks"};
};
template <>
struct EnumNames<UI_GameScene::Texts> {
    static constexpr std::array<std::string_view, 12> names{
        "MoneyText",        "BulletPriceText",          "BulletStackText",   "QuestText",
        "StageText",        "RewardMoneyText",          "RVRewardMoneyText", "RewardGiftBoxText",
        "UnLockBulletText", "UnLockRewardBulletLvText", "KunaiText",         "KunaiLvText"};
};
