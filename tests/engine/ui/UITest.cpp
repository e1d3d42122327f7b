/*
 * Checks layout, canvases, images, assets, buttons and scene loading, mostly by calling the
 * components directly instead of sending pointer input. Layout tests set anchors, sizes and
 * offsets and compare GetScreenRect with pixels worked out by hand for a given screen size. Button
 * tests click through ClickButtonForTests or call the press handlers, and read the order of calls
 * from the journal. Asset and data tests use files from a fixture directory or JSON text and check
 * the objects built as well as the exact errors. The fixture registers the UI kinds and the Shop
 * methods first, because loading and persistent calls look them up by name.
 */
#include <cmath>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/data/Data.h"
#include "engine/platform/Screen.h"
#include "engine/render/Text3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"
#include "engine/ui/UIKinds.h"
#include "engine/world/Methods.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::Canvas;
using eng::CanvasScaler;
using eng::GameObject;
using eng::Rect;
using eng::RectTransform;
namespace fs = std::filesystem;

// The asset root for sprites and fonts; one test also reads a PNG from here byte by byte. The base
// directory comes from a macro set by the build.
const fs::path kFixtures = fs::path(MS_TEST_FIXTURES_DIR) / "ui";

// A component with a method that data can name.
class Shop : public eng::Component {
public:
    // May stay null, since a Shop built from scene data exists before a test can hand it a
    // journal; calls are then silently ignored.
    test::Journal* journal = nullptr;
    void Buy() {
        if (journal) journal->Add(gameObject().Name() + ".Buy");
    }
    // Takes one int, the counterpart to Buy without arguments, so both kinds of argument mismatch
    // can be tested.
    void BuyMany(int32_t count) {
        if (journal) journal->Add(gameObject().Name() + ".BuyMany " + std::to_string(count));
    }
};

::testing::AssertionResult SameRect(const Rect& a, const Rect& b, float eps = 1e-3f) {
    // Compares the four numbers one by one with an absolute tolerance. A NaN makes its comparison
    // false, so a broken rect fails and does not slip through.
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.width - b.width) <= eps &&
        std::abs(a.height - b.height) <= eps)
        return ::testing::AssertionSuccess();
    // Prints both rects, which a plain boolean check would leave out of the failure message.
    return ::testing::AssertionFailure() << fmt::format("({}, {}, {} x {}) vs ({}, {}, {} x {})", a.x, a.y,
                                                        a.width, a.height, b.x, b.y, b.width, b.height);
}

// Gives each test a 540 x 960 screen, the registered kinds and methods, and an asset root.
class UITest : public test::EngineTest {
protected:
    UITest() {
        eng::Screen::SetSize(540, 960);
        eng::RegisterUIKinds();
        // Binds the two strings to the member function. Persistent calls carry only these names,
        // so an unregistered method is found out at the click.
        eng::RegisterMethod<Shop>("Shop", "Buy", &Shop::Buy);
        eng::RegisterMethod<Shop>("Shop", "BuyMany", &Shop::BuyMany);
        // Names passed to Load are looked up below this directory, without a file extension.
        engine().Service<eng::Assets>().SetRoot(kFixtures);
    }
    // The screen size is static and outlives the fixture. One test changes it, so it is put back
    // for whatever runs next in the process.
    ~UITest() override { eng::Screen::SetSize(540, 960); }

    // Anchors, pivot and size keep their defaults; the default anchor and pivot are centred on the
    // parent.
    RectTransform* Element(const char* name, GameObject* parent) {
        GameObject* go = engine().CreateObject(name, &parent->transform());
        return go->AddComponent<RectTransform>();
    }
    test::Journal journal_;
};

