#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/world/Engine.h"
#include "tests/support/TempFolder.h"

namespace test {

// A fresh engine per test, a log capture and a temporary data folder removed afterwards.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    eng::Engine& engine() { return *engine_; }
    eng::LogCapture& log() { return *log_; }
    // A folder of its own for this test, empty at the start.
    const std::filesystem::path& dataDir() const { return dataDir_.path(); }

    // Steps `frames` frames of `dt` real seconds each (1/60 s by default).
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    // Steps whole frames until at least `seconds` of real time have passed.
    void StepSeconds(double seconds, double dt = 1.0 / 60.0);
    // A press and a release at a screen position, delivered in the next frame (stepped here).
    void Tap(glm::vec2 position);
    // Internet reachability as the device reports it (by carrier when on).
    void SetOnline(bool on);

private:
    std::unique_ptr<eng::LogCapture> log_;
    std::unique_ptr<eng::Engine> engine_;
    TempFolder dataDir_;
};

// A shared list of what happened, in order.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    void Clear() { lines.clear(); }
};

// A component that records each callback as "<object>.<callback>" into a journal.
class Probe : public eng::Component {
public:
    explicit Probe(Journal* journal = nullptr) : journal_(journal) {}
    void SetJournal(Journal* j) { journal_ = j; }
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override {
        ++updates;
        Record("Update");
    }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationPause(bool p) override { Record(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Record(f ? "Focus" : "Blur"); }
    int updates = 0;

private:
    void Record(const char* what) {
        if (journal_) journal_->Add(gameObject().Name() + "." + what);
    }
    Journal* journal_;
};

}  // namespace test
