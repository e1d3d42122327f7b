/*
 * Checks the media components and their assets: materials, mesh and sprite renderers, the skybox,
 * particle systems and video players. Assets come from a fixture folder through the engine's
 * Assets service, which caches them, so tests compare pointers to tell a shared asset from a copy.
 * Component fields are filled through the registry, just as scene data would fill them. Playback
 * advances only when a test steps the engine, and its effects are read from component state,
 * recorded events, the log and the Journal.
 */
#include <gtest/gtest.h>

#include "engine/EngineKinds.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "engine/data/Fields.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/VideoPlayer.h"
#include "engine/world/ComponentRegistry.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

using eng::Journal;
using eng::Material;
using eng::MeshRenderer;
using eng::ParticleSystem;
using eng::VideoClip;
using eng::VideoPlayer;
using nlohmann::json;

namespace {

class RenderersTest : public test::EngineTest {
protected:
    // The kinds must be registered before Read can look them up by name. The Journal is static and
    // keeps entries between tests, so it is cleared to make exact comparisons and counts possible.
    RenderersTest() {
        eng::RegisterEngineKinds();
        assets().SetRoot(std::filesystem::path(MS_TEST_FIXTURES_DIR) / "media");
        Journal::Clear();
    }
    eng::Assets& assets() { return engine().Service<eng::Assets>(); }
    eng::LoadContext& ctx() { return ctx_; }
    // Sets the authored fields of `c` as a data file would.
    void Read(eng::Component& c, const char* kindName, const json& fields) {
        // A failed ASSERT leaves only this helper; the calling test carries on with the fields
        // unset.
        const eng::ComponentKind* kind = eng::ComponentRegistry::ByName(kindName);
        ASSERT_NE(kind, nullptr) << kindName;
        for (const auto& [key, value] : fields.items()) {
            const eng::FieldInfo* f = kind->FindField(key);
            ASSERT_NE(f, nullptr) << key;
            // A value the field cannot accept throws DataError, which passes through to the
            // caller. Fields read before it keep their new values.
            f->read(c, value, ctx_);
        }
    }

private:
    // The loader asks for the Assets service each time it is called, so it follows the root folder
    // set later in the constructor body or by a test.
    eng::LoadContext ctx_{"scene.json",
                          [this](std::type_index k, const std::string& n) { return assets().Load(k, n); }};
};

// --- materials and renderers -----------------------------------------------------------------------

TEST_F(RenderersTest, MaterialsLoadFromTheirFiles) {
    auto red = assets().Load<Material>("Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->color, eng::Color(1, 0, 0, 1));
    EXPECT_EQ(red->texture, "Tile");
    EXPECT_EQ(red->shader, "Unlit");

    auto sky = assets().Load<Material>("Sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->shader, "Skybox");
    EXPECT_NEAR(sky->color.g, 192 / 255.0f, 1e-6);
    EXPECT_TRUE(sky->texture.empty());

    // A file with an unknown key yields null instead of a partly filled material, and the log
    // names both the asset and the key.
    EXPECT_EQ(assets().Load<Material>("Broken"), nullptr);
    EXPECT_TRUE(log().Contains("Asset 'Broken' could not be loaded"));
    EXPECT_TRUE(log().Contains("colour: unknown key"));

    std::string error;
    EXPECT_EQ(Material::FromJson(json{{"shader", ""}}, error), nullptr);
    EXPECT_NE(error.find("shader"), std::string::npos) << error;
    // Colour channels are limited, so a red of 2 refuses the whole material and is not cut down to
    // 1.
    EXPECT_EQ(Material::FromJson(json{{"color", {2, 0, 0}}}, error), nullptr);
}

// Every asset file is read as scene files are: a key given twice is an error naming the file and the
// key, not a silent choice of one value.
TEST_F(RenderersTest, AssetFilesRefuseARepeatedKey) {
    test::TempFolder folder;
    test::WriteText(folder.path() / "Twice.material.json", R"({"shader": "Unlit", "shader": "Standard"})");
    test::WriteText(folder.path() / "Twice.video.json", R"({"file": "a.mp4", "length": 1, "length": 2})");
    test::WriteText(folder.path() / "Twice.controller.json",
                    R"({"states": [{"name": "Idle", "loop": true, "loop": false}]})");
    // The 300 open brackets go past the limit of 256 levels. They are never closed, but the depth
    // error is the one expected, so the reader must stop at the limit and not run to the end of
    // the text.
    test::WriteText(folder.path() / "Deep.material.json", "{\"color\": " + std::string(300, '[') + "}");
    assets().SetRoot(folder.path());
    EXPECT_EQ(assets().Load<Material>("Twice"), nullptr);
    EXPECT_EQ(assets().Load<VideoClip>("Twice"), nullptr);
    EXPECT_EQ(assets().Load<eng::AnimatorController>("Twice"), nullptr);
    EXPECT_EQ(assets().Load<Material>("Deep"), nullptr);
    // One entry for each failed load: a second message for the same fault would break this count
    // even if the texts below matched.
    ASSERT_EQ(log().Entries().size(), 4u);
    const std::string root = folder.path().generic_string();
    EXPECT_EQ(log().CountContaining(root +
                                    "/Twice.material.json: shader: invalid JSON: key 'shader' appears twice"),
              1);
    EXPECT_EQ(
        log().CountContaining(root + "/Twice.video.json: length: invalid JSON: key 'length' appears twice"),
        1);
    // The path names the place inside the file, with the array index, so a repeated key deep in a
    // controller can be found.
    EXPECT_EQ(log().CountContaining(
                  root + "/Twice.controller.json: states[0].loop: invalid JSON: key 'loop' appears "
                         "twice"),
              1);
    EXPECT_EQ(log().CountContaining("invalid JSON: nested deeper than 256 levels"), 1);
}

TEST_F(RenderersTest, MeshRendererMaterialIsTheFirstSharedOne) {
    auto* r = engine().CreateObject("Tile")->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->material(), nullptr);
    auto red = assets().Load<Material>("Red");
    r->SetMaterial(red);
    ASSERT_EQ(r->sharedMaterials.size(), 1u);
    auto sky = assets().Load<Material>("Sky");
    r->sharedMaterials.push_back(sky);
    EXPECT_EQ(r->material(), red);
    // SetMaterial replaces slot 0 only. The second slot stays, so the size is still 2.
    r->SetMaterial(sky);
    EXPECT_EQ(r->material(), sky);
    EXPECT_EQ(r->sharedMaterials.size(), 2u);
}

TEST_F(RenderersTest, RendererDataAndClonesShareTheCachedAssets) {
    auto* r = engine().CreateObject("Tile")->AddComponent<MeshRenderer>();
    Read(*r, "MeshRenderer",
         {{"mesh", "Sphere"}, {"materials", {"Red", "Sky", "Missing"}}, {"castShadows", false}});
    EXPECT_EQ(r->mesh, eng::PrimitiveMesh::Sphere);
    ASSERT_EQ(r->sharedMaterials.size(), 3u);
    EXPECT_EQ(r->sharedMaterials[0], assets().Load<Material>("Red"));
    // A material that cannot be found leaves a null in its slot, so the materials after it would
    // not move to other indices.
    EXPECT_EQ(r->sharedMaterials[2], nullptr);
    EXPECT_FALSE(r->castShadows);
    try {
        Read(*r, "MeshRenderer", {{"mesh", "Torus"}});
        // Reached only when Read did not throw, so accepting the unknown name counts as a failure.
        ADD_FAILURE() << "an unknown mesh is a data error";
    } catch (const eng::DataError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown value 'Torus'"), std::string::npos) << e.what();
    }

    auto tile = eng::Sprite::Make("Tile", 4, 4);
    // Adding the sprite to the cache under its name lets the data below refer to "Tile" without a
    // sprite file.
    assets().Add(typeid(eng::Sprite), "Tile", tile);
    auto* sprite = r->gameObject().AddComponent<eng::SpriteRenderer>();
    Read(*sprite, "SpriteRenderer",
         {{"sprite", "Tile"}, {"color", "#FF000080"}, {"flipX", true}, {"sortingOrder", 3}});
    EXPECT_EQ(sprite->sprite, tile);
    // The last two hex digits are the alpha: 80 is 128, which gives 128 / 255, about 0.5.
    EXPECT_NEAR(sprite->color.a, 128 / 255.0f, 1e-6);

    eng::GameObject* copy = engine().Instantiate(r->gameObject());
    auto* rc = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->mesh, eng::PrimitiveMesh::Sphere);
    // Comparing shared pointers compares addresses, so this holds only if the clone refers to the
    // same materials. The null slot is copied as well.
    EXPECT_EQ(rc->sharedMaterials, r->sharedMaterials);
    auto* sc = copy->GetComponent<eng::SpriteRenderer>();
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->sprite, tile);
    EXPECT_TRUE(sc->flipX);
    EXPECT_EQ(sc->sortingOrder, 3);
}

