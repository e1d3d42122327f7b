/*
 * Plays clips through SoundManager and checks the two audio sources, the log and the audio
 * journal. Music goes to the looping Bgm source, and effects go as one-shots to the Effect source,
 * with their clips kept in a cache of their own. The sound switch in DataManager decides whether a
 * Play call does anything, and the journal shows which plays really started.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "framework/DataManager.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SoundManager.h"
#include "tests/support/GameFixture.h"

namespace {

class SoundManagerTest : public test::GameTest {
protected:
    void SetUp() override {
        for (const char* name : {"Shot", "Block", "Tune"})
            assets().Add(typeid(eng::AudioClip), name, eng::AudioClip::MakeSilent(name, 2.0f));
        // The journal is reached through static functions, so entries left by an earlier test
        // would otherwise be counted by plays().
        eng::Journal::Clear();
    }
    SoundManager& sound() { return *Managers::Sound(); }
    eng::AudioSource& bgm() { return *sound().Source(Define::Sound::Bgm); }
    eng::AudioSource& effect() { return *sound().Source(Define::Sound::Effect); }
    // Keeps just the audio entries that have a play key, so other audio events do not change the
    // counts.
    std::vector<nlohmann::json> plays() {
        std::vector<nlohmann::json> out;
        for (auto& e : eng::Journal::Entries("audio"))
            if (e.contains("play")) out.push_back(e);
        return out;
    }
};

TEST_F(SoundManagerTest, SourcesLiveUnderTheKeptSoundRoot) {
    sound();
    eng::GameObject* root = engine().Find("@Sound");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->scene(), &engine().persistentScene());
    EXPECT_EQ(bgm().gameObject().Name(), "Bgm");
    EXPECT_EQ(effect().gameObject().Name(), "Effect");
    EXPECT_TRUE(bgm().loop);
}

TEST_F(SoundManagerTest, SoundOffPlaysAndLogsNothing) {
    Managers::Data()->SetUseSound(false);
    sound().Play("Shot");
    // A clip that does not exist shows that the switch is read before the load: there is no
    // missing line and nothing enters the effect cache.
    sound().Play("NoSuchClip");
    sound().Play("Tune", Define::Sound::Bgm);
    EXPECT_FALSE(bgm().isPlaying());
    EXPECT_FALSE(effect().isPlaying());
    EXPECT_EQ(log().CountContaining("AudioClip Missing"), 0);
    EXPECT_EQ(sound().CachedEffectCount(), 0u);  // nothing was loaded either
}

TEST_F(SoundManagerTest, BackgroundMusicRestartsWithANewClipOrVolumeAndLoops) {
    sound().Play("Tune", Define::Sound::Bgm, 0.5f);
    EXPECT_TRUE(bgm().isPlaying());
    EXPECT_FLOAT_EQ(bgm().volume(), 0.5f);
    StepSeconds(3.0);  // past the clip's length: it loops
    EXPECT_TRUE(bgm().isPlaying());
    sound().Play("Tune", Define::Sound::Bgm, 0.8f);
    EXPECT_FLOAT_EQ(bgm().volume(), 0.8f);
    // After 3 s of a 2 s loop the position would be about 1 s, so a value near 0 proves that the
    // music started over.
    EXPECT_NEAR(bgm().time(), 0.0f, 1e-3f);  // from the beginning
    ASSERT_EQ(plays().size(), 2u);
    EXPECT_EQ(plays()[1]["play"], "Tune");
}

TEST_F(SoundManagerTest, EffectsOverlapAndMaxCountPlaysAsAnEffect) {
    sound().Play("Shot", Define::Sound::Effect, 1.0f);
    sound().Play("Block", Define::Sound::Effect, 0.2f);
    // No volume is given, so the default of 1 replaces the 0.2 that the Block call left on the
    // source.
    sound().Play("Shot", Define::Sound::MaxCount);
    EXPECT_TRUE(effect().isPlaying());
    EXPECT_FLOAT_EQ(effect().volume(), 1.0f);  // the one given last
    auto all = plays();
    ASSERT_EQ(all.size(), 3u);
    for (const auto& p : all) EXPECT_TRUE(p["oneShot"].get<bool>());
    EXPECT_FALSE(bgm().isPlaying());
}

TEST_F(SoundManagerTest, MissingClipLogsAtEveryPlayButLoadsOnceUntilClear) {
    sound().Play("Ghost");
    // Even once the resource cache forgets the miss and the clip exists, the effect cache holds it.
    Managers::Resource()->Clear();
    assets().Add(typeid(eng::AudioClip), "Ghost", eng::AudioClip::MakeSilent("Ghost", 1.0f));
    sound().Play("Ghost");
    EXPECT_EQ(log().Count(eng::LogChannel::Info, "AudioClip Missing ! Ghost"), 2);
    EXPECT_TRUE(plays().empty());
    // After Clear the next play loads it anew.
    sound().Clear();
    sound().Play("Ghost");
    EXPECT_EQ(plays().size(), 1u);
}

TEST_F(SoundManagerTest, AllStopAndClear) {
    sound().Play("Tune", Define::Sound::Bgm);
    sound().Play("Shot");
    sound().AllStop();
    EXPECT_FALSE(bgm().isPlaying());
    EXPECT_FALSE(effect().isPlaying());
    // The sources are already silent here. What Clear adds is that the music clip is let go and
    // the effect cache is emptied.
    sound().Clear();
    EXPECT_EQ(bgm().clip, nullptr);
    EXPECT_EQ(sound().CachedEffectCount(), 0u);
}

TEST_F(SoundManagerTest, MusicKeepsPlayingWhenSoundIsSwitchedOff) {
    sound().Play("Tune", Define::Sound::Bgm);
    // The switch is looked at when Play is called, so a clip that is already running is not
    // touched by it.
    Managers::Data()->SetUseSound(false);
    Step();
    EXPECT_TRUE(bgm().isPlaying());  // the game stops it, not the switch
}

TEST_F(SoundManagerTest, ClipFromAWavFile) {
    // tests/fixtures/framework/BackGround.wav
    sound().Play("BackGround", Define::Sound::Bgm, 0.5f);
    EXPECT_TRUE(bgm().isPlaying());
    ASSERT_NE(bgm().clip, nullptr);
    // No clip was added to the assets under this name, so a length near 0.25 s shows that the file
    // itself was read.
    EXPECT_NEAR(bgm().clip->length(), 0.25f, 1e-3f);
}

}  // namespace
