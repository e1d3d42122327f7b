/*
 * Checks how scenes and templates written as JSON become engine objects, and how faulty files are
 * reported. Scenes are registered from a folder and loaded by name; templates are read, built once
 * and then instanced, either directly or through a resolver that the scene loader asks by name.
 * Two test components observe the result: one carries fields of many types, the other writes its
 * creation callbacks to a journal with the object count and its reference at that moment. Error
 * tests compare file, key and reason, so key paths and message wording are part of the behaviour
 * held fixed here.
 */
#include "engine/data/Data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/Assets.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::DataError;
using eng::GameObject;
using eng::LogChannel;
namespace fs = std::filesystem;

// The last folder name shows up in results: scenes registered from here report faults as
// data/scenes/Broken.json, so renaming the folder breaks the expected log lines.
const fs::path kData = fs::path(MS_TEST_FIXTURES_DIR) / "data";

enum class Mode { Once, Loop, PingPong };

// Holds plain values next to references of three kinds: object, component and transform. The
// defaults differ from what the Good scene is expected to set on its first Mover, so a field the
// loader skipped is noticed: speed starts at 0 and must become 2.5.
class Mover : public eng::Component {
public:
    float speed = 0;
    int count = 0;
    std::string label;
    eng::Color tint{0.0f};
    glm::vec3 axis{0.0f};
    Mode mode = Mode::Once;
    std::vector<int> steps;
    eng::Ref<GameObject> target;
    eng::Ref<Mover> buddy;
    eng::Ref<eng::Transform> anchor;
};

// Records its callbacks with what the engine holds at that moment, so a test can tell whether the
// whole tree existed when Awake ran.
class Recorder : public eng::Component {
public:
    // Static because the loader creates the components itself and Awake runs before a test could
    // hand a pointer to an instance. The fixture sets it for the length of one test; while it is
    // null nothing is recorded.
    static inline test::Journal* journal = nullptr;
    eng::Ref<GameObject> watch;

    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }

private:
    void Record(const char* what) {
        if (!journal) return;
        // Gives lines such as "World.Awake objects=7 watch=Button". The count tells how much of
        // the scene existed at the callback, and the watched name tells whether the reference was
        // already resolved; a dash means that it is unset or dead.
        journal->Add(fmt::format("{}.{} objects={} watch={}", gameObject().Name(), what,
                                 eng::Engine::Get().ObjectCount(), watch ? watch->Name() : "-"));
    }
};

// The strings given here are the kind and key names the JSON must use, and they come back in error
// texts such as "unknown field of Mover". The fixture's constructor calls this, so the same kinds
// are registered again whenever several tests run in one process.
void RegisterTestKinds() {
    using eng::Field;
    eng::RegisterKind<Mover>(
        "Mover", {Field("speed", &Mover::speed), Field("count", &Mover::count), Field("label", &Mover::label),
                  eng::ColorField("tint", &Mover::tint), Field("axis", &Mover::axis),
                  eng::EnumField("mode", &Mover::mode,
                                 {{"Once", Mode::Once}, {"Loop", Mode::Loop}, {"PingPong", Mode::PingPong}}),
                  Field("steps", &Mover::steps), Field("target", &Mover::target),
                  Field("buddy", &Mover::buddy), Field("anchor", &Mover::anchor)});
    eng::RegisterKind<Recorder>("Recorder", {Field("watch", &Recorder::watch)});
}

class DataTest : public test::EngineTest {
protected:
    DataTest() {
        RegisterTestKinds();
        Recorder::journal = &journal_;
    }
    // journal_ is destroyed right after this body and before the base fixture, so the pointer has
    // to be cleared here; a Recorder that is called back later then finds null instead of a dead
    // journal.
    ~DataTest() override { Recorder::journal = nullptr; }

