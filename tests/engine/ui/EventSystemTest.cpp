/*
 * Injects pointer input frame by frame and checks which object receives which event, and in what
 * order. The tests build a small scene with the fixture's Make helpers, queue presses, moves and
 * releases on Input, and let Step run the frame that delivers them; Tap does a press and a release
 * at one point within a single frame. Probe components write a line per event into one shared
 * journal, and TakeJournal hands over the lines and empties it, so an expectation covers just what
 * happened since the last take. Comparing whole lists also shows that no other probe was called.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::Canvas;
using eng::GameObject;
using eng::Input;
using eng::PointerEventData;
using eng::Transform;

// Records every pointer event it gets as "<object>.<event>".
class PointerProbe : public eng::Component,
                     public eng::IPointerDownHandler,
                     public eng::IPointerUpHandler,
                     public eng::IPointerClickHandler,
                     public eng::IBeginDragHandler,
                     public eng::IDragHandler,
                     public eng::IEndDragHandler {
public:
    // Not owned; points at the fixture's journal. The handlers use it without a null check, so it
    // has to be set before the first event arrives.
    test::Journal* journal = nullptr;
    bool recordInput = false;  // also record the Input state seen inside the handler

    void OnPointerDown(PointerEventData& d) override { Record("Down", d); }
    void OnPointerUp(PointerEventData& d) override { Record("Up", d); }
    void OnPointerClick(PointerEventData& d) override { Record("Click", d); }
    void OnBeginDrag(PointerEventData& d) override { Record("BeginDrag", d); }
    // Logs the delta too, so a test can check the movement since the previous pointer position as
    // well as the receiver.
    void OnDrag(PointerEventData& d) override {
        journal->Add(fmt::format("{}.Drag({},{})", gameObject().Name(), d.delta.x, d.delta.y));
    }
    void OnEndDrag(PointerEventData& d) override { Record("EndDrag", d); }

private:
    void Record(const char* what, const PointerEventData&) {
        std::string line = gameObject().Name() + "." + what;
        // Adds three fixed places read from Input while the handler runs: D for a button that went
        // down this frame, H for held, U for one that went up, and a dash where the state is not
        // set. A press still held in its first frame reads [DH-].
        if (recordInput)
            line += fmt::format(" [{}{}{}]", Input::GetMouseButtonDown(0) ? "D" : "-",
                                Input::GetMouseButton(0) ? "H" : "-", Input::GetMouseButtonUp(0) ? "U" : "-");
        journal->Add(std::move(line));
    }
};

// Takes drag events only.
class DragProbe : public eng::Component,
                  public eng::IBeginDragHandler,
                  public eng::IDragHandler,
                  public eng::IEndDragHandler {
public:
    test::Journal* journal = nullptr;
    // With no press or click handler here, a probed object can receive a drag while another object
    // holds the press.
    void OnBeginDrag(PointerEventData&) override { journal->Add(gameObject().Name() + ".BeginDrag"); }
    void OnDrag(PointerEventData& d) override {
        journal->Add(fmt::format("{}.Drag({},{})", gameObject().Name(), d.delta.x, d.delta.y));
    }
    void OnEndDrag(PointerEventData&) override { journal->Add(gameObject().Name() + ".EndDrag"); }
};

// Takes clicks only.
class ClickProbe : public eng::Component, public eng::IPointerClickHandler {
public:
    test::Journal* journal = nullptr;
    void OnPointerClick(PointerEventData&) override { journal->Add(gameObject().Name() + ".Click"); }
};

// Fails on a press so that a test can see what happens to the handlers beside it; the exception
// text turns up in the log.
class Thrower : public eng::Component, public eng::IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("handler failed"); }
};

// Starts each test with a 540 x 960 screen and one enabled event system, and holds the journal
// that the probes share.
class EventSystemTest : public test::EngineTest {
protected:
    EventSystemTest() {
        // Fixes the pixel coordinates used throughout the tests; kCenter has to match this size.
        eng::Screen::SetSize(540, 960);
        eventSystem_ = engine().CreateObject("EventSystem")->AddComponent<eng::EventSystem>();
    }

    // A root (or nested) canvas with a raycaster.
    GameObject* MakeCanvas(const char* name, int order, Transform* parent = nullptr, bool raycaster = true) {
        GameObject* go = engine().CreateObject(name, parent);
        // On a nested canvas this order has no effect until overrideSorting is set.
        go->AddComponent<Canvas>()->sortingOrder = order;
        if (raycaster) go->AddComponent<eng::GraphicRaycaster>();
        return go;
    }
    // An image element of `size` whose centre sits `offset` from its parent's centre, with a probe.
    GameObject* MakeElement(const char* name, GameObject* parent, glm::vec2 offset = {0, 0},
                            glm::vec2 size = {100, 100}, bool probe = true) {
        GameObject* go = engine().CreateObject(name, &parent->transform());
        auto* rt = go->AddComponent<eng::RectTransform>();
        // Anchors and pivot keep their centred defaults and no scaler is added, so on a root
        // screen canvas units are pixels: offset {-150, 0} with the default size covers x 70 to
        // 170 on the 540 wide screen.
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(offset);
        go->AddComponent<eng::Image>();
        // Pass probe = false when the test adds its own handlers; a PointerProbe would otherwise
        // take presses, clicks and drags on the same object.
        if (probe) go->AddComponent<PointerProbe>()->journal = &journal_;
        return go;
    }
    // A box collider with a probe, and a main camera looking at it along +Z from 10 units away.
    GameObject* MakeCubeAndCamera() {
        GameObject* cam = engine().CreateObject("Main Camera");
        // The event system finds the camera for collider hits by this tag; a later test removes it
        // to cut colliders off.
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<eng::Camera>();
        GameObject* cube = engine().CreateObject("Cube");
        // The default box is one unit wide and centred on the object, so the ray through the
        // screen centre meets its front face at z = -0.5.
        cube->AddComponent<eng::BoxCollider>();
        cube->AddComponent<PointerProbe>()->journal = &journal_;
        return cube;
    }

    std::vector<std::string> TakeJournal() {
        std::vector<std::string> out = std::move(journal_.lines);
        // A moved-from vector is valid but its contents are unspecified, so the journal is cleared
        // explicitly before the next events are recorded.
        journal_.Clear();
        return out;
    }

    // Half of the screen size set in the constructor. Elements with no offset and the cube both
    // lie under this point.
    static constexpr glm::vec2 kCenter{270, 480};
    eng::EventSystem* eventSystem_ = nullptr;
    test::Journal journal_;
};

using Lines = std::vector<std::string>;

// Three elements overlap at the screen centre, and the table changes only the sorting settings
// between taps, so a change of winner comes from the sort order alone.
TEST_F(EventSystemTest, AHigherCanvasTakesThePointerAndNestedCanvasesSortWithTheirParentUnlessOverriding) {
    GameObject* low = MakeCanvas("Low", 0);
    MakeElement("LowButton", low);
    GameObject* nested = MakeCanvas("Nested", 10, &low->transform());
    MakeElement("NestedButton", nested);
    GameObject* high = MakeCanvas("High", 5);
    // Large enough to cover both 100 x 100 buttons, so it loses the tap only by sorting below
    // them.
    MakeElement("HighCover", high, {0, 0}, {300, 300});

    struct Case {
        bool nestedOverrides;
        int highOrder;
        const char* winner;
    } cases[] = {
        {false, 5, "HighCover"},    // the nested canvas sorts as its parent (0): below 5
        {true, 5, "NestedButton"},  // its own 10 now counts
        {true, 20, "HighCover"},
        {false, -1, "NestedButton"},  // within Low, the nested element is later in the hierarchy
    };
    for (const Case& k : cases) {
        // The canvases are reused from case to case, so the raycast has to pick up the current
        // field values at each tap.
        nested->GetComponent<Canvas>()->overrideSorting = k.nestedOverrides;
        high->GetComponent<Canvas>()->sortingOrder = k.highOrder;
        Tap(kCenter);
        std::string w = k.winner;
        // One element takes the whole sequence; the ones beneath it get nothing, not even the
        // press.
        EXPECT_EQ(TakeJournal(), (Lines{w + ".Down", w + ".Up", w + ".Click"}))
            << "override=" << k.nestedOverrides << " high=" << k.highOrder;
    }
    // Roots follow the hierarchy: Nested reports the canvas above it, and High, with none above,
    // reports itself.
    EXPECT_EQ(nested->GetComponent<Canvas>()->rootCanvas(), low->GetComponent<Canvas>());
    EXPECT_EQ(high->GetComponent<Canvas>()->rootCanvas(), high->GetComponent<Canvas>());
}

// Cover lies exactly over Target on a higher canvas. Each case changes one thing about Cover or
// its canvas, and Target receives the tap only if Cover no longer stops it. Transparency alone
// does not open the way; raycastTarget does.
TEST_F(EventSystemTest, WhatBlocksThePointerAndWhatLetsItThrough) {
    GameObject* back = MakeCanvas("Back", 0);
    MakeElement("Target", back);
    GameObject* front = MakeCanvas("Front", 1);
    GameObject* cover = MakeElement("Cover", front);
    auto* image = cover->GetComponent<eng::Image>();
    auto* raycaster = front->GetComponent<eng::GraphicRaycaster>();

    struct Case {
        const char* what;
        std::function<void()> set;
        const char* winner;
    } cases[] = {
        {"plain cover", [] {}, "Cover"},
        {"fully transparent raycast target", [&] { image->color.a = 0; }, "Cover"},
        {"raycast target off", [&] { image->raycastTarget = false; }, "Target"},
        {"image disabled", [&] { image->SetEnabled(false); }, "Target"},
        {"cover object inactive", [&] { cover->SetActive(false); }, "Target"},
        {"front canvas inactive", [&] { front->SetActive(false); }, "Target"},
        {"front raycaster disabled", [&] { raycaster->SetEnabled(false); }, "Target"},
        {"cover turned away",
         [&] {
             // A half turn about Y keeps the same outline on screen but shows the back of the
             // image, and the raycaster passes over graphics that face away.
             cover->transform().SetLocalEulerAngles({0, 180, 0});
         },
         "Target"},
        {"cover moved aside",
         [&] {
             // Moved 200 to the right, the cover spans x 420 to 520 and no longer contains the tap
             // at 270.
             cover->GetComponent<eng::RectTransform>()->SetAnchoredPosition({200, 0});
         },
         "Target"},
    };
    for (const Case& k : cases) {
        // Puts back whatever the cases change, since they share one scene. A new case that touches
        // another property needs its own line here, or it leaks into the cases after it.
        image->color.a = 1;
        image->raycastTarget = true;
        image->SetEnabled(true);
        cover->SetActive(true);
        front->SetActive(true);
        raycaster->SetEnabled(true);
        cover->transform().SetLocalEulerAngles({0, 0, 0});
        cover->GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, 0});
        k.set();
        Tap(kCenter);
        std::string w = k.winner;
        EXPECT_EQ(TakeJournal(), (Lines{w + ".Down", w + ".Up", w + ".Click"})) << k.what;
    }
}

// A tap shorter than a frame must still give a complete click. Both button edges are then set in
// the same frame while held is already false, and the three handlers see that same state.
TEST_F(EventSystemTest, PressAndReleaseInOneFrameDeliverDownUpClickWithTheFrameStateSet) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    MakeElement("Button", canvas)->GetComponent<PointerProbe>()->recordInput = true;
    Tap(kCenter);
    // Input state is final for the frame before any handler runs.
    EXPECT_EQ(TakeJournal(), (Lines{"Button.Down [D-U]", "Button.Up [D-U]", "Button.Click [D-U]"}));

    // The same click spread over several frames: the press frame shows the down edge with held,
    // the idle frames deliver nothing, and the release frame shows the up edge with held already
    // gone.
    Input::InjectPointerDown(kCenter);
    Step();
    EXPECT_EQ(TakeJournal(), (Lines{"Button.Down [DH-]"}));
    Step(3);
    EXPECT_TRUE(journal_.lines.empty()) << "nothing while held still";
    Input::InjectPointerUp(kCenter);
    Step();
    EXPECT_EQ(TakeJournal(), (Lines{"Button.Up [--U]", "Button.Click [--U]"}));
}

// A click needs the press and the release to lead to the same click handler, looked up from the
// hit object towards its parents. The hit objects themselves may differ, as with A and its child.
TEST_F(EventSystemTest, ClickOnlyWhenReleasedOverTheSameTarget) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* a = MakeElement("A", canvas, {-150, 0});
    MakeElement("B", canvas, {150, 0});
    // A child of A without handlers of its own: A is its nearest handler.
    GameObject* child = engine().CreateObject("AChild", &a->transform());
    // Covers only the 20 x 20 middle of A, so points 30 or 40 units off A's centre hit A itself.
    child->AddComponent<eng::RectTransform>()->SetSizeDelta({20, 20});
    child->AddComponent<eng::Image>();
    // The longest move below is 330 px, from x 90 to x 420.
    eventSystem_->pixelDragThreshold = 1000;  // keep drag out of this test

    // A spans x 70 to 170 and B 370 to 470, which leaves the screen centre at 270 over neither.
    const glm::vec2 overA = kCenter + glm::vec2(-150, 0), overB = kCenter + glm::vec2(150, 0);
    struct Case {
        glm::vec2 release;
        Lines expected;
    } cases[] = {
        {overB, {"A.Down", "A.Up"}},
        {kCenter, {"A.Down", "A.Up"}},  // released over nothing
        {overA + glm::vec2(40, 40), {"A.Down", "A.Up", "A.Click"}},
        {overA, {"A.Down", "A.Up", "A.Click"}},  // over the child: its nearest click handler is A
    };
    for (const Case& k : cases) {
        // Lands on A beside the child, at x 90 while the child covers 110 to 130.
        Input::InjectPointerDown(overA + glm::vec2(-30, 0));
        Step();
        Input::InjectPointerMove(k.release);
        Input::InjectPointerUp(k.release);
        Step();
        EXPECT_EQ(TakeJournal(), k.expected) << k.release.x << "," << k.release.y;
    }

    // A press on the child without handlers goes to A as well.
    Tap(overA);
    EXPECT_EQ(TakeJournal(), (Lines{"A.Down", "A.Up", "A.Click"}));
    // The raycast result keeps the object actually hit, the child, although the events went to A.
    EXPECT_EQ(eventSystem_->pointer().pointerCurrentRaycast.gameObject.Get(), child);
}

// Checks when a drag starts, which delta it reports and who receives it once the pointer has left
// the pressed object.
TEST_F(EventSystemTest, DragGoesToThePressedObjectPastTheThreshold) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    MakeElement("Held", canvas, {-150, 0});
    MakeElement("Other", canvas, {150, 0});
    const glm::vec2 start = kCenter + glm::vec2(-150, 0);
    // The distances below are chosen around a threshold of 10, so a changed default should stop
    // the test here.
    ASSERT_EQ(eventSystem_->pixelDragThreshold, 10);

    Input::InjectPointerDown(start);
    Step();
    Input::InjectPointerMove(start + glm::vec2(3, 4));  // 5 px: below the threshold
    Step();
    EXPECT_EQ(TakeJournal(), (Lines{"Held.Down"}));
    // Distance counts from the press point: (12, 4) is about 12.6 px, past 10. The delta counts
    // from the previous position (3, 4), so the first drag reports (9, 0). BeginDrag and the first
    // Drag arrive in the same frame.
    Input::InjectPointerMove(start + glm::vec2(12, 4));
    Step();
    EXPECT_EQ(TakeJournal(), (Lines{"Held.BeginDrag", "Held.Drag(9,0)"}));
    Step(2);
    EXPECT_TRUE(journal_.lines.empty()) << "no drag without a move";
    // Over the other element: still the held one.
    Input::InjectPointerMove(kCenter + glm::vec2(150, 0));
    Step();
    Input::InjectPointerUp(kCenter + glm::vec2(150, 0));
    Step();
    // From (132, 484) to (420, 480) is (288, -4). The release is over Other, so Held gets its Up
    // and EndDrag but no Click, and Other gets nothing.
    EXPECT_EQ(TakeJournal(), (Lines{"Held.Drag(288,-4)", "Held.Up", "Held.EndDrag"}));

    // A threshold of 0 begins at the first move; a release in place after a drag still clicks.
    eventSystem_->pixelDragThreshold = 0;
    // Queues three inputs for one frame; they are handled in the order injected, so the move
    // already finds the press. Click falls between Up and EndDrag.
    Input::InjectPointerDown(start);
    Input::InjectPointerMove(start + glm::vec2(1, 0));
    Input::InjectPointerUp(start + glm::vec2(1, 0));
    Step();
    EXPECT_EQ(TakeJournal(), (Lines{"Held.Down", "Held.BeginDrag", "Held.Drag(1,0)", "Held.Up", "Held.Click",
                                    "Held.EndDrag"}));
}

// Press and drag handlers are looked up separately. Here the click belongs to Item and the drag to
// its parent List, and once the drag begins on that other object the pending click is dropped.
TEST_F(EventSystemTest, DragOnAnotherObjectThanThePressCancelsTheClick) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    // A list that drags, holding an item that only clicks.
    GameObject* list = MakeElement("List", canvas, {0, 0}, {400, 400}, false);
    list->AddComponent<DragProbe>()->journal = &journal_;
    GameObject* item = MakeElement("Item", list, {0, 0}, {100, 100}, false);
    item->AddComponent<ClickProbe>()->journal = &journal_;

    // Shows that Item does click when nothing is dragged, so its silence later is down to the
    // drag.
    Tap(kCenter);
    EXPECT_EQ(TakeJournal(), (Lines{"Item.Click"}));

    Input::InjectPointerDown(kCenter);
    Step();
    // 50 px is past the default threshold of 10. Item has no drag handler, so the search goes up
    // to List.
    Input::InjectPointerMove(kCenter + glm::vec2(0, 50));
    Step();
    EXPECT_EQ(TakeJournal(), (Lines{"List.BeginDrag", "List.Drag(0,50)"})) << "the drag goes to the list";
    // Returns to the press point before releasing, so the position alone would allow a click.
    Input::InjectPointerMove(kCenter);
    Input::InjectPointerUp(kCenter);
    Step();
    EXPECT_EQ(TakeJournal(), (Lines{"List.Drag(0,-50)", "List.EndDrag"}))
        << "released over the item: no click";
}

TEST_F(EventSystemTest, NoEventsWithoutAnEnabledEventSystemOnAnActiveObject) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    MakeElement("Button", canvas);

    struct Case {
        const char* what;
        std::function<void()> set;
        bool delivers;
    } cases[] = {
        {"enabled", [&] {}, true},
        {"disabled", [&] { eventSystem_->SetEnabled(false); }, false},
        {"object inactive", [&] { eventSystem_->gameObject().SetActive(false); }, false},
    };
    for (const Case& k : cases) {
        // Undoes the previous case first; otherwise a disabled component would still be disabled
        // in the next case.
        eventSystem_->SetEnabled(true);
        eventSystem_->gameObject().SetActive(true);
        k.set();
        EXPECT_EQ(eng::EventSystem::current(), k.delivers ? eventSystem_ : nullptr) << k.what;
        Tap(kCenter);
        // A delivered tap is three lines: Down, Up and Click.
        EXPECT_EQ(TakeJournal().size(), k.delivers ? 3u : 0u) << k.what;
    }

    // Destroyed: gone for good; a second event system takes over once enabled.
    engine().Destroy(&eventSystem_->gameObject());
    // Runs a frame after the destroy request; eventSystem_ must not be used from here on.
    Step();
    Tap(kCenter);
    EXPECT_TRUE(TakeJournal().empty());
    engine().CreateObject("EventSystem2")->AddComponent<eng::EventSystem>();
    Tap(kCenter);
    EXPECT_EQ(TakeJournal().size(), 3u);
}

TEST_F(EventSystemTest, DisablingTheEventSystemMidPressDropsThePress) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    MakeElement("Button", canvas);
    Input::InjectPointerDown(kCenter);
    Step();
    // Both calls fall between two frames, so no frame runs while the system is disabled. Disabling
    // must itself forget the pressed object, or the release would find it and click.
    eventSystem_->SetEnabled(false);
    eventSystem_->SetEnabled(true);
    Input::InjectPointerUp(kCenter);
    Step();
    EXPECT_EQ(TakeJournal(), (Lines{"Button.Down"})) << "a release without a press it saw clicks nothing";
}

// Follows one pointer through the choices in order: collider hit, UI over a collider, nothing hit,
// a drag off the collider, and no main camera.
TEST_F(EventSystemTest, CollidersAreHitThroughTheMainCameraWhenNoUIElementIs) {
    GameObject* cube = MakeCubeAndCamera();
    GameObject* canvas = MakeCanvas("Canvas", 0);
    // Centred at y 780, so it covers y 730 to 830 and leaves the cube at the centre free.
    GameObject* panel = MakeElement("Panel", canvas, {0, 300});  // away from the cube on screen

    Tap(kCenter);
    EXPECT_EQ(TakeJournal(), (Lines{"Cube.Down", "Cube.Up", "Cube.Click"}));
    const eng::RaycastResult& hit = eventSystem_->pointer().pointerCurrentRaycast;
    EXPECT_EQ(hit.gameObject.Get(), cube);
    EXPECT_FALSE(hit.isUI);
    EXPECT_NEAR(hit.worldPosition.z, -0.5f, 1e-3f) << "the front face of the unit box";
    // 10 units to the box centre less half a box; the tolerance accepts 9.1 to 9.9.
    EXPECT_NEAR(hit.distance, 9.5f, 0.4f);
    // Answers for UI elements only: false over the cube, true over the panel below.
    EXPECT_FALSE(eventSystem_->IsPointerOverGameObject());

    // An overlay element over the cube takes the pointer.
    panel->GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, 0});
    Tap(kCenter);
    EXPECT_EQ(TakeJournal(), (Lines{"Panel.Down", "Panel.Up", "Panel.Click"}));
    EXPECT_TRUE(eventSystem_->IsPointerOverGameObject());

    // Nothing under the pointer at all.
    panel->SetActive(false);
    Tap({10, 10});
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(eventSystem_->pointer().pointerCurrentRaycast.isValid());

    // Dragging a scene object: the drag stays with it off its collider.
    Input::InjectPointerDown(kCenter);
    // At 9.5 units the cube's front face is about 87 px wide on screen, so 200 px to the side is
    // well off it. The release therefore gives Up and EndDrag without Click.
    Input::InjectPointerMove(kCenter + glm::vec2(200, 0));
    Input::InjectPointerUp(kCenter + glm::vec2(200, 0));
    Step();
    EXPECT_EQ(TakeJournal(),
              (Lines{"Cube.Down", "Cube.BeginDrag", "Cube.Drag(200,0)", "Cube.Up", "Cube.EndDrag"}));

    // Without a main camera colliders are out of reach.
    engine().Find("Main Camera")->SetTag("Untagged");
    // The camera object is still there; only the tag by which it is found has gone.
    Tap(kCenter);
    EXPECT_TRUE(TakeJournal().empty());
}

// A board object under the screen: a press on its collider drags from the first move (the threshold
// is for UI), and a full-screen group over it that is not a raycast target lets its touches through
// while the group's own buttons still take theirs.
TEST_F(EventSystemTest, ABoardColliderDragsAtOnceThroughAGroupThatIsNoRaycastTarget) {
    MakeCubeAndCamera();
    // With 10 in force for UI, a drag after one pixel can only come from the collider's own rule.
    ASSERT_EQ(eventSystem_->pixelDragThreshold, 10);
    GameObject* canvas = MakeCanvas("Screen", 0);
    // Fills the whole screen and has no probe, so any touch it stops leaves the journal empty.
    GameObject* group = MakeElement("Group", canvas, {0, 0}, {540, 960}, false);
    group->GetComponent<eng::Image>()->color = eng::colors::clear;
    MakeElement("Button", group, {0, -400});

    // Press, move and release each get their own frame, so a drag has a frame in which to begin
    // before the release.
    auto drag1px = [&](glm::vec2 at) {
        Input::InjectPointerDown(at);
        Step();
        Input::InjectPointerMove(at + glm::vec2(1, 0));
        Step();
        Input::InjectPointerUp(at + glm::vec2(1, 0));
        Step();
        return TakeJournal();
    };
    // The clear colour does not matter: as long as raycastTarget is on, the group stops the touch
    // even though nothing on it handles events.
    EXPECT_EQ(drag1px(kCenter), (Lines{})) << "a transparent raycast target covers the board";
    group->GetComponent<eng::Image>()->raycastTarget = false;
    // The press and the drag belong to the same object and the release is still on it, so the
    // click survives the drag.
    EXPECT_EQ(drag1px(kCenter), (Lines{"Cube.Down", "Cube.BeginDrag", "Cube.Drag(1,0)", "Cube.Up",
                                       "Cube.Click", "Cube.EndDrag"}));
    // Turning off raycastTarget on the group does not reach its children; the button, centred at y
    // 80, still takes the press.
    EXPECT_EQ(drag1px(kCenter + glm::vec2(0, -400)), (Lines{"Button.Down", "Button.Up", "Button.Click"}))
        << "a UI press keeps the threshold: one pixel does not drag";
}

TEST_F(EventSystemTest, AWorldSpaceCanvasIsHitThroughTheCameraAndNearerThanACollider) {
    GameObject* cube = MakeCubeAndCamera();
    GameObject* world = MakeCanvas("WorldCanvas", 0);
    world->GetComponent<Canvas>()->renderMode = eng::RenderMode::WorldSpace;
    // The canvas brought this RectTransform with it. In world space its size is in world units,
    // not pixels.
    auto* rt = world->GetComponent<eng::RectTransform>();
    rt->SetSizeDelta({2, 2});
    // 8 units from the camera at z = -10, against 9.5 to the cube's front face.
    world->transform().SetPosition({0, 0, -2});  // in front of the cube
    GameObject* label = engine().CreateObject("Label", &world->transform());
    label->AddComponent<eng::RectTransform>()->SetSizeDelta({1, 1});
    label->AddComponent<eng::Image>();
    label->AddComponent<PointerProbe>()->journal = &journal_;

    Tap(kCenter);
    EXPECT_EQ(TakeJournal(), (Lines{"Label.Down", "Label.Up", "Label.Click"}));
    EXPECT_NEAR(eventSystem_->pointer().pointerCurrentRaycast.worldPosition.z, -2.0f, 1e-4f);
    // On screen: 8 units from the camera with a 60 degree view, 1 unit is 480 / (8 tan 30) pixels.
    const float unit = 480.0f / (8.0f * std::tan(glm::radians(30.0f)));
    eng::Rect onScreen = label->GetComponent<eng::RectTransform>()->GetScreenRect();
    EXPECT_NEAR(onScreen.width, unit, 0.01f);
    EXPECT_NEAR(onScreen.height, unit, 0.01f);
    EXPECT_NEAR(onScreen.center().x, 270, 0.01f);
    EXPECT_NEAR(onScreen.center().y, 480, 0.01f);

    // Now 13 units away, beyond the cube at 9.5. Distance decides between a world-space canvas and
    // a collider, so the cube wins.
    world->transform().SetPosition({0, 0, 3});  // behind the cube now
    Tap(kCenter);
    EXPECT_EQ(TakeJournal(), (Lines{"Cube.Down", "Cube.Up", "Cube.Click"}));
    (void)cube;
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* button = MakeElement("Button", canvas);
    // Sits between the probe added by MakeElement and the one added next, so a probe runs on each
    // side of the exception.
    button->AddComponent<Thrower>();
    button->AddComponent<PointerProbe>()->journal = &journal_;
    Tap(kCenter);
    EXPECT_EQ(TakeJournal(),
              (Lines{"Button.Down", "Button.Down", "Button.Up", "Button.Up", "Button.Click", "Button.Click"}))
        << "both probes, in component order, around the thrower";
    // The log line names the handler method and carries the exception's text; one press gives one
    // line.
    EXPECT_EQ(log().Count(eng::LogChannel::Exception, "OnPointerDown: handler failed"), 1);
}

TEST_F(EventSystemTest, ButtonClicksWhileInteractableAndEnabled) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    // Without a probe, since Button receives the pointer events itself.
    GameObject* go = MakeElement("Buy", canvas, {0, 0}, {100, 100}, false);
    auto* button = go->AddComponent<eng::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    Tap(kCenter);
    EXPECT_EQ(clicks, 1);
    // Clicks the button directly, with no pointer or raycast, and returns whether the click went
    // through.
    EXPECT_TRUE(eng::EventSystem::ClickButtonForTests(*button));
    EXPECT_EQ(clicks, 2);

    struct Case {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"not interactable", [&] { button->interactable = false; }},
        {"disabled", [&] { button->SetEnabled(false); }},
        {"object inactive", [&] { go->SetActive(false); }},
    };
    for (const Case& k : cases) {
        // Restores the three switches, so each case blocks the button in just one way.
        button->interactable = true;
        button->SetEnabled(true);
        go->SetActive(true);
        k.set();
        Tap(kCenter);
        EXPECT_FALSE(eng::EventSystem::ClickButtonForTests(*button)) << k.what;
        // The count stays at 2 after both the tap and the direct click.
        EXPECT_EQ(clicks, 2) << k.what;
    }
}

}  // namespace
