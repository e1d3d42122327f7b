/*
 * Checks how JSON values become component members through field tables: reading, error reports,
 * asset lookup, object paths, cloning and registration. A probe component is registered with its
 * table before each test; the tests fetch a field by name from the registry and call its read
 * function with a load context. The context carries the file name and the key path, so an error
 * can say where it arose, and it holds object paths back until it is given the roots. Reading
 * therefore comes first and ResolvePaths second. Cloning uses neither and goes through a map from
 * source ids to copies.
 */
#include "engine/data/Fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/world/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using eng::Color;
using eng::DataError;
using eng::FieldInfo;
using eng::LoadContext;
using nlohmann::json;

enum class Mode { Once, Loop, PingPong };

struct Waypoint {
    std::string label;
    glm::vec2 at{0.0f};
    int wait = 0;
};

// Two unrelated asset types: a resolver can then return an object of the wrong one, and the field
// typed for Sprite can be seen to refuse it.
struct Sprite : eng::Object {};
struct Sound : eng::Object {};

// The members start at values that ReadsEverySupportedShape does not read into them, so a read
// that silently did nothing would fail the comparison there.
class Gadget : public eng::Component {
public:
    bool flag = false;
    int count = 0;
    uint8_t small = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    glm::vec2 size{0.0f};
    glm::vec3 axis{0.0f};
    glm::vec4 weights{0.0f};
    Color tint{0.0f};
    glm::quat turn{1, 0, 0, 0};
    Mode mode = Mode::Once;
    std::vector<int> steps;
    std::vector<bool> switches;
    std::vector<Color> palette;
    std::vector<Waypoint> route;
    eng::Ref<eng::GameObject> target;
    eng::Ref<Gadget> buddy;
    std::vector<eng::Ref<eng::GameObject>> group;
    std::shared_ptr<Sprite> icon;

    static std::vector<FieldInfo> Table() {
        using eng::Field;
        // Simple members need just a key and a member pointer. The enum brings its own list of
        // names, whose order is also the order in which the error for an unknown value lists them.
        // The palette and the route name a codec for their elements, and the route's codec is
        // itself built from three member entries.
        return {
            Field("flag", &Gadget::flag),
            Field("count", &Gadget::count),
            Field("small", &Gadget::small),
            Field("speed", &Gadget::speed),
            Field("precise", &Gadget::precise),
            Field("label", &Gadget::label),
            Field("size", &Gadget::size),
            Field("axis", &Gadget::axis),
            Field("weights", &Gadget::weights),
            eng::ColorField("tint", &Gadget::tint),
            Field("turn", &Gadget::turn),
            eng::EnumField("mode", &Gadget::mode,
                           {{"Once", Mode::Once}, {"Loop", Mode::Loop}, {"PingPong", Mode::PingPong}}),
            Field("steps", &Gadget::steps),
            Field("switches", &Gadget::switches),
            Field("palette", &Gadget::palette, eng::ListOf(eng::ColorCodec{})),
            Field("route", &Gadget::route,
                  eng::ListOf(eng::Record<Waypoint>({eng::Member("label", &Waypoint::label),
                                                     eng::Member("at", &Waypoint::at),
                                                     eng::Member("wait", &Waypoint::wait)}))),
            Field("target", &Gadget::target),
            Field("buddy", &Gadget::buddy),
            Field("group", &Gadget::group),
            Field("icon", &Gadget::icon),
        };
    }
};

class FieldsTest : public test::EngineTest {
protected:
    // gtest builds a new fixture for each test, so this runs before every test body and FieldNamed
    // can count on the kind being there.
    FieldsTest() { eng::RegisterKind<Gadget>("Gadget", Gadget::Table()); }

