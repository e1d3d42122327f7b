/*
 * Drives the popup stack, element binding, button wiring and pointer events against a test engine.
 * SetUp registers object trees under template names; the tests open screens and popups from them
 * through ui(), then read back sorting orders, bound components, the log and the journal. Screen's
 * enums and the EnumNames specialisations supply the names that Bind searches for. Event handlers
 * are plain functions that append to namespace-level vectors, so a test clears its vector before
 * use. Destruction, injected input and animations are checked after Step or StepSeconds has
 * advanced the engine.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Journal.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"
#include "framework/DataManager.h"
#include "framework/Managers.h"
#include "framework/UIManager.h"
#include "framework/UI_EventHandler.h"
#include "tests/support/GameFixture.h"

namespace {

// Each enum value is the index of its name in the matching EnumNames specialisation below, so the
// two lists must keep the same order and length when an element is added.
class Screen : public UI_Scene {
public:
    // Deep sits under an inactive parent in the template, and Missing has no object there at all,
    // which gives one hard success and one certain failure per Bind.
    enum class Images : int { Icon = 0, Deep = 1, Missing = 2 };
    enum class Buttons : int { Ok = 0 };
    // Screen names the root object itself. Icon is also an Images name, so one object is bound
    // under two kinds.
    enum class Objects : int { Screen = 0, Icon = 1 };
    void Init() override { UI_Scene::Init(); }
    void BindAll() {
        Bind<eng::Image, Images>();
        Bind<eng::Button, Buttons>();
        Bind<eng::GameObject, Objects>();
    }
    // Repeats one kind alone, so the second-Bind test can expect exactly one log line.
    void BindImagesAgain() { Bind<eng::Image, Images>(); }
};

class Popup : public UI_Popup {};

}  // namespace

// An explicit specialisation must stand in a namespace that encloses its primary template, so the
// unnamed namespace is closed here and reopened after the three specialisations.
template <>
struct EnumNames<Screen::Images> {
    static constexpr std::array<std::string_view, 3> names{"Icon", "Deep", "Missing"};
};
template <>
struct EnumNames<Screen::Buttons> {
    static constexpr std::array<std::string_view, 1> names{"Ok"};
};
template <>
struct EnumNames<Screen::Objects> {
    static constexpr std::array<std::string_view, 2> names{"Screen", "Icon"};
};

namespace {

class UIManagerTest : public test::GameTest {
protected:
    // The resulting tree is Screen with children Icon (Image), Hidden (inactive), Ok (no Button)
    // and Panel. Hidden holds Level2, which holds Deep (Image); Panel holds the Ok that has the
    // Button. The binding test depends on this shape and on the order of the two Ok objects.
    void SetUp() override {
        AddTemplate("Screen", false, [&](eng::GameObject& root) {
            // A distinctive resolution, so finding 1080 by 1920 on a popup shows it was copied
            // from the scene screen.
            root.AddComponent<eng::CanvasScaler>()->referenceResolution = {1080, 1920};
            root.GetComponent<eng::CanvasScaler>()->matchWidthOrHeight = 1;
            eng::GameObject* icon = engine().CreateTemplate("Icon", &root.transform());
            icon->AddComponent<eng::Image>();
            eng::GameObject* hidden = engine().CreateTemplate("Hidden", &root.transform());
            hidden->SetActive(false);
            eng::GameObject* level2 = engine().CreateTemplate("Level2", &hidden->transform());
            engine().CreateTemplate("Deep", &level2->transform())->AddComponent<eng::Image>();
            // The first "Ok" has no button; the search goes on to the second.
            engine().CreateTemplate("Ok", &root.transform());
            eng::GameObject* panel = engine().CreateTemplate("Panel", &root.transform());
            engine().CreateTemplate("Ok", &panel->transform())->AddComponent<eng::Button>();
        });
        // The popup templates get no builder, so the canvas, scaler and raycaster that tests find
        // on a popup are not set up here.
        AddTemplate("Popup", false);
        AddTemplate("UI_PopupInternet", false);
    }
    UIManager& ui() { return *Managers::UI(); }
    Screen* ShowScreen() { return ui().ShowSceneUI<Screen>("Screen"); }
    // Dereferences the Canvas without a null check, so the object must already have one; for a
    // scene screen the tests call Init first.
    static int Order(UI_Base* b) { return b->GetComponent<eng::Canvas>()->sortingOrder; }
};

// The order counter starts at 10 and each popup takes the current value: a gets 10, b gets 11.
// Closing b hands 11 back, so the next popup reuses it instead of moving on to 12.
TEST_F(UIManagerTest, PopupsStackAtTenElevenAndTheSceneScreenAtZero) {
    Screen* screen = ShowScreen();
    screen->Init();
    Popup* a = ui().ShowPopupUI<Popup>("Popup");
    Popup* b = ui().ShowPopupUI<Popup>("Popup");
    EXPECT_EQ(Order(a), 10);
    EXPECT_EQ(Order(b), 11);
    EXPECT_EQ(Order(screen), 0);
    // Without overrideSorting a nested canvas would follow its parent's order, and the 10 and 11
    // would have no effect.
    EXPECT_TRUE(a->GetComponent<eng::Canvas>()->overrideSorting);
    EXPECT_EQ(a->transform().parent(), &ui().Root()->transform());
    // The popup's scaler copies the scene screen's.
    EXPECT_EQ(a->GetComponent<eng::CanvasScaler>()->referenceResolution, glm::vec2(1080, 1920));
    EXPECT_NE(a->GetComponent<eng::GraphicRaycaster>(), nullptr);

    ui().ClosePopupUI();
    EXPECT_EQ(ui().order(), 11);
    EXPECT_EQ(Order(ui().ShowPopupUI<Popup>("Popup")), 11);
    // A scene screen shown later is still at 0.
    Screen* later = ShowScreen();
    later->Init();
    EXPECT_EQ(Order(later), 0);
}

TEST_F(UIManagerTest, CloseOfAPopupNotOnTopIsRefusedAndCloseAllEmptiesTheStack) {
    ShowScreen();
    Popup* a = ui().ShowPopupUI<Popup>("Popup");
    ui().ShowPopupUI<Popup>("Popup");
    ui().ShowPopupUI<Popup>("Popup");
    // a is the bottom of three popups. The refusal is logged once and leaves the count at 3, so
    // nothing above it is closed on its behalf.
    ui().ClosePopupUI(a);
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "Close Popup Failed!"), 1);
    EXPECT_EQ(ui().popupCount(), 3u);
    // The Ref turns false once its popup is destroyed, which makes the destruction visible after
    // the Step below.
    eng::Ref<Popup> ref(a);
    ui().CloseAllPopupUI();
    EXPECT_EQ(ui().popupCount(), 0u);
    EXPECT_EQ(ui().order(), 10);
    Step();
    EXPECT_FALSE(ref);
    // Empty stack: nothing, and nothing logged.
    log().Clear();
    ui().ClosePopupUI(a);
    ui().ClosePopupUI();
    EXPECT_TRUE(log().Entries().empty());
}

TEST_F(UIManagerTest, DefaultTemplateNameIsTheKindsNameAndAMissingTemplateChangesNothing) {
    ShowScreen();
    UI_PopupInternet* p = ui().ShowPopupUI<UI_PopupInternet>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject().Name(), "UI_PopupInternet");
    // A failed show returns null and takes no order: the count stays 1 and the order stays 11, as
    // the first popup left them.
    EXPECT_EQ(ui().ShowPopupUI<Popup>("Nope"), nullptr);
    EXPECT_EQ(ui().popupCount(), 1u);
    EXPECT_EQ(ui().order(), 11);
}

// No screen is shown first, so there is no root to attach to: the popup stays without a parent but
// still gets order 10.
TEST_F(UIManagerTest, PopupWithoutSceneScreenOrRootStillOpens) {
    Popup* p = ui().ShowPopupUI<Popup>("Popup");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->transform().parent(), nullptr);
    EXPECT_EQ(Order(p), 10);
}

TEST_F(UIManagerTest, BindFindsNestedAndInactiveElementsAndLogsFailuresByName) {
    Screen* screen = ShowScreen();
    screen->BindAll();
    ASSERT_NE(screen->GetImage(Screen::Images::Icon), nullptr);
    EXPECT_EQ(screen->GetImage(Screen::Images::Deep)->gameObject().Name(), "Deep");
    EXPECT_EQ(screen->GetImage(Screen::Images::Missing), nullptr);
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "Failed to bind(Missing)"), 1);
    eng::Button* ok = screen->GetButton(Screen::Buttons::Ok);
    ASSERT_NE(ok, nullptr);
    // The parent's name tells the two Ok objects apart: the one directly under the root would give
    // "Screen".
    EXPECT_EQ(ok->transform().parent()->gameObject().Name(), "Panel");
    // The screen's own object binds itself.
    EXPECT_EQ(screen->GetObject(Screen::Objects::Screen), &screen->gameObject());
    // Never bound kind, and a value outside the enum.
    EXPECT_EQ(screen->GetText(Screen::Images::Icon), nullptr);
    // Images has three names, so 7 is past the end and must give null instead of reading beyond
    // the bound list.
    EXPECT_EQ(screen->GetImage(static_cast<Screen::Images>(7)), nullptr);
    // A second Bind of one kind keeps the first and logs once.
    screen->BindImagesAgain();
    EXPECT_EQ(log().CountContaining("the first binding stays"), 1);
    EXPECT_NE(screen->GetImage(Screen::Images::Icon), nullptr);
}

TEST_F(UIManagerTest, ButtonWiringTwiceLeavesOneListenerWithThePressAnimation) {
    // Registered before the wiring, so that the animator has a controller to receive under this
    // name.
    assets().Add(typeid(eng::AnimatorController), "ButtonAnimation",
                 std::make_shared<eng::AnimatorController>());
    Screen* screen = ShowScreen();
    screen->BindAll();
    eng::Button* ok = screen->GetButton(Screen::Buttons::Ok);
    eng::Journal::Clear();
    int first = 0, second = 0;
    Extension::AddButtonEvent(ok, [&] { ++first; });
    Extension::AddButtonEvent(ok, [&] { ++second; });
    // The second wiring replaced the first listener, so one click leaves first at 0 and second at
    // 1.
    EXPECT_TRUE(eng::EventSystem::ClickButtonForTests(*ok));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ok->transition, eng::Transition::Animation);
    ASSERT_NE(ok->GetComponent<eng::Animator>(), nullptr);
    EXPECT_NE(ok->GetComponent<eng::Animator>()->runtimeAnimatorController, nullptr);
    // One light haptic per wiring, none at the click.
    EXPECT_EQ(eng::Journal::Count("haptics"), 2u);

    // Without the animation: no haptic, transition untouched; and none while the switch is off.
    eng::Button* plain = engine().CreateObject("plain")->AddComponent<eng::Button>();
    Extension::AddButtonEvent(
        plain, [] {}, false);
    EXPECT_EQ(plain->transition, eng::Transition::ColorTint);
    Managers::Data()->SetUseHaptic(false);
    // The switch is off by now, so even an animated wiring adds no entry and the count stays at 2.
    Extension::AddButtonEvent(ok, [] {});
    EXPECT_EQ(eng::Journal::Count("haptics"), 2u);
}

std::vector<std::string> g_events;
// Plain functions have a stable address, so binding the same one twice passes equal values and the
// duplicate can be recognised.
void OnClickData(eng::PointerEventData&) {
    g_events.push_back("handler");
}
void OnClickPlain() {
    g_events.push_back("action");
}

TEST_F(UIManagerTest, EventHandlerRunsTheHandlerThenTheActionAndBindsEachOnce) {
    g_events.clear();
    eng::GameObject* go = engine().CreateObject("go");
    // The action is bound first yet runs last: the order comes from the handler list going before
    // the action list, not from the order of binding.
    UI_Base::BindEvent(go, &OnClickPlain);
    UI_Base::BindEvent(go, &OnClickData);
    UI_Base::BindEvent(go, &OnClickData);
    auto* handler = go->GetComponent<UI_EventHandler>();
    ASSERT_NE(handler, nullptr);
    // OnClickData was bound twice; a count of 1 shows that the repeat was dropped.
    EXPECT_EQ(handler->OnClickHandler.Count(), 1u);
    eng::PointerEventData data;
    handler->OnPointerClick(data);
    EXPECT_EQ(g_events, (std::vector<std::string>{"handler", "action"}));

    // Another kind still adds the handler but binds nothing.
    eng::GameObject* other = engine().CreateObject("other");
    Extension::BindEvent(other, &OnClickData, static_cast<Define::UIEvent>(5));
    auto* added = other->GetComponent<UI_EventHandler>();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->OnClickHandler.Empty());
    EXPECT_TRUE(added->OnDragHandler.Empty());
}

}  // namespace

namespace {

std::vector<std::string> g_pointer;
void Down(eng::PointerEventData&) {
    g_pointer.push_back("down");
}
void Up(eng::PointerEventData&) {
    g_pointer.push_back("up");
}
void Drag(eng::PointerEventData&) {
    g_pointer.push_back("drag");
}
void Click(eng::PointerEventData&) {
    g_pointer.push_back("click");
}

// Follows the whole route from injected input through the event system and the canvas raycaster to
// the handler's lists, where the test above calls the handler directly.
TEST_F(UIManagerTest, PointerEventsFromTheEventSystemReachAnEventHandlersLists) {
    g_pointer.clear();
    eng::Screen::SetSize(540, 960);
    // With a threshold of 0 the 10 pixel move below already counts as a drag.
    engine().CreateObject("EventSystem")->AddComponent<eng::EventSystem>()->pixelDragThreshold = 0;
    eng::GameObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::GraphicRaycaster>();
    eng::GameObject* element = engine().CreateObject("Element", &canvas->transform());
    element->AddComponent<eng::RectTransform>()->SetSizeDelta({200, 200});
    element->AddComponent<eng::Image>();
    auto* handler = element->AddComponent<UI_EventHandler>();
    // Down and up are added straight to their lists; drag goes through BindEvent with its kind
    // named, and click through BindEvent's default kind.
    handler->OnDownHandler.Add(&Down);
    handler->OnUpHandler.Add(&Up);
    UI_Base::BindEvent(element, &Drag, Define::UIEvent::Drag);
    UI_Base::BindEvent(element, &Click);

    // The press is at the middle of the 540 by 960 screen. The move of 10 each way is small
    // against the 200 by 200 element, so the release is still over it and a click follows the
    // drag.
    eng::Input::InjectPointerDown({270, 480});
    Step();
    eng::Input::InjectPointerMove({280, 490});
    Step();
    eng::Input::InjectPointerUp({280, 490});
    Step();
    EXPECT_EQ(g_pointer, (std::vector<std::string>{"down", "drag", "up", "click"}));
}

}  // namespace

namespace {

TEST_F(UIManagerTest, PopupAnimationsRunOnRealTimeAndATransitionBlocksAnother) {
    ShowScreen();
    Popup* popup = ui().ShowPopupUI<Popup>("Popup");
    // Stops scaled time, so the animations below can finish only if they run on real time.
    engine().SetTimeScale(0);
    int opened = 0;
    popup->OpenPop(popup->transform(), [&] { ++opened; });
    // OpenPop sets the scale to zero at once, before a frame has passed, so the popup never
    // flashes at full size.
    EXPECT_EQ(popup->transform().localScale(), glm::vec3(0));
    EXPECT_TRUE(popup->isTransition());
    StepSeconds(0.35);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(popup->isTransition());
    EXPECT_NEAR(popup->transform().localScale().x, 1.0f, 1e-4f);

    // An open asked for while the close runs, without forcing, never starts nor runs its action.
    popup->ClosePop(popup->transform());
    int blocked = 0;
    popup->OpenPop(popup->transform(), [&] { ++blocked; });
    // One wait covers the close and would also have covered the refused open, so blocked staying 0
    // means the open was dropped, not queued.
    StepSeconds(0.35);
    EXPECT_EQ(blocked, 0);
    EXPECT_EQ(ui().popupCount(), 0u);  // the close closed it
}

}  // namespace
