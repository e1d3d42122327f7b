#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

class ComponentStorageTest : public test::EngineTest {};

// A kind of a given size and alignment that fills its payload, so an overlap with a neighbour shows.
template <std::size_t Bytes, std::size_t Align = alignof(std::max_align_t)>
class alignas(Align) Filler : public eng::Component {
public:
    void Fill(unsigned char v) { std::memset(payload, v, sizeof payload); }
    bool Holds(unsigned char v) const {
        for (unsigned char b : payload)
            if (b != v) return false;
        return true;
    }
    void Update() override {}  // on the frame's list too
    unsigned char payload[Bytes];
};

struct Kind {
    const char* name;
    std::size_t align;
    std::function<eng::Component*(eng::GameObject*)> add;
    std::function<void(eng::Component*, unsigned char)> fill;
    std::function<bool(const eng::Component*, unsigned char)> holds;
};

template <class T>
Kind KindOf(const char* name) {
    return {name, alignof(T), [](eng::GameObject* go) { return go->AddComponent<T>(); },
            [](eng::Component* c, unsigned char v) { static_cast<T*>(c)->Fill(v); },
            [](const eng::Component* c, unsigned char v) { return static_cast<const T*>(c)->Holds(v); }};
}

// Kinds from the smallest class to the heap (larger than the largest class, or aligned beyond what
// plain new gives), made side by side with transforms, run, and destroyed: each is aligned, keeps its
// own bytes, and goes back where it came from (the sanitizer checks the size and alignment handed back).
TEST_F(ComponentStorageTest, ComponentsOfEverySizeAndAlignmentLiveAndDie) {
    const std::vector<Kind> kinds = {
        KindOf<Filler<1>>("smallest"),
        KindOf<Filler<1900>>("largest class"),
        KindOf<Filler<5000>>("heap"),
        KindOf<Filler<40, 128>>("aligned to 128"),
        KindOf<Filler<3000, 64>>("aligned to 64, heap-sized"),
    };
    std::vector<eng::GameObject*> objects;
    std::vector<eng::Component*> made;
    for (int round = 0; round < 2; ++round) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.name);
            for (int i = 0; i < 3; ++i) {
                eng::GameObject* go = engine().CreateObject(k.name);
                eng::Component* c = k.add(go);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % k.align, 0u);
                k.fill(c, static_cast<unsigned char>(made.size()));
                objects.push_back(go);
                made.push_back(c);
            }
        }
        Step();
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_TRUE(kinds[(i / 3) % kinds.size()].holds(made[i], static_cast<unsigned char>(i)));
        for (eng::GameObject* go : objects) engine().Destroy(go);
        Step();  // the flush frees them; the second round reuses their blocks
        objects.clear();
        made.clear();
    }
}

}  // namespace