TEST_F(RenderersTest, AnInstanceMaterialIsTheRenderersOwn) {
    auto red = assets().Load<Material>("Red");
    auto* a = engine().CreateObject("A")->AddComponent<MeshRenderer>();
    auto* b = engine().CreateObject("B")->AddComponent<MeshRenderer>();
    a->sharedMaterials = {red, red};
    b->sharedMaterials = {red};

    // Slot 1 becomes a's own copy; the asset, a's slot 0 and b keep their colour.
    std::shared_ptr<Material> own = a->InstanceMaterial(1);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, red);
    EXPECT_EQ(own->texture, "Tile");
    EXPECT_EQ(own->shader, "Unlit");
    own->color = eng::Color(0, 1, 1, 1);
    EXPECT_EQ(red->color, eng::Color(1, 0, 0, 1));
    EXPECT_EQ(a->sharedMaterials[0], red);
    EXPECT_EQ(a->sharedMaterials[1], own);
    EXPECT_EQ(b->material(), red);
    EXPECT_EQ(a->InstanceMaterial(1), own);  // made once

    // A slot that was replaced since gets a new copy; a missing slot a white one.
    a->sharedMaterials[1] = red;
    // The renderer must notice that the slot no longer holds the copy it made. Handing out own
    // again would bring back the cyan colour in place of the red asset just assigned.
    EXPECT_NE(a->InstanceMaterial(1), own);
    // b has a single slot, so asking for index 2 grows the list to three: slot 1 is filled with
    // null and slot 2 gets the new material.
    std::shared_ptr<Material> far = b->InstanceMaterial(2);
    ASSERT_EQ(b->sharedMaterials.size(), 3u);
    EXPECT_EQ(b->sharedMaterials[1], nullptr);
    EXPECT_EQ(far->color, eng::colors::white);

    // A clone starts from the original's colours but owns its own copy.
    eng::GameObject* copy = engine().Instantiate(a->gameObject());
    auto* ac = copy->GetComponent<MeshRenderer>();
    // The slot was copied with the pointer to a's own material. The clone has to see that it did
    // not make that copy itself, or painting the clone would recolour the original.
    std::shared_ptr<Material> cloneOwn = ac->InstanceMaterial(1);
    EXPECT_NE(cloneOwn, a->InstanceMaterial(1));
    cloneOwn->color = eng::Color(0, 0, 1, 1);
    EXPECT_NE(a->sharedMaterials[1]->color, cloneOwn->color);
}

