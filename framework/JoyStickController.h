#pragma once
#include "engine/world/Component.h"

// A joystick controller kept for scenes that carry it; it does nothing.
class JoyStickController : public eng::Component {};
