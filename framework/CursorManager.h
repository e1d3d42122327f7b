#pragma once
#include "engine/world/Component.h"

// A cursor manager kept for scenes that carry it; it does nothing.
class CursorManager : public eng::Component {};

// Its editor-side companion; it has nothing.
class CursorEditor {};
