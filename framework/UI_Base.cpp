/*
 * Finds the event list on an object's UI_EventHandler that BindEvent should write to, adding the
 * handler on first use.
 */
#include "framework/UI_Base.h"

#include "framework/UI_EventHandler.h"

eng::Event<eng::PointerEventData&>* UI_Base::DataList(eng::GameObject* go, Define::UIEvent type) {
    if (!go) return nullptr;
    UI_EventHandler* evt = Util::GetOrAddComponent<UI_EventHandler>(go);
    switch (type) {
        case Define::UIEvent::Click: return &evt->OnClickHandler;
        case Define::UIEvent::Drag: return &evt->OnDragHandler;
    }
    // Other values end here, after the handler has already been added.
    return nullptr;
}

eng::Event<>* UI_Base::ClickActions(eng::GameObject* go) {
    if (!go) return nullptr;
    return &Util::GetOrAddComponent<UI_EventHandler>(go)->OnClickAction;
}
