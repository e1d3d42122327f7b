/*
 * Keeps popup sorting orders in step with the popup stack: SetCanvas takes an order from the
 * counter, and closing the top popup gives one back. Closing goes strictly from the top down.
 */
#include "framework/UIManager.h"

eng::GameObject* UIManager::Root() {
    // The Ref reads empty once its object is gone, so the first call after that makes a new root.
    if (!_root) _root = eng::Engine::Get().CreateObject("@UI_Root");
    return _root.Get();
}

void UIManager::SetCanvas(eng::GameObject* go, bool sort) {
    if (!go) return;
    eng::Canvas* canvas = Util::GetOrAddComponent<eng::Canvas>(go);
    canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    canvas->overrideSorting = true;
    if (sort)
        canvas->sortingOrder = _order++;
    else
        canvas->sortingOrder = 0;
}

void UIManager::CopyScaler(eng::CanvasScaler& to) const {
    // Without a scene screen (or one without a scaler) the popup keeps its own scaler settings.
    UI_Scene* main = _main.Get();
    eng::CanvasScaler* from = main ? main->GetComponent<eng::CanvasScaler>() : nullptr;
    if (!from) return;
    to.uiScaleMode = from->uiScaleMode;
    to.referenceResolution = from->referenceResolution;
    to.screenMatchMode = from->screenMatchMode;
    to.matchWidthOrHeight = from->matchWidthOrHeight;
}

void UIManager::ClosePopupUI(UI_Popup* popup) {
    if (_popupStack.empty()) return;
    // Null is refused separately, since a top popup that was already destroyed also reads as null
    // and would match.
    if (_popupStack.back().Get() != popup || !popup) {
        eng::Log::Info("Close Popup Failed!");
        return;
    }
    ClosePopupUI();
}

void UIManager::ClosePopupUI() {
    if (_popupStack.empty()) return;
    eng::Ref<UI_Popup> popup = _popupStack.back();
    _popupStack.pop_back();
    if (popup) Managers::Resource()->Destroy(&popup->gameObject());
    // Lowered even when the popup was already destroyed, because its order was still taken.
    --_order;
}

void UIManager::CloseAllPopupUI() {
    while (!_popupStack.empty()) ClosePopupUI();
}

void UIManager::Clear() {
    CloseAllPopupUI();
    _main = nullptr;
}
