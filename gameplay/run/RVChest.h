#pragma once
#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/GameObject.h"

// A chest like Chest that never pays: its burst is always "MoneyParticle".
class RVChest : public eng::Component {
public:
    void OnEnable() override;
    void OnTriggerEnter(eng::Collider& other) override;

    bool isOpen = false;
    eng::Ref<eng::GameObject> head;
    eng::Ref<eng::GameObject> _moneyParticle;
};