// Checks the scale factor for each scale mode. The screen size is passed as an argument, so the
// table needs no change to the real screen until the last check.
TEST_F(UITest, ScalerFactorTable) {
    GameObject* go = engine().CreateObject("Canvas");
    go->AddComponent<Canvas>();
    auto* s = go->AddComponent<CanvasScaler>();
    EXPECT_EQ(s->referenceResolution, glm::vec2(800, 600)) << "default reference";
    EXPECT_FLOAT_EQ(s->ComputeScaleFactor({540, 960}), 1.0f) << "constant pixel size by default";
    s->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;

    struct Case {
        // The match value weights the two ratios as powers: width^(1 - m) * height^m. For 0.675
        // and 1.6, m = 0.5 gives sqrt(1.08), about 1.039, and m = 0.25 about 0.837. When both
        // ratios are 2, the match value makes no difference.
        glm::vec2 screen;
        float match;
        float expected;
    } cases[] = {
        // 540 x 960 against 800 x 600: width ratio 0.675, height ratio 1.6.
        {{540, 960}, 0.0f, 0.675f},
        {{540, 960}, 1.0f, 1.6f},
        {{540, 960}, 0.5f, std::sqrt(0.675f * 1.6f)},  // the geometric mean of the two
        {{540, 960}, 0.25f, std::pow(0.675f, 0.75f) * std::pow(1.6f, 0.25f)},
        {{1600, 1200}, 0.0f, 2.0f},
        {{1600, 1200}, 0.5f, 2.0f},
        {{1600, 1200}, 1.0f, 2.0f},
        {{400, 600}, 0.0f, 0.5f},
        {{400, 600}, 0.5f, std::sqrt(0.5f)},
        {{400, 600}, 1.0f, 1.0f},
        {{540, 960}, 7.0f, 1.6f},     // match clamped to 1
        {{540, 960}, -2.0f, 0.675f},  // and to 0
    };
    for (const Case& k : cases) {
        s->matchWidthOrHeight = k.match;
        EXPECT_NEAR(s->ComputeScaleFactor(k.screen), k.expected, 1e-5f)
            << k.screen.x << "x" << k.screen.y << " m=" << k.match;
    }

    // Expand takes the smaller of the two ratios, 0.675, so the whole reference area fits on the
    // screen.
    s->screenMatchMode = eng::ScreenMatchMode::Expand;
    EXPECT_NEAR(s->ComputeScaleFactor({540, 960}), 0.675f, 1e-6f);
    // Shrink takes the larger one, 1.6.
    s->screenMatchMode = eng::ScreenMatchMode::Shrink;
    EXPECT_NEAR(s->ComputeScaleFactor({540, 960}), 1.6f, 1e-6f);
    // A reference width of 0 would make the width ratio a division by zero.
    s->referenceResolution = {0, 600};
    EXPECT_FLOAT_EQ(s->ComputeScaleFactor({540, 960}), 1.0f) << "an unusable reference falls back to 1";

    s->uiScaleMode = eng::ScaleMode::ConstantPhysicalSize;
    EXPECT_NEAR(s->ComputeScaleFactor({540, 960}), 96.0f / 72.0f, 1e-5f) << "96 dpi in points";
    s->uiScaleMode = eng::ScaleMode::ConstantPixelSize;
    // A factor of 0 or below would collapse or mirror the layout, and NaN would spread through the
    // rects, so each gives 1.
    for (float bad : {0.0f, -3.0f, NAN}) {
        s->scaleFactor = bad;
        EXPECT_FLOAT_EQ(s->ComputeScaleFactor({540, 960}), 1.0f) << bad;
    }

    // The canvas reads the current screen through its scaler.
    s->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    s->referenceResolution = {1080, 1920};
    s->screenMatchMode = eng::ScreenMatchMode::MatchWidthOrHeight;
    s->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(go->GetComponent<Canvas>()->scaleFactor(), 0.5f);
}

