// Per-frame cost of the trigger pass: moving boxes over a field, some overlapping, every frame. Where
// Bullet's collision library is installed, the same scene runs through its collision world with its two
// broadphases, after a check that both find the same overlapping pairs.
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/world/Engine.h"

#include "bench/AllocationCounter.h"

#ifdef MS_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace {

constexpr float kDt = 1.0f / 60.0f;

// One box's motion across the field: straight on, bouncing at the edges (x and z within +-half).
void Move(glm::vec3& p, glm::vec3& velocity, float half, float dt) {
    p += velocity * dt;
    for (int axis : {0, 2}) {
        if (p[axis] < -half || p[axis] > half) {
            velocity[axis] = -velocity[axis];
            p[axis] = std::clamp(p[axis], -half, half);
        }
    }
}

// Moves its object across the field; counts its contacts (a handler, so its pairs are tested).
class Wanderer : public eng::Component {
public:
    glm::vec3 velocity{0.0f};
    float half = 0;
    int contacts = 0;
    void Update() override { Move(kDt); }
    void OnTriggerEnter(eng::Collider&) override { ++contacts; }
    void Move(float dt) {
        glm::vec3 p = transform().localPosition();
        ::Move(p, velocity, half, dt);
        transform().SetLocalPosition(p);
    }
};

// n unit boxes (triggers) on a square field with about one box per 8 square units, so a box overlaps
// a neighbour now and then; every other box is turned about Y, so the box-box test runs in full.
std::vector<Wanderer*> MakeField(eng::Engine& engine, int n) {
    std::mt19937 rng(42);
    const float half = 0.5f * std::sqrt(8.0f * static_cast<float>(n));
    std::uniform_real_distribution<float> pos(-half, half), speed(-3.0f, 3.0f), angle(0.0f, 90.0f);
    std::vector<Wanderer*> movers;
    for (int i = 0; i < n; ++i) {
        eng::GameObject* go = engine.CreateObject("Box");
        go->transform().SetPosition({pos(rng), 0.0f, pos(rng)});
        if (i % 2) go->transform().SetEulerAngles({0.0f, angle(rng), 0.0f});
        go->AddComponent<eng::BoxCollider>()->isTrigger = true;
        auto* w = go->AddComponent<Wanderer>();
        w->velocity = {speed(rng), 0.0f, speed(rng)};
        w->half = half;
        movers.push_back(w);
    }
    return movers;
}

void Report(benchmark::State& state, int n, long long allocations, size_t pairs) {
    state.counters["ns_per_collider"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["overlapping_pairs"] = benchmark::Counter(static_cast<double>(pairs));
}

// Frames run before measuring: the first sort, containers at their working size.
constexpr int kSettleFrames = 30;

// The pass alone: move every box (a position store), then one Simulate.
void BM_TriggerPass(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    std::vector<Wanderer*> movers = MakeField(engine, n);
    eng::Physics& physics = engine.Service<eng::Physics>();
    for (int i = 0; i < kSettleFrames; ++i) {
        for (Wanderer* w : movers) w->Move(kDt);
        physics.Simulate();
    }
    const long long before = bench::Allocations();
    for (auto _ : state) {
        for (Wanderer* w : movers) w->Move(kDt);
        physics.Simulate();
    }
    Report(state, n, bench::Allocations() - before, physics.overlappingPairCount());
}
BENCHMARK(BM_TriggerPass)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole frame: Engine::Step with every box moved by its own Update, then the pass of the next frame.
void BM_FrameWithMovingBoxes(benchmark::State& state) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    MakeField(engine, n);
    for (int i = 0; i < kSettleFrames; ++i) engine.Step(1.0 / 60);
    const long long before = bench::Allocations();
    for (auto _ : state) engine.Step(1.0 / 60);
    Report(state, n, bench::Allocations() - before, engine.Service<eng::Physics>().overlappingPairCount());
}
BENCHMARK(BM_FrameWithMovingBoxes)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

#ifdef MS_HAVE_BULLET

// The same field in Bullet's collision world: the boxes as collision objects sharing one box shape,
// moved by the same code from the same start. A frame clears every contact, moves the boxes and runs
// the world's collision detection (bounds, broadphase, narrowphase), so the count of pairs in contact
// is the pairs overlapping this frame, as the trigger pass counts them.
class BulletField {
public:
    enum class Broadphase { Dbvt, AxisSweep };

