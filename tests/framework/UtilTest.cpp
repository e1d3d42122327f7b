/*
 * Checks the Util and Extension helpers one at a time: child search, shared waits, bounded random
 * draws, sums and averages, haptics, enum parsing and copying. Where many inputs matter, a table
 * or a loop feeds them through the same assertion. Random draws are seeded or scripted to be
 * repeatable, and haptics, which return nothing, are read back from the journal.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "framework/DataManager.h"
#include "framework/Extension.h"
#include "framework/Managers.h"
#include "framework/Util.h"
#include "tests/support/GameFixture.h"

namespace {

// An empty component: the typed search can tell two objects of the same name apart by whether they
// have it.
class Marker : public eng::Component {};

class UtilTest : public test::GameTest {};

// root
//   a            (Marker)
//     deep
//       deeper
//         target (Marker, inactive)
//   twin         (no Marker)
//   twin         (Marker)
TEST_F(UtilTest, FindChildTable) {
    eng::GameObject* root = engine().CreateObject("root");
    // The root has a Marker too, so when a search that is not recursive passes over it, the reason
    // is its position and not a lacking component.
    root->AddComponent<Marker>();
    auto child = [&](eng::GameObject* parent, const char* name, bool marker) {
        eng::GameObject* go = engine().CreateObject(name, &parent->transform());
        if (marker) go->AddComponent<Marker>();
        return go;
    };
    eng::GameObject* a = child(root, "a", true);
    // Built from the inside out: deep under a, deeper under deep, target under deeper.
    eng::GameObject* target = child(child(child(a, "deep", false), "deeper", false), "target", true);
    target->SetActive(false);
    child(root, "twin", false);
    eng::GameObject* twinWithMarker = child(root, "twin", true);

    // The what text is printed when a row fails, since all rows share one assertion.
    struct Case {
        const char* what;
        eng::GameObject* from;
        const char* name;
        bool recursive;
        eng::GameObject* expected;
    } cases[] = {
        {"recursive finds an inactive object three levels down", root, "target", true, target},
        {"recursive returns the object itself when its name matches", root, "root", true, root},
        {"recursive with no name returns the first, the object itself", root, "", true, root},
        {"not recursive ignores a matching grandchild", root, "target", false, nullptr},
        {"not recursive ignores the object itself", root, "root", false, nullptr},
        {"not recursive skips a matching child without the component", root, "twin", false, twinWithMarker},
        {"not recursive with no name takes the first child that has one", root, "", false, a},
        {"missing object gives none", nullptr, "a", true, nullptr},
    };
    for (const Case& c : cases) {
        Marker* found = Util::FindChild<Marker>(c.from, c.name, c.recursive);
        EXPECT_EQ(found ? &found->gameObject() : nullptr, c.expected) << c.what;
    }
    // The object form finds by the transform, which every object has.
    EXPECT_EQ(Util::FindChild(root, "twin"), &root->transform().GetChild(1)->gameObject());
}

TEST_F(UtilTest, WaitGetSharesOneObjectPerExactValue) {
    EXPECT_EQ(Util::WaitGet(0.5f), Util::WaitGet(0.5f));
    EXPECT_NE(Util::WaitGet(0.5f), Util::WaitGet(1.0f));
    // nextafter gives the closest float above 0.5, about 6e-8 away. A different object for it
    // shows that values are matched exactly, without rounding.
    EXPECT_NE(Util::WaitGet(0.5f), Util::WaitGet(std::nextafter(0.5f, 1.0f)));
    EXPECT_FLOAT_EQ(Util::WaitGet(1.5f)->seconds, 1.5f);
}

TEST_F(UtilTest, DistributionRandomStaysInItsIntervalAndAnswersOutsideItsDomain) {
    engine().random().Seed(7);
    for (int i = 0; i < 2000; ++i) {
        // A mean of 50 and a spread of 10 with a limit of 1 gives the interval 40 to 60, both ends
        // allowed.
        int v = Util::DistributionRandom(50, 10, 1);
        ASSERT_GE(v, 40);
        ASSERT_LE(v, 60);
    }
    // With no spread the mean is the one possible answer.
    EXPECT_EQ(Util::DistributionRandom(50, 0), 50);
    // Draws at both ends of [0, 1] give an infinite value and are drawn again.
    engine().random().ScriptNext({0.0, 1.0, 0.5});
    // The scripted 0.0 and 1.0 are rejected, and 0.5, the middle of the distribution, gives
    // exactly the mean.
    EXPECT_EQ(Util::DistributionRandom(50, 10), 50);
    // A negative spread, and the limit of 10 on the next line, are outside the domain and answer
    // with the mean. The script is used up by then, so an exact 50 is not a lucky draw.
    EXPECT_EQ(Util::DistributionRandom(50, -1), 50);
    EXPECT_EQ(Util::DistributionRandom(50, 10, 10), 50);
    // Near the top of the int range a draw past it is drawn again rather than converted (the
    // interval is compared in single precision, whose steps are 128 there).
    for (int i = 0; i < 200; ++i) {
        // The interval would reach 2147484000, but an int ends at 2147483647, so roughly the top
        // 353 values cannot be converted.
        int v = Util::DistributionRandom(2147483000, 1000.0f, 1);
        // The slack of 256 is two single-precision steps. The comparison is in double, which holds
        // these values exactly.
        ASSERT_GE(static_cast<double>(v), 2147483000.0 - 1000.0 - 256.0);
    }
}

TEST_F(UtilTest, SumsWrapAndAveragesOfNothingAreNaN) {
    const std::vector<int32_t> ints{2147483647, 1};
    // 2147483647 + 1 wraps to -2147483648, written as a subtraction because the literal 2147483648
    // does not fit an int.
    EXPECT_EQ(Extension::Sum(ints), -2147483647 - 1);
    EXPECT_EQ(Extension::Sum(std::span<const int32_t>()), 0);
    // NaN differs even from itself, so isnan is needed; an equality check would fail.
    EXPECT_TRUE(std::isnan(Extension::Average(std::span<const int32_t>())));
    EXPECT_TRUE(std::isnan(Extension::Average(std::span<const double>())));
    const std::vector<int32_t> three{1, 2, 4};
    // 7 / 3 must give 2.333, so the integer sum is not divided as integers.
    EXPECT_FLOAT_EQ(Extension::Average(three), 7.0f / 3.0f);
    const std::vector<float> floats{0.5f, 0.25f};
    EXPECT_FLOAT_EQ(Extension::Sum(floats), 0.75f);
}

TEST_F(UtilTest, SetPositionChangesOneCoordinate) {
    eng::Transform& t = engine().CreateObject("t")->transform();
    t.SetPosition({1, 2, 3});
    Extension::SetPositionY(t, 9);
    EXPECT_EQ(t.position(), glm::vec3(1, 9, 3));
}

TEST_F(UtilTest, HapticFollowsTheSwitchAndThePower) {
    eng::Journal::Clear();
    Util::Haptic(3);
    Util::Haptic(2);
    // 7 has no strength of its own and falls back to the light one.
    Util::Haptic(7);
    Managers::Data()->SetUseHaptic(false);
    Util::Haptic(3);
    auto entries = eng::Journal::Entries("haptics");
    // Stops the test before the indexing below if entries are lacking. Three entries from four
    // calls also show that the one after the switch-off left no trace.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["haptic"], "HeavyImpact");
    EXPECT_EQ(entries[1]["haptic"], "MediumImpact");
    EXPECT_EQ(entries[2]["haptic"], "LightImpact");
}

TEST_F(UtilTest, StringToEnumAndDeepCopy) {
    EXPECT_EQ(Util::StringToEnum<Define::Scene>("Game"), Define::Scene::Game);
    // Matching is case-sensitive, and a name that matches nothing throws instead of giving a
    // default value.
    EXPECT_THROW(Util::StringToEnum<Define::Scene>("game"), std::invalid_argument);
    std::vector<int> original{1, 2, 3};
    std::vector<int> copy = Util::DeepCopy(original);
    copy[0] = 9;
    EXPECT_EQ(original[0], 1);
}

}  // namespace