// Follows anchors, pivot and offset through a parent chain and the scale factor into pixels, then
// repeats it at other screen sizes.
TEST_F(UITest, ScreenRectsComeFromTheParentRectsAndTheScaleFactor) {
    GameObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};  // 540 x 960 is half of it

    // Top-right corner badge, 200 x 100 reference units, 20 in from the corner.
    RectTransform* badge = Element("Badge", canvas);
    // With both anchors and the pivot at the top-right corner, the offset moves the badge's own
    // corner: its right edge is at 1080 - 20 = 1060 and its top at 1900 in reference units.
    badge->SetAnchors({1, 1}, {1, 1});
    badge->SetPivot({1, 1});
    badge->SetSizeDelta({200, 100});
    badge->SetAnchoredPosition({-20, -20});
    // Inset 10 on every side of the badge.
    RectTransform* inner = Element("Inner", &badge->gameObject());
    // With stretched anchors sizeDelta is added to the parent's size: 200 - 20 = 180 and 100 - 20
    // = 80 units, or 90 x 40 px at half scale.
    inner->SetAnchors({0, 0}, {1, 1});
    inner->SetSizeDelta({-20, -20});
    // A bar across the bottom, 50 high, 10 up.
    RectTransform* bar = Element("Bar", canvas);
    // Stretched across the width but fixed in height, so the size delta of {0, 50} means full
    // width and 50 high.
    bar->SetAnchors({0, 0}, {1, 0});
    bar->SetPivot({0.5f, 0});
    bar->SetSizeDelta({0, 50});
    bar->SetAnchoredPosition({0, 10});

    EXPECT_TRUE(SameRect(canvas->GetComponent<RectTransform>()->GetScreenRect(), {0, 0, 540, 960}));
    // The badge covers 860 to 1060 by 1800 to 1900 units; halving that gives (430, 900) and 100 x
    // 50.
    EXPECT_TRUE(SameRect(badge->GetScreenRect(), {430, 900, 100, 50}));
    EXPECT_TRUE(SameRect(inner->GetScreenRect(), {435, 905, 90, 40}));
    EXPECT_TRUE(SameRect(bar->GetScreenRect(), {0, 5, 540, 25}));
    // The Transform mirrors the layout: on a screen-space canvas world x/y are pixels of the pivot.
    EXPECT_NEAR(badge->transform().position().x, 530, 1e-3);
    EXPECT_NEAR(badge->transform().position().y, 950, 1e-3);
    // Local position counts from the canvas centre, not from its corner: (520, 940).
    EXPECT_EQ(glm::vec2(badge->transform().localPosition()), glm::vec2(1080 / 2 - 20, 1920 / 2 - 20))
        << "local units are reference units";

    struct Case {
        // The last row has scale 270 / 1080 = 0.25, so the badge's left edge of 860 becomes 215
        // and the bar's 10 unit offset 2.5.
        int w, h;
        Rect badge, bar;
    } cases[] = {
        {1080, 1920, {860, 1800, 200, 100}, {0, 10, 1080, 50}},
        {1080, 1080, {860, 960, 200, 100}, {0, 10, 1080, 50}},  // width matched: scale 1, canvas 1080 high
        {270, 480, {215, 450, 50, 25}, {0, 2.5f, 270, 12.5f}},
    };
    for (const Case& k : cases) {
        // No layout pass is requested after the resize; GetScreenRect has to work from the new
        // size by itself.
        eng::Screen::SetSize(k.w, k.h);
        EXPECT_TRUE(SameRect(badge->GetScreenRect(), k.badge)) << k.w << "x" << k.h;
        EXPECT_TRUE(SameRect(bar->GetScreenRect(), k.bar)) << k.w << "x" << k.h;
    }
}

// Position can be written through the Transform, through the setter or straight into the field.
// The steps check how each one reaches the other representations.
TEST_F(UITest, MovingTheTransformIsAdoptedByTheLayout) {
    GameObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    RectTransform* coin = Element("Coin", canvas);
    coin->SetSizeDelta({40, 40});
    // Centred on (270, 480) with a size of 40 x 40.
    EXPECT_TRUE(SameRect(coin->GetScreenRect(), {250, 460, 40, 40}));

    // A tween moves the coin by its Transform, in screen pixels.
    coin->transform().SetPosition({300, 500, 0});
    EXPECT_TRUE(SameRect(coin->GetScreenRect(), {280, 480, 40, 40}));
    // The move is taken over as an offset from the anchor at the canvas centre: (300 - 270, 500 -
    // 480).
    EXPECT_EQ(coin->anchoredPosition, glm::vec2(30, 20));
    // Setting the anchored position afterwards wins again.
    coin->SetAnchoredPosition({-100, 0});
    // The setter updates the Transform at once: 270 - 100 = 170, with no layout pass in between.
    EXPECT_NEAR(coin->transform().position().x, 170, 1e-3);
    // A field written directly counts from the next layout pass.
    coin->anchoredPosition = {0, 100};
    // A plain field write tells nobody, so the Transform follows only when layout runs: 480 + 100
    // = 580.
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(coin->transform().position().y, 580, 1e-3);
    // A scaled parent scales the rect (a popup opening).
    coin->transform().SetLocalScale({0.5f, 0.5f, 1});
    // Scaling works about the pivot at (270, 580), so the 20 x 20 rect starts 10 px left of and
    // below it.
    EXPECT_TRUE(SameRect(coin->GetScreenRect(), {260, 570, 20, 20}));
}

