/*
 * Hands the screen's canvas to the UI manager, passing false where popups pass true.
 */
#include "framework/UI_Scene.h"

#include "framework/Managers.h"
#include "framework/UIManager.h"

void UI_Scene::Init() {
    Managers::UI()->SetCanvas(&gameObject(), false);
}
