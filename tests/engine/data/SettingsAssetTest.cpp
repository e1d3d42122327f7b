/*
 * Loads settings records from JSON fixture files through the asset service and checks values, kind
 * matching and error logging. SetUp registers both record kinds and points the service at the
 * fixture directory; each test then asks for a record by name and type.
 */
#include <gtest/gtest.h>

#include "engine/data/SettingsAsset.h"
#include "tests/support/EngineFixture.h"

namespace {

struct AudioMix : eng::Asset {
    float music = 1;
    float effects = 1;
    std::string label;
};
struct LevelTable : eng::Asset {
    std::vector<int> levels;
};

class SettingsAssetTest : public test::EngineTest {
protected:
    void SetUp() override {
        eng::RegisterSettingsKind<AudioMix>("AudioMix",
                                            eng::Record<AudioMix>({eng::Member("music", &AudioMix::music),
                                                                   eng::Member("effects", &AudioMix::effects),
                                                                   eng::Member("label", &AudioMix::label)}));
        eng::RegisterSettingsKind<LevelTable>(
            "LevelTable", eng::Record<LevelTable>({eng::Member("levels", &LevelTable::levels)}));
        assets().SetRoot(std::filesystem::path(MS_TEST_FIXTURES_DIR) / "settings");
    }
    eng::Assets& assets() { return engine().Service<eng::Assets>(); }
};

TEST_F(SettingsAssetTest, RecordsLoadByNameAndKindAndAnotherKindCountsAsNone) {
    auto mix = assets().Load<AudioMix>("Mix");
    ASSERT_NE(mix, nullptr);
    EXPECT_FLOAT_EQ(mix->music, 0.5f);
    EXPECT_EQ(mix->label, "default");
    EXPECT_EQ(mix->Name(), "Mix");
    auto table = assets().Load<LevelTable>("Level");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->levels, (std::vector<int>{1, 2, 3}));
    // Mix exists, but as an AudioMix. Asking for it as another kind gives null, and the empty log
    // below shows that this is not reported as an error.
    EXPECT_EQ(assets().Load<LevelTable>("Mix"), nullptr);
    EXPECT_TRUE(log().Entries().empty());
}

TEST_F(SettingsAssetTest, AFieldOfTheWrongShapeIsOneErrorNamingFileAndKey) {
    EXPECT_EQ(assets().Load<AudioMix>("Bad"), nullptr);
    // One bad field makes the whole load return null. This is an ASSERT because the next lines
    // index the first entry.
    ASSERT_EQ(log().Entries().size(), 1u);
    EXPECT_NE(log().Entries()[0].text.find("Bad.settings.json"), std::string::npos);
    EXPECT_NE(log().Entries()[0].text.find("music"), std::string::npos);
}

}  // namespace