// Uses three canvases in a chain to separate what comes from the root, what comes from the nearest
// overriding canvas, and what a disabled root changes.
TEST_F(UITest, CanvasNestingAndSorting) {
    GameObject* root = engine().CreateObject("Root");
    auto* rootCanvas = root->AddComponent<Canvas>();
    rootCanvas->sortingOrder = 3;
    EXPECT_NE(root->GetComponent<RectTransform>(), nullptr) << "a canvas brings its rect";
    GameObject* nestedGo = engine().CreateObject("Nested", &root->transform());
    auto* nested = nestedGo->AddComponent<Canvas>();
    // Has no effect yet; until overrideSorting is set the nested canvas sorts with the root's 3.
    nested->sortingOrder = 9;
    GameObject* deepGo = engine().CreateObject("Deep", &nestedGo->transform());
    auto* deep = deepGo->AddComponent<Canvas>();

    EXPECT_TRUE(rootCanvas->isRootCanvas());
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(deep->rootCanvas(), rootCanvas);
    EXPECT_EQ(nested->effectiveSortingOrder(), 3);
    EXPECT_EQ(deep->effectiveSortingOrder(), 3);
    nested->overrideSorting = true;
    EXPECT_EQ(nested->effectiveSortingOrder(), 9);
    EXPECT_EQ(deep->effectiveSortingOrder(), 9) << "sorts with the nearest canvas that sorts by itself";
    EXPECT_EQ(deep->sortingCanvas(), nested);
    rootCanvas->renderMode = eng::RenderMode::WorldSpace;
    // Render mode comes from the root canvas even though Nested now overrides the sorting between
    // them.
    EXPECT_EQ(deep->effectiveRenderMode(), eng::RenderMode::WorldSpace);

    // A disabled root canvas no longer counts: the nested one becomes a root.
    rootCanvas->SetEnabled(false);
    EXPECT_TRUE(nested->isRootCanvas());
    EXPECT_EQ(deep->rootCanvas(), nested);
}

TEST_F(UITest, ImageFillIsClampedAndNativeSizeFollowsTheSprite) {
    GameObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* image = Element("Ring", canvas)->gameObject().AddComponent<eng::Image>();
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
    EXPECT_EQ(image->fillMethod, eng::FillMethod::Radial360);
    struct Case {
        float in, out;
    } cases[] = {{0.25f, 0.25f}, {0, 0},   {1, 1},        {1.5f, 1},
                 {-0.1f, 0},     {NAN, 0}, {INFINITY, 1}, {-INFINITY, 0}};
    // Values are limited to 0..1. NaN needs its own handling, since comparisons with it are false
    // and a plain clamp would let it through; it must come out as 0.
    for (const Case& k : cases) {
        image->SetFillAmount(k.in);
        EXPECT_FLOAT_EQ(image->fillAmount(), k.out) << k.in;
    }

    // Made in memory with a given size, so no image file is needed.
    image->sprite = eng::Sprite::Make("dot", 64, 32);
    image->SetNativeSize();
    // The sprite's pixel size is written into sizeDelta.
    EXPECT_EQ(image->rectTransform()->sizeDelta, glm::vec2(64, 32));
    image->overrideSprite = eng::Sprite::Make("big", 8, 8);
    // The override is shown in place of the sprite, which stays set underneath.
    EXPECT_EQ(image->activeSprite()->Name(), "big");
}

TEST_F(UITest, PngSizeIsReadFromTheHeaderAndBadFilesLoadAsNull) {
    auto& assets = engine().Service<eng::Assets>();
    auto sprite = assets.Load<eng::Sprite>("red_3x2");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width(), 3);
    EXPECT_EQ(sprite->height(), 2);
    EXPECT_EQ(sprite->Name(), "red_3x2");
    EXPECT_EQ(sprite->path().filename(), "red_3x2.png");
    EXPECT_EQ(assets.Load<eng::Sprite>("red_3x2"), sprite) << "cached";
    // The second Load returned the same sprite without reading the file again.
    EXPECT_EQ(assets.fileLoads(), 1u);
    EXPECT_TRUE(log().Entries().empty());

    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"not_an_image", "not a PNG file"},
        {"corrupt_header", "IHDR checksum mismatch"},
    };
    for (const Case& k : cases) {
        // Emptied for each case, so the size check below proves that one bad file gives exactly
        // one line.
        log().Clear();
        EXPECT_EQ(assets.Load<eng::Sprite>(k.name), nullptr) << k.name;
        ASSERT_EQ(log().Entries().size(), 1u) << k.name;
        EXPECT_EQ(log().Entries()[0].channel, eng::LogChannel::Error);
        // The line has to name both the asset and the reason, or it would not help in finding the
        // bad file.
        EXPECT_NE(log().Entries()[0].text.find(k.name), std::string::npos) << log().Entries()[0].text;
        EXPECT_NE(log().Entries()[0].text.find(k.reason), std::string::npos) << log().Entries()[0].text;
    }
    log().Clear();
    EXPECT_EQ(assets.Load<eng::Sprite>("no_such_sprite"), nullptr);
    // The null result is the only sign of a missing file, unlike a damaged one, which is also
    // logged.
    EXPECT_TRUE(log().Entries().empty()) << "a missing asset is not an error";

    // Header checks on bytes: truncation and out-of-range sizes.
    std::ifstream in(kFixtures / "red_3x2.png", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function, not a vector.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    eng::PngInfo info;
    std::string error;
    EXPECT_TRUE(eng::ReadPngInfo(bytes, info, error)) << error;
    EXPECT_EQ(info.bitDepth, 8);
    EXPECT_EQ(info.colorType, 6);
    // 20 bytes end just after the width in the PNG header, so height and checksum are cut off.
    EXPECT_FALSE(eng::ReadPngInfo(std::span<const unsigned char>(bytes.data(), 20), info, error));
    EXPECT_EQ(error, "truncated PNG header");
    // An empty span must be refused without reading from it.
    EXPECT_FALSE(eng::ReadPngInfo({}, info, error));
}

