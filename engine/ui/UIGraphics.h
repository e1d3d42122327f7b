#pragma once
#include <memory>
#include <string>

#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Color.h"
#include "engine/render/ColorTarget.h"
#include "engine/world/Component.h"

namespace eng {

class Canvas;
class RectTransform;

// Base of the drawn UI elements (images, texts). A graphic is hit by the event system when
// raycastTarget is on, it is enabled on an active object, its nearest canvas carries an enabled
// GraphicRaycaster, and the pointer lies inside its rect. Alpha does not matter to hit tests: a
// fully transparent raycast target still takes (and blocks) the pointer. A graphic adds a
// RectTransform to its object when it is enabled without one.
class Graphic : public Component, public ColorTarget {
public:
    ~Graphic() override;

    Color color = colors::white;  // base colour, with alpha
    Color targetColor() const override { return color; }
    void SetTargetColor(const Color& c) override { color = c; }
    bool raycastTarget = true;
    // Multiplier set by a button's colour transition on top of `color` (headless: recorded only).
    Color transitionTint = colors::white;

    // The colour as drawn: color times transitionTint.
    Color drawColor() const { return color * transitionTint; }
    // The rect transform of this object, or null.
    RectTransform* rectTransform() const;
    // The nearest enabled canvas on this object or an ancestor, or null.
    Canvas* canvas() const;

    // Registration with the event system's hit tests; final so a derived kind cannot forget it.
    void OnEnable() final;
    void OnDisable() final;

protected:
    Graphic() = default;
};

// How an image fills its rect.
enum class ImageType { Simple, Sliced, Tiled, Filled };
// How a Filled image grows with fillAmount.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// Values of Image::fillOrigin for each fill method.
namespace fill_origin {
inline constexpr int kLeft = 0, kRight = 1;                                           // Horizontal
inline constexpr int kBottom = 0, kTop = 1;                                           // Vertical
inline constexpr int kBottomLeft = 0, kTopLeft = 1, kTopRight = 2, kBottomRight = 3;  // Radial90
inline constexpr int k180Bottom = 0, k180Left = 1, k180Top = 2, k180Right = 3;        // Radial180
inline constexpr int k360Bottom = 0, k360Right = 1, k360Top = 2, k360Left = 3;        // Radial360
}  // namespace fill_origin

// A sprite shown in a rect, optionally filled part-way (bars, countdown rings).
class Image final : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;  // null: a plain rect in `color`
    // Shown instead of `sprite` while set (a button's sprite swap sets it).
    std::shared_ptr<Sprite> overrideSprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;  // the player keeps the sprite's aspect inside the rect
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = fill_origin::k360Bottom;  // see fill_origin for the method in use
    bool fillClockwise = true;                 // radial fills

    // The filled fraction, 0..1 (used by Filled images).
    float fillAmount() const { return fillAmount_; }
    // Sets the fill, clamped to 0..1; a value that is not a number counts as 0.
    void SetFillAmount(float amount);
    // The sprite shown: overrideSprite when set, else sprite.
    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    // Sets the rect's sizeDelta to the shown sprite's pixel size (nothing without a sprite or rect).
    void SetNativeSize();
    // A fill that is not a number becomes 0, anything else is clamped to 0..1 (data goes through this).
    static float ClampFill(float amount);

private:
    friend void RegisterUIKinds();
    float fillAmount_ = 1.0f;
};

// Font style of a Text.
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// A text label on a canvas: the one UI text kind for every text of the game's screens.
class Text final : public Graphic {
public:
    // Starts with the dark grey text colour (50, 50, 50) rather than white.
    Text();

    std::string text;
    std::shared_ptr<Font> font;  // null: the player's default font
    int fontSize = 14;           // points at scale 1
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;  // multiple of the font's line height
    bool richText = true;      // markup tags are interpreted by the player
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Best fit: the player picks the largest size in [resizeTextMinSize, resizeTextMaxSize] that fits.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
};

}  // namespace eng
