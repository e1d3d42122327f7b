#include "framework/GameKinds.h"

#include "engine/data/Fields.h"
#include "framework/CursorManager.h"
#include "framework/GameScene.h"
#include "framework/JoyStickController.h"
#include "framework/Poolable.h"
#include "framework/UI_EventHandler.h"
#include "framework/UI_Popup.h"
#include "gameplay/CameraManager.h"
#include "gameplay/UI_GameScene.h"
#include "gameplay/run/RunKinds.h"

void RegisterGameKinds() {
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
        eng::RegisterKind<CameraManager>("CameraManager",
                                         {eng::Field("followSpeed", &CameraManager::followSpeed)});
        RegisterRunKinds();
        return true;
    }();
    (void)once;
}
