#include "framework/UI_Base.h"

#include "framework/UI_EventHandler.h"

void UI_Base::BindEvent(eng::GameObject* go, void (*action)(eng::PointerEventData&), Define::UIEvent type) {
    if (!go) return;
    UI_EventHandler* evt = Util::GetOrAddComponent<UI_EventHandler>(go);
    switch (type) {
        case Define::UIEvent::Click:
            evt->OnClickHandler.Remove(action);
            evt->OnClickHandler.Add(action);
            break;
        case Define::UIEvent::Drag:
            evt->OnDragHandler.Remove(action);
            evt->OnDragHandler.Add(action);
            break;
    }
}

void UI_Base::BindEvent(eng::GameObject* go, void (*action)()) {
    if (!go) return;
    UI_EventHandler* evt = Util::GetOrAddComponent<UI_EventHandler>(go);
    evt->OnClickAction.Remove(action);
    evt->OnClickAction.Add(action);
}
