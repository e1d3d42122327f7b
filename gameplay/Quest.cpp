#include "gameplay/Quest.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/world/Engine.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SoundManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/UI_GameScene.h"

namespace {

// Radius of the coins' first flight, in the pixels of the screen's reference layout.
constexpr float kSpreadRadius = 500.0f;

// Pays one landed coin by the quest level current now.
void PayCoin() {
    GameManager* game = Managers::Game();
    if (game) game->GetMoney(Managers::Q()->CoinPay());
}

}  // namespace

Quest::Quest() {
    // The first 54 rows are irregular; the rest follow two rules.
    static constexpr int kIrregular[54][2] = {
        {1, 1},  {1, 5},  {2, 1},  {2, 3},  {2, 5},  {3, 1},  {3, 2},  {3, 4},  {3, 6},  {4, 1},  {4, 3},
        {4, 5},  {5, 1},  {5, 3},  {5, 5},  {6, 1},  {6, 3},  {6, 5},  {7, 1},  {7, 2},  {7, 4},  {8, 1},
        {8, 3},  {8, 5},  {9, 1},  {9, 3},  {9, 5},  {10, 1}, {10, 3}, {10, 5}, {11, 1}, {11, 3}, {11, 5},
        {12, 1}, {12, 3}, {12, 5}, {13, 1}, {13, 3}, {13, 5}, {14, 1}, {14, 2}, {14, 3}, {14, 4}, {14, 5},
        {15, 1}, {15, 2}, {15, 3}, {15, 4}, {14, 5}, {15, 1}, {15, 2}, {16, 3}, {16, 4}, {16, 5}};
    for (int q = 0; q < 54; ++q) QuestLvAndCount[q] = {kIrregular[q][0], kIrregular[q][1]};
    for (int q = 54; q <= 138; ++q) QuestLvAndCount[q] = {17 + (q - 54) / 5, 1 + (q - 54) % 5};
    for (int q = 139; q < kQuestCount; ++q) QuestLvAndCount[q] = {34, q - 138};
}

void Quest::Init() {
    const int saved = eng::SaveData::Load<int>("QuestLv", 0);
    QuestLv = std::clamp(saved, 0, kQuestCount);
    if (QuestLv != saved)
        eng::Log::Warning(
            fmt::format("Saved \"QuestLv\" was {}, outside 0..{}: {} is used", saved, kQuestCount, QuestLv));
}

void Quest::QuestClear() {
    GameManager* game = Managers::Game();
    // Once every quest is claimed the check never marks a goal as met; the level test keeps a stale flag
    // from claiming past the table.
    if (!game || !game->IsQuestClear || AllDone()) return;
    game->IsQuestClear = false;
    ++QuestLv;
    eng::SaveData::Save("QuestLv", QuestLv);
    game->SendQuestEvent("Quest_" + std::to_string(QuestLv));
    Managers::Sound()->Play("Clear", Define::Sound::Effect, 0.7f);

    if (UI_GameScene* ui = game->ui_GameScene.Get()) {
        // Positions are read once, as the flights are built. The screen's root is scaled from its
        // reference layout to the screen, so the spread keeps its share of the screen on any size.
        const glm::vec2 from = ui->QusetPos();
        const glm::vec2 to = ui->MoneyPos();
        const float radius = kSpreadRadius * ui->transform().lossyScale().x;
        for (int i = 0; i < kCoinCount; ++i) FlyCoin(ui->transform(), from, to, radius);
    } else {
        // No screen to fly over: the coins pay at once.
        for (int i = 0; i < kCoinCount; ++i) PayCoin();
    }
    game->CheckQuestClear();
}

void Quest::FlyCoin(eng::Transform& parent, glm::vec2 from, glm::vec2 to, float radius) {
    eng::GameObject* coin = Managers::Resource()->Instantiate("Coin", &parent);
    if (!coin) {
        // The template is missing (the resource manager has said so): the coin's pay is not lost.
        PayCoin();
        return;
    }
    eng::Random& random = eng::Engine::Get().random();
    eng::Transform& t = coin->transform();
    t.SetPosition({from, 0.0f});
    const glm::vec2 spread = from + random.InsideUnitCircle() * radius;
    const float wait = random.Range(0.1f, 0.35f);
    const eng::Ref<eng::GameObject> ref(coin);
    _seq = eng::Tweens::Sequence()
               .SetTarget(t)
               .Append(eng::Tweens::MoveTo(t, {spread, 0.0f}, 0.5f).SetEase(eng::Ease::OutCubic))
               .AppendInterval(wait)
               .Append(eng::Tweens::MoveTo(t, {to, 0.0f}, 0.5f).SetEase(eng::Ease::OutCubic))
               .OnComplete([ref] {
                   if (eng::GameObject* go = ref.Get()) Managers::Resource()->Destroy(go);
                   PayCoin();
               });
}