    // Creates the folders it needs and replaces an existing file, which lets a loop reuse one
    // path. Binary mode keeps line ends as given, and the temporary stream closes at the end of
    // the statement, so the text is on disk before the next read.
    void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // A resolver that builds templates from the fixture folder on first use and caches them by name,
    // as the asset system will.
    eng::AssetResolver TemplateResolver(const fs::path& folder) {
        // The folder is captured by value because the resolver is used after this call has
        // returned. The cache is reached through the fixture, so resolvers made for the same
        // fixture share it, and names from two folders would collide.
        return [this, folder](std::type_index kind, const std::string& name) -> std::shared_ptr<eng::Object> {
            if (kind != typeid(GameObject)) return nullptr;
            auto it = templates_.find(name);
            if (it != templates_.end()) return it->second;
            GameObject* made = nullptr;
            if (auto def = eng::LoadTemplateFile(folder / (name + ".json"))) {
                // Nested instances go through a new resolver on the same cache. Building Row from
                // 120 Leaf entries therefore reads Leaf.json once and finds the other 119 in the
                // cache.
                eng::LoadContext ctx(def->file, TemplateResolver(folder));
                made = eng::BuildTemplate(engine(), *def, ctx);
            }
            // The engine frees templates with itself; the cache only points at them.
            std::shared_ptr<eng::Object> held(made, [](eng::Object*) {});
            // A failed build is cached as null too, so a bad template is not read again. The entry
            // appears only after the build has ended, so the cache cannot stop a template that
            // asks for itself; that refusal has to come from the loader.
            templates_[name] = held;
            return held;
        };
    }

    // Gives null when there is no root at that index, so a short scene does not read past the
    // list.
    GameObject* Root(size_t i) {
        auto& roots = engine().activeScene().roots();
        return i < roots.size() ? roots[i] : nullptr;
    }
    // The path is relative to the given object and uses slashes, as in "Hidden/Deep". A null
    // object or an unknown path gives null, so a failed lookup can be passed straight into another
    // one. The search runs on transforms, so the result is mapped back to its object.
    static GameObject* Child(GameObject* go, const char* path) {
        eng::Transform* t = go ? go->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }

    test::Journal journal_;
    std::map<std::string, std::shared_ptr<eng::Object>> templates_;
};

