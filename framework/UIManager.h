#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/world/GameObject.h"
#include "framework/Extension.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/UI_Popup.h"
#include "framework/UI_Scene.h"
#include "framework/Util.h"

// The screen layer: one scene screen at sorting order 0 and a stack of popups above it at 10, 11, ...
// Screens, popups and "@UI_Root" belong to the current scene; the counter and the stack carry over.
class UIManager {
public:
    // "@UI_Root" of the current scene, made when absent.
    eng::GameObject* Root();

    // Gives `go` a screen-space canvas with its own sorting: the next popup order (sort) or 0.
    void SetCanvas(eng::GameObject* go, bool sort = true);

    // Shows the scene screen of kind T from the template `name` (default: T's name). None, with the
    // resource manager's line, when the template is missing.
    template <class T>
    T* ShowSceneUI(std::string name = {}) {
        if (name.empty()) name = KindName<T>();
        eng::GameObject* go = Managers::Resource()->Instantiate(name);
        if (!go) return nullptr;
        T* sceneUI = Util::GetOrAddComponent<T>(go);
        _main = sceneUI;
        go->transform().SetParent(&Root()->transform(), true);
        return sceneUI;
    }

    // Opens a popup of kind T from the template `name` (default: T's name) on top of the stack. None,
    // with the stack and the counter unchanged, when the template is missing.
    template <class T>
    T* ShowPopupUI(std::string name = {}) {
        if (name.empty()) name = KindName<T>();
        eng::GameObject* go = Managers::Resource()->Instantiate(name);
        if (!go) return nullptr;
        Extension::GetOrAddComponent<eng::GraphicRaycaster>(go);
        eng::CanvasScaler* scaler = Extension::GetOrAddComponent<eng::CanvasScaler>(go);
        CopyScaler(*scaler);
        T* popup = Util::GetOrAddComponent<T>(go);
        _popupStack.push_back(popup);
        if (_root) go->transform().SetParent(&_root->transform(), true);
        popup->Init();
        return popup;
    }

    // Makes an element of kind T from the template `name` (default: T's name), under `parent`.
    template <class T>
    T* MakeSubItem(eng::Transform* parent = nullptr, std::string name = {}) {
        if (name.empty()) name = KindName<T>();
        eng::GameObject* go = Managers::Resource()->Instantiate(name);
        if (!go) return nullptr;
        if (parent) go->transform().SetParent(parent, true);
        return Util::GetOrAddComponent<T>(go);
    }

    // The scene screen as kind T, or none.
    template <class T>
    T* main() const {
        return dynamic_cast<T*>(_main.Get());
    }

    // Closes `popup` when it is on top; otherwise logs "Close Popup Failed!" and changes nothing.
    void ClosePopupUI(UI_Popup* popup);
    // Closes the top popup.
    void ClosePopupUI();
    void CloseAllPopupUI();
    // Closes every popup and forgets the scene screen.
    void Clear();

    // For tests.
    int order() const { return _order; }
    size_t popupCount() const { return _popupStack.size(); }
    UI_Popup* topPopup() const { return _popupStack.empty() ? nullptr : _popupStack.back().Get(); }

private:
    // The kind's own name, without its namespace ("UI_GameScene").
    template <class T>
    static std::string KindName() {
        std::string full = eng::TypeName(typeid(T));
        const size_t colon = full.rfind("::");
        return colon == std::string::npos ? full : full.substr(colon + 2);
    }
    void CopyScaler(eng::CanvasScaler& to) const;

    int _order = 10;
    std::vector<eng::Ref<UI_Popup>> _popupStack;
    eng::Ref<UI_Scene> _main;
    eng::Ref<eng::GameObject> _root;
};
