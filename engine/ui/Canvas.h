#pragma once
#include <glm/glm.hpp>

#include "engine/world/Component.h"

namespace eng {

class RectTransform;

// How a canvas is placed.
enum class RenderMode {
    ScreenSpaceOverlay,  // over the whole screen, above the scene; laid out in screen pixels
    ScreenSpaceCamera,   // laid out in screen pixels like an overlay; drawn by a camera at planeDistance
    WorldSpace,          // a rect in the 3D world, placed by its own transform
};

// The root of a tree of UI elements. A root canvas in a screen-space mode drives its own rect
// transform: it covers the screen (size = screen size / scale factor, pivot in the middle) and its
// Transform is placed so that world x/y under it are screen pixels (scale = the scaler's factor).
// Canvases sort for drawing and hit tests by sortingOrder, higher on top; a nested canvas sorts by its
// own order only with overrideSorting on, otherwise it draws as part of its parent canvas, in hierarchy
// order. The root canvas always sorts by its own order. A canvas adds a RectTransform to its object
// when it is enabled without one.
class Canvas final : public Component {
public:
    RenderMode renderMode =
        RenderMode::ScreenSpaceOverlay;  // used on a root canvas; nested ones follow the root
    int sortingOrder = 0;
    bool overrideSorting = false;
    float planeDistance = 100.0f;  // ScreenSpaceCamera: distance of the canvas plane from the camera

    // No enabled canvas above this one.
    bool isRootCanvas() const;
    // The topmost enabled canvas of this one's chain (itself when it is a root).
    Canvas* rootCanvas() const;
    // The canvas whose order this one sorts by: itself when it is a root or overrides sorting,
    // otherwise its parent canvas's sorting canvas.
    const Canvas* sortingCanvas() const;
    // The order this canvas sorts by (its sorting canvas's sortingOrder).
    int effectiveSortingOrder() const;
    // The render mode of the root canvas.
    RenderMode effectiveRenderMode() const;
    // The root canvas's scale factor: its CanvasScaler's for the current screen, 1 without one.
    float scaleFactor() const;

    // For a root canvas in a screen-space mode: places its rect and Transform over the current screen.
    // Other canvases are left alone.
    void UpdateRootPlacement();
    // Pushes the layout of every enabled root canvas's tree (after fields were written directly or the
    // screen size changed).
    static void ForceUpdateCanvases();

    // Joins the engine's UI lists (adding a RectTransform when missing) and places a root canvas.
    void OnEnable() override;
    // Leaves the engine's UI lists.
    void OnDisable() override;

private:
    friend class RectTransform;
    bool DrivesItsRect() const;
};

// How a CanvasScaler derives the scale factor.
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
// How ScaleWithScreenSize fits the reference resolution to the screen.
enum class ScreenMatchMode {
    MatchWidthOrHeight,  // log-lerp between the width ratio (0) and the height ratio (1)
    Expand,              // the smaller ratio: the whole reference area stays visible
    Shrink,              // the larger ratio: the reference area covers the screen
};
// The unit of ConstantPhysicalSize.
enum class PhysicalUnit { Centimeters, Millimeters, Inches, Points, Picas };

// Scales a root canvas's elements with the screen. Only a scaler on a root canvas has an effect.
class CanvasScaler final : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;                       // ConstantPixelSize
    glm::vec2 referenceResolution{800.0f, 600.0f};  // ScaleWithScreenSize
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;                   // 0 width .. 1 height; clamped when used
    PhysicalUnit physicalUnit = PhysicalUnit::Points;  // ConstantPhysicalSize
    float fallbackScreenDPI = 96.0f;                   // the screen's dpi (headless screens report none)
    float defaultSpriteDPI = 96.0f;
    float referencePixelsPerUnit = 100.0f;

    // The scale factor for a screen of `screenSize` pixels at `dpi` (0: fallbackScreenDPI). Unusable
    // settings or sizes (zero, negative, not finite) give 1; results are kept at or above 0.01.
    float ComputeScaleFactor(glm::vec2 screenSize, float dpi = 0.0f) const;
    // The factor for the current Screen size.
    float currentScaleFactor() const;
};

// Makes a canvas hit-testable by the event system: its raycast-target graphics can receive pointer
// events while this component is enabled on the canvas's object.
class GraphicRaycaster final : public Component {
public:
    bool ignoreReversedGraphics = true;  // graphics turned away from the viewer (facing -Z) are not hit
};

}  // namespace eng
