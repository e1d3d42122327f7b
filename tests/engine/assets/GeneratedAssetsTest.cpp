// The generated sprites and sounds of the board and the screen (scripts/make_assets): every name the
// game loads exists under assets/ with the size and length it is drawn or played at.
#include <string>

#include <gtest/gtest.h>

#include "engine/EngineKinds.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Sprite.h"
#include "engine/audio/Audio.h"
#include "tests/support/EngineFixture.h"

namespace {

class GeneratedAssetsTest : public test::EngineTest {
protected:
    GeneratedAssetsTest() {
        eng::RegisterEngineKinds();
        engine().Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
    }
    std::shared_ptr<eng::Sprite> Sprite(const std::string& name) {
        return engine().Service<eng::Assets>().Load<eng::Sprite>(name);
    }
};

TEST_F(GeneratedAssetsTest, EverySpriteTheScreenAndTheBoardNameIsThere) {
    struct Family {
        std::string prefix;
        int first, last, width, height;
    };
    const Family families[] = {
        {"BulletImg", 1, 34, 128, 128},
        {"GunImg", 1, 9, 128, 128},
    };
    for (const Family& f : families)
        for (int i = f.first; i <= f.last; ++i) {
            const std::string name = f.prefix + std::to_string(i);
            auto s = Sprite(name);
            ASSERT_NE(s, nullptr) << name;
            EXPECT_EQ(s->width(), f.width) << name;
            EXPECT_EQ(s->height(), f.height) << name;
        }
    // The board's background: a tile of 100 pixels (one world unit) per cell, five columns, 2..5 rows.
    for (int lv = 0; lv <= 3; ++lv) {
        auto s = Sprite("GridLv" + std::to_string(lv));
        ASSERT_NE(s, nullptr) << lv;
        EXPECT_EQ(s->width(), 5 * 100 + 52);
        EXPECT_EQ(s->height(), (lv + 2) * 100 + 52);
    }
    for (const char* name :
         {"QuestDefault", "QuestClear", "SettingON", "SettingOFF", "ButtonGreen", "ButtonOrange",
          "ButtonPurple", "ButtonGrey", "ButtonBlue", "Panel", "BarBack", "BarFill", "CoinIcon", "GearIcon",
          "AdIcon", "CheckIcon", "HandIcon", "TrashIcon", "StageClear"})
        EXPECT_NE(Sprite(name), nullptr) << name;
}

TEST_F(GeneratedAssetsTest, TheSoundsAreAShortPopAndAnEightSecondLoop) {
    auto& assets = engine().Service<eng::Assets>();
    auto pop = assets.Load<eng::AudioClip>("BulletSound");
    auto music = assets.Load<eng::AudioClip>("BackGround");
    ASSERT_NE(pop, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_LT(pop->length(), 0.3f);
    EXPECT_GT(pop->length(), 0.05f);
    EXPECT_FLOAT_EQ(music->length(), 8.0f) << "four bars at 120 beats a minute";
    EXPECT_EQ(music->channels(), 1);
}

}  // namespace
