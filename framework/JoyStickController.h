#pragma once
#include "engine/Component.h"

// A joystick controller kept for scenes that carry it; it does nothing.
class JoyStickController : public eng::Component {};