TEST_F(DataTest, GoodSceneRoundTrip) {
    ASSERT_TRUE(eng::RegisterSceneFiles(engine(), kData));
    // Indexes follow the order of the scene list, which matters to code that loads scenes by
    // number.
    EXPECT_EQ(engine().SceneNameAt(0), "Good");
    EXPECT_EQ(engine().SceneNameAt(2), "Broken");
    ASSERT_TRUE(engine().LoadScene("Good"));
    EXPECT_EQ(engine().activeScene().name(), "Good");

    // Hierarchy, in authored order.
    ASSERT_EQ(engine().activeScene().roots().size(), 2u);
    GameObject* world = Root(0);
    GameObject* hud = Root(1);
    EXPECT_EQ(world->Name(), "World");
    EXPECT_EQ(hud->Name(), "Hud");
    ASSERT_EQ(world->transform().childCount(), 2);
    EXPECT_EQ(world->transform().GetChild(0)->gameObject().Name(), "Ship");
    EXPECT_EQ(world->transform().GetChild(1)->gameObject().Name(), "Hidden");
    // Inactive objects count as well: World, Ship, Hidden, Deep, Hud, Panel and Button make 7.
    EXPECT_EQ(engine().ObjectCount(), 7u);

    // Object values and the transform.
    EXPECT_EQ(world->tag(), "Respawn");
    EXPECT_EQ(world->layer(), 2);
    EXPECT_EQ(hud->tag(), "Untagged");
    EXPECT_EQ(world->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(world->transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(world->transform().localScale(), glm::vec3(2));
    GameObject* ship = Child(world, "Ship");
    // World rotated 90 degrees about Y and scaled by 2: local +Z 5 lands at world +X 10.
    glm::vec3 shipWorld = ship->transform().position();
    // The parent stands at (1, 2, 3), so x is 1 + 10 = 11 while y and z stay at the parent's 2 and
    // 3.
    EXPECT_NEAR(shipWorld.x, 11.0f, 1e-4f);
    EXPECT_NEAR(shipWorld.y, 2.0f, 1e-4f);
    EXPECT_NEAR(shipWorld.z, 3.0f, 1e-4f);

    // Active flags.
    GameObject* hidden = Child(world, "Hidden");
    GameObject* deep = Child(world, "Hidden/Deep");
    // Deep is switched on itself but sits below Hidden, which is off. The two flags must stay
    // separate, or switching Hidden on later could not tell which children to wake.
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(deep->activeSelf());
    EXPECT_FALSE(deep->activeInHierarchy());
    EXPECT_TRUE(ship->activeInHierarchy());

    // Component fields, the disabled flag and path references.
    auto movers = ship->GetComponents<Mover>();
    // Both Movers sit on one object and must keep their authored order, since the checks below
    // tell them apart by index alone.
    ASSERT_EQ(movers.size(), 2u);
    Mover& m = *movers[0];
    EXPECT_FLOAT_EQ(m.speed, 2.5f);
    EXPECT_EQ(m.count, 3);
    EXPECT_EQ(m.label, "fast");
    EXPECT_NEAR(m.tint.g, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(m.axis, glm::vec3(0, 1, 0));
    EXPECT_EQ(m.mode, Mode::Loop);
    EXPECT_EQ(m.steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.target.Get(), Child(hud, "Panel"));
    EXPECT_EQ(m.buddy.Get(), &m) << "a component reference takes the first of its kind";
    EXPECT_EQ(m.anchor.Get(), &hud->transform());
    EXPECT_TRUE(m.enabled());
    EXPECT_FALSE(movers[1]->enabled());
    EXPECT_FLOAT_EQ(movers[1]->speed, 1.0f);
    EXPECT_EQ(world->GetComponent<Recorder>()->watch.Get(), Child(hud, "Panel/Button"));

    // Lifecycle: creation callbacks ran only once all 7 objects existed, with references already set;
    // the inactive branch was not woken.
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{
                                  "World.Awake objects=7 watch=Button",
                                  "World.OnEnable objects=7 watch=Button",
                                  "Button.Awake objects=7 watch=World",
                                  "Button.OnEnable objects=7 watch=World",
                              }));
    // Clearing first leaves only what SetActive causes. Deep gets its delayed Awake and then
    // OnEnable inside that call, with no Step in between.
    journal_.Clear();
    hidden->SetActive(true);
    EXPECT_EQ(journal_.lines,
              (std::vector<std::string>{"Deep.Awake objects=7 watch=-", "Deep.OnEnable objects=7 watch=-"}));
    for (const auto& e : log().Entries()) EXPECT_NE(e.channel, LogChannel::Error) << e.text;
}

TEST_F(DataTest, ABrokenSceneIsOneErrorLineAndNoObjects) {
    ASSERT_TRUE(eng::RegisterSceneFiles(engine(), kData));
    EXPECT_FALSE(engine().LoadScene("Broken"));
    // The line is built from the scene name, the file, the key path and the reason. The full text
    // is compared, so a change to any of the four parts fails here.
    EXPECT_EQ(log().Count(LogChannel::Error,
                          "Scene 'Broken' could not be loaded: data/scenes/Broken.json: "
                          "objects[0].components[0].speed: expected a number, got a string"),
              1);
    // The bad value sits inside the first object, and not even that object may remain: a failed
    // load leaves nothing half built.
    EXPECT_EQ(engine().ObjectCount(), 0u);

    // A background load reports the same, and its operation fails.
    log().Clear();
    // A failed operation also counts as done, so code that waits for isDone must ask failed before
    // it uses the scene.
    auto op = engine().LoadSceneAsync("Broken");
    Step(2);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(
        log().CountContaining("Scene 'Broken' could not be loaded: data/scenes/Broken.json: objects[0]"), 1);
}

// Each bad scene gives exactly one DataError that names the file and the key; nothing crashes.
TEST_F(DataTest, BadScenesNameTheFileAndTheKey) {
    // An empty key means that the fault belongs to no particular entry, as with a file that is not
    // an object. The reason need only be part of the reported text, while the key must match
    // exactly.
    struct Case {
        const char* text;
        const char* key;
        const char* reason;
    };
    const Case cases[] = {
        {"", "", "invalid JSON: parse error at line 1"},
        {"{\"objects\": [\n  {\"name\": \"A\",}\n]}", "objects[0].name",
         "invalid JSON: parse error at line 2"},
        {"[]", "", "expected a scene {\"objects\": [...]}, got an array"},
        {R"({"objcts": []})", "objcts", "unknown key"},
        {R"({"objects": {}})", "objects", "expected an array of objects"},
        {R"({"objects": [3]})", "objects[0]", "expected an object entry, got 3"},
        {R"({"objects": [{"tag": "A"}]})", "objects[0]", "missing key 'name'"},
        {R"({"objects": [{"name": ""}]})", "objects[0].name", "cannot be empty"},
        {R"({"objects": [{"name": "A/B"}]})", "objects[0].name", "cannot contain '/'"},
        {R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})", "objects[0].positon", "unknown key"},
        {R"({"objects": [{"name": "A", "position": [0, 0]}]})", "objects[0].position",
         "expected an array of 3 numbers"},
        {R"({"objects": [{"name": "A", "scale": [1, "x", 1]}]})", "objects[0].scale[1]", "expected a number"},
        {R"({"objects": [{"name": "A", "layer": 32}]})", "objects[0].layer", "out of range (0..31)"},
        {R"({"objects": [{"name": "A", "active": "yes"}]})", "objects[0].active", "expected true or false"},
        {R"({"objects": [{"name": "A", "components": {}}]})", "objects[0].components", "expected an array"},
        {R"({"objects": [{"name": "A", "components": [{"speed": 1}]}]})", "objects[0].components[0]",
         "missing key 'kind'"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Rocket"}]}]})",
         "objects[0].components[0].kind", "unknown component kind 'Rocket'"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Mover", "sped": 1}]}]})",
         "objects[0].components[0].sped", "unknown field of Mover"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Mover", "enabled": 1}]}]})",
         "objects[0].components[0].enabled", "expected true or false"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Mover", "count": 2.5}]}]})",
         "objects[0].components[0].count", "expected an integer, got 2.5"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C", "components": [{"kind": "Mover", "speed": "x"}]}]}]})",
         "objects[1].children[0].components[0].speed", "expected a number, got a string"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Mover", "speed": 1, "speed": 2}]}]})",
         "objects[0].components[0].speed", "key 'speed' appears twice"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Mover", "target": "A/Nowhere"}]}]})",
         "objects[0].components[0].target", "no object at path 'A/Nowhere'"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Mover", "buddy": "B"}]}, {"name": "B"}]})",
         "objects[0].components[0].buddy", "the object at 'B' has no Mover component"},
        {R"({"objects": [{"template": "Turret", "components": []}]})", "objects[0].components",
         "not allowed on a template instance"},
        {R"({"objects": [{"template": "../Turret"}]})", "objects[0].template", "bad template name"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fs::path file = dataDir() / "scenes" / fmt::format("Bad{}.json", n++);
        Write(file, c.text);
        try {
            // The second argument is the name to report, so Bad0.json on disk still appears as
            // scenes/Bad.json. Reference paths are checked during this read too: "A/Nowhere" fails
            // although no object has been built.
            eng::ReadSceneFile(file, "scenes/Bad.json");
            // ADD_FAILURE records the miss and goes on, so one case that fails to throw does not
            // hide the ones after it.
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "scenes/Bad.json");
            EXPECT_EQ(e.key(), c.key);
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        }
    }
    // Called without a name to report, so the error must identify the file by the path itself.
    try {
        eng::ReadSceneFile(dataDir() / "Missing.json");
        ADD_FAILURE() << "no error";
    } catch (const DataError& e) {
        EXPECT_EQ(e.reason(), "file not found");
        EXPECT_NE(std::string(e.what()).find("Missing.json"), std::string::npos);
    }
}

