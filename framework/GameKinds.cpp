/*
 * Ties text names to component types, so that data can name a component and set the members listed
 * beside it. Each eng::RegisterKind call takes a type, its name and a list of fields, which is
 * empty where no member is exposed. The strings are shared with the data, so changing one here
 * breaks the data that uses it, while renaming a C++ type or member does not. The work runs inside
 * the initialiser of a local static, which keeps a later call from registering again.
 */
#include "framework/GameKinds.h"

#include "engine/data/Fields.h"
#include "framework/CursorManager.h"
#include "framework/GameScene.h"
#include "framework/JoyStickController.h"
#include "framework/Poolable.h"
#include "framework/UI_EventHandler.h"
#include "framework/UI_Popup.h"
#include "gameplay/Block.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraManager.h"
#include "gameplay/CorvessaTestScript.h"
#include "gameplay/CustomReviewManager.h"
#include "gameplay/GiftBox.h"
#include "gameplay/Gun.h"
#include "gameplay/RVGiftBox.h"
#include "gameplay/Tile.h"
#include "gameplay/UI_GameScene.h"
#include "gameplay/run/RunKinds.h"

void RegisterGameKinds() {
    // A local static is initialised on the first call only, and the language makes concurrent
    // first calls wait until that is done.
    static const bool once = [] {
        eng::RegisterKind<Poolable>("Poolable", {});
        eng::RegisterKind<GameScene>("GameScene", {});
        eng::RegisterKind<LoadingScene>("LoadingScene", {});
        eng::RegisterKind<UI_PopupInternet>("UI_PopupInternet", {});
        eng::RegisterKind<UI_PopupDemo>("UI_PopupDemo", {});
        eng::RegisterKind<UI_EventHandler>("UI_EventHandler", {});
        eng::RegisterKind<UI_GameScene>("UI_GameScene", {});
        eng::RegisterKind<JoyStickController>("JoyStickController", {});
        eng::RegisterKind<CursorManager>("CursorManager", {});
        // The text is the key used in data, and the member pointer tells which member it stands
        // for.
        eng::RegisterKind<CameraManager>("CameraManager",
                                         {eng::Field("followSpeed", &CameraManager::followSpeed)});
        eng::RegisterKind<Tile>(
            "Tile", {eng::Field("isBullet", &Tile::isBullet), eng::Field("isGiftBox", &Tile::isGiftBox),
                     eng::Field("BulletLv", &Tile::BulletLv)});
        eng::RegisterKind<Bullet>("Bullet",
                                  {eng::Field("LV", &Bullet::LV), eng::Field("_speed", &Bullet::_speed),
                                   eng::Field("_lvText", &Bullet::_lvText)});
        eng::RegisterKind<Block>(
            "Block", {eng::Field("_maxHP", &Block::_maxHP), eng::Field("HP", &Block::HP),
                      eng::Field("BlockLv", &Block::BlockLv), eng::Field("_hpText", &Block::_hpText)});
        eng::RegisterKind<Gun>("Gun",
                               {eng::Field("Dmg", &Gun::Dmg), eng::Field("BulletName", &Gun::BulletName),
                                eng::Field("ShotPos", &Gun::ShotPos)});
        eng::RegisterKind<GiftBox>("GiftBox", {});
        eng::RegisterKind<RVGiftBox>("RVGiftBox", {eng::Field("_countImg", &RVGiftBox::_countImg)});
        eng::RegisterKind<CustomReviewManager>("CustomReviewManager", {});
        RegisterRunKinds();
        CorvessaTestScript::RegisterKind();
        // The value carries no meaning; it only gives the static something to hold.
        return true;
    }();
    (void)once;
}
