/*
 * Tests the promotion button from its list of weighted video entries to the opened store page.
 * MakeButton stores a CPVideoList asset and then adds the CPButton, whose set-up filters and sorts
 * that shared list, hooks the child's click and draws a first clip. Later draws come from
 * ShuffleVideo, regained focus or enabling, and scripted random numbers fix their pick; the click
 * and LinkToStore follow the index the last draw left. Other tests cover bundle ids, loading a
 * list from files and the weight sort.
 */
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/render/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "sdk/promo/CPButton.h"
#include "sdk/promo/PromoKinds.h"
#include "tests/support/SdkFixture.h"

namespace {

using Vellumark::CPButton;
using Vellumark::CPVideoList;
using Vellumark::VideoAndUrl;

constexpr const char* kStore = "https://play.google.com/store/apps/details?id=";
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::shared_ptr<eng::VideoClip> Clip(const std::string& name) {
    auto clip = std::make_shared<eng::VideoClip>();
    clip->SetName(name);
    clip->file = name + ".mp4";
    clip->length = 2;
    return clip;
}

// Passing false for `withClip` leaves the clip null, one of the two ways an entry counts as
// incomplete; an empty url is the other.
VideoAndUrl Entry(const std::string& name, float weight, const std::string& url, bool withClip = true) {
    VideoAndUrl e;
    e.name = name;
    e.weight = weight;
    e.androidUrl = url;
    if (withClip) e.videoClip = Clip(name);
    return e;
}

std::vector<std::string> Names(const std::vector<VideoAndUrl>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.name);
    return out;
}

class CPButtonTest : public test::SdkTest {
protected:
    CPButtonTest() {
        Vellumark::RegisterPromoKinds();
        AddSettings();
    }

    // Places `entries` as the asset "VideoList" and makes a promotion button: a video player and the
    // button on one object, its clickable child under it.
    CPButton* MakeButton(std::vector<VideoAndUrl> entries) {
        list = std::make_shared<CPVideoList>();
        list->list = std::move(entries);
        // The asset store and `list` share one object, so tests read the filtered and sorted
        // result through `list`. It must be stored before the button is added, since adding the
        // button runs its set-up at once.
        engine().Service<eng::Assets>().Add(typeid(CPVideoList), CPVideoList::kResourceName, list);
        object = engine().CreateObject("CPButton");
        player = object->AddComponent<eng::VideoPlayer>();
        child = engine().CreateObject("Click", &object->transform())->AddComponent<eng::Button>();
        // Added last, because the set-up looks for the player and the clickable child and would
        // miss any made later.
        return object->AddComponent<CPButton>();
    }

    // MakeButton overwrites these on each call. The raw pointers do not own what they point to and
    // go stale once `object` is destroyed.
    std::shared_ptr<CPVideoList> list;
    eng::GameObject* object = nullptr;
    eng::VideoPlayer* player = nullptr;
    eng::Button* child = nullptr;
};