TEST_F(DataTest, BadTemplatesAndBuildLists) {
    struct Case {
        const char* text;
        const char* key;
        const char* reason;
    };
    // A template takes its name from its file, here Thing, which is why a root with another name
    // is refused. In the last case A is a child of the root, yet its bare name is not accepted as
    // a path.
    const Case templates[] = {
        {R"({})", "", "missing key 'root'"},
        {R"({"root": {}, "pool": 3})", "pool", "unknown key"},
        {R"({"root": {"name": "Other"}})", "root.name", "carries the template's name 'Thing'"},
        {R"({"root": {"template": "Thing"}})", "root.template", "cannot be a template instance"},
        {R"({"root": {"children": [{"name": "A", "components": [{"kind": "Recorder", "watch": "A"}]}]}})",
         "root.children[0].components[0].watch", "no object at path 'A'"},
    };
    for (const Case& c : templates) {
        SCOPED_TRACE(c.text);
        fs::path file = dataDir() / "templates" / "Thing.json";
        Write(file, c.text);
        std::string error;
        EXPECT_FALSE(eng::LoadTemplateFile(file, &error));
        // With no name to report, the message starts with the file's path in forward-slash form,
        // followed by the key if there is one. Searching with rfind from position 0 is a test for
        // "starts with".
        std::string want = file.generic_string() + ": " + (*c.key ? std::string(c.key) + ": " : "");
        EXPECT_EQ(error.rfind(want, 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Without an error string the fault is one error line.
    EXPECT_FALSE(eng::LoadTemplateFile(dataDir() / "templates" / "Thing.json"));
    EXPECT_EQ(log().CountContaining("Template could not be loaded: "), 1);

    const Case lists[] = {
        {R"({"scenes": "Game"})", "scenes", "expected an array of scene names"},
        {R"({"scenes": ["Game", 2]})", "scenes[1]", "expected a string"},
        {R"({"scenes": ["Game", "Game"]})", "scenes[1]", "listed twice"},
        {R"({"scenes": ["../Game"]})", "scenes[0]", "bad scene name"},
        {R"({"levels": []})", "levels", "unknown key"},
    };
    for (const Case& c : lists) {
        SCOPED_TRACE(c.text);
        Write(dataDir() / "assets" / "scenes" / "build.json", c.text);
        // Cleared for each case, so that the size check below proves one line per bad list and not
        // a running total.
        log().Clear();
        EXPECT_FALSE(eng::RegisterSceneFiles(engine(), dataDir() / "assets"));
        ASSERT_EQ(log().Entries().size(), 1u);
        const std::string& line = log().Entries()[0].text;
        EXPECT_EQ(
            line.rfind(fmt::format("The scene list could not be read: assets/scenes/build.json: {}: ", c.key),
                       0),
            0u)
            << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        // The list is taken whole or not at all: in ["Game", 2] the first name is valid, yet it
        // must not be registered.
        EXPECT_FALSE(engine().HasScene("Game"));
    }
}

TEST_F(DataTest, TemplateInstancedTwiceCarriesItsNameFieldsAndRemappedReferences) {
    auto def = eng::LoadTemplateFile(kData / "templates" / "Turret.json");
    ASSERT_TRUE(def);
    eng::LoadContext ctx(def->file);
    GameObject* tmpl = eng::BuildTemplate(engine(), *def, ctx);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->IsTemplate());
    EXPECT_EQ(tmpl->Name(), "Turret");
    EXPECT_EQ(engine().ObjectCount(), 0u) << "templates are not scene objects";

    // The template's internal reference points at its own child; add one to a scene object.
    Mover* tm = tmpl->GetComponent<Mover>();
    GameObject* barrel = Child(tmpl, "Barrel");
    ASSERT_EQ(tm->target.Get(), barrel);
    GameObject* outside = engine().CreateObject("Outside");
    Mover* outsideMover = outside->AddComponent<Mover>();
    // Gives the template one reference that leaves its own tree, next to the internal one to
    // Barrel. Instancing has to treat them differently: the first is copied as it is, the second
    // is redirected to the clone's own child.
    tm->buddy = outsideMover;
    EXPECT_TRUE(journal_.lines.empty()) << "a template is never called back";

    // Callbacks run inside Instantiate, which is what the counts in the journal show. Outside and
    // the three objects of the first clone make 4, and the second clone brings it to 7; the
    // template itself is not counted.
    GameObject* a = engine().Instantiate(*tmpl);
    GameObject* b = engine().Instantiate(*tmpl, &outside->transform());
    for (GameObject* clone : {a, b}) {
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->Name(), "Turret");
        EXPECT_FALSE(clone->IsTemplate());
        EXPECT_EQ(clone->tag(), "Enemy");
        EXPECT_EQ(clone->layer(), 4);
        Mover* m = clone->GetComponent<Mover>();
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->speed, 4.0f);
        EXPECT_EQ(m->label, "turret");
        EXPECT_EQ(m->mode, Mode::PingPong);
        EXPECT_EQ(m->target.Get(), Child(clone, "Barrel")) << "an internal reference points into the clone";
        EXPECT_EQ(m->buddy.Get(), outsideMover) << "an external reference is kept";
        EXPECT_EQ(Child(clone, "Barrel")->GetComponent<Recorder>()->watch.Get(), clone);
        EXPECT_FALSE(Child(clone, "Flash")->activeSelf());
        EXPECT_EQ(Child(clone, "Barrel")->transform().localPosition(), glm::vec3(0, 1, 0));
    }
    EXPECT_NE(a, b);
    EXPECT_NE(Child(a, "Barrel"), Child(b, "Barrel"));
    // Guards against redirecting references in the template in place of the clone, which would
    // make later instances point into an earlier one.
    EXPECT_EQ(tm->target.Get(), barrel) << "the template itself is unchanged";
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{
                                  "Barrel.Awake objects=4 watch=Turret",
                                  "Barrel.OnEnable objects=4 watch=Turret",
                                  "Barrel.Awake objects=7 watch=Turret",
                                  "Barrel.OnEnable objects=7 watch=Turret",
                              }));
}

