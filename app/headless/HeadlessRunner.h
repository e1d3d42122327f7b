#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/runner/HeadlessRunnerScript.h"
#include "engine/world/Engine.h"

namespace app {

class HeadlessRunnerJournal;

// What a headless run plays and where it writes.
struct RunnerOptions {
    std::string scene;                // empty: the first scene of the build list
    std::filesystem::path assetsDir;  // the game's assets folder
    std::filesystem::path script;     // input script; empty: none
    int64_t frames = 600;             // frames to step (--frames, or --seconds over dt)
    double dt = 1.0 / 60.0;           // real seconds per frame
    uint64_t seed = 0;                // seeds Engine::random()
    std::filesystem::path dataDir;    // saves and prefs
    std::filesystem::path journal;    // journal file; empty: the output stream
    bool help = false;
};

// The assets folder of this build (baked in when compiled).
std::filesystem::path DefaultAssetsDir();

// The --help text.
std::string RunnerUsage();

// Parses the command line (without the program name). Fills the defaults: the build's assets folder
// and the user's data folder. On a bad option returns nullopt with `error` set.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args, std::string& error);

// One headless run: loads the scene from the assets folder, steps it frame by frame at a fixed dt while
// applying the script, and writes every log line, injected command, saved key and outside call to the
// journal (see HeadlessRunnerJournal). Console output of the log is off while it runs.
class HeadlessRunner {
public:
    // Exit statuses of Run.
    static constexpr int kDone = 0;
    static constexpr int kFailed = 1;    // the scene list or the scene could not be loaded, or the
                                         // journal could not be written (the run stops at that frame)
    static constexpr int kBadInput = 2;  // bad options, script or scene name

    using PointerHook = std::function<void(const ScriptCommand&)>;
    using FrameObserver = std::function<void(eng::Engine&, int64_t frame)>;

    explicit HeadlessRunner(RunnerOptions options);

    // Called for each pointer command just before its frame's step (default: recorded, see
    // recordedPointer). Pointer input is delivered by whoever sets this.
    void SetPointerHook(PointerHook hook) { pointerHook_ = std::move(hook); }
    // Called after the scene has loaded (frame 0) and after each frame's step.
    void SetFrameObserver(FrameObserver observer) { frameObserver_ = std::move(observer); }

    // Plays the run, writing the journal to `journal` and problems to `err`; returns an exit status.
    int Run(std::ostream& journal, std::ostream& err);

    // Pointer commands the default hook received, in order.
    const std::vector<ScriptCommand>& recordedPointer() const { return recordedPointer_; }

private:
    int Play(eng::Engine& engine, const HeadlessRunnerScript& script, HeadlessRunnerJournal& journal,
             std::atomic<int64_t>& frame, const std::function<std::string()>& lastError, std::ostream& err);
    void Apply(eng::Engine& engine, const ScriptCommand& command);
    // Says on `err` that the journal could not be written.
    void JournalFailed(std::ostream& err) const;
    // Play's status when the journal failed (reported as kFailed).
    static constexpr int kJournalFailed = -1;

    RunnerOptions options_;
    PointerHook pointerHook_;
    FrameObserver frameObserver_;
    std::vector<ScriptCommand> recordedPointer_;
    bool answerCheckAtFrame1_ = true;  // the script leaves the analytics check to its default answer
};

// The headless program: parses `args`, writes the journal to `out` (or the --journal file) and
// messages to `err`; returns the exit status (0 done, 1 failed to load, 2 bad options or script).
int RunHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
