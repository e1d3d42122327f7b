#pragma once

// The quest table and the current quest level, owned by the hub.
class Quest {
public:
    // The number of quests claimed so far; loaded by the hub from "QuestLv".
    int QuestLv = 0;
};