TEST_F(DataTest, SceneInstancesTemplatesThroughTheAssetResolver) {
    // Has to come before the load, because the scene's template entries are looked up through this
    // resolver while the scene is built.
    engine().Service<eng::DataService>().SetAssetResolver(TemplateResolver(kData / "templates"));
    ASSERT_TRUE(eng::RegisterSceneFiles(engine(), kData));
    ASSERT_TRUE(engine().LoadScene("WithTemplates"));

    ASSERT_EQ(engine().activeScene().roots().size(), 3u);
    GameObject* first = Root(0);
    GameObject* second = Root(1);
    GameObject* base = Root(2);
    EXPECT_EQ(first->Name(), "Turret");
    EXPECT_EQ(second->Name(), "Turret2");
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(second->transform().localPosition(), glm::vec3(5, 0, 0));
    // The absolute value is taken because 180 and -180 degrees are the same turn and either may
    // come out of the rotation.
    EXPECT_NEAR(std::abs(second->transform().localEulerAngles().y), 180.0f, 1e-3f);
    EXPECT_EQ(second->transform().localScale(), glm::vec3(3));
    EXPECT_EQ(second->tag(), "Enemy");
    EXPECT_EQ(Child(second, "Barrel")->transform().localPosition(), glm::vec3(0, 1, 0)) << "not overridden";

    // Internal references of each instance point into that instance.
    EXPECT_EQ(first->GetComponent<Mover>()->target.Get(), Child(first, "Barrel"));
    EXPECT_EQ(second->GetComponent<Mover>()->target.Get(), Child(second, "Barrel"));
    // Paths through instances resolve once they exist.
    GameObject* nested = Child(base, "Nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetComponent<Mover>()->target.Get(), Child(nested, "Barrel"));
    // This path leads into a template instance, so it cannot be resolved from the scene file
    // alone; the reference has to wait until the instances have been made.
    EXPECT_EQ(base->GetComponent<Mover>()->target.Get(), Child(second, "Barrel"));
    EXPECT_EQ(base->GetComponent<Mover>()->buddy.Get(), nested->GetComponent<Mover>());

    // The missing template is one warning; the rest of the scene is there.
    EXPECT_EQ(base->transform().childCount(), 1);
    EXPECT_EQ(
        log().Count(LogChannel::Warning,
                    "data/scenes/WithTemplates.json: objects[2].children[1]: template 'Ghost' not found; the "
                    "entry is left out"),
        1);

    // Creation callbacks waited for the whole scene (3 turrets of 3 objects, and Base), and skipped
    // the inactive instance.
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{
                                  "Barrel.Awake objects=10 watch=Turret",
                                  "Barrel.OnEnable objects=10 watch=Turret",
                                  "Barrel.Awake objects=10 watch=Nested",
                                  "Barrel.OnEnable objects=10 watch=Nested",
                              }));
    EXPECT_EQ(Child(nested, "Barrel")->GetComponent<Recorder>()->watch.Get(), nested);
}

