/*
 * Registers a popup's canvas with the UI manager and runs the scale tweens that open and close it.
 * OpenPop and ClosePop share _isTransition, which is set when a tween starts and cleared in its
 * completion callback, so an unforced call in between is dropped together with its action.
 */
#include "framework/UI_Popup.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "framework/Extension.h"
#include "framework/Managers.h"
#include "framework/UIManager.h"

void UI_Popup::Init() {
    Managers::UI()->SetCanvas(&gameObject(), true);
}

void UI_Popup::ClosePopupUI() {
    Managers::UI()->ClosePopupUI(this);
}

void UI_Popup::OpenPop(eng::Transform& target, std::function<void()> action, bool isForced) {
    if (!isForced && _isTransition) return;
    _isTransition = true;
    target.SetLocalScale(glm::vec3(0));
    // The callback runs after this call has returned, so it tests this reference first; with the
    // popup gone, the action is not run either.
    eng::Ref<UI_Popup> self(this);
    eng::Tweens::ScaleTo(target, 1.0f, 0.3f)
        .SetEase(eng::Ease::OutBack)
        .SetUpdate(true)
        .OnComplete([self, action = std::move(action)] {
            if (!self) return;
            self->_isTransition = false;
            if (action) action();
        });
}

void UI_Popup::ClosePop(eng::Transform& target, std::function<void()> action, bool isForced) {
    if (!isForced && _isTransition) return;
    _isTransition = true;
    eng::Ref<UI_Popup> self(this);
    eng::Tweens::ScaleTo(target, 0.0f, 0.3f)
        .SetEase(eng::Ease::InBack)
        .SetUpdate(true)
        .OnComplete([self, action = std::move(action)] {
            if (!self) return;
            self->_isTransition = false;
            // Closing comes before the action, so the action runs after the close request.
            self->ClosePopupUI();
            if (action) action();
        });
}

void UI_PopupDemo::Init() {
    UI_Popup::Init();
    Bind<eng::Button, Buttons>();
    Extension::AddButtonEvent(GetButton(Buttons::test), [] { eng::Log::Info("test"); });
    Extension::AddButtonEvent(GetButton(Buttons::test0), [] { eng::Log::Info("1"); });
}