TEST_F(UITest, FontsAreFileReferencesCheckedByTheirHeader) {
    auto& assets = engine().Service<eng::Assets>();
    auto font = assets.Load<eng::Font>("tiny");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->format(), eng::FontFormat::TrueType);
    EXPECT_EQ(font->path().filename(), "tiny.ttf");
    // This file exists but has the wrong header, so it gives null plus a log line.
    EXPECT_EQ(assets.Load<eng::Font>("not_a_font"), nullptr);
    EXPECT_EQ(log().CountContaining("not a font file"), 1);

    eng::FontFormat format;
    std::string error;
    // The first four bytes are enough to tell the format; OTTO is the tag of OpenType fonts with
    // CFF outlines.
    const unsigned char otto[] = {'O', 'T', 'T', 'O'};
    EXPECT_TRUE(eng::Font::ReadFormat(otto, format, error));
    EXPECT_EQ(format, eng::FontFormat::OpenType);
}

// Persistent calls come from data and name their target, kind and method; runtime listeners are
// added by code. The test follows the order of the two groups, what RemoveAllListeners takes away,
// and what a failing or self-changing listener does to the rest.
TEST_F(UITest, ClickListenersPersistentFirstAndRemoveAllKeepsThem) {
    GameObject* shopGo = engine().CreateObject("Shop");
    shopGo->AddComponent<Shop>()->journal = &journal_;
    GameObject* go = engine().CreateObject("BuyButton");
    auto* button = go->AddComponent<eng::Button>();
    button->onClick.persistentCalls.push_back({shopGo, "Shop", "Buy"});
    button->onClick.AddListener([&] { journal_.Add("runtime1"); });
    button->onClick.AddListener([&] { journal_.Add("runtime2"); });

    EXPECT_TRUE(eng::EventSystem::ClickButtonForTests(*button));
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"Shop.Buy", "runtime1", "runtime2"}));

    journal_.Clear();
    button->onClick.RemoveAllListeners();
    EXPECT_EQ(button->onClick.listenerCount(), 0u);
    // Only the runtime list was emptied; the persistent call stays and still runs first.
    EXPECT_EQ(button->onClick.GetPersistentEventCount(), 1u);
    button->onClick.AddListener([&] { journal_.Add("rewired"); });
    eng::EventSystem::ClickButtonForTests(*button);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"Shop.Buy", "rewired"}));

    // Unresolvable persistent calls are one error line each; the rest still run.
    journal_.Clear();
    // Puts three broken calls ahead of the good one, each failing differently: a method that is
    // not registered, an object without the component, and no object. The good call and the
    // listener must still run after them.
    button->onClick.persistentCalls.insert(
        button->onClick.persistentCalls.begin(),
        {{shopGo, "Shop", "Sell"}, {go, "Shop", "Buy"}, {nullptr, "Shop", "Buy"}});
    eng::EventSystem::ClickButtonForTests(*button);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"Shop.Buy", "rewired"}));
    EXPECT_EQ(log().CountContaining("no method 'Shop.Sell' is registered"), 1);
    EXPECT_EQ(log().CountContaining("'BuyButton' has no Shop component"), 1);
    EXPECT_EQ(log().CountContaining("the target object is missing"), 1);

    // A listener that rewires the button while the click runs takes effect from the next click.
    journal_.Clear();
    button->onClick.persistentCalls.clear();
    button->onClick.RemoveAllListeners();
    // Clears the listener list from inside a running listener, so the click must work on its own
    // copy of the list. The first click still reaches sibling, although it has just been removed;
    // the second click finds only the replacement.
    button->onClick.AddListener([&] {
        journal_.Add("first");
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([&] { journal_.Add("second"); });
    });
    button->onClick.AddListener([&] { journal_.Add("sibling"); });
    eng::EventSystem::ClickButtonForTests(*button);
    eng::EventSystem::ClickButtonForTests(*button);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"first", "sibling", "second"}));
}