TEST_F(DataTest, SceneLoadsFindTemplatesInTheEnginesAssetStoreByDefault) {
    auto def = eng::LoadTemplateFile(kData / "templates" / "Turret.json");
    ASSERT_TRUE(def);
    eng::LoadContext ctx(def->file);
    // No resolver is set in this test. The template is stored under its type and name before the
    // load, and the scene must find it there without further setup.
    engine().Service<eng::Assets>().Add(typeid(GameObject), "Turret",
                                        eng::Assets::HoldTemplate(eng::BuildTemplate(engine(), *def, ctx)));
    ASSERT_TRUE(eng::RegisterSceneFiles(engine(), kData));
    ASSERT_TRUE(engine().LoadScene("WithTemplates"));
    ASSERT_EQ(engine().activeScene().roots().size(), 3u);
    EXPECT_EQ(Root(0)->Name(), "Turret");
    EXPECT_EQ(Child(Root(2), "Nested/Barrel")->GetComponent<Recorder>()->watch.Get(),
              Child(Root(2), "Nested"));
}

TEST_F(DataTest, ATemplateThatIncludesItselfIsRefusedNotRecursed) {
    auto resolver = TemplateResolver(kData / "templates");
    // The raw pointer stays valid after the temporary shared pointer is gone: the cache holds
    // another copy, and its deleter frees nothing because the engine owns the template.
    auto* loop = dynamic_cast<GameObject*>(resolver(typeid(GameObject), "Loop").get());
    ASSERT_NE(loop, nullptr) << "the outer template is made without its self-instance";
    EXPECT_EQ(loop->transform().childCount(), 0);
    EXPECT_EQ(log().CountContaining("template 'Loop' includes itself"), 1);
}

