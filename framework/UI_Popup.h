#pragma once
#include <functional>

#include "framework/UI_Base.h"

// A popup: its canvas draws above the scene screen at the next sorting order of the stack.
class UI_Popup : public UI_Base {
public:
    void Init() override;
    // Asks the screen layer to close this popup (refused unless it is on top).
    virtual void ClosePopupUI();

    // Scales `target` from 0 to 1 in 0.3 s (out-back, real time), then runs `action`. Without
    // `isForced`, nothing happens while another open or close animation runs.
    void OpenPop(eng::Transform& target, std::function<void()> action = {}, bool isForced = false);
    // Scales `target` to 0 in 0.3 s (in-back, real time), then closes this popup and runs `action`.
    void ClosePop(eng::Transform& target, std::function<void()> action = {}, bool isForced = false);

    bool isTransition() const { return _isTransition; }

protected:
    bool _isTransition = false;
};

// The popup shown while the device is offline.
class UI_PopupInternet : public UI_Popup {
public:
    void Init() override { UI_Popup::Init(); }
};

// A demo popup with two buttons that write to the log. Nothing shows it.
class UI_PopupDemo : public UI_Popup {
public:
    enum class Buttons : int { test = 0, test0 = 1 };
    void Init() override;
};

template <>
struct EnumNames<UI_PopupDemo::Buttons> {
    static constexpr std::array<std::string_view, 2> names{"test", "test0"};
};
