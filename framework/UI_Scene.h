#pragma once
#include "framework/UI_Base.h"

// A scene screen: its canvas draws at sorting order 0.
class UI_Scene : public UI_Base {
public:
    void Init() override;
};