TEST_F(UITest, APersistentCallPassesItsIntArgumentAndAMismatchIsOneErrorLine) {
    GameObject* shopGo = engine().CreateObject("Shop");
    shopGo->AddComponent<Shop>()->journal = &journal_;
    auto* button = engine().CreateObject("BuyButton")->AddComponent<eng::Button>();
    // The fourth value is the optional int argument. INT32_MIN checks that the full range gets
    // through, the third call lacks an argument that BuyMany needs, and the fourth gives one that
    // Buy does not take.
    button->onClick.persistentCalls = {{shopGo, "Shop", "BuyMany", 10},
                                       {shopGo, "Shop", "BuyMany", INT32_MIN},
                                       {shopGo, "Shop", "BuyMany", std::nullopt},
                                       {shopGo, "Shop", "Buy", 3},
                                       {shopGo, "Shop", "Buy", std::nullopt}};
    eng::EventSystem::ClickButtonForTests(*button);
    // Three of the five calls run. A mismatched call is skipped, not run with a made-up argument,
    // and the calls after it go on.
    EXPECT_EQ(journal_.lines,
              (std::vector<std::string>{"Shop.BuyMany 10", "Shop.BuyMany -2147483648", "Shop.Buy"}));
    EXPECT_EQ(log().CountContaining("'Shop.BuyMany' takes an int argument"), 1);
    EXPECT_EQ(log().CountContaining("'Shop.Buy' takes no argument"), 1);
}

// Calls the press handlers directly with a default event, so no event system, canvas or frame step
// is involved.
TEST_F(UITest, ButtonTransitionsShowPressAndRelease) {
    GameObject* go = engine().CreateObject("Button");
    // No target graphic is assigned below; the button works on the Image of its own object.
    auto* image = go->AddComponent<eng::Image>();
    auto* button = go->AddComponent<eng::Button>();
    eng::PointerEventData data;

    // Animation: the press and release triggers on the object's animator.
    std::string error;
    // The trigger parameters carry the button's default trigger names, so animationTriggers needs
    // no setup.
    auto controller = eng::AnimatorController::FromJson(
        nlohmann::json::parse(R"({"states": [{"name": "Normal"}, {"name": "Pressed"}],
                                 "parameters": [{"name": "Normal", "type": "trigger"},
                                                {"name": "Pressed", "type": "trigger"}]})"),
        error);
    ASSERT_NE(controller, nullptr) << error;
    auto* animator = go->AddComponent<eng::Animator>();
    animator->runtimeAnimatorController = controller;
    button->transition = eng::Transition::Animation;
    button->OnPointerDown(data);
    EXPECT_TRUE(animator->IsTriggerSet("Pressed"));
    EXPECT_FALSE(animator->IsTriggerSet("Normal"));
    EXPECT_EQ(button->currentState(), eng::SelectionState::Pressed);
    button->OnPointerUp(data);
    EXPECT_TRUE(animator->IsTriggerSet("Normal"));
    EXPECT_EQ(button->currentState(), eng::SelectionState::Normal);

    // Not interactable: no press shown.
    animator->ResetTrigger("Pressed");
    button->interactable = false;
    button->OnPointerDown(data);
    EXPECT_FALSE(animator->IsTriggerSet("Pressed"));
    button->interactable = true;

    // Colour tint on the target graphic, sprite swap on the target image.
    button->transition = eng::Transition::ColorTint;
    button->OnPointerDown(data);
    // The tint is kept apart from the image's own colour, so a release can return to the normal
    // tint without losing that colour.
    EXPECT_EQ(image->transitionTint, button->colors.pressedColor);
    button->OnPointerUp(data);
    EXPECT_EQ(image->transitionTint, button->colors.normalColor);
    button->transition = eng::Transition::SpriteSwap;
    button->spriteState.pressedSprite = eng::Sprite::Make("pressed", 4, 4);
    button->OnPointerDown(data);
    EXPECT_EQ(image->activeSprite(), button->spriteState.pressedSprite);
    button->OnPointerUp(data);
    // Release clears the override and leaves the image's own sprite alone.
    EXPECT_EQ(image->overrideSprite, nullptr);
    EXPECT_TRUE(log().Entries().empty());
}

