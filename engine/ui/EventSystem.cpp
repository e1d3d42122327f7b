#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/Assets.h"
#include "engine/data/Fields.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Text3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"

namespace eng {
namespace {

int Depth(const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}

// Whether `a` is drawn after (on top of) `b` in hierarchy order: a child after its parent, later
// siblings after earlier ones, the scene kept across loads after the loaded scene.
bool DrawnAfter(const Transform* a, const Transform* b) {
    if (a == b) return false;
    int da = Depth(a), db = Depth(b);
    const Transform* x = a;
    const Transform* y = b;
    while (da > db) {
        x = x->parent();
        --da;
    }
    while (db > da) {
        y = y->parent();
        --db;
    }
    if (x == y) return a != x;  // one is an ancestor of the other: the descendant draws later
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    if (!x->parent()) {
        Scene* sx = x->gameObject().scene();
        Scene* sy = y->gameObject().scene();
        if (sx != sy) {
            Engine& e = Engine::Get();
            return sx == &e.persistentScene() && sy != &e.persistentScene();
        }
    }
    return x->GetSiblingIndex() > y->GetSiblingIndex();
}

// Where a line meets the plane of `m`'s x and y axes, in that plane's coordinates. False when the line
// runs along the plane or the axes are degenerate (a zero scale).
bool IntersectPlane(const glm::mat4& m, glm::vec3 origin, glm::vec3 dir, float& t, glm::vec2& local,
                    glm::vec3& world) {
    const glm::vec3 ax(m[0]), ay(m[1]), p0(m[3]);
    const glm::vec3 n = glm::cross(ax, ay);
    const float denom = glm::dot(dir, n);
    if (!(std::abs(denom) > 1e-12f)) return false;
    t = glm::dot(p0 - origin, n) / denom;
    world = origin + dir * t;
    // Solve world - p0 = u * ax + v * ay without inverting m (its z scale may be 0).
    const glm::vec3 d = world - p0;
    const float xx = glm::dot(ax, ax), xy = glm::dot(ax, ay), yy = glm::dot(ay, ay);
    const float det = xx * yy - xy * xy;
    if (!(std::abs(det) > 1e-20f)) return false;
    const float dx = glm::dot(d, ax), dy = glm::dot(d, ay);
    local = {(dx * yy - dy * xy) / det, (dy * xx - dx * xy) / det};
    return std::isfinite(local.x) && std::isfinite(local.y);
}

UIState* StateOf(Engine* e) {
    return e ? e->FindService<UIState>() : nullptr;
}

template <class T>
void SwapRemove(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// --- data ------------------------------------------------------------------------------------------

// A fill amount: a number in 0..1.
struct FillCodec {
    void Read(const nlohmann::json& j, float& out, LoadContext& ctx) const {
        float v = detail::ReadFloat(j, ctx);
        if (v < 0.0f || v > 1.0f) ctx.Fail("fill amount " + j.dump() + " is outside 0..1");
        out = v;
    }
    void Copy(const float& src, float& dst, const CloneMap&) const { dst = src; }
};

// An integer within [low, high].
struct RangeCodec {
    long long low, high;
    void Read(const nlohmann::json& j, int& out, LoadContext& ctx) const {
        out = static_cast<int>(detail::ReadInteger(j, ctx, low, static_cast<unsigned long long>(high)));
    }
    void Copy(const int& src, int& dst, const CloneMap&) const { dst = src; }
};

// A click event's persistent listeners: [{"target": <object path>, "kind": "Shop", "method": "Buy"}].
struct ClickCodec {
    RecordCodec<PersistentCall> call = Record<PersistentCall>({Member("target", &PersistentCall::target),
                                                               Member("kind", &PersistentCall::kind),
                                                               Member("method", &PersistentCall::method)});
    void Read(const nlohmann::json& j, ClickEvent& out, LoadContext& ctx) const {
        ListOf(call).Read(j, out.persistentCalls, ctx);
    }
    // Runtime listeners belong to the original's code, not to the copy.
    void Copy(const ClickEvent& src, ClickEvent& dst, const CloneMap& map) const {
        ListOf(call).Copy(src.persistentCalls, dst.persistentCalls, map);
    }
};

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

std::vector<FieldInfo> GraphicFields() {
    return {ColorField("color", &Graphic::color), Field("raycastTarget", &Graphic::raycastTarget)};
}

// The kinds register themselves wherever this file is linked in; RegisterUIKinds may run again.

}  // namespace

// ---------------------------------------------------------------------------------------------------
// UIState

UIState::UIState(Engine&) {}

void UIState::Add(Graphic* g) {
    AddOnce(graphics_, g);
}
void UIState::Remove(Graphic* g) {
    SwapRemove(graphics_, g);
}
void UIState::Add(Canvas* c) {
    AddOnce(canvases_, c);
}
void UIState::Remove(Canvas* c) {
    SwapRemove(canvases_, c);
}
void UIState::Add(EventSystem* es) {
    AddOnce(eventSystems_, es);
}

void UIState::Remove(EventSystem* es) {
    // Ordered: the first enabled event system stays current.
    auto it = std::find(eventSystems_.begin(), eventSystems_.end(), es);
    if (it != eventSystems_.end()) eventSystems_.erase(it);
}

// ---------------------------------------------------------------------------------------------------
// EventSystem

EventSystem* EventSystem::current() {
    UIState* ui = StateOf(Engine::Current());
    return ui && !ui->eventSystems().empty() ? ui->eventSystems().front() : nullptr;
}

void EventSystem::OnEnable() {
    Engine& e = Engine::Get();
    e.Service<Input>();  // the Input service delivers to us; make sure it takes part in the frame
    e.Service<UIState>().Add(this);
    candidates_.reserve(16);
}

void EventSystem::OnDisable() {
    Reset();
    if (UIState* ui = StateOf(Engine::Current())) ui->Remove(this);
}

void EventSystem::Reset() {
    pointer_ = PointerEventData{};
    pressed_ = false;
}

bool EventSystem::Above(const Candidate& a, const Candidate& b) const {
    if (a.overlay != b.overlay) return a.overlay;
    if (a.order != b.order) return a.order > b.order;
    if (a.sorting == b.sorting) return DrawnAfter(&a.graphic->transform(), &b.graphic->transform());
    if (!a.overlay && a.distance != b.distance) return a.distance < b.distance;
    return DrawnAfter(&a.sorting->transform(), &b.sorting->transform());
}

bool EventSystem::Raycast(glm::vec2 screen, RaycastResult& out) {
    out = RaycastResult{};
    out.screenPosition = screen;
    Engine& engine = Engine::Get();
    Camera* camera = Camera::main();
    Ray cameraRay;
    if (camera) {
        cameraRay = camera->ScreenPointToRay(screen);
        float len = glm::length(cameraRay.direction);
        if (!(len > 0.0f) || !std::isfinite(len))
            camera = nullptr;
        else
            cameraRay.direction /= len;
    }

    candidates_.clear();
    if (UIState* ui = engine.FindService<UIState>()) {
        for (Graphic* g : ui->graphics()) {
            if (!g->raycastTarget || !g->isActiveAndEnabled() || g->gameObject().IsDestroyRequested())
                continue;
            Canvas* canvas = g->canvas();
            if (!canvas) continue;
            auto* raycaster = canvas->GetComponent<GraphicRaycaster>();
            if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
            RectTransform* rt = g->rectTransform();
            if (!rt) continue;
            const Canvas* root = canvas->rootCanvas();
            const bool world = root->renderMode == RenderMode::WorldSpace;
            if (world && !camera) continue;  // a world-space canvas is seen through the main camera only
            rt->ApplyLayout();
            const glm::vec3 origin = world ? cameraRay.origin : glm::vec3(screen, 0.0f);
            const glm::vec3 dir = world ? cameraRay.direction : glm::vec3(0.0f, 0.0f, 1.0f);
            if (raycaster->ignoreReversedGraphics && glm::dot(g->transform().forward(), dir) < 0.0f) continue;
            float t = 0;
            glm::vec2 local;
            glm::vec3 hitPoint;
            if (!IntersectPlane(g->transform().localToWorldMatrix(), origin, dir, t, local, hitPoint))
                continue;
            if (world && t < 0.0f) continue;
            if (!rt->rect().Contains(local)) continue;
            const Canvas* sorting = canvas->sortingCanvas();
            const bool overlay = root->renderMode == RenderMode::ScreenSpaceOverlay;
            const float distance = world ? t : (overlay ? 0.0f : root->planeDistance);
            candidates_.push_back({g, sorting, sorting->sortingOrder, overlay, distance, hitPoint});
        }
    }
    const Candidate* best = nullptr;
    for (const Candidate& c : candidates_)
        if (!best || Above(c, *best)) best = &c;

    // Colliders lie below overlay canvases; against other canvases the nearer hit wins.
    if (camera && !(best && best->overlay)) {
        if (Physics* physics = engine.FindService<Physics>()) {
            float reach = camera->farClipPlane;
            if (!std::isfinite(reach) || reach <= 0.0f) reach = std::numeric_limits<float>::infinity();
            RaycastHit hit;
            if (physics->Raycast(cameraRay, hit, reach) && hit.collider &&
                (!best || hit.distance < best->distance)) {
                out.gameObject = &hit.collider->gameObject();
                out.worldPosition = hit.point;
                out.distance = hit.distance;
                out.isUI = false;
                return true;
            }
        }
    }
    if (!best) return false;
    out.gameObject = &best->graphic->gameObject();
    out.worldPosition = best->world;
    out.distance = best->distance;
    out.isUI = true;
    return true;
}

void EventSystem::Process(const std::vector<PointerInputEvent>& events) {
    Ref<EventSystem> self(this);
    for (const PointerInputEvent& e : events) {
        // A handler may have disabled or destroyed the event system.
        if (!self || !isActiveAndEnabled()) return;
        switch (e.action) {
            case PointerAction::Down: PointerDown(e.position); break;
            case PointerAction::Move: PointerMove(e.position); break;
            case PointerAction::Up: PointerUp(e.position); break;
        }
    }
}

void EventSystem::PointerDown(glm::vec2 position) {
    PointerEventData& p = pointer_;
    p.position = position;
    p.pressPosition = position;
    p.delta = glm::vec2(0.0f);
    RaycastResult hit;
    Raycast(position, hit);
    p.pointerCurrentRaycast = hit;
    p.pointerPressRaycast = hit;
    p.eligibleForClick = true;
    p.dragging = false;
    // The threshold keeps a shaky tap on a button from dragging; a scene object follows at once.
    p.useDragThreshold = hit.isUI;
    p.pointerDrag.Reset();
    pressed_ = true;

    GameObject* target = hit.gameObject.Get();
    p.rawPointerPress = target;
    GameObject* press = GetEventHandler<IPointerDownHandler>(target);
    if (press) {
        p.pointerPress = press;
        Execute<IPointerDownHandler>(press, p, &IPointerDownHandler::OnPointerDown, "OnPointerDown");
    } else {
        p.pointerPress = GetEventHandler<IPointerClickHandler>(target);
    }
    p.pointerDrag = GetEventHandler<IDragHandler>(hit.gameObject.Get());
}

RaycastResult EventSystem::MovePointerTo(glm::vec2 position) {
    PointerEventData& p = pointer_;
    p.delta = position - p.position;
    p.position = position;
    RaycastResult hit;
    Raycast(position, hit);
    p.pointerCurrentRaycast = hit;
    return hit;
}

void EventSystem::PointerMove(glm::vec2 position) {
    PointerEventData& p = pointer_;
    MovePointerTo(position);
    if (!pressed_) return;
    GameObject* drag = p.pointerDrag.Get();
    if (!drag) return;
    if (!p.dragging) {
        const float threshold = static_cast<float>(std::max(pixelDragThreshold, 0));
        const glm::vec2 moved = position - p.pressPosition;
        if (p.useDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
        p.dragging = true;
        Execute<IBeginDragHandler>(drag, p, &IBeginDragHandler::OnBeginDrag, "OnBeginDrag");
        drag = p.pointerDrag.Get();  // a handler may have cancelled the drag
        if (!drag) return;
    }
    // Dragging something else than what took the press cancels the press.
    if (GameObject* press = p.pointerPress.Get(); press && press != drag) {
        Execute<IPointerUpHandler>(press, p, &IPointerUpHandler::OnPointerUp, "OnPointerUp");
        p.eligibleForClick = false;
        p.pointerPress.Reset();
    }
    if ((drag = p.pointerDrag.Get())) Execute<IDragHandler>(drag, p, &IDragHandler::OnDrag, "OnDrag");
}

void EventSystem::PointerUp(glm::vec2 position) {
    PointerEventData& p = pointer_;
    const RaycastResult hit = MovePointerTo(position);
    if (!pressed_) return;
    pressed_ = false;

    if (GameObject* press = p.pointerPress.Get())
        Execute<IPointerUpHandler>(press, p, &IPointerUpHandler::OnPointerUp, "OnPointerUp");
    GameObject* clickTarget = GetEventHandler<IPointerClickHandler>(hit.gameObject.Get());
    if (GameObject* press = p.pointerPress.Get(); press && press == clickTarget && p.eligibleForClick) {
        ++p.clickCount;
        Execute<IPointerClickHandler>(press, p, &IPointerClickHandler::OnPointerClick, "OnPointerClick");
    }
    if (GameObject* drag = p.pointerDrag.Get(); drag && p.dragging)
        Execute<IEndDragHandler>(drag, p, &IEndDragHandler::OnEndDrag, "OnEndDrag");
    p.pointerPress.Reset();
    p.rawPointerPress.Reset();
    p.pointerDrag.Reset();
    p.dragging = false;
    p.eligibleForClick = false;
}

bool EventSystem::ClickButtonForTests(Button& button) {
    GameObject& go = button.gameObject();
    PointerEventData data;
    if (auto* rt = button.GetComponent<RectTransform>()) data.position = rt->GetScreenRect().center();
    data.pressPosition = data.position;
    data.pointerCurrentRaycast.gameObject = &go;
    data.pointerCurrentRaycast.screenPosition = data.position;
    data.pointerCurrentRaycast.isUI = true;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    data.pointerPress = &go;
    data.rawPointerPress = &go;
    data.eligibleForClick = true;
    data.clickCount = 1;
    const bool takes = button.IsInteractable();
    Execute<IPointerClickHandler>(&go, data, &IPointerClickHandler::OnPointerClick, "OnPointerClick");
    return takes;
}

// ---------------------------------------------------------------------------------------------------
// Data

void RegisterUIKinds() {
    Sprite::RegisterAssetKind();
    Font::RegisterAssetKind();

    RegisterKind<RectTransform>(
        "RectTransform",
        {Field("anchorMin", &RectTransform::anchorMin), Field("anchorMax", &RectTransform::anchorMax),
         Field("pivot", &RectTransform::pivot), Field("anchoredPosition", &RectTransform::anchoredPosition),
         Field("sizeDelta", &RectTransform::sizeDelta)});
    RegisterKind<Canvas>("Canvas", {EnumField("renderMode", &Canvas::renderMode,
                                              {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                               {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                               {"WorldSpace", RenderMode::WorldSpace}}),
                                    Field("sortingOrder", &Canvas::sortingOrder),
                                    Field("overrideSorting", &Canvas::overrideSorting),
                                    Field("planeDistance", &Canvas::planeDistance)});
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
    RegisterKind<Text3D>("Text3D", {Field("text", &Text3D::text), Field("font", &Text3D::font),
                                    Field("fontSize", &Text3D::fontSize), ColorField("color", &Text3D::color),
                                    Field("alignment", &Text3D::alignment, AnchorNames())});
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
    RegisterKind<EventSystem>("EventSystem", {Field("pixelDragThreshold", &EventSystem::pixelDragThreshold,
                                                    RangeCodec{0, 100000})});
}

}  // namespace eng
