#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/GameObject.h"

// The goal "Goal1": every gun-head bullet that enters it stacks a money piece ("Money", at x 0, height
// 2 + 0.1 per piece already there, the goal's z) and zooms the running view out by the stack; the
// runner entering it ends the stage. The pieces are not its children: DestoryMoney removes them.
class Goal : public eng::Component {
public:
    void OnTriggerEnter(eng::Collider& other) override;
    // Releases every money piece at once, in making order, and empties the list.
    void DestoryMoney();

    // For tests: the pieces made so far.
    const std::vector<eng::Ref<eng::GameObject>>& moneyList() const { return _moneyList; }

private:
    void MakeMoney();

    std::vector<eng::Ref<eng::GameObject>> _moneyList;
};
