#pragma once

namespace eng {

// Registers the UI component kinds with their data fields ("RectTransform", "Canvas", "CanvasScaler",
// "GraphicRaycaster", "Image", "Text", "Text3D", "Button", "EventSystem") and the sprite and font
// asset kinds. Run by RegisterEngineKinds; safe to call more than once.
void RegisterUIKinds();

}  // namespace eng