TEST_F(UITest, UIKindsLoadFromData) {
    // One scene with the UI kinds, loaded through the same parse and build steps as a scene file.
    // Keys left out, such as the normal trigger, are there to show that defaults survive.
    const nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
        {"name": "Canvas", "components": [
            {"kind": "Canvas", "sortingOrder": 4, "overrideSorting": true},
            {"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
             "matchWidthOrHeight": 0.5},
            {"kind": "GraphicRaycaster"}],
         "children": [
            {"name": "Shop", "components": [{"kind": "Shop"}]},
            {"name": "Buy", "components": [
                {"kind": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                 "anchoredPosition": [-10, 10], "sizeDelta": [200, 80]},
                {"kind": "Image", "color": "#FF000080", "sprite": "red_3x2", "type": "Filled", "fillAmount": 0.25,
                 "fillMethod": "Horizontal", "fillOrigin": 1},
                {"kind": "Button", "interactable": true, "transition": "Animation", "targetGraphic": "Canvas/Buy",
                 "animationTriggers": {"pressedTrigger": "Down"},
                 "onClick": [{"target": "Canvas/Shop", "kind": "Shop", "method": "Buy"},
                             {"target": "Canvas/Shop", "kind": "Shop", "method": "BuyMany", "intArgument": 7}]}],
             "children": [
                {"name": "Label", "components": [
                    {"kind": "Text", "text": "Buy", "fontSize": 30, "alignment": "MiddleCenter",
                     "resizeTextForBestFit": true, "raycastTarget": false}]}]}]},
        {"name": "Label3D", "components": [{"kind": "Text3D", "text": "12", "fontSize": 5, "alignment": "LowerRight"}]},
        {"name": "Sign", "position": [1, 2, 3], "components": [
            {"kind": "Canvas", "renderMode": "WorldSpace"}, {"kind": "RectTransform", "sizeDelta": [2, 1]}]},
        {"name": "EventSystem", "components": [{"kind": "EventSystem", "pixelDragThreshold": 5}]}]})");
    // The fixture registers only Shop's methods; creating a Shop from JSON needs the kind as well.
    eng::RegisterKind<Shop>("Shop", {});
    auto& assets = engine().Service<eng::Assets>();
    // Lets the loader turn asset names such as red_3x2 into objects of the wanted type through the
    // asset service.
    eng::AssetResolver resolver = [&assets](std::type_index kind, const std::string& name) {
        return assets.Load(kind, name);
    };
    // The builder captures doc and resolver by reference, so both must stay alive until LoadScene
    // has run it.
    engine().RegisterScene("Menu", 0, {nullptr, [&](eng::Engine& e) {
                                           eng::SceneDef def = eng::ParseScene(doc, "Menu", "Menu.json");
                                           eng::LoadContext ctx("Menu.json", resolver);
                                           eng::BuildScene(e, def, ctx);
                                       }});
    ASSERT_TRUE(engine().LoadScene("Menu"));
    // The message is evaluated only when the check fails, so an empty log is never indexed.
    ASSERT_TRUE(log().Entries().empty()) << log().Entries()[0].text;

    GameObject* canvas = engine().Find("Canvas");
    GameObject* buy = engine().Find("Buy");
    ASSERT_TRUE(canvas && buy);
    EXPECT_EQ(canvas->GetComponent<Canvas>()->sortingOrder, 4);
    EXPECT_TRUE(canvas->GetComponent<Canvas>()->overrideSorting);
    // Width and height ratios are both 0.5, so any match value gives 0.5.
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), 0.5f, 1e-6f);
    auto* image = buy->GetComponent<eng::Image>();
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->width(), 3);
    EXPECT_EQ(image->type, eng::ImageType::Filled);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    // The meaning of origin 1 depends on the fill method; for Horizontal it is the right edge.
    EXPECT_EQ(image->fillOrigin, eng::fill_origin::kRight);
    // The last two hex digits of #FF000080 are alpha: 0x80 is 128 of 255.
    EXPECT_NEAR(image->color.a, 128.0f / 255.0f, 1e-6f);
    auto* button = buy->GetComponent<eng::Button>();
    // The path Canvas/Buy was resolved to the graphic on that object.
    EXPECT_EQ(button->targetGraphic.Get(), image);
    EXPECT_EQ(button->animationTriggers.pressedTrigger, "Down");
    EXPECT_EQ(button->animationTriggers.normalTrigger, "Normal");
    auto* text = engine().Find("Label")->GetComponent<eng::Text>();
    EXPECT_EQ(text->text, "Buy");
    EXPECT_EQ(text->alignment, eng::TextAnchor::MiddleCenter);
    EXPECT_FALSE(text->raycastTarget);
    auto* text3d = engine().Find("Label3D")->GetComponent<eng::Text3D>();
    EXPECT_EQ(text3d->alignment, eng::TextAnchor::LowerRight);
    EXPECT_FLOAT_EQ(text3d->fontSize, 5.0f);
    EXPECT_EQ(eng::EventSystem::current()->pixelDragThreshold, 5);
    // A world-space canvas stays where its Transform puts it.
    GameObject* sign = engine().Find("Sign");
    EXPECT_EQ(sign->transform().position(), glm::vec3(1, 2, 3));
    // The data set the position on the object, not in the RectTransform, so the layout takes x and
    // y over from the Transform.
    EXPECT_EQ(sign->GetComponent<RectTransform>()->anchoredPosition, glm::vec2(1, 2));
    // Centred on (1, 2) with a size of 2 x 1, so it runs from (0, 1.5) to (2, 2.5).
    EXPECT_TRUE(SameRect(sign->GetComponent<RectTransform>()->GetScreenRect(), {0, 1.5f, 2, 1}))
        << "without a main camera: the world x/y bounds";
    // Bottom-right corner at half scale: 10 in, 100 x 40 pixels.
    EXPECT_TRUE(SameRect(buy->GetComponent<RectTransform>()->GetScreenRect(), {435, 5, 100, 40}));

    // The persistent call resolved by path; a copy of the button keeps it but not runtime listeners.
    engine().Find("Shop")->GetComponent<Shop>()->journal = &journal_;
    // Added before copying; its absence from the journal below shows that the copy left it behind.
    button->onClick.AddListener([&] { journal_.Add("runtime"); });
    GameObject* copy = engine().Instantiate(*buy, &canvas->transform());
    eng::EventSystem::ClickButtonForTests(*copy->GetComponent<eng::Button>());
    // Shop lies outside the copied tree, so the copy's calls still reach the original Shop, int
    // argument included.
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"Shop.Buy", "Shop.BuyMany 7"}));
    EXPECT_EQ(copy->GetComponent<eng::Button>()->targetGraphic.Get(), copy->GetComponent<eng::Image>())
        << "a reference inside the copied tree points into the copy";
    EXPECT_FLOAT_EQ(copy->GetComponent<eng::Image>()->fillAmount(), 0.25f);
}