TEST_F(RenderersTest, TheSkyboxIsPerEngine) {
    EXPECT_EQ(eng::RenderSettings::Current().skybox(), nullptr);
    auto sky = assets().Load<Material>("Sky");
    engine().Service<eng::RenderSettings>().SetSkybox(sky);
    EXPECT_EQ(eng::RenderSettings::Current().skybox(), sky);
    {
        // Creating an engine makes it the current one, with settings of its own. Its destruction
        // at the end of this block makes the first engine current again, with its skybox intact.
        eng::Engine other;
        EXPECT_EQ(eng::RenderSettings::Current().skybox(), nullptr);
    }
    EXPECT_EQ(eng::RenderSettings::Current().skybox(), sky);
}

// --- particle systems -------------------------------------------------------------------------------

TEST_F(RenderersTest, AParticleSystemStopsPlayingAfterItsDurationOnGameTime) {
    // Building the object in two steps lets the fields be set before the component wakes.
    // Otherwise playOnAwake could take effect before the test turns it off.
    eng::GameObject* go = engine().CreateBuilding("Sparks");
    auto* p = go->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->loop = false;
    p->duration = 1.0f;
    engine().FinishBuilding(go);
    EXPECT_FALSE(p->isPlaying());
    p->Play();
    EXPECT_TRUE(p->isPlaying());
    StepSeconds(0.5);
    engine().SetTimeScale(0);
    StepSeconds(5.0);  // game time stands still
    EXPECT_TRUE(p->isPlaying());
    // The half second played before the pause is all that counts; the 5 seconds at time scale 0
    // add nothing. The next 0.55 seconds bring the total to 1.05, past the duration of 1.
    EXPECT_NEAR(p->time(), 0.5f, 0.02f);
    engine().SetTimeScale(1);
    StepSeconds(0.55);
    EXPECT_FALSE(p->isPlaying());

    p->loop = true;
    p->Play();
    StepSeconds(3.0);
    EXPECT_TRUE(p->isPlaying());
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    // Reaching the duration writes no entry; the only stop recorded is the explicit one. The loop
    // value is the one in force when Play was called.
    EXPECT_EQ(Journal::Entries("particles"),
              (std::vector<json>{{{"play", "Sparks"}, {"duration", 1.0}, {"loop", false}},
                                 {{"play", "Sparks"}, {"duration", 1.0}, {"loop", true}},
                                 {{"stop", "Sparks"}}}));
}

