/*
 * Ties each run component class to a kind name and lists the fields data may fill, as pairs of a
 * name and a member pointer. State that the components build during play, such as isOpen or the
 * money pile, is left out.
 */
#include "gameplay/run/RunKinds.h"

#include "engine/data/Fields.h"
#include "gameplay/run/Chest.h"
#include "gameplay/run/EndingBox.h"
#include "gameplay/run/EndingSet.h"
#include "gameplay/run/FireRate.h"
#include "gameplay/run/Goal.h"
#include "gameplay/run/Player.h"
#include "gameplay/run/PlayerController.h"
#include "gameplay/run/RBullet.h"
#include "gameplay/run/RVChest.h"
#include "gameplay/run/RunningBullet.h"

void RegisterRunKinds() {
    // A speed or sensitivity left at 0 gets its fallback in PlayerController::Start, not here.
    eng::RegisterKind<PlayerController>("PlayerController",
                                        {eng::Field("FollowSpeed", &PlayerController::FollowSpeed),
                                         eng::Field("sensitive", &PlayerController::sensitive),
                                         eng::Field("_playerChild", &PlayerController::_playerChild)});
    eng::RegisterKind<RBullet>("RBullet",
                               {eng::Field("LV", &RBullet::LV), eng::Field("Speed", &RBullet::Speed)});
    eng::RegisterKind<RunningBullet>("RunningBullet", {eng::Field("Speed", &RunningBullet::Speed)});
    // Rate, _dmg and panelMat are not listed because OnEnable overwrites all three.
    eng::RegisterKind<FireRate>("FireRate", {eng::Field("backGround", &FireRate::backGround),
                                             eng::Field("rateText", &FireRate::rateText)});
    eng::RegisterKind<Player>("Player", {});
    eng::RegisterKind<Goal>("Goal", {});
    eng::RegisterKind<EndingSet>("EndingSet", {eng::Field("BoxMaterialList", &EndingSet::BoxMaterialList)});
    eng::RegisterKind<EndingBox>(
        "EndingBox", {eng::Field("HP", &EndingBox::HP), eng::Field("_hpText", &EndingBox::_hpText)});
    // The burst is not a field: Close makes it from a name that depends on isSP.
    eng::RegisterKind<Chest>("Chest", {eng::Field("isSP", &Chest::isSP), eng::Field("head", &Chest::head)});
    eng::RegisterKind<RVChest>("RVChest", {eng::Field("head", &RVChest::head)});
}