    BulletField(const std::vector<Wanderer*>& movers, Broadphase kind)
        : shape_(btVector3(kHalf, kHalf, kHalf)) {
        const float half = movers.empty() ? 1.0f : movers.front()->half;
        if (kind == Broadphase::Dbvt) {
            broadphase_ = std::make_unique<btDbvtBroadphase>();
        } else {
            const btVector3 reach(half + 2.0f, 2.0f, half + 2.0f);
            broadphase_ = std::make_unique<btAxisSweep3>(-reach, reach, static_cast<unsigned short>(16384));
        }
        dispatcher_ = std::make_unique<btCollisionDispatcher>(&config_);
        world_ = std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), &config_);
        objects_.resize(movers.size());
        boxes_.reserve(movers.size());
        for (size_t i = 0; i < movers.size(); ++i) {
            const eng::Transform& t = movers[i]->transform();
            boxes_.push_back({t.localPosition(), movers[i]->velocity, half});
            const glm::quat q = t.localRotation();
            btTransform placement;
            placement.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
            placement.setOrigin(btVector3(boxes_[i].p.x, boxes_[i].p.y, boxes_[i].p.z));
            objects_[i].setCollisionShape(&shape_);
            objects_[i].setUserIndex(static_cast<int>(i));
            objects_[i].setWorldTransform(placement);
            objects_[i].setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world_->addCollisionObject(&objects_[i]);
        }
    }
    ~BulletField() {
        for (btCollisionObject& o : objects_) world_->removeCollisionObject(&o);
    }

    void Frame() {
        btDispatcher& d = *world_->getDispatcher();
        for (int i = 0; i < d.getNumManifolds(); ++i) d.getManifoldByIndexInternal(i)->clearManifold();
        for (size_t i = 0; i < boxes_.size(); ++i) {
            Box& b = boxes_[i];
            Move(b.p, b.velocity, b.half, kDt);
            objects_[i].getWorldTransform().setOrigin(btVector3(b.p.x, b.p.y, b.p.z));
        }
        world_->performDiscreteCollisionDetection();
    }

    // The pairs (lower index, higher) with a contact point at most 0.0001 apart, sorted.
    void PairsInContact(std::vector<std::pair<int, int>>& out) const {
        out.clear();
        btDispatcher& d = *world_->getDispatcher();
        for (int i = 0; i < d.getNumManifolds(); ++i) {
            const btPersistentManifold& m = *d.getManifoldByIndexInternal(i);
            for (int k = 0; k < m.getNumContacts(); ++k) {
                if (m.getContactPoint(k).getDistance() <= 1e-4f) {
                    const int a = m.getBody0()->getUserIndex(), b = m.getBody1()->getUserIndex();
                    out.emplace_back(std::min(a, b), std::max(a, b));
                    break;
                }
            }
        }
        std::sort(out.begin(), out.end());
    }

private:
    // Bullet's box test counts only boxes that interpenetrate, the trigger pass also boxes closer than
    // 0.0001: the boxes grow by half of that on every side so that both count the same pairs.
    static constexpr float kHalf = 0.5f + 0.5e-4f;
    struct Box {
        glm::vec3 p;
        glm::vec3 velocity;
        float half;
    };
    btDefaultCollisionConfiguration config_;
    btBoxShape shape_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btCollisionWorld> world_;
    std::vector<btCollisionObject> objects_;
    std::vector<Box> boxes_;
};

// The box of `c` grown (or shrunk) by `by` on every side.
eng::WorldShape Grown(const eng::Collider& c, float by) {
    eng::WorldShape s = c.worldShape();
    s.halfExtents += glm::vec3(by);
    return s;
}

// Where the two counts differ, every pair on which they disagree must be one that touches: the two
// measure touching with different tolerances (0.0001 here, interpenetration of boxes grown by half of
// it there, which reaches a little further at a turned box's corners). Checked by brute force.
bool OnlyTouchingPairsDiffer(const std::vector<Wanderer*>& movers,
                             const std::vector<std::pair<int, int>>& bullet) {
    constexpr float kNear = 1e-3f;
    std::vector<eng::Bounds> bounds;
    for (Wanderer* w : movers) bounds.push_back(w->GetComponent<eng::BoxCollider>()->bounds());
    const int n = static_cast<int>(movers.size());
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
            eng::Bounds near = bounds[a];
            near.min -= glm::vec3(kNear);
            near.max += glm::vec3(kNear);
            if (!near.Intersects(bounds[b])) continue;
            const auto& ca = *movers[a]->GetComponent<eng::BoxCollider>();
            const auto& cb = *movers[b]->GetComponent<eng::BoxCollider>();
            const bool ours = eng::Physics::Overlap(ca, cb);
            const bool theirs = std::binary_search(bullet.begin(), bullet.end(), std::pair<int, int>(a, b));
            if (ours == theirs) continue;
            const bool touching = eng::Physics::Overlap(Grown(ca, kNear), Grown(cb, kNear)) &&
                                  !eng::Physics::Overlap(Grown(ca, -kNear), Grown(cb, -kNear));
            if (!touching) return false;
        }
    }
    return true;
}

void BulletPass(benchmark::State& state, BulletField::Broadphase kind) {
    eng::Log::SetConsoleOutput(false);
    eng::Engine engine;
    const int n = static_cast<int>(state.range(0));
    std::vector<Wanderer*> movers = MakeField(engine, n);
    BulletField bullet(movers, kind);
    // Both worlds from the same start through the settling frames: the same pairs every frame, or the
    // comparison means nothing.
    eng::Physics& physics = engine.Service<eng::Physics>();
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < kSettleFrames; ++i) {
        for (Wanderer* w : movers) w->Move(kDt);
        physics.Simulate();
        bullet.Frame();
        bullet.PairsInContact(pairs);
        if (physics.overlappingPairCount() != pairs.size() && !OnlyTouchingPairsDiffer(movers, pairs)) {
            state.SkipWithError("Bullet and the trigger pass found different pairs");
            return;
        }
    }
    const long long before = bench::Allocations();
    for (auto _ : state) bullet.Frame();
    bullet.PairsInContact(pairs);
    Report(state, n, bench::Allocations() - before, pairs.size());
}

void BM_BulletDbvt(benchmark::State& state) {
    BulletPass(state, BulletField::Broadphase::Dbvt);
}
BENCHMARK(BM_BulletDbvt)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BulletAxisSweep(benchmark::State& state) {
    BulletPass(state, BulletField::Broadphase::AxisSweep);
}
BENCHMARK(BM_BulletAxisSweep)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

#endif  // MS_HAVE_BULLET

}  // namespace