// Errors must give the full path to the offending key, so a mistake can be found in a large scene
// file.
TEST_F(UITest, BadUIDataIsALoadErrorNamingTheKey) {
    struct Case {
        const char* component;
        // Matched as a part of the error text. The row with 1.5 checks only the path, and
        // 2147483648 is one more than an int32 can hold.
        const char* message;
    } cases[] = {
        {R"({"kind": "Image", "fillAmount": 1.5})",
         "objects[0].components[0].fillAmount: fill amount 1.5 is outside 0..1"},
        {R"({"kind": "Text", "alignment": "Middle"})",
         "objects[0].components[0].alignment: unknown value 'Middle'"},
        {R"({"kind": "Canvas", "renderMode": 2})", "objects[0].components[0].renderMode: expected a name"},
        {R"({"kind": "Button", "onClick": [{"target": "X", "kind": "Shop", "methd": "Buy"}]})",
         "objects[0].components[0].onClick[0].methd: unknown key"},
        {R"({"kind": "Image", "fillOrigin": 4})",
         "objects[0].components[0].fillOrigin: integer 4 is out of range"},
        {R"({"kind": "Button", "onClick": [{"target": "X", "kind": "Shop", "method": "B", "intArgument": 2147483648}]})",
         "objects[0].components[0].onClick[0].intArgument: integer 2147483648 is out of range"},
        {R"({"kind": "Button", "onClick": [{"target": "X", "kind": "Shop", "method": "B", "intArgument": 1.5}]})",
         "objects[0].components[0].onClick[0].intArgument: "},
    };
    for (const Case& k : cases) {
        // Doubled braces are literal braces to fmt; the single pair takes the component text. Each
        // component is thus the first of the first object, which is why the paths begin with
        // objects[0].components[0].
        const nlohmann::json doc = nlohmann::json::parse(
            fmt::format(R"({{"objects": [{{"name": "A", "components": [{}]}}]}})", k.component));
        try {
            // Parsing alone must find the error. The scene is never built, so a target such as X
            // needs no real object.
            eng::ParseScene(doc, "Bad", "Bad.json");
            // Reached only if nothing was thrown, so data that is wrongly accepted fails the test.
            ADD_FAILURE() << "no error for " << k.component;
        } catch (const eng::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
