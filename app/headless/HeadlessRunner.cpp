/*
 * Plays a game scene without a window and records the run as journal entries. RunHeadless parses
 * the options, picks the journal's stream and starts HeadlessRunner::Run, which puts the log,
 * outside-call and service hooks in place around the engine's life and calls Play. Play loads the
 * scene, then for each frame applies the due script commands, steps the engine, calls the observer
 * and flushes the journal. The hooks stamp their entries with one shared atomic frame number that
 * Play advances. They must be installed before the engine is made and outlive it.
 */
#include "app/headless/HeadlessRunner.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "app/headless/HeadlessRunnerJournal.h"
#include "app/runner/CommandLine.h"
#include "app/runner/RunnerSetup.h"
#include "app/runner/ScriptPlayer.h"
#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/data/Data.h"
#include "engine/storage/Storage.h"
#include "sdk/SdkState.h"
#include "services/Analytics.h"
#include "services/StandIns.h"

#ifndef MS_ASSETS_DIR
// Used when the build sets no folder; being relative, it depends on the working directory.
#define MS_ASSETS_DIR "assets"
#endif

namespace app {
namespace {

// Limits --frames and the count worked out from --seconds alike. At 1/60 s a frame it is about
// 16.7 million seconds of play.
constexpr int64_t kMaxFrames = 1'000'000'000;

// Sends every log line to the journal while it lives, with the console quiet. Installed before the
// engine exists and removed after it is gone, so no line of the run is lost.
class LogToJournal {
public:
    // The sink keeps references to the journal and the frame number, so both must outlive this
    // object.
    LogToJournal(HeadlessRunnerJournal& journal, const std::atomic<int64_t>& frame)
        : hadConsole_(eng::Log::ConsoleOutput()) {
        eng::Log::SetConsoleOutput(false);
        id_ = eng::Log::AddSink([this, &journal, &frame](eng::LogChannel channel, std::string_view text) {
            journal.Add(frame.load(), {{"log", eng::LogChannelName(channel)}, {"text", std::string(text)}});
            if (channel == eng::LogChannel::Error || channel == eng::LogChannel::Exception) {
                // Lines may arrive from several threads, and lastError reads the text under the
                // same lock.
                std::lock_guard lock(mutex_);
                lastError_ = text;
            }
        });
    }
    ~LogToJournal() {
        // The sink holds `this`, so it must be gone before the members are destroyed.
        eng::Log::RemoveSink(id_);
        eng::Log::SetConsoleOutput(hadConsole_);
    }
    LogToJournal(const LogToJournal&) = delete;
    LogToJournal& operator=(const LogToJournal&) = delete;

