#pragma once
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"

// Relays its object's pointer events to the actions stored in it.
class UI_EventHandler : public eng::Component,
                        public eng::IPointerClickHandler,
                        public eng::IDragHandler,
                        public eng::IPointerDownHandler,
                        public eng::IPointerUpHandler {
public:
    eng::Event<> OnClickAction;
    eng::Event<eng::PointerEventData&> OnClickHandler;
    eng::Event<eng::PointerEventData&> OnDragHandler;
    eng::Event<eng::PointerEventData&> OnDownHandler;
    eng::Event<eng::PointerEventData&> OnUpHandler;

    // A click runs OnClickHandler with the event data, then OnClickAction.
    void OnPointerClick(eng::PointerEventData& data) override;
    void OnDrag(eng::PointerEventData& data) override { OnDragHandler.Raise(data); }
    void OnPointerDown(eng::PointerEventData& data) override { OnDownHandler.Raise(data); }
    void OnPointerUp(eng::PointerEventData& data) override { OnUpHandler.Raise(data); }
};
