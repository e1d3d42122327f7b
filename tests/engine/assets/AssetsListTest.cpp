/*
 * Writes a small tree of settings files into a temporary folder and checks what listing by path
 * returns. Each file holds a different number, so a list of values tells which files were found
 * and in what order. The tests also check that listing and loading by name share one cache, and
 * that assets added from code appear beside those from files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/data/SettingsAsset.h"
#include "tests/support/EngineFixture.h"

namespace {

// Knob and Dial have the same shape, so a listing can tell them apart only by their kind.
struct Knob : eng::Asset {
    int value = 0;
};
struct Dial : eng::Asset {
    int value = 0;
};

class AssetsListTest : public test::EngineTest {
protected:
    void SetUp() override {
        eng::RegisterSettingsKind<Knob>("Knob", eng::Record<Knob>({eng::Member("value", &Knob::value)}));
        eng::RegisterSettingsKind<Dial>("Dial", eng::Record<Dial>({eng::Member("value", &Dial::value)}));
        Write("Knob.settings.json", "Knob", 1);
        Write("ui/Knob.settings.json", "Knob", 2);
        Write("ui/deep/Small.settings.json", "Knob", 3);
        // Shares the letters "ui" with the folder beside it, which catches a listing that compares
        // bare prefixes instead of whole folder names.
        Write("uix/Other.settings.json", "Knob", 4);
        Write("ui/Dial.settings.json", "Dial", 5);  // another kind sharing the ending
        assets().SetRoot(root_.path());
    }
    void Write(const std::string& rel, const std::string& kind, int value) {
        auto p = root_.path() / rel;
        std::filesystem::create_directories(p.parent_path());
        test::WriteText(p, "{\"kind\": \"" + kind + "\", \"value\": " + std::to_string(value) + "}");
    }
    eng::Assets& assets() { return engine().Service<eng::Assets>(); }
    std::vector<int> Values(std::string_view path) {
        std::vector<int> out;
        for (auto& k : assets().LoadAll<Knob>(path)) out.push_back(k->value);
        return out;
    }

    test::TempFolder root_;
};

TEST_F(AssetsListTest, APathNamesOneAssetOrAFolderAndEmptyNamesAll) {
    struct Case {
        const char* path;
        std::vector<int> values;  // in resource-path order
    };
    // The order is by character code: "ui/Knob" comes before "ui/deep/Small" because capitals sort
    // first, and "uix/Other" follows both because '/' sorts before 'x'.
    const std::vector<Case> cases{
        {"", {1, 2, 3, 4}}, {"ui", {2, 3}}, {"ui/", {2, 3}}, {"ui/deep", {3}}, {"ui/Knob", {2}},
        {"Knob", {1}},      {"u", {}},      {"uix", {4}},    {"ui/Dial", {}},  {"nowhere", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Values(c.path), c.values) << "'" << c.path << "'";
    EXPECT_TRUE(log().Entries().empty());
}

TEST_F(AssetsListTest, ListingAndLoadingByNameHandOutTheSameObjects) {
    auto all = assets().LoadAll<Knob>("ui");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(assets().Load<Knob>("Small"), all[1]);
    EXPECT_EQ(assets().LoadAll<Knob>("ui/deep").front(), all[1]);
    // Values 2 and 3 are loaded by now. The first listing of everything adds 1 and 4, and the
    // second one reads no file.
    const size_t loads = assets().fileLoads();
    assets().LoadAll<Knob>("");
    assets().LoadAll<Knob>("");
    EXPECT_EQ(assets().fileLoads(), loads + 2) << "the two files not listed before, once each";
    EXPECT_EQ(assets().LoadAll<Dial>("").size(), 1u);
}

TEST_F(AssetsListTest, AssetsAddedAtAPathAreListedThereAndFoundByTheirLastName) {
    auto made = std::make_shared<Knob>();
    made->value = 9;
    assets().AddAt(typeid(Knob), "ui/made/Extra", made);
    EXPECT_EQ(Values("ui/made"), (std::vector<int>{9}));
    // The added asset takes its place by path, after "ui/deep/Small".
    EXPECT_EQ(Values("ui"), (std::vector<int>{2, 3, 9}));
    EXPECT_EQ(assets().Load<Knob>("Extra"), made);
    EXPECT_EQ(made->Name(), "Extra");
    EXPECT_TRUE(assets().LoadAll<Dial>("ui/made").empty());
}

}  // namespace
