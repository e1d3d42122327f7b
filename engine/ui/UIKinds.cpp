/*
 * Ties the UI components to authored JSON. For each kind, RegisterUIKinds builds a table of named
 * fields, and each field joins a member pointer to a codec that reads it from JSON and copies it
 * when an object is cloned. The small codecs ahead of it cover bounded numbers, an optional
 * argument and a click event's listener list. A member left out of its table, such as
 * Graphic::transitionTint or Image::overrideSprite, is neither set from data nor copied field by
 * field, so a copy made that way starts with the member's default. The quoted names are the data
 * format: renaming one breaks data that uses it.
 */
#include "engine/ui/UIKinds.h"

#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/data/Fields.h"
#include "engine/render/Text3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"

namespace eng {
namespace {

// A fill amount: a number in 0..1.
struct FillCodec {
    // A number out of range is reported, not clamped: 0 and 1 both pass, while 1.5 goes to Fail
    // with "fill amount 1.5 is outside 0..1". The message dumps the JSON value rather than the
    // float, so the data's author sees the number as it was parsed.
    void Read(const nlohmann::json& j, float& out, LoadContext& ctx) const {
        float v = detail::ReadFloat(j, ctx);
        if (v < 0.0f || v > 1.0f) ctx.Fail("fill amount " + j.dump() + " is outside 0..1");
        out = v;
    }
    // A number holds no reference, so the clone map has no use here. The value goes straight into
    // the member: a cloned Image gets its fillAmount_ without passing through SetFillAmount.
    void Copy(const float& src, float& dst, const CloneMap&) const { dst = src; }
};

// An integer within [low, high].
struct RangeCodec {
    // The bounds are wider than the int they guard, so both must themselves fit an int, or the
    // cast in Read could change an accepted value. A negative high must not be used either: it is
    // handed on as unsigned, where -1 becomes 18446744073709551615 and no longer limits anything.
    long long low, high;
    void Read(const nlohmann::json& j, int& out, LoadContext& ctx) const {
        out = static_cast<int>(detail::ReadInteger(j, ctx, low, static_cast<unsigned long long>(high)));
    }
    void Copy(const int& src, int& dst, const CloneMap&) const { dst = src; }
};

// A listener's int argument: an integer within 32 bits (absent: no argument).
struct IntArgumentCodec {
    void Read(const nlohmann::json& j, std::optional<int32_t>& out, LoadContext& ctx) const {
        // The plain integer codec fills an int32_t, not an optional, so the value lands in a local
        // first and the assignment then engages the optional. An authored 0 therefore gives an
        // argument of 0, which is not the same as the empty optional that stands for no argument.
        int32_t v = 0;
        Codec<int32_t>{}.Read(j, v, ctx);
        out = v;
    }
    void Copy(const std::optional<int32_t>& src, std::optional<int32_t>& dst, const CloneMap&) const {
        dst = src;
    }
};

// A click event's persistent listeners: [{"target": <object path>, "kind": "Shop", "method": "Buy"}],
// with "intArgument": 10 for a method that takes an int.
struct ClickCodec {
    // Describes one listener; ListOf turns it into a codec for the whole array, so reading and
    // copying work from the same member list. A member added to PersistentCall needs a row here
    // before data can set it. intArgument names its codec because the member is an optional.
    RecordCodec<PersistentCall> call = Record<PersistentCall>(
        {Member("target", &PersistentCall::target), Member("kind", &PersistentCall::kind),
         Member("method", &PersistentCall::method),
         Member("intArgument", &PersistentCall::intArgument, IntArgumentCodec{})});
    void Read(const nlohmann::json& j, ClickEvent& out, LoadContext& ctx) const {
        ListOf(call).Read(j, out.persistentCalls, ctx);
    }
    // Runtime listeners belong to the original's code, not to the copy.
    void Copy(const ClickEvent& src, ClickEvent& dst, const CloneMap& map) const {
        // The map goes along so that references can be redirected: a listener whose target lies
        // inside the cloned tree should call the copy of that target, while one aimed outside the
        // tree keeps the original.
        ListOf(call).Copy(src.persistentCalls, dst.persistentCalls, map);
    }
};

// Text and Text3D both take their alignment codec from here, so the same nine names work for
// either kind. The vertical part comes first in a name: "LowerLeft" is accepted, "LeftLower" has
// no row.
EnumCodec<TextAnchor> AnchorNames() {
    return EnumCodec<TextAnchor>{{{"UpperLeft", TextAnchor::UpperLeft},
                                  {"UpperCenter", TextAnchor::UpperCenter},
                                  {"UpperRight", TextAnchor::UpperRight},
                                  {"MiddleLeft", TextAnchor::MiddleLeft},
                                  {"MiddleCenter", TextAnchor::MiddleCenter},
                                  {"MiddleRight", TextAnchor::MiddleRight},
                                  {"LowerLeft", TextAnchor::LowerLeft},
                                  {"LowerCenter", TextAnchor::LowerCenter},
                                  {"LowerRight", TextAnchor::LowerRight}}};
}

// The authored fields that Image and Text share through Graphic. WithBase joins them to each
// kind's own list, so a field added here reaches both kinds at once and must make sense for both.
std::vector<FieldInfo> GraphicFields() {
    return {ColorField("color", &Graphic::color), Field("raycastTarget", &Graphic::raycastTarget)};
}

}  // namespace

void RegisterUIKinds() {
    // The asset kinds behind the "sprite" and "font" fields registered further down.
    Sprite::RegisterAssetKind();
    Font::RegisterAssetKind();

    RegisterKind<RectTransform>(
        "RectTransform",
        {Field("anchorMin", &RectTransform::anchorMin), Field("anchorMax", &RectTransform::anchorMax),
         Field("pivot", &RectTransform::pivot), Field("anchoredPosition", &RectTransform::anchoredPosition),
         Field("sizeDelta", &RectTransform::sizeDelta)});
    // Each enum string is tied to its enumerator by hand. Reordering the enumerators therefore
    // leaves the data valid, but a new enumerator cannot be authored until it gets a row here.
    RegisterKind<Canvas>("Canvas", {EnumField("renderMode", &Canvas::renderMode,
                                              {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                               {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                               {"WorldSpace", RenderMode::WorldSpace}}),
                                    Field("sortingOrder", &Canvas::sortingOrder),
                                    Field("overrideSorting", &Canvas::overrideSorting),
                                    Field("planeDistance", &Canvas::planeDistance)});
    // matchWidthOrHeight is a fraction like a fill, so it borrows FillCodec: 0.5 is accepted and
    // 1.2 goes to Fail. The other numbers here name no codec of their own and so state no range in
    // this table.
    RegisterKind<CanvasScaler>("CanvasScaler",
                               {EnumField("uiScaleMode", &CanvasScaler::uiScaleMode,
                                          {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                           {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
                                           {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize}}),
                                Field("scaleFactor", &CanvasScaler::scaleFactor),
                                Field("referenceResolution", &CanvasScaler::referenceResolution),
                                EnumField("screenMatchMode", &CanvasScaler::screenMatchMode,
                                          {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                           {"Expand", ScreenMatchMode::Expand},
                                           {"Shrink", ScreenMatchMode::Shrink}}),
                                Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, FillCodec{}),
                                EnumField("physicalUnit", &CanvasScaler::physicalUnit,
                                          {{"Centimeters", PhysicalUnit::Centimeters},
                                           {"Millimeters", PhysicalUnit::Millimeters},
                                           {"Inches", PhysicalUnit::Inches},
                                           {"Points", PhysicalUnit::Points},
                                           {"Picas", PhysicalUnit::Picas}}),
                                Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI),
                                Field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI),
                                Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)});
    RegisterKind<GraphicRaycaster>(
        "GraphicRaycaster", {Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics)});
    // Image befriends this function alone, so &Image::fillAmount_ has to be formed here and could
    // not move into one of the helpers above. fillOrigin accepts 0..3 because the radial methods
    // number four corners or sides. The codec sees just that one number, not fillMethod, so the
    // range is the same for Horizontal and Vertical, whose constants stop at 1.
    RegisterKind<Image>("Image",
                        WithBase(GraphicFields(), {Field("sprite", &Image::sprite),
                                                   EnumField("type", &Image::type,
                                                             {{"Simple", ImageType::Simple},
                                                              {"Sliced", ImageType::Sliced},
                                                              {"Tiled", ImageType::Tiled},
                                                              {"Filled", ImageType::Filled}}),
                                                   Field("preserveAspect", &Image::preserveAspect),
                                                   EnumField("fillMethod", &Image::fillMethod,
                                                             {{"Horizontal", FillMethod::Horizontal},
                                                              {"Vertical", FillMethod::Vertical},
                                                              {"Radial90", FillMethod::Radial90},
                                                              {"Radial180", FillMethod::Radial180},
                                                              {"Radial360", FillMethod::Radial360}}),
                                                   Field("fillOrigin", &Image::fillOrigin, RangeCodec{0, 3}),
                                                   Field("fillClockwise", &Image::fillClockwise),
                                                   Field("fillAmount", &Image::fillAmount_, FillCodec{})}));
    // The three sizes share one range, each tested by itself: 0, 14 and 100000 lie inside it, -1
    // and 100001 outside. The range is checked on loading; code that assigns these public members
    // directly bypasses it.
    RegisterKind<Text>(
        "Text", WithBase(GraphicFields(),
                         {Field("text", &Text::text), Field("font", &Text::font),
                          Field("fontSize", &Text::fontSize, RangeCodec{0, 100000}),
                          EnumField("fontStyle", &Text::fontStyle,
                                    {{"Normal", FontStyle::Normal},
                                     {"Bold", FontStyle::Bold},
                                     {"Italic", FontStyle::Italic},
                                     {"BoldAndItalic", FontStyle::BoldAndItalic}}),
                          Field("lineSpacing", &Text::lineSpacing), Field("richText", &Text::richText),
                          Field("alignment", &Text::alignment, AnchorNames()),
                          Field("resizeTextForBestFit", &Text::resizeTextForBestFit),
                          Field("resizeTextMinSize", &Text::resizeTextMinSize, RangeCodec{0, 100000}),
                          Field("resizeTextMaxSize", &Text::resizeTextMaxSize, RangeCodec{0, 100000})}));
    // Lists its own color instead of using GraphicFields, so "raycastTarget" is not a field of
    // this kind. Its fontSize names no RangeCodec, unlike the one of Text.
    RegisterKind<Text3D>("Text3D", {Field("text", &Text3D::text), Field("font", &Text3D::font),
                                    Field("fontSize", &Text3D::fontSize), ColorField("color", &Text3D::color),
                                    Field("alignment", &Text3D::alignment, AnchorNames())});
    // The nested Record codecs let one field carry a whole struct: "colors" is a single JSON
    // object with keys such as "pressedColor" and "fadeDuration". Colour members name ColorCodec
    // explicitly, while the plain numbers, sprites and trigger names rely on the default for their
    // type. onClick needs ClickCodec because just its persistent listeners come from data.
    RegisterKind<Button>(
        "Button",
        {Field("onClick", &Button::onClick, ClickCodec{}), Field("interactable", &Button::interactable),
         EnumField("transition", &Button::transition,
                   {{"None", Transition::None},
                    {"ColorTint", Transition::ColorTint},
                    {"SpriteSwap", Transition::SpriteSwap},
                    {"Animation", Transition::Animation}}),
         Field("targetGraphic", &Button::targetGraphic),
         Field("colors", &Button::colors,
               Record<ColorBlock>({Member("normalColor", &ColorBlock::normalColor, ColorCodec{}),
                                   Member("highlightedColor", &ColorBlock::highlightedColor, ColorCodec{}),
                                   Member("pressedColor", &ColorBlock::pressedColor, ColorCodec{}),
                                   Member("selectedColor", &ColorBlock::selectedColor, ColorCodec{}),
                                   Member("disabledColor", &ColorBlock::disabledColor, ColorCodec{}),
                                   Member("colorMultiplier", &ColorBlock::colorMultiplier),
                                   Member("fadeDuration", &ColorBlock::fadeDuration)})),
         Field("spriteState", &Button::spriteState,
               Record<SpriteState>({Member("highlightedSprite", &SpriteState::highlightedSprite),
                                    Member("pressedSprite", &SpriteState::pressedSprite),
                                    Member("selectedSprite", &SpriteState::selectedSprite),
                                    Member("disabledSprite", &SpriteState::disabledSprite)})),
         Field(
             "animationTriggers", &Button::animationTriggers,
             Record<AnimationTriggers>({Member("normalTrigger", &AnimationTriggers::normalTrigger),
                                        Member("highlightedTrigger", &AnimationTriggers::highlightedTrigger),
                                        Member("pressedTrigger", &AnimationTriggers::pressedTrigger),
                                        Member("selectedTrigger", &AnimationTriggers::selectedTrigger),
                                        Member("disabledTrigger", &AnimationTriggers::disabledTrigger)}))});
    // The range keeps a negative drag distance out of authored data; 0 is allowed.
    RegisterKind<EventSystem>("EventSystem", {Field("pixelDragThreshold", &EventSystem::pixelDragThreshold,
                                                    RangeCodec{0, 100000})});
}

}  // namespace eng
