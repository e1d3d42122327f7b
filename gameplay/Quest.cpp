#include "gameplay/Quest.h"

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

void Quest::QuestClear() {
    // The claim (level up, event, coins) comes with the quest rewards.
}