TEST_F(RenderersTest, ParticlePlayReachesChildrenOnActiveObjectsAndPlayOnAwake) {
    eng::GameObject* root = engine().CreateBuilding("Burst");
    eng::GameObject* child = engine().CreateBuilding("Smoke", &root->transform());
    eng::GameObject* hidden = engine().CreateBuilding("Hidden", &root->transform());
    hidden->SetActive(false);
    auto* p = root->AddComponent<ParticleSystem>();
    auto* c = child->AddComponent<ParticleSystem>();
    auto* h = hidden->AddComponent<ParticleSystem>();
    for (auto* s : {p, c, h}) s->playOnAwake = false;
    c->playOnAwake = true;
    // Finishing the root wakes its children too, so the child's playOnAwake starts it while the
    // root, which has it off, stays still.
    engine().FinishBuilding(root);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(c->isPlaying()) << "playOnAwake";

    c->Stop();
    // With false only this system starts. The call without an argument below also starts the
    // systems on child objects, but passes over the inactive one.
    p->Play(false);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_FALSE(c->isPlaying());
    p->Play();
    EXPECT_TRUE(c->isPlaying());
    EXPECT_FALSE(h->isPlaying());
    child->SetActive(false);
    EXPECT_FALSE(c->isPlaying()) << "deactivation stops it";
}

// --- video ------------------------------------------------------------------------------------------

class VideoRecorder {
public:
    // Events in the order they arrived, across all three handlers, so a test can compare the whole
    // sequence at once.
    std::vector<std::string> events;
    void Attach(VideoPlayer& v) {
        // The handlers hold a pointer to this recorder, so it must stay alive and in place for as
        // long as the player may raise events.
        v.prepareCompleted.Add("rec", [this](VideoPlayer& p) { events.push_back("prepared"); });
        v.loopPointReached.Add("rec", [this](VideoPlayer& p) { events.push_back("loop"); });
        v.errorReceived.Add("rec",
                            [this](VideoPlayer&, const std::string& e) { events.push_back("error:" + e); });
    }
};

TEST_F(RenderersTest, VideoPreparesOnTheNextFrameAndReachesItsLoopPoint) {
    auto* v = engine().CreateObject("Screen")->AddComponent<VideoPlayer>();
    v->clip = assets().Load<VideoClip>("Intro");
    ASSERT_NE(v->clip, nullptr);
    EXPECT_FLOAT_EQ(v->clip->length, 2.0f);
    VideoRecorder rec;
    rec.Attach(*v);

    Step();  // the component's first frame
    v->Prepare();
    // Preparing is never finished inside the call: the state changes and the event arrives during
    // the next frame.
    EXPECT_FALSE(v->isPrepared());
    Step();
    EXPECT_TRUE(v->isPrepared());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"prepared"}));
    EXPECT_DOUBLE_EQ(v->length(), 2.0);

    v->Play();
    EXPECT_TRUE(v->isPlaying());
    StepSeconds(1.0);
    v->Pause();
    StepSeconds(5.0);
    // The 5 paused seconds leave the position at 1. Another 1.1 seconds then pass the clip's end
    // at 2, where the time is held exactly and not at 2.1.
    EXPECT_NEAR(v->time(), 1.0, 0.02);
    EXPECT_TRUE(rec.events.size() == 1) << "paused: no loop point";
    v->Play();
    StepSeconds(1.1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"prepared", "loop"}));
    EXPECT_FALSE(v->isPlaying()) << "a non-looping video stops at its end";
    EXPECT_DOUBLE_EQ(v->time(), 2.0);

    // Looping: the loop point comes every pass, and one long frame can pass several.
    v->isLooping = true;
    // Play after the end starts again from 0, so 2 seconds bring exactly one more loop point, the
    // third event.
    v->Play();
    StepSeconds(2.0);
    EXPECT_EQ(rec.events.size(), 3u);
    // A single frame of 4.5 seconds from position 0 crosses the end at 2 and at 4. That adds two
    // events and leaves 4.5 - 4 = 0.5 as the new position.
    Step(1, 4.5);
    EXPECT_EQ(rec.events.size(), 5u);
    EXPECT_TRUE(v->isPlaying());
    EXPECT_NEAR(v->time(), 0.5, 0.02);

    v->Stop();
    // Stop also drops the preparation, so a later Play has to prepare again. Pause keeps it, along
    // with the position.
    EXPECT_FALSE(v->isPrepared());
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(v->time(), 0.0);
}

