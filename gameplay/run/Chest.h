#pragma once
#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/GameObject.h"

// A chest on the track. The first gun-head bullet that reaches it opens it: the lid turns up, its
// money burst shows, and the SP kind pays 100 into the saved money. The bullet flies on.
class Chest : public eng::Component {
public:
    // Closed: the lid at rotation zero, the burst ("MoneyParticleSP" for the SP kind, else
    // "MoneyParticle", made once as a child at the chest) hidden.
    void OnEnable() override;
    void OnTriggerEnter(eng::Collider& other) override;

    // Opened by the first bullet; later ones do nothing. With `pay`, 100 money is added.
    static void Open(bool& isOpen, eng::GameObject* head, eng::GameObject* burst, bool pay);
    // The enable of a chest of either kind: the burst made from `burstName` when there is none.
    static void Close(eng::Component& chest, bool& isOpen, eng::GameObject* head,
                      eng::Ref<eng::GameObject>& burst, const char* burstName);

    bool isSP = false;
    bool isOpen = false;
    eng::Ref<eng::GameObject> head;
    eng::Ref<eng::GameObject> _moneyParticle;
};