    static const FieldInfo& FieldNamed(const std::string& name) {
        // The result of ByName is used unchecked because the constructor has registered the kind.
        // An unknown field name throws instead, so a typo in a test table fails with that name and
        // not with a null dereference.
        const FieldInfo* f = eng::ComponentRegistry::ByName("Gadget")->FindField(name);
        if (!f) throw std::logic_error("no field " + name);
        return *f;
    }
    // Reads one field as the loader does: under its own key in file "t.json".
    static void Read(Gadget& g, const std::string& field, const json& value, LoadContext& ctx) {
        // The scope object puts the field name on the context's key path and takes it off when
        // destroyed. It must outlive the read call, or an error raised inside would lack the
        // field's own key.
        auto key = ctx.Key(field);
        FieldNamed(field).read(g, value, ctx);
    }
    static void Read(Gadget& g, const std::string& field, const json& value) {
        // This context ends with the call, and object paths it deferred would end with it. Tests
        // of references and assets therefore pass a context of their own, which they can resolve
        // or inspect afterwards.
        LoadContext ctx("t.json");
        Read(g, field, value, ctx);
    }
};

TEST_F(FieldsTest, ReadsEverySupportedShape) {
    Gadget g;
    Read(g, "flag", true);
    Read(g, "count", -42);
    // 255 is the largest value a uint8_t holds; the table of bad values has 256 as the first one
    // refused.
    Read(g, "small", 255);
    Read(g, "speed", 2);  // an integer is a fine float
    Read(g, "precise", 0.125);
    Read(g, "label", "hello");
    Read(g, "size", json::parse("[1, 2]"));
    Read(g, "axis", json::parse("[0, 1.5, -2]"));
    Read(g, "weights", json::parse("[1, 2, 3, 4]"));
    // Three Euler angles in degrees, not four quaternion components: a quarter turn about y.
    Read(g, "turn", json::parse("[0, 90, 0]"));
    Read(g, "mode", "PingPong");
    Read(g, "steps", json::parse("[3, 1, 2]"));
    Read(g, "switches", json::parse("[true, false, true]"));
    // Both colour forms in one list, a hex string and a number array. Neither gives an alpha, so
    // both end with alpha 1.
    Read(g, "palette", json::parse(R"(["#000000", [0, 0, 1]])"));
    // The first record leaves out wait, the second leaves out label and at: record members are
    // optional and keep the defaults of Waypoint.
    Read(g, "route", json::parse(R"([{"label": "a", "at": [1, 2]}, {"wait": 3}])"));

    EXPECT_TRUE(g.flag);
    EXPECT_EQ(g.count, -42);
    EXPECT_EQ(g.small, 255);
    EXPECT_FLOAT_EQ(g.speed, 2.0f);
    EXPECT_DOUBLE_EQ(g.precise, 0.125);
    EXPECT_EQ(g.label, "hello");
    EXPECT_EQ(g.size, glm::vec2(1, 2));
    EXPECT_EQ(g.axis, glm::vec3(0, 1.5f, -2));
    EXPECT_EQ(g.weights, glm::vec4(1, 2, 3, 4));
    // Compared as angles and with a tolerance, since q and -q are the same rotation and the
    // conversion both ways goes through trigonometry.
    glm::vec3 euler = eng::Transform::ToEuler(g.turn);
    EXPECT_NEAR(euler.y, 90.0f, 1e-3f);
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    EXPECT_EQ(g.mode, Mode::PingPong);
    EXPECT_EQ(g.steps, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(g.switches, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(g.palette.size(), 2u);
    EXPECT_EQ(g.palette[0], Color(0, 0, 0, 1));
    EXPECT_EQ(g.palette[1], Color(0, 0, 1, 1));
    ASSERT_EQ(g.route.size(), 2u);
    EXPECT_EQ(g.route[0].label, "a");
    EXPECT_EQ(g.route[0].at, glm::vec2(1, 2));
    EXPECT_EQ(g.route[0].wait, 0);  // left out: keeps its default
    EXPECT_EQ(g.route[1].wait, 3);
}

TEST_F(FieldsTest, ColourForms) {
    struct Case {
        const char* json;
        Color want;
    };
    // Arrays give channels as fractions, hex strings as bytes: 0x80 is 128, so it becomes 128 /
    // 255, about 0.502. Six digits or three numbers leave alpha at 1; eight digits or four numbers
    // set it last. Upper and lower case digits both work.
    const Case cases[] = {
        {"[0.5, 0.25, 1, 0.5]", {0.5f, 0.25f, 1, 0.5f}},
        {"[1, 0, 0]", {1, 0, 0, 1}},
        {"\"#FF8000\"", {1, 128 / 255.0f, 0, 1}},
        {"\"#ff800080\"", {1, 128 / 255.0f, 0, 128 / 255.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Gadget g;
        Read(g, "tint", json::parse(c.json));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(g.tint[i], c.want[i], 1e-6f);
    }
}

// Each bad value fails with one DataError naming the file, the key path down to the bad element, and
// a reason a person can act on.
TEST_F(FieldsTest, BadValuesNameTheKeyAndTheReason) {
    struct Case {
        const char* field;
        const char* json;
        const char* key;
        const char* reason;
    };
    // Several rows sit just past a limit: 2147483648 and -2147483649 are one beyond the range of a
    // 32-bit int, and 1e39 is above the largest float, about 3.4e38. A whole number written as 2.0
    // is still refused for an int. When an element is at fault the key carries its index, as in
    // axis[1], but a wrong length is reported on the array itself. A misspelt record key is
    // reported under its own name.
    const Case cases[] = {
        {"flag", "1", "flag", "expected true or false, got 1"},
        {"count", "2.0", "count", "expected an integer, got 2.0"},
        {"count", "\"3\"", "count", "expected an integer, got a string"},
        {"count", "2147483648", "count", "out of range"},
        {"count", "-2147483649", "count", "out of range"},
        {"small", "256", "small", "out of range (0..255)"},
        {"small", "-1", "small", "out of range"},
        {"speed", "null", "speed", "expected a number, got null"},
        {"speed", "1e39", "speed", "out of range"},
        {"label", "7", "label", "expected a string"},
        {"axis", "[1, 2]", "axis", "expected an array of 3 numbers, got 2 elements"},
        {"axis", "[1, \"2\", 3]", "axis[1]", "expected a number, got a string"},
        {"axis", "{}", "axis", "expected an array of 3 numbers, got an object"},
        {"turn", "[0, 90]", "turn", "expected an array of 3 numbers"},
        {"tint", "[255, 0, 0]", "tint[0]", "outside 0..1"},
        {"tint", "[1, 0]", "tint", "expected a colour"},
        {"tint", "\"#GG0000\"", "tint", "bad colour '#GG0000'"},
        {"tint", "\"FF0000\"", "tint", "bad colour"},
        {"mode", "\"Bounce\"", "mode", "unknown value 'Bounce' (expected one of: Once, Loop, PingPong)"},
        {"mode", "0", "mode", "expected a name"},
        {"steps", "[1, 2.5]", "steps[1]", "expected an integer, got 2.5"},
        {"steps", "3", "steps", "expected an array"},
        {"palette", "[[0, 0, 0], \"red\"]", "palette[1]", "bad colour 'red'"},
        {"route", "[{\"label\": \"a\"}, {\"wiat\": 1}]", "route[1].wiat", "unknown key"},
        {"route", "[{\"at\": [1]}]", "route[0].at", "expected an array of 2 numbers"},
        {"target", "3", "target", "expected an object path"},
        {"target", "\"/World\"", "target", "bad object path '/World'"},
        {"target", "\"World//Ship\"", "target", "bad object path"},
        {"group", "[\"A\", \"B/\"]", "group[1]", "bad object path 'B/'"},
        {"icon", "[1]", "icon", "expected an asset name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.json);
        Gadget g;
        LoadContext ctx("t.json");
        // Two outer scopes imitate a component inside a list, so the expected path is
        // "components[0]." followed by the field's key. They must stay alive through the try block
        // and the check after it.
        auto outer = ctx.Key("components");
        auto index = ctx.Index(0);
        try {
            Read(g, c.field, json::parse(c.json), ctx);
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "t.json");
            EXPECT_EQ(e.key(), std::string("components[0].") + c.key);
            // File and key are compared exactly, the reason by substring, so the table may hold
            // just the telling part of a message. The next line then fixes how what() joins the
            // three.
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
            EXPECT_EQ(std::string(e.what()), "t.json: " + e.key() + ": " + e.reason());
        }
        // The scope opened inside Read is gone once the exception has left it, while the two outer
        // ones are still open here.
        EXPECT_EQ(ctx.keyPath(), "components[0]") << "key scopes unwind on the error path";
    }
}

TEST_F(FieldsTest, AssetsResolveByKindAndAMissingOneLeavesTheFieldEmpty) {
    auto star = std::make_shared<Sprite>();
    auto beep = std::make_shared<Sound>();
    // Collects each name the resolver is asked for. The final comparison uses it to show which
    // reads reached the resolver at all.
    std::vector<std::string> asked;
    LoadContext ctx("t.json",
                    [&](std::type_index kind, const std::string& name) -> std::shared_ptr<eng::Object> {
                        asked.push_back(name);
                        if (name == "Star") return kind == typeid(Sprite) ? star : nullptr;
                        if (name == "Beep") return beep;  // a resolver that ignores the kind: still refused
                        return nullptr;
                    });
    Gadget g;
    Read(g, "icon", "Star", ctx);
    EXPECT_EQ(g.icon, star);

    // The field still holds the star from the read before, so this shows that an unknown name
    // clears the old asset and does not just leave the field as it was.
    Read(g, "icon", "Nowhere", ctx);
    EXPECT_FALSE(g.icon);

    Read(g, "icon", "Beep", ctx);
    EXPECT_FALSE(g.icon);

    // Null and the empty string both mean no asset. The field is already empty here, so the proof
    // is in the list of asked names: neither read adds an entry.
    Read(g, "icon", nullptr, ctx);
    Read(g, "icon", "", ctx);
    EXPECT_FALSE(g.icon);
    EXPECT_EQ(asked, (std::vector<std::string>{"Star", "Nowhere", "Beep"}));
    EXPECT_TRUE(log().Entries().empty()) << "a missing asset is not an error";
}

TEST_F(FieldsTest, PathReferencesWaitForTheTreeAndResolveFromTheRoots) {
    eng::GameObject* world = engine().CreateObject("World");
    eng::GameObject* ship = engine().CreateObject("Ship", &world->transform());
    auto* shipGadget = ship->AddComponent<Gadget>();
    eng::GameObject* hud = engine().CreateObject("Hud");
    eng::GameObject* other = engine().CreateObject("World");  // a later namesake is never chosen

    Gadget g;
    LoadContext ctx("t.json");
    // The context will write into g later, so g has to stay alive and in place until ResolvePaths
    // has run.
    Read(g, "target", "World/Ship", ctx);
    Read(g, "buddy", "World/Ship", ctx);
    Read(g, "group", json::parse(R"(["Hud", "World", "Hud/Nothing"])"), ctx);
    EXPECT_FALSE(g.target) << "nothing is set before the tree exists";
    // One entry for target, one for buddy and three for the elements of group.
    ASSERT_EQ(ctx.deferred().size(), 5u);

    // Returns the number of paths that found nothing, here just 'Hud/Nothing'. The roots are
    // searched in the order given, so the first World wins over the later one.
    EXPECT_EQ(ctx.ResolvePaths({world, hud, other}), 1);
    EXPECT_EQ(g.target.Get(), ship);
    // The same path as target, but the reference is typed for a component, so it yields the Gadget
    // on the ship and not the ship.
    EXPECT_EQ(g.buddy.Get(), shipGadget);
    // The entry that failed keeps its slot as an empty reference, so the elements keep their
    // indexes.
    ASSERT_EQ(g.group.size(), 3u);
    EXPECT_EQ(g.group[0].Get(), hud);
    EXPECT_EQ(g.group[1].Get(), world);
    EXPECT_FALSE(g.group[2]);
    EXPECT_TRUE(ctx.deferred().empty());
    EXPECT_EQ(log().CountContaining("t.json: group[2]: no object at path 'Hud/Nothing'"), 1);

    // A component reference to an object without that kind stays empty with one error.
    Gadget h;
    // Hud exists but carries no Gadget. The context can be used again because resolving emptied
    // its deferred list.
    Read(h, "buddy", "Hud", ctx);
    EXPECT_EQ(ctx.ResolvePaths({world, hud}), 1);
    EXPECT_FALSE(h.buddy);
    EXPECT_EQ(log().CountContaining("t.json: buddy: the object at 'Hud' has no"), 1);
}

TEST_F(FieldsTest, CopyRemapsReferencesInsideTheClonedTreeAndKeepsOthers) {
    eng::GameObject* inside = engine().CreateObject("Inside");
    eng::GameObject* outside = engine().CreateObject("Outside");
    eng::GameObject* insideCopy = engine().CreateObject("InsideCopy");
    auto* src = inside->AddComponent<Gadget>();
    auto* dst = insideCopy->AddComponent<Gadget>();
    src->target = inside;
    src->group = {eng::Ref<eng::GameObject>(inside), eng::Ref<eng::GameObject>(outside)};
    // A reference to the component itself: component references are remapped too, by the
    // component's own id, which is why the map gets an entry for src as well as for its object.
    src->buddy = src;
    src->label = "copied";
    src->palette = {eng::colors::white};
    src->route = {{"x", {1, 2}, 3}};
    src->switches = {false, true};

    // The map must be complete before the copy starts. Outside is left out of it on purpose, so
    // the reference to it is carried over unchanged.
    eng::CloneMap map;
    map.Add(inside->Id(), insideCopy);
    map.Add(src->Id(), dst);
    eng::ComponentRegistry::CopyFields(*src, *dst, map);

    EXPECT_EQ(dst->target.Get(), insideCopy);
    ASSERT_EQ(dst->group.size(), 2u);
    EXPECT_EQ(dst->group[0].Get(), insideCopy);
    EXPECT_EQ(dst->group[1].Get(), outside);
    EXPECT_EQ(dst->buddy.Get(), dst);
    EXPECT_EQ(dst->label, "copied");
    EXPECT_EQ(dst->palette, src->palette);
    ASSERT_EQ(dst->route.size(), 1u);
    EXPECT_EQ(dst->route[0].wait, 3);
    EXPECT_EQ(dst->switches, src->switches);
}

class Base : public eng::Component {
public:
    int hp = 0;
};
class Derived : public Base {
public:
    float armour = 0;
};

TEST_F(FieldsTest, DerivedKindIncludesItsBaseFields) {
    // Must come before Base is registered two lines below; afterwards the call would succeed.
    EXPECT_THROW(eng::FieldsOf<Base>(), std::logic_error) << "a base must be registered first";
    eng::RegisterKind<Base>("Base", {eng::Field("hp", &Base::hp)});
    eng::RegisterKind<Derived>(
        "Derived", eng::WithBase(eng::FieldsOf<Base>(), {eng::Field("armour", &Derived::armour)}));

    const eng::ComponentKind* kind = eng::ComponentRegistry::ByName("Derived");
    ASSERT_NE(kind, nullptr);
    auto made = kind->create();
    LoadContext ctx("t.json");
    // hp is declared in Base but is read into a Derived object through the merged table.
    kind->FindField("hp")->read(*made, 7, ctx);
    kind->FindField("armour")->read(*made, 1.5, ctx);
    auto& d = dynamic_cast<Derived&>(*made);
    EXPECT_EQ(d.hp, 7);
    // 1.5 has an exact float value, so plain equality holds.
    EXPECT_EQ(d.armour, 1.5f);

    // A field bound to another kind fails as data, not as a bad cast.
    Gadget g;
    EXPECT_THROW(kind->FindField("armour")->read(g, 1, ctx), DataError);
}

TEST_F(FieldsTest, BadFieldTablesAreRefusedAtRegistration) {
    // The bound member is a plain int that works under the key "hp", so in the first two calls the
    // names "kind" and "enabled" alone cause the refusal. The third call repeats a key.
    EXPECT_THROW(eng::RegisterKind<Base>("Bad", {eng::Field("kind", &Base::hp)}), std::logic_error);
    EXPECT_THROW(eng::RegisterKind<Base>("Bad", {eng::Field("enabled", &Base::hp)}), std::logic_error);
    EXPECT_THROW(eng::RegisterKind<Base>("Bad", {eng::Field("hp", &Base::hp), eng::Field("hp", &Base::hp)}),
                 std::logic_error);
    // A refused table leaves nothing behind under its name.
    EXPECT_EQ(eng::ComponentRegistry::ByName("Bad"), nullptr);
}

}  // namespace
