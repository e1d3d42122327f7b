#pragma once

namespace eng {

class Canvas;
class Transform;

// Whether `a` is drawn after (on top of) `b` in hierarchy order: a child after its parent, later
// siblings after earlier ones, the scene kept across loads after the loaded scene.
bool DrawnAfter(const Transform* a, const Transform* b);

// The order canvases are drawn in, for the player's drawing and the event system's hit test alike.
// Both are sorting canvases (Canvas::sortingCanvas() of themselves): `a` is drawn above `b` when it is
// a screen-space overlay canvas and `b` is not, else when its sorting order is higher, else when it
// comes later in the hierarchy (DrawnAfter). A strict order: no canvas is above itself.
bool CanvasDrawnAbove(const Canvas& a, const Canvas& b);

}  // namespace eng