// The set-up's filter over one entry beside a plain keeper: what stays and which warning is logged.
TEST_F(CPButtonTest, FilterRemovesSelfTargetingAndIncompleteEntries) {
    const std::string self = engine().app().identifier;
    struct Case {
        const char* what;
        VideoAndUrl entry;
        bool stays;
        const char* warning;  // the removal warning's tail, or null
    };
    // The whole text after "?id=" is compared, letter case included. A further parameter or
    // capitals therefore make it a different app, and a link without the marker has no id to
    // compare, so it stays.
    const std::vector<Case> cases = {
        {"targets this app", Entry("X", 1, kStore + self), false, "because it is targeting this game"},
        {"this app with a further parameter", Entry("X", 1, kStore + self + "&hl=en"), true, nullptr},
        {"another app", Entry("X", 1, std::string(kStore) + "com.other.game"), true, nullptr},
        {"no ?id= at all", Entry("X", 1, "https://example.com/" + self), true, nullptr},
        {"identifier differs in case", Entry("X", 1, kStore + std::string("COM.VELLUMARK.MERGESHOT")), true,
         nullptr},
        {"store link without clip", Entry("X", 1, std::string(kStore) + "com.other", false), false,
         "because it does not contain store url or video"},
        {"clip with empty link", Entry("X", 1, ""), false, "because it does not contain store url or video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case names its entry X, so an earlier removal line would be counted again.
        log().Clear();
        // Keep weighs 5 against X's 1, so it sorts to the front whether X stays or goes. It also
        // leaves the list non-empty, which is why the "No CP video" error must not appear.
        MakeButton({Entry("Keep", 5, std::string(kStore) + "com.keep"), c.entry});
        EXPECT_EQ(list->count(), c.stays ? 2 : 1);
        EXPECT_EQ(list->list.front().name, "Keep");
        if (c.warning) {
            EXPECT_EQ(log().Count(eng::LogChannel::Warning,
                                  std::string("[CORVESSA][WARN] Removing X ") + c.warning),
                      1);
        } else {
            EXPECT_FALSE(log().Contains("Removing X"));
        }
        EXPECT_FALSE(log().Contains("No CP video and url found!"));
        // Destruction takes effect at the end of the frame, so the Step completes it before the
        // next case builds its button.
        engine().Destroy(object);
        Step();
    }
}

TEST_F(CPButtonTest, BundleIdIsEverythingAfterTheFirstIdMarker) {
    EXPECT_EQ(Entry("A", 1, "https://s/details?id=com.a&hl=en").bundleID(), "com.a&hl=en");
    EXPECT_EQ(Entry("A", 1, "https://s/details?id=com.a?id=b").bundleID(), "com.a?id=b");
    // A marker with nothing behind it gives an empty id, while a missing marker gives no value at
    // all.
    EXPECT_EQ(Entry("A", 1, "https://s/details?id=").bundleID(), "");
    EXPECT_FALSE(Entry("A", 1, "https://s/details").bundleID().has_value());
}

TEST_F(CPButtonTest, NoUsableEntryDestroysTheButtonWithoutDrawing) {
    const std::string self = engine().app().identifier;
    CPButton* button =
        MakeButton({Entry("Self", 1, kStore + self), Entry("NoClip", 1, "https://x?id=a", false)});
    // The Ref tells whether the object still exists, which the raw pointer could not do after the
    // Step.
    eng::Ref<eng::GameObject> ref(object);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(log().Count(eng::LogChannel::Error, "[CORVESSA][ERROR] No CP video and url found!"), 1);
    // With nothing to show, the set-up neither hooks the click nor draws, so the object does
    // nothing for the rest of its last frame.
    EXPECT_EQ(child->onClick.listenerCount(), 0u);
    EXPECT_FALSE(player->isPlaying());
    button->ShuffleVideo();  // a draw on the empty list in the same frame does nothing
    button->LinkToStore();
    EXPECT_TRUE(engine().app().openedUrls.empty());
    EXPECT_TRUE(ref);  // gone at the end of the frame
    Step();
    EXPECT_FALSE(ref);
}

TEST_F(CPButtonTest, ClickOpensTheStorePageOfTheEntryShownWithoutExecutingIt) {
    MakeButton({Entry("A", 1, std::string(kStore) + "com.a")});
    // A second listener would open the page twice for one click.
    ASSERT_EQ(child->onClick.listenerCount(), 1u);
    child->onClick.Invoke();
    ASSERT_EQ(engine().app().openedUrls.size(), 1u);
    EXPECT_EQ(engine().app().openedUrls[0], std::string(kStore) + "com.a");
}

// Weights after the sort: B (3) first, then A (1), so W = 4 and a scripted v gives r = 4v.
TEST_F(CPButtonTest, DrawWalksTheWeightsWithTheScriptedNumber) {
    struct Case {
        double v;
        const char* plays;
    };
    // The order of the cases matters: 1.0 picks nothing and keeps the previous index, so it needs
    // a case before it that ended on A.
    const std::vector<Case> cases = {
        {0.0, "B"},    // r = 0
        {0.74, "B"},   // r = 2.96 < 3
        {0.75, "A"},   // r = 3: not below B's 3, then 0 < 1
        {0.999, "A"},  // r just below 4
        {1.0, "A"},    // r = W: no entry picked, the last pick (A) stays
    };
    // A is listed first so that the sort has to move B ahead of it; the expected picks rest on
    // that order.
    CPButton* button = MakeButton({Entry("A", 1, "https://s?id=a"), Entry("B", 3, "https://s?id=b")});
    ASSERT_EQ(Names(list->list), (std::vector<std::string>{"B", "A"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        // Queued only now, because the set-up inside MakeButton makes a draw of its own and would
        // have used up the number.
        engine().random().ScriptNext({c.v});
        button->ShuffleVideo();
        ASSERT_TRUE(player->clip);
        EXPECT_EQ(player->clip->Name(), c.plays);
        EXPECT_TRUE(player->isPlaying());
    }
}

TEST_F(CPButtonTest, AllWeightsZeroPlaysTheEntryAtTheCurrentIndex) {
    // Must be queued before MakeButton, where the draw happens. The weights add up to 0, so r =
    // 0.3 * 0 = 0, which is not below either weight of 0. Nothing is picked and the index keeps
    // its starting value 0.
    engine().random().ScriptNext({0.3});  // the draw at enabling
    CPButton* button = MakeButton({Entry("A", 0, "https://s?id=a"), Entry("B", 0, "https://s?id=b")});
    EXPECT_EQ(button->_mediaIndex, 0);
    ASSERT_TRUE(player->clip);
    EXPECT_EQ(player->clip, list->list[0].videoClip);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(CPButtonTest, HeavierEntryIsDrawnInProportionToItsWeight) {
    // The fixed seed makes the share repeatable. Its deviation is sqrt(0.75 * 0.25 / 4000), about
    // 0.0068, so the tolerance of 0.03 spans over four deviations yet still tells 3/4 from an even
    // split.
    engine().random().Seed(1234);
    CPButton* button = MakeButton({Entry("A", 1, "https://s?id=a"), Entry("B", 3, "https://s?id=b")});
    constexpr int kDraws = 4000;
    int b = 0;
    for (int i = 0; i < kDraws; ++i) {
        button->ShuffleVideo();
        if (player->clip->Name() == "B") ++b;
    }
    // 3/4 expected; the standard deviation of the share is about 0.007.
    EXPECT_NEAR(static_cast<double>(b) / kDraws, 0.75, 0.03);
}

TEST_F(CPButtonTest, FocusAndEnableStopAndRedraw) {
    CPButton* button = MakeButton({Entry("A", 1, "https://s?id=a"), Entry("B", 3, "https://s?id=b")});
    EXPECT_TRUE(player->isPlaying());

    engine().SetFocus(false);
    EXPECT_FALSE(player->isPlaying());
    // Queued before focus returns, because the draw happens within SetFocus. Passing B's 3 leaves
    // 0.6, which is below A's 1.
    engine().random().ScriptNext({0.9});  // r = 3.6: A
    engine().SetFocus(true);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->clip->Name(), "A");

    button->SetEnabled(false);
    EXPECT_FALSE(player->isPlaying());
    // 0.4 is below B's 3, so the clip changes from A to B. That shows enabling draws anew and does
    // not resume the old clip.
    engine().random().ScriptNext({0.1});  // r = 0.4: B
    button->SetEnabled(true);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->clip->Name(), "B");

    button->StopPlayback();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(CPButtonTest, MissingListOrPlayerIsGuarded) {
    // No list asset at all: one error, no crash, nothing played or linked.
    eng::GameObject* go = engine().CreateObject("Bare");
    CPButton* bare = go->AddComponent<CPButton>();
    EXPECT_EQ(log().Count(eng::LogChannel::Error, "[CORVESSA][ERROR] CPButton has no video list"), 1);
    // The draw, the link and both focus changes all have to cope with a list and a player that
    // were not found.
    bare->ShuffleVideo();
    bare->LinkToStore();
    engine().SetFocus(false);
    engine().SetFocus(true);
    EXPECT_TRUE(engine().app().openedUrls.empty());

    // A list but no player: the draw happens, nothing plays; the link still opens.
    list = std::make_shared<CPVideoList>();
    list->list = {Entry("A", 1, "https://s?id=a")};
    engine().Service<eng::Assets>().Add(typeid(CPVideoList), CPVideoList::kResourceName, list);
    CPButton* noPlayer = engine().CreateObject("NoPlayer")->AddComponent<CPButton>();
    EXPECT_EQ(log().Count(eng::LogChannel::Warning, "[CORVESSA][WARN] CPButton has no video player"), 1);
    noPlayer->ShuffleVideo();
    noPlayer->LinkToStore();
    // The bare button opened nothing, so this is the only link so far. The same count at the end
    // shows that the last LinkToStore opened none.
    EXPECT_EQ(engine().app().openedUrls.size(), 1u);

    // An index past the list (the shared list shrunk meanwhile): nothing opens or plays.
    noPlayer->_mediaIndex = 5;
    // The button holds this same object, so clearing it here empties the button's list without
    // running its set-up again.
    list->list.clear();
    noPlayer->LinkToStore();
    noPlayer->ShuffleVideo();
    EXPECT_EQ(engine().app().openedUrls.size(), 1u);
}

TEST_F(CPButtonTest, ListFileNamesItsClipsByAsset) {
    // Each temporary stream closes at the end of its statement, so both files are complete on disk
    // before Load reads them. The list refers to the clip by its asset name PromoA, not by the mp4
    // file.
    std::ofstream(assetsDir() / "PromoA.video.json") << R"({"file": "PromoA.mp4", "length": 2})";
    std::ofstream(assetsDir() / "VideoList.settings.json") << R"({"kind": "CPVideoList", "list": [
        {"name": "A", "videoClip": "PromoA", "weight": 2, "iosUrl": "", "androidUrl": "https://s?id=com.a"},
        {"name": "B", "androidUrl": "https://s?id=com.b"}]})";
    auto loaded = engine().Service<eng::Assets>().Load<CPVideoList>("VideoList");
    ASSERT_TRUE(loaded);
    // Loading alone does not filter: B has no clip and still counts. Removal is left to the
    // button's set-up.
    ASSERT_EQ(loaded->count(), 2);
    ASSERT_TRUE((*loaded)[0].videoClip);
    EXPECT_EQ((*loaded)[0].videoClip->file, "PromoA.mp4");
    EXPECT_FLOAT_EQ((*loaded)[0].weight, 2.0f);
    EXPECT_FALSE((*loaded)[1].videoClip);
    EXPECT_FLOAT_EQ((*loaded)[1].weight, 1.0f);  // a record starts at weight 1
}

