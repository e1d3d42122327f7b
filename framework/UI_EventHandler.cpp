/*
 * Raises a click on two events, the one carrying pointer data first.
 */
#include "framework/UI_EventHandler.h"

void UI_EventHandler::OnPointerClick(eng::PointerEventData& data) {
    OnClickHandler.Raise(data);
    OnClickAction.Raise();
}
