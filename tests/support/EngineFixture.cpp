/*
 * Drives an engine from test code, frame by frame, with its log captured and its storage kept in a
 * temporary folder. Injected input takes effect through the frames stepped after it.
 */
#include "tests/support/EngineFixture.h"

#include "engine/EngineKinds.h"
#include "engine/input/Input.h"
#include "engine/storage/Storage.h"

namespace test {

EngineTest::EngineTest() {
    // The capture exists before the kinds are registered and the engine is built, so it is in
    // place for what they log.
    log_ = std::make_unique<eng::LogCapture>();
    eng::RegisterEngineKinds();
    engine_ = std::make_unique<eng::Engine>();
    // Saves and prefs of a test never leave its own folder.
    engine_->Service<eng::Storage>().SetFolder(dataDir_.path());
}

EngineTest::~EngineTest() {
    // Members are destroyed in reverse order, so without this reset the data folder would go
    // first, while the engine still exists.
    engine_.reset();
}

void EngineTest::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) engine_->Step(dt);
}

void EngineTest::Tap(glm::vec2 position) {
    eng::Input::InjectTap(position);
    Step();
}

void EngineTest::SetOnline(bool on) {
    engine_->app().reachability = on ? eng::NetworkReachability::ReachableViaCarrierDataNetwork
                                     : eng::NetworkReachability::NotReachable;
}

void EngineTest::StepSeconds(double seconds, double dt) {
    // The tolerance stops rounding in the summed time from costing an extra frame when the sum
    // lands a hair under `seconds`.
    double start = engine_->time().unscaledTime;
    while (engine_->time().unscaledTime - start + 1e-9 < seconds) engine_->Step(dt);
}

}  // namespace test