TEST(CPVideoListSort, ConversionGivesIntMinWhereUnrepresentable) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Near 2^31 floats lie 128 apart, so 2147483520 is the largest that fits and the next,
    // 2147483648, does not. On the negative side -2^31 fits exactly, and the next float is 256
    // lower. Casting a value out of range, an infinity or NaN is undefined in C++, so these need a
    // fixed result.
    const std::vector<std::pair<float, int32_t>> cases = {
        {3.7f, 3},
        {-3.7f, -3},
        {0.0f, 0},
        {-2147483648.0f, kMin},
        {2147483520.0f, 2147483520},
        {2147483648.0f, kMin},
        {-2147483904.0f, kMin},
        {kInf, kMin},
        {-kInf, kMin},
        {kNaN, kMin},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Vellumark::ToInt32OrMin(value), expected);
    }
}

TEST(CPVideoListSort, EndsWithinTheListForAnyWeights) {
    struct Case {
        const char* what;
        std::vector<float> weights;
        std::vector<float> sorted;  // empty: any order of the same entries
    };
    // Differences below 1 count as ties: 0 ties with 0.6 and 0.6 with 1.2, yet 1.2 - 0 truncates
    // to 1 and is no tie. Such ties break the ordering std::sort requires, which could then run
    // outside the list. For these weights the test therefore asks only that the sort ends with the
    // same entries.
    const std::vector<Case> cases = {
        {"apart by 1 or more", {1, 5, 3}, {5, 3, 1}},
        {"ties", {2, 2, 4, 2}, {4, 2, 2, 2}},
        {"no strict weak order", {0, 0.6f, 1.2f}, {}},
        {"no strict weak order, reversed", {1.2f, 0.6f, 0}, {}},
        {"NaN", {1, kNaN, 3, kNaN}, {}},
        {"infinities", {kInf, 1, -kInf, 2, kInf}, {}},
        {"huge", {3e38f, -3e38f, 0, 1e10f}, {}},
        {"one", {7}, {7}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<VideoAndUrl> list;
        // The numbered names stay unique where weights repeat, so a lost or doubled entry shows
        // up.
        for (size_t i = 0; i < c.weights.size(); ++i)
            list.push_back(Entry("E" + std::to_string(i), c.weights[i], "u"));
        Vellumark::SortByWeight(list);
        ASSERT_EQ(list.size(), c.weights.size());
        std::vector<std::string> names = Names(list);
        // Takes the order out of the comparison. The lists have at most five entries, so the names
        // sort as text just as they do by number.
        std::sort(names.begin(), names.end());
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i], "E" + std::to_string(i));  // a permutation
        if (!c.sorted.empty()) {
            // Exact comparison is fine because weights are moved, not computed. Only weights are
            // compared, so the order among tied entries stays open.
            for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].weight, c.sorted[i]);
        }
    }
}

}  // namespace
