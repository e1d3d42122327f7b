#pragma once
#include <array>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/world/GameObject.h"

// The quest table and the current quest level, owned by the hub. A quest asks for a number of bullets
// of one level on the board at the same time; a claim raises the level and sends 20 coins flying from
// the quest button to the money counter, each paying when it lands.
//
// The table has rows for quest levels 0..163. Level 164 means every quest is claimed: nothing more can
// be claimed, the screen shows the last goal as met and finished, and coins still in flight pay by the
// last row.
class Quest {
public:
    // Number of quest levels in the table (0 .. kQuestCount - 1); kQuestCount itself is "all done".
    static constexpr int kQuestCount = 164;
    // Coins of one claim.
    static constexpr int kCoinCount = 20;

    // Fills the table.
    Quest();

    // Reads the saved "QuestLv" (0 when nothing is saved), kept within 0..164 (a correction is one
    // warning line).
    void Init();
    // Claims the current quest when it is met, otherwise nothing: the level rises and is saved, the
    // "quest" event and the sound "Clear", the coin flights, and the next quest is tested at once.
    void QuestClear();

    // Whether quest level `level` has a row in the table.
    static bool HasRow(int level) { return level >= 0 && level < kQuestCount; }
    // The row shown and paid by at `level`: the level itself, the last row once all are claimed.
    static int RowOf(int level) { return level < 0 ? 0 : (level < kQuestCount ? level : kQuestCount - 1); }
    // Column 0 (the bullet level) and column 1 (the count needed) of the current quest level's row;
    // 0 when the level has no row.
    int CurrentBulletLv() const { return HasRow(QuestLv) ? QuestLvAndCount[QuestLv][0] : 0; }
    int CurrentCount() const { return HasRow(QuestLv) ? QuestLvAndCount[QuestLv][1] : 0; }
    // Every quest is claimed.
    bool AllDone() const { return QuestLv >= kQuestCount; }
    // What one landing coin pays now: the bullet level of the current row (the last row once all are
    // claimed) plus 3.
    int CoinPay() const { return QuestLvAndCount[RowOf(QuestLv)][0] + 3; }

    // Created empty; nothing adds to it.
    std::vector<eng::Ref<eng::GameObject>> _coinList;
    // The coin sequence the latest claim built last.
    eng::SequenceHandle _seq;
    // The number of quests claimed so far; loaded from "QuestLv".
    int QuestLv = 0;
    // Row q: the bullet level (column 0) and the number of such bullets needed (column 1).
    std::array<std::array<int, 2>, kQuestCount> QuestLvAndCount{};

private:
    // One coin: from the quest button out to a random point within `radius`, a short random wait, then
    // to the money text; it pays on landing.
    void FlyCoin(eng::Transform& parent, glm::vec2 from, glm::vec2 to, float radius);
};