    // The last error line, for the message on the error stream.
    std::string lastError() const {
        std::lock_guard lock(mutex_);
        return lastError_;
    }

private:
    bool hadConsole_;
    int id_ = 0;
    mutable std::mutex mutex_;
    std::string lastError_;
};

// Sends the engine's journal of outside calls to the run's journal while it lives.
class CallsToJournal {
public:
    CallsToJournal(HeadlessRunnerJournal& journal, const std::atomic<int64_t>& frame) {
        // A long run would otherwise keep every call in memory as well.
        eng::Journal::SetKeepEntries(false);
        eng::Journal::SetSink([&journal, &frame](std::string_view channel, const nlohmann::json& data) {
            journal.Add(frame.load(), {{"call", std::string(channel)}, {"data", data}});
        });
    }
    ~CallsToJournal() {
        // An empty sink detaches the lambda, which refers to the journal and frame number of the
        // run.
        eng::Journal::SetSink({});
        eng::Journal::SetKeepEntries(true);
    }
    CallsToJournal(const CallsToJournal&) = delete;
    CallsToJournal& operator=(const CallsToJournal&) = delete;
};

// Asks for names from index 0 until an empty one marks the end of the list. Scenes A and B give
// "A, B"; an empty list gives "none".
std::string SceneList(const eng::Engine& engine) {
    std::string names;
    for (int i = 0;; ++i) {
        std::string name = engine.SceneNameAt(i);
        if (name.empty()) break;
        names += (names.empty() ? "" : ", ") + name;
    }
    return names.empty() ? "none" : names;
}

}  // namespace

std::filesystem::path DefaultAssetsDir() {
    return MS_ASSETS_DIR;
}

// The text is an fmt format string, so the braces of the JSON samples are doubled. The two single
// pairs take the assets folder and the data folder, in that order.
std::string RunnerUsage() {
    return fmt::format(
        "Usage: headless [SCENE] [options]\n"
        "Plays a scene of the game without a window, frame by frame from an input script, and writes a\n"
        "journal of JSON lines (log lines, injected input, saved keys, outside calls).\n"
        "\n"
        "  SCENE            the scene to play (default: the first of <assets>/scenes/build.json)\n"
        "  --assets DIR     the assets folder (default: {})\n"
        "  --script FILE    input script, one JSON object a line (see below)\n"
        "  --frames N       frames to play (default: 600)\n"
        "  --seconds S      real seconds to play instead of --frames\n"
        "  --dt S           real seconds per frame (default: 1/60)\n"
        "  --seed N         seed of the engine's random generator (default: 0)\n"
        "  --data DIR       folder of saves and prefs (default: {})\n"
        "  --journal FILE   write the journal to FILE (default: standard output)\n"
        "  --help           this text\n"
        "\n"
        "Script lines: \"frame\": N or \"time\": seconds, and one command:\n"
        "  {{\"frame\": 10, \"pointer\": \"down\", \"x\": 270, \"y\": 480}}   (\"down\", \"move\", \"up\")\n"
        "  {{\"time\": 2.0, \"internet\": false}}   {{\"time\": 2.5, \"reachability\": \"none\"}}  (none, "
        "carrier, wifi)\n"
        "  {{\"frame\": 300, \"pause\": true}}   {{\"frame\": 320, \"focus\": false}}\n"
        "  {{\"frame\": 30, \"tap\": \"AddBullet\"}}   (press, release the next frame, on the object of that "
        "name)\n"
        "  {{\"frame\": 40, \"drag\": \"Tile#0\", \"to\": \"Tile#5\", \"frames\": 20}}   (press, move, "
        "release)\n"
        "  {{\"frame\": 50, \"inspect\": \"MoneyText\"}}   {{\"frame\": 50, \"inspect\": \"@time\"}}   (a "
        "journal line)\n"
        "  {{\"time\": 1.0, \"sdk\": \"analytics\", \"answer\": \"UnavailableMissing\"}}   (an outside SDK's "
        "answer;\n"
        "      \"call\" names the operation when not the SDK's main one; its calls wait for the line;\n"
        "      unscripted, the analytics check is answered Available at frame 1)\n"
        "  {{\"time\": 0.5, \"ads\": \"Start\"}}   (the SDK's ads: Start (the start-up's part once the\n"
        "      mediation SDK is ready), ShowInterstitial, ShowRewarded, ShowBanner, HideBanner)\n"
        "  \"NAME#k\" is the k-th object of that name in scene order, from 0 (taps and drags: active ones);\n"
        "  a name that finds nothing stops the run with status 2.\n"
        "\n"
        "Exit status: 0 played; 1 the scene could not be loaded or the journal could not be written; 2 bad\n"
        "options, script or scene name.\n",
        DefaultAssetsDir().generic_string(), eng::DefaultDataFolder("mergeshot").generic_string());
}

// SplitCommandLine separates the scene, the help flag and the name and value pairs; the loop
// converts and checks each value. Rules that involve two options wait until the loop is done, so
// the order on the command line does not matter to them.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args, std::string& error) {
    RunnerOptions o;
    o.assetsDir = DefaultAssetsDir();
    bool framesGiven = false, dataGiven = false;
    std::optional<double> seconds;
    // Sets the message and yields nullopt, so each failed check is a single return.
    auto fail = [&error](std::string message) -> std::optional<RunnerOptions> {
        error = std::move(message);
        return std::nullopt;
    };

