#pragma once
#include <array>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/world/GameObject.h"

// The quest table and the current quest level, owned by the hub. A quest asks for a number of bullets
// of one level on the board at the same time.
class Quest {
public:
    // Number of quest levels in the table (0 .. kQuestCount - 1).
    static constexpr int kQuestCount = 164;

    // Fills the table.
    Quest();

    // Claims the current quest when it is met; otherwise nothing.
    void QuestClear();

    // Whether quest level `level` has a row in the table.
    static bool HasRow(int level) { return level >= 0 && level < kQuestCount; }
    // Column 0 (the bullet level) and column 1 (the count needed) of the current quest level's row;
    // 0 when the level has no row.
    int CurrentBulletLv() const { return HasRow(QuestLv) ? QuestLvAndCount[QuestLv][0] : 0; }
    int CurrentCount() const { return HasRow(QuestLv) ? QuestLvAndCount[QuestLv][1] : 0; }

    // Created empty; nothing adds to it.
    std::vector<eng::Ref<eng::GameObject>> _coinList;
    // The number of quests claimed so far; loaded by the hub from "QuestLv".
    int QuestLv = 0;
    // Row q: the bullet level (column 0) and the number of such bullets needed (column 1).
    std::array<std::array<int, 2>, kQuestCount> QuestLvAndCount{};
};