// Children nested deeper than the limit: one DataError naming the file and the key, never a crash,
// whether the nesting is past the object limit or past what a JSON read takes at all.
TEST_F(DataTest, DeepNestingIsOneDataErrorNamingTheKey) {
    // The first loop opens the objects and the second closes them. Depth 2 gives one N with a
    // children list holding another N; the outermost object closes without a bracket because the
    // return line closes the objects list.
    auto nested = [](int depth) {
        std::string text = "{\"objects\": [";
        for (int i = 0; i < depth; ++i)
            text += std::string(i ? ", \"children\": [" : "") + "{\"name\": \"N\"";
        for (int i = 0; i < depth; ++i) text += i + 1 < depth ? "}]" : "}";
        return text + "]}";
    };
    const fs::path file = dataDir() / "scenes" / "Deep.json";
    // The limit itself is still allowed; the first case below, one level more, is the first to
    // fail.
    Write(file, nested(static_cast<int>(eng::kMaxObjectDepth)));
    EXPECT_NO_THROW(eng::ReadSceneFile(file, "scenes/Deep.json"));

    struct Case {
        int depth;
        const char* keyStart;
        const char* reason;
    };
    // An object level costs two JSON levels, the object and its children list. At 101 objects that
    // is about 203, below 256, so the object limit answers; at 1600 the JSON limit stops the read
    // first.
    const Case cases[] = {
        {101, "objects[0].children[0].children[0]", "objects nest deeper than 100 levels"},
        {1'600, "objects[0].children[0]", "invalid JSON: nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        Write(file, nested(c.depth));
        try {
            eng::ReadSceneFile(file, "scenes/Deep.json");
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "scenes/Deep.json");
            // Only the start is compared, since each level adds ".children[0]" to the key. The
            // size check below keeps the whole message readable despite that growth.
            EXPECT_EQ(e.key().rfind(c.keyStart, 0), 0u) << e.key();
            EXPECT_EQ(e.reason(), c.reason);
            EXPECT_LT(std::string(e.what()).size(), 1'500u);
        }
    }
}

// Templates that multiply: past the object limit of one instance, or nesting past the depth limit
// through instances, a template is refused with one line naming it; a scene leaves such an instance out.
TEST_F(DataTest, TemplateExpansionIsBounded) {
    const fs::path folder = dataDir() / "templates";
    auto instances = [](const char* name, int count) {
        std::string list;
        for (int i = 0; i < count; ++i)
            list += fmt::format("{}{{\"template\": \"{}\"}}", i ? ", " : "", name);
        return list;
    };
    // The innermost text becomes a child of the deepest object, so it lands one level below depth:
    // chain(49, ...) in a scene puts it at level 50.
    auto chain = [](int depth, const std::string& innermost) {  // `depth` objects, one in the other
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += std::string(i ? ", \"children\": [" : "") + "{\"name\": \"C\"";
        text += innermost.empty() ? "" : ", \"children\": [" + innermost + "]";
        for (int i = 0; i < depth; ++i) text += i + 1 < depth ? "}]" : "}";
        return text;
    };
    Write(folder / "Leaf.json", R"({"root": {}})");
    Write(folder / "Row.json",
          "{\"root\": {\"children\": [" + instances("Leaf", 120) + "]}}");  // 121 objects
    // The root and 100 rows of 121 objects make 1 + 12,100 = 12,101, past the limit of 10,000,
    // although Row on its own is well within it.
    Write(folder / "Field.json", "{\"root\": {\"children\": [" + instances("Row", 100) + "]}}");  // 12,101
    Write(folder / "Tall.json", "{\"root\": {\"children\": [" + chain(59, "") + "]}}");           // 60 deep
    // The root and 49 chained objects are 50 levels, and Tall adds 60 below them: 110, past the
    // limit of 100.
    Write(folder / "Taller.json",
          "{\"root\": {\"children\": [" + chain(49, R"({"template": "Tall"})") + "]}}");
    log().Clear();

    auto resolver = TemplateResolver(folder);
    EXPECT_NE(resolver(typeid(GameObject), "Row"), nullptr);
    EXPECT_EQ(resolver(typeid(GameObject), "Field"), nullptr);
    EXPECT_EQ(resolver(typeid(GameObject), "Taller"), nullptr);
    // Two entries for two refusals: each names the outer template that could not be made and the
    // inner one that broke the limit. Row and Tall build without a message.
    ASSERT_EQ(log().Entries().size(), 2u);
    EXPECT_EQ(log().CountContaining("Template 'Field' could not be made: "), 1);
    EXPECT_EQ(log().CountContaining("template 'Row' would make more than 10000 objects in one instance"), 1);
    EXPECT_EQ(log().CountContaining("Template 'Taller' could not be made: "), 1);
    EXPECT_EQ(log().CountContaining("template 'Tall' would nest objects deeper than 100 levels"), 1);

    // In a scene: the instance at depth 50 would reach 109 levels; the other one is made.
    log().Clear();
    // Reuses the resolver with its filled cache, so Tall is already built and its files stay in
    // the templates folder, apart from the scene's own folder.
    engine().Service<eng::DataService>().SetAssetResolver(resolver);
    const fs::path scenes = dataDir() / "deepassets";
    Write(scenes / "scenes" / "build.json", R"({"scenes": ["Deep"]})");
    Write(scenes / "scenes" / "Deep.json",
          "{\"objects\": [" + chain(49, R"({"template": "Tall"})") + R"(, {"template": "Tall"}]})");
    log().Clear();
    ASSERT_TRUE(eng::RegisterSceneFiles(engine(), scenes));
    // Unlike a template, which is refused whole, the scene still loads and loses only the entry
    // that nests too deep.
    ASSERT_TRUE(engine().LoadScene("Deep"));
    ASSERT_EQ(engine().activeScene().roots().size(), 2u);
    EXPECT_EQ(Root(1)->Name(), "Tall");
    EXPECT_EQ(log().CountContaining("template 'Tall' would nest objects deeper than 100 levels; the entry is "
                                    "left out"),
              1);
    EXPECT_EQ(log().Entries().size(), 1u);
}

}  // namespace
