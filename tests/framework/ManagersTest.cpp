/*
 * Checks how the Managers hub comes into being, ends and is built again, and how the sound and
 * haptic switches reach the save data. The first accessor call builds the hub, which also writes
 * the switches, so whatever has to be seen from before the build is read or hooked up ahead of
 * that call.
 */
#include <gtest/gtest.h>

#include "engine/storage/Storage.h"
#include "framework/DataManager.h"
#include "framework/Managers.h"
#include "framework/PoolManager.h"
#include "framework/SoundManager.h"
#include "tests/support/GameFixture.h"

namespace {

class ManagersTest : public test::GameTest {};

// Adds 0 or 1 for each object visited, so a root made twice shows as 2, where Find would still
// return a single pointer.
int CountNamed(eng::Engine& e, const std::string& name) {
    int n = 0;
    e.ForEachObject([&](eng::GameObject& go) { n += go.Name() == name; });
    return n;
}

TEST_F(ManagersTest, AnyAccessorBuildsTheHubOnceAndKeepsItAcrossLoads) {
    EXPECT_FALSE(Managers::Exists());
    DataManager* data = Managers::Data();
    EXPECT_TRUE(Managers::Exists());
    EXPECT_EQ(Managers::Data(), data);
    Managers::Pool();
    Managers::Sound();
    EXPECT_EQ(CountNamed(engine(), "@Managers"), 1);
    EXPECT_EQ(CountNamed(engine(), "@Pool_Root"), 1);
    EXPECT_EQ(CountNamed(engine(), "@Sound"), 1);
    eng::GameObject* hub = engine().Find("@Managers");
    EXPECT_EQ(hub->scene(), &engine().persistentScene());
    EXPECT_EQ(engine().app().targetFrameRate, 60);
    EXPECT_EQ(engine().app().vSyncCount, 0);
    EXPECT_FALSE(engine().app().multiTouchEnabled);
}

TEST_F(ManagersTest, ADestroyedHubCountsAsAbsentAndTheNextAccessorBuildsANewOne) {
    Managers::Data();
    // Held by reference: the new hub may well be built where the freed one lay, so addresses tell
    // nothing.
    const eng::Ref<Managers> first = Managers::Hub();
    engine().Destroy(engine().Find("@Managers"));
    EXPECT_TRUE(Managers::Exists());  // still there until the end of the frame
    Step();
    EXPECT_FALSE(Managers::Exists());
    EXPECT_FALSE(first);
    EXPECT_NE(Managers::Data(), nullptr);
    const eng::Ref<Managers> second = Managers::Hub();
    EXPECT_TRUE(second);
    EXPECT_FALSE(second == first);
    EXPECT_EQ(CountNamed(engine(), "@Managers"), 1);
}

TEST_F(ManagersTest, SwitchesReadTrueAtFirstStartAndAreWrittenBack) {
    // Has to come before the first accessor, because building the hub writes this key.
    EXPECT_FALSE(eng::SaveData::KeyExists("Sound"));
    EXPECT_TRUE(Managers::Data()->UseSound());
    EXPECT_TRUE(Managers::Data()->UseHaptic());
    EXPECT_TRUE(eng::SaveData::KeyExists("Sound"));
    EXPECT_TRUE(eng::SaveData::KeyExists("Haptic"));
    Managers::Data()->SetUseSound(false);
    // The fallback passed is true, so a false result can only be the stored value.
    EXPECT_FALSE(eng::SaveData::Load<bool>("Sound", true));
}

}  // namespace

namespace {

TEST_F(ManagersTest, ASwitchWrittenWithItsValueIsSavedAgain) {
    std::vector<std::string> saved;
    engine().Service<eng::Storage>().SetSaveObserver(
        [&](const std::string& key, const nlohmann::json&) { saved.push_back(key); });
    Managers::Data();
    EXPECT_EQ(saved,
              (std::vector<std::string>{"Haptic", "Sound"}));  // the build writes both back, in that order
    // The switch is already true, so the third save shows that the setter writes without comparing
    // old and new.
    Managers::Data()->SetUseSound(true);
    EXPECT_EQ(saved.back(), "Sound");
    EXPECT_EQ(saved.size(), 3u);
}

}  // namespace