    static constexpr std::string_view kValued[] = {"--assets", "--script", "--frames", "--seconds",
                                                   "--dt",     "--seed",   "--data",   "--journal"};
    std::optional<CommandLine> line = SplitCommandLine(args, kValued, {}, error);
    if (!line) return std::nullopt;
    o.help = line->help;
    if (line->scene) o.scene = *line->scene;
    for (const auto& [name, value] : line->options) {
        if (name == "--frames") {
            int64_t n = 0;
            // 0 is accepted: the scene loads, the commands of frame 0 run and no step follows.
            if (!ParseNumber(value, n) || n < 0 || n > kMaxFrames)
                return fail(fmt::format("--frames: expected a number of frames (0 to {}), got '{}'",
                                        kMaxFrames, value));
            o.frames = n;
            framesGiven = true;
        } else if (name == "--seconds") {
            double s = 0;
            // The finite check is needed for NaN, which would pass the comparison with 0 because
            // comparing NaN gives false.
            if (!ParseNumber(value, s) || !std::isfinite(s) || s < 0)
                return fail(fmt::format("--seconds: expected seconds (0 or more), got '{}'", value));
            // Only stored here, as turning it into frames needs the final dt, which may be given
            // after it.
            seconds = s;
        } else if (name == "--dt") {
            double dt = 0;
            // dt divides the seconds below, so 0 must not get through.
            if (!ParseNumber(value, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1)
                return fail(
                    fmt::format("--dt: expected seconds per frame (above 0, at most 1), got '{}'", value));
            o.dt = dt;
        } else if (name == "--seed") {
            uint64_t seed = 0;
            if (!ParseNumber(value, seed))
                return fail(fmt::format("--seed: expected a whole number (0 or more), got '{}'", value));
            o.seed = seed;
        } else if (value.empty()) {
            // Number options have been taken by their own branches above, so this concerns the
            // ones that name a file or folder.
            return fail(fmt::format("option {} needs a value", name));
        } else if (name == "--assets") {
            o.assetsDir = value;
        } else if (name == "--script") {
            o.script = value;
        } else if (name == "--data") {
            o.dataDir = value;
            dataGiven = true;
        } else if (name == "--journal") {
            o.journal = value;
        }
    }
    if (framesGiven && seconds) return fail("give --frames or --seconds, not both");
    // Writing the journal would wipe the script before it is read.
    if (!o.journal.empty() && !o.script.empty()) {
        // The plain comparison catches equal spellings, and equivalent catches two spellings of
        // one existing file, such as "a.txt" and "./a.txt". With the error code it returns false
        // instead of throwing when a file is missing, as a new journal is.
        std::error_code ec;
        if (o.journal == o.script || std::filesystem::equivalent(o.journal, o.script, ec))
            return fail("--journal and --script name the same file");
    }
    if (seconds) {
        // A part of a frame counts as a whole one: 1 s at 0.3 s a frame is 3.33, so 4 frames. The
        // small subtraction absorbs rounding noise, so a quotient of 3.0000000000000004 gives 3
        // and not 4.
        const double frames = std::ceil(*seconds / o.dt - 1e-9);
        // Compared as a double before the cast, since casting a value beyond int64_t is undefined.
        // An infinite quotient is refused here too.
        if (frames > static_cast<double>(kMaxFrames))
            return fail(fmt::format("--seconds: {} s at {} s a frame is more than {} frames", *seconds, o.dt,
                                    kMaxFrames));
        o.frames = static_cast<int64_t>(std::max(0.0, frames));
    }
    if (!dataGiven) o.dataDir = eng::DefaultDataFolder("mergeshot");
    return o;
}

HeadlessRunner::HeadlessRunner(RunnerOptions options) : options_(std::move(options)) {}

int HeadlessRunner::Run(std::ostream& out, std::ostream& err) {
    // The script first: a bad one ends the run before anything is made.
    HeadlessRunnerScript script;
    if (!options_.script.empty()) {
        try {
            script = HeadlessRunnerScript::Load(options_.script, options_.dt);
        } catch (const ScriptError& e) {
            err << "headless: " << e.what() << "\n";
            return kBadInput;
        }
    }

    // The order of these locals is a rule. They are destroyed in reverse, so the journal and the
    // frame number outlast the two hooks that refer to them.
    HeadlessRunnerJournal journal(out);
    std::atomic<int64_t> frame{0};  // read by sinks, which may run on outside SDKs' threads
    LogToJournal logs(journal, frame);
    CallsToJournal calls(journal, frame);
    // A run is a new process for the SDK and the stand-ins; the operations the script answers wait for
    // their lines.
    Vellumark::SdkState::NewProcess();
    // Set again on each Run, then dropped if the script has its own answer for the check.
    answerCheckAtFrame1_ = true;
    for (const auto& cmd : script.commands()) {
        if (cmd.kind != ScriptCommand::Kind::Answer) continue;
        // Held before the engine exists, so calls made while the scene loads wait as well.
        svc::StandIns::Hold(cmd.sdk, cmd.call);
        if (cmd.sdk == svc::Sdk::Analytics && cmd.call == svc::Analytics::kCheckCall)
            answerCheckAtFrame1_ = false;
    }
    // Unless the script answers it, the analytics check is answered Available at the first frame, after
    // the scene has started, as a device answers it a moment after the start.
    if (answerCheckAtFrame1_) svc::StandIns::Hold(svc::Sdk::Analytics, svc::Analytics::kCheckCall);
    // An answer given on a worker thread is waited for where it is given (before the scene loads, or at
    // its script line), so it lands at the same point of every run.
    svc::Analytics::SetWaitForAnswers(true);
    int status = kFailed;
    try {
        // Lives only inside this block, so its shutdown still passes through the hooks and comes
        // before the last flush.
        eng::Engine engine;
        // The error text is handed over as a function because it must be read at the moment of
        // failure, not now.
        status = Play(
            engine, script, journal, frame, [&logs] { return logs.lastError(); }, err);
        // An answer still on a worker records into this run's journal: wait for it.
        svc::Analytics::WaitForWorkers();
    } catch (const std::exception& e) {
        // The engine guards its callbacks; this is a fault of the run itself.
        err << "headless: " << e.what() << "\n";
        status = kFailed;
    }
    // Calls left waiting for an answer that never came go with the run.
    Vellumark::SdkState::NewProcess();
    // Writes the "end" entry, which Play adds without flushing, and whatever came while the engine
    // shut down. If Play has already reported a journal failure, it is not reported twice.
    if (!journal.Flush() && status != kJournalFailed) {
        JournalFailed(err);
        status = kJournalFailed;
    }
    // kJournalFailed is internal; the caller sees 1 for it.
    return status == kJournalFailed ? kFailed : status;
}

void HeadlessRunner::JournalFailed(std::ostream& err) const {
    // Read first, because writing to the stream may change errno. When it is 0, the message leaves
    // the reason out.
    const int error = errno;
    err << "headless: the journal could not be written to "
        << (options_.journal.empty() ? std::string("the output")
                                     : "'" + options_.journal.generic_string() + "'")
        << (error ? fmt::format(" ({})", std::strerror(error)) : std::string()) << "; the run is stopped\n";
}

// Settings come first, then the scene list, then the scene, then the frames. Each early return
// gives the status for its stage, and only a run that reaches the last frame returns kDone.
int HeadlessRunner::Play(eng::Engine& engine, const HeadlessRunnerScript& script,
                         HeadlessRunnerJournal& journal, std::atomic<int64_t>& frame,
                         const std::function<std::string()>& lastError, std::ostream& err) {
    // Seeded before the scene boots, so the random numbers drawn during loading depend on the seed
    // too.
    engine.random().Seed(options_.seed);
    auto& storage = engine.Service<eng::Storage>();
    storage.SetFolder(options_.dataDir);
    // The observers stay set after Play returns. They refer to the journal and frame number owned
    // by Run, which outlive the engine.
    storage.SetSaveObserver([&](const std::string& key, const nlohmann::json& value) {
        journal.Add(frame.load(), {{"save", {{"key", key}, {"value", value}}}});
    });
    storage.SetPrefsObserver([&](const std::string& key, const nlohmann::json& value) {
        journal.Add(frame.load(), {{"prefs", {{"key", key}, {"value", value}}}});
    });
    engine.Service<eng::Assets>().SetRoot(options_.assetsDir);

    RegisterRunnerKinds();
    if (!eng::RegisterSceneFiles(engine, options_.assetsDir)) {
        // The console is off during the run, so the last logged error is repeated here to tell the
        // user the cause.
        err << "headless: " << lastError() << "\n";
        return kFailed;
    }
    // Still empty after this only when no scene was asked for and the build list has none.
    const std::string scene = options_.scene.empty() ? engine.SceneNameAt(0) : options_.scene;
    if (scene.empty()) {
        err << "headless: the build list of " << options_.assetsDir.generic_string() << " has no scenes\n";
        return kFailed;
    }
    // Asked before booting to tell a mistyped name, status 2, from a scene that fails to load,
    // status 1.
    if (!engine.HasScene(scene)) {
        err << fmt::format("headless: unknown scene '{}' (the build list has: {})\n", scene,
                           SceneList(engine));
        return kBadInput;
    }
    // Added before Boot, so it stands ahead of whatever the scene logs while loading.
    journal.Add(
        0, {{"run",
             {{"scene", scene}, {"frames", options_.frames}, {"dt", options_.dt}, {"seed", options_.seed}}}});
    if (!engine.Boot(scene)) {
        err << "headless: " << lastError() << "\n";
        return kFailed;
    }

    ScriptPlayer player(script);
    const ScriptPlayer::Apply apply = [&](const ScriptCommand& cmd) {
        engine.Guard("script command", [&] { Apply(engine, cmd); });
    };
    // A script naming what is not there ends the run as a bad script does.
    auto applyDue = [&](int64_t f) {
        try {
            player.ApplyDue(engine, f, apply, [&](const nlohmann::json& entry) { journal.Add(f, entry); });
            return true;
        } catch (const ScriptError& e) {
            // The journal gets the message as well as the error stream, and Run's last flush
            // writes it out, since the false result ends Play.
            journal.Add(f, {{"scriptError", e.what()}});
            err << "headless: " << e.what() << "\n";
            return false;
        }
    };
    auto observe = [&](int64_t f) {
        if (frameObserver_) engine.Guard("frame observer", [&] { frameObserver_(engine, f); });
    };
    // Frame 0 is the loaded scene before any step: its commands run and the observer sees it, but
    // no time passes.
    if (!applyDue(0)) return kBadInput;
    observe(0);
    // Flushed every frame: after a crash the journal holds every frame played.
    if (!journal.Flush()) {
        JournalFailed(err);
        return kJournalFailed;
    }
    // Frame 0 is already done, so 600 frames mean 600 steps, numbered 1 to 600, or 10 seconds at
    // 1/60 s each.
    for (int64_t f = 1; f <= options_.frames; ++f) {
        // Stored before anything else, so entries made by this frame's commands and step carry its
        // number.
        frame.store(f);
        if (f == 1 && answerCheckAtFrame1_)
            svc::StandIns::Script(svc::Sdk::Analytics, svc::Analytics::kCheckCall,
                                  svc::DependencyStatusName(svc::DependencyStatus::Available));
        // Commands go in before the step, so the step of the same frame already sees their effect.
        if (!applyDue(f)) return kBadInput;
        engine.Step(options_.dt);
        observe(f);
        if (!journal.Flush()) {
            JournalFailed(err);
            return kJournalFailed;
        }
    }
    // Leftover commands do not fail the run. With 10 frames, a command for frame 20 ends up in
    // this warning and the status is still kDone.
    if (player.Remaining() > 0)
        eng::Log::Warning(fmt::format(
            "Script: {} command(s) from line {} on come after the last frame ({}) and were not run",
            player.Remaining(), player.NextLine(), options_.frames));
    // Only a run played to its end gets this entry; the early returns above leave it out.
    journal.Add(frame.load(), {{"end", {{"frames", options_.frames}}}});
    return kDone;
}

// Pointer commands are recorded whether or not a hook is set. A hook takes over their delivery;
// without one they go to ApplyScriptCommand like all other commands.
void HeadlessRunner::Apply(eng::Engine& engine, const ScriptCommand& cmd) {
    if (cmd.kind == ScriptCommand::Kind::Pointer) {
        recordedPointer_.push_back(cmd);
        if (pointerHook_) {
            pointerHook_(cmd);
            return;
        }
    }
    ApplyScriptCommand(engine, cmd);
}

int RunHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<RunnerOptions> options = ParseRunnerOptions(args, error);
    if (!options) {
        err << "headless: " << error << "\nRun 'headless --help' for the options.\n";
        return HeadlessRunner::kBadInput;
    }
    // Answered before the journal file is opened, so asking for help neither creates nor empties a
    // file.
    if (options->help) {
        out << RunnerUsage();
        return HeadlessRunner::kDone;
    }
    // Declared out here so that the stream stays open for the whole run when the journal goes to a
    // file.
    std::ofstream file;
    std::ostream* journal = &out;
    if (!options->journal.empty()) {
        // Binary mode keeps line ends as they are written on every platform. An earlier journal of
        // that name is emptied, which is why the parser refuses a journal that is also the script.
        file.open(options->journal, std::ios::binary | std::ios::trunc);
        if (!file) {
            err << "headless: the journal file '" << options->journal.generic_string()
                << "' could not be opened\n";
            return HeadlessRunner::kBadInput;
        }
        journal = &file;
    }
    // The options are moved from here on, so anything needed from them must be read above.
    HeadlessRunner runner(std::move(*options));
    return runner.Run(*journal, err);
}

}  // namespace app