TEST_F(RenderersTest, PlayWithoutPrepareStartsOnceReady) {
    auto* v = engine().CreateObject("Screen")->AddComponent<VideoPlayer>();
    v->clip = assets().Load<VideoClip>("Intro");
    VideoRecorder rec;
    rec.Attach(*v);
    v->Play();
    // isPlaying reports the request at once, while isPrepared tells whether the video can run.
    // Code that waits for the picture must check the second.
    EXPECT_TRUE(v->isPlaying());
    EXPECT_FALSE(v->isPrepared());
    Step();  // Start, then the first Update: the prepare was made in frame 0, so it completes now
    EXPECT_EQ(rec.events, (std::vector<std::string>{"prepared"}));
    // The frame that completes the preparation does not advance the video, so playback counts from
    // the frame after it.
    EXPECT_EQ(v->time(), 0.0);
    StepSeconds(0.5);
    EXPECT_NEAR(v->time(), 0.5, 0.02);
    EXPECT_EQ(Journal::Count("video"), 2u);  // prepare, play
}

TEST_F(RenderersTest, AUrlHasNoEndUnlessScripted) {
    auto* v = engine().CreateObject("Screen")->AddComponent<VideoPlayer>();
    VideoRecorder rec;
    rec.Attach(*v);
    v->source = eng::VideoSource::Url;
    v->Prepare();
    // This failure is reported inside Prepare itself, with no Step needed, unlike the success
    // event, which waits for a frame.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"error:no URL is set"}));
    EXPECT_TRUE(log().Contains("cannot prepare"));

    rec.events.clear();
    v->url = "https://example.com/ad.mp4";
    v->Play();
    Step();
    // Steps of half a second keep the 100 seconds cheap. With no known length there is no loop
    // point, however long it plays.
    StepSeconds(100.0, 0.5);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"prepared"}));
    EXPECT_TRUE(v->isPlaying());

    VideoPlayer::ScriptUrlLength("https://example.com/ad.mp4", 3.0);
    // Stopping first makes Play prepare the URL afresh, now with the scripted length. This
    // explains the second "prepared" in the list below.
    v->Stop();
    v->Play();
    // The extra 0.1 seconds leave room for the frame spent preparing, which does not move the
    // video forward.
    StepSeconds(3.1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"prepared", "prepared", "loop"}));
    EXPECT_FALSE(v->isPlaying());
}

TEST_F(RenderersTest, MediaKindsAreRegisteredForData) {
    for (const char* kind : {"AudioSource", "AudioListener", "Animator", "MeshRenderer", "SpriteRenderer",
                             "ParticleSystem", "VideoPlayer"})
        EXPECT_NE(eng::ComponentRegistry::ByName(kind), nullptr) << kind;

    auto* v = engine().CreateObject("Screen")->AddComponent<VideoPlayer>();
    // Clip and url can both be set; source says which of them is used. Reading the fields starts
    // nothing, so the url here need not lead anywhere.
    Read(*v, "VideoPlayer", {{"clip", "Intro"}, {"source", "Url"}, {"url", "u"}, {"isLooping", true}});
    EXPECT_EQ(v->clip, assets().Load<VideoClip>("Intro"));
    EXPECT_EQ(v->source, eng::VideoSource::Url);
    auto* p = v->gameObject().AddComponent<ParticleSystem>();
    // The whole number 4 for startSpeed is accepted for a float field, so data files need not
    // write 4.0.
    Read(*p, "ParticleSystem",
         {{"duration", 2.5},
          {"loop", false},
          {"playOnAwake", false},
          {"startColor", "#FF000080"},
          {"startSize", 0.5},
          {"startLifetime", 0.1},
          {"startSpeed", 4}});
    EXPECT_FLOAT_EQ(p->duration, 2.5f);
    EXPECT_FALSE(p->loop);
    EXPECT_EQ(glm::vec3(p->startColor), glm::vec3(1, 0, 0));
    EXPECT_NEAR(p->startColor.a, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(p->startSize, 0.5f);
    EXPECT_FLOAT_EQ(p->startLifetime, 0.1f);
    EXPECT_FLOAT_EQ(p->startSpeed, 4.0f);
    // Cloning carries over the values read from data, not the component's defaults.
    eng::GameObject* copy = engine().Instantiate(p->gameObject());
    EXPECT_EQ(copy->GetComponent<ParticleSystem>()->startColor, p->startColor);
}

}  // namespace
