/*
 * Checks typed saves and prefs through static calls that take no store object, on top of an engine
 * fixture that supplies the data folder. Values are saved first and then loaded with a second
 * engine pointed at the same folder.
 */
#include <gtest/gtest.h>

#include "engine/storage/Storage.h"
#include "tests/support/EngineFixture.h"

namespace {

struct TileRecord {
    bool isBullet = false;
    int BulletLv = 0;
};
// Both converters must share TileRecord's namespace, or the JSON library will not find them.
void to_json(nlohmann::json& j, const TileRecord& r) {
    j = {{"isBullet", r.isBullet}, {"BulletLv", r.BulletLv}};
}
void from_json(const nlohmann::json& j, TileRecord& r) {
    // at() throws on a missing key, so a stored record needs both fields.
    j.at("isBullet").get_to(r.isBullet);
    j.at("BulletLv").get_to(r.BulletLv);
}

class StorageTest : public test::EngineTest {};

TEST_F(StorageTest, TypedSaveDataRoundTripsThroughTheTestFolder) {
    EXPECT_TRUE(eng::SaveData::Load<bool>("Sound", true));
    eng::SaveData::Save("Sound", false);
    eng::SaveData::Save("Money", 160);
    eng::SaveData::Save("Name", "x");
    eng::SaveData::Save("TileList", std::vector<TileRecord>{{true, 3}, {false, 0}});
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "save.json"));

    // A fresh engine reading the same folder sees the values.
    eng::Engine second;
    second.Service<eng::Storage>().SetFolder(dataDir());
    // The default is true, so false can only come from the file.
    EXPECT_FALSE(eng::SaveData::Load<bool>("Sound", true));
    EXPECT_EQ(eng::SaveData::Load<int>("Money", 0), 160);
    EXPECT_EQ(eng::SaveData::Load<std::string>("Name", ""), "x");
    auto tiles = eng::SaveData::Load<std::vector<TileRecord>>("TileList", {});
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_TRUE(tiles[0].isBullet);
    EXPECT_EQ(tiles[0].BulletLv, 3);
}

TEST_F(StorageTest, PrefsLiveInTheirOwnFile) {
    eng::PlayerPrefs::SetInt("clear", 1);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("clear"), 1);
    EXPECT_EQ(eng::PlayerPrefs::GetString("missing", "d"), "d");
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "prefs.json"));
    EXPECT_FALSE(eng::SaveData::KeyExists("clear"));
}

}  // namespace
