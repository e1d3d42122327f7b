#include "app/desktop/DesktopPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include "app/desktop/FrameStats.h"
#include "app/desktop/GlWindow.h"
#include "app/desktop/ScreenPoint.h"
#include "app/desktop/audio/AudioOutput.h"
#include "app/desktop/render/FrameRenderer.h"
#include "app/desktop/render/PngImage.h"
#include "app/headless/HeadlessRunner.h"
#include "app/runner/HeadlessRunnerScript.h"
#include "app/runner/RunnerSetup.h"
#include "app/runner/ScriptPlayer.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/core/JsonFile.h"
#include "engine/data/Data.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/storage/Storage.h"
#include "services/AudioAd.h"
#include "services/HeaderBidding.h"
#include "services/Mediation.h"
#include "services/MediationSdk.h"
#include "services/StandIns.h"

namespace desktop {
namespace {

constexpr double kFirstFrame = 1.0 / 60.0;
// A frame that took longer (a stall, a breakpoint, a dragged window) counts as this long, so the game
// never takes one giant step.
constexpr double kMaxFrame = 0.1;
// The script's "time" entries map to frames at this rate, as in the headless runner.
constexpr double kScriptDt = 1.0 / 60.0;
// Real seconds before an ad SDK's answer arrives.
constexpr double kAdAnswerDelay = 0.5;
const char* const kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// SDL's subsystems for the span of a run.
struct SdlSession {
    bool video = false, audio = false, ttf = false;
    ~SdlSession() {
        if (ttf) TTF_Quit();
        if (audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (video) SDL_Quit();
    }
};

// The environment variable `name` when it is set and not empty.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Whether the machine has something to play sound through: a sound server's socket or a sound card.
bool SoundSystemPresent() {
    std::error_code ec;
    if (Env("PULSE_SERVER")) return true;
    if (const char* run = Env("XDG_RUNTIME_DIR"))
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(std::filesystem::path(run) / socket, ec)) return true;
    return std::filesystem::exists("/dev/snd", ec) && !std::filesystem::is_empty("/dev/snd", ec);
}

double Seconds(uint64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Reads the script, then checks the scene against the build list, so a bad script or a wrong name is
// told without opening a window. kExitDone when the run can go on.
int CheckInputs(const DesktopOptions& o, app::HeadlessRunnerScript& script, std::ostream& err) {
    if (!o.input.empty()) {
        try {
            script = app::HeadlessRunnerScript::Load(o.input, kScriptDt);
        } catch (const app::ScriptError& e) {
            err << "desktop: " << e.what() << "\n";
            return kExitBadInput;
        }
    }
    std::vector<std::string> scenes;
    try {
        scenes = eng::ReadBuildList(o.assetsDir / "scenes" / eng::kBuildListFile);
    } catch (const std::exception& e) {
        err << "desktop: the build list could not be read: " << e.what() << "\n";
        return kExitFailed;
    }
    if (std::find(scenes.begin(), scenes.end(), o.scene) == scenes.end()) {
        std::string names;
        for (const std::string& n : scenes) names += (names.empty() ? "" : ", ") + n;
        err << fmt::format("desktop: unknown scene '{}' (the build list has: {})\n", o.scene,
                           names.empty() ? "none" : names);
        return kExitBadInput;
    }
    return kExitDone;
}

// Starts SDL's video and opens the window. kExitDone when it stands, else kExitNoDisplay said in one line.
int OpenWindow(const DesktopOptions& o, SdlSession& sdl, GlWindow& window, std::ostream& err) {
    // Only the window systems the environment names: left to itself SDL falls back to an invisible
    // offscreen window when there is no display. SDL_VIDEODRIVER, when set, still decides.
    if (!Env("SDL_VIDEODRIVER")) {
        std::string drivers;
        if (Env("DISPLAY")) drivers = "x11";
        if (Env("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            err << "desktop: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); play without a window "
                   "with "
                   "the headless runner: build/release/app/headless\n";
            return kExitNoDisplay;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "desktop: no display (" << SDL_GetError()
            << "); play without a window with the headless runner: build/release/app/headless\n";
        return kExitNoDisplay;
    }
    sdl.video = true;
    std::string error;
    if (!window.Open("Merge Shot", o.width, o.height, error)) {
        err << "desktop: no usable display (" << error
            << "); play without a window with the headless runner: build/release/app/headless\n";
        return kExitNoDisplay;
    }
    return kExitDone;
}

// Font rendering and the sound device: the run goes on without either, saying so once.
void OpenTextAndSound(SdlSession& sdl, AudioOutput& audio, std::ostream& err) {
    if (TTF_Init() == 0)
        sdl.ttf = true;
    else
        err << "desktop: no font rendering (" << TTF_GetError() << "); texts are not drawn\n";
    if (sdl.ttf && !std::filesystem::exists(kDefaultFont))
        err << "desktop: the default font " << kDefaultFont
            << " is missing; texts without a font of their own are not drawn\n";

    std::string error;
    if (!Env("SDL_AUDIODRIVER") && !SoundSystemPresent()) {
        // Asking would only have the sound library print its own complaints first.
        err << "desktop: no audio device (no sound card or sound server); playing silently\n";
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        sdl.audio = true;
        if (!audio.Open(error)) err << "desktop: no audio device (" << error << "); playing silently\n";
    } else {
        err << "desktop: no audio (" << SDL_GetError() << "); playing silently\n";
    }
}

// Frame-time figures of a run.
struct RunStats {
    explicit RunStats(size_t samples)
        : work(samples), interval(samples), step(samples), draw(samples), swap(samples) {}
    FrameStats work, interval, step, draw, swap;
};

// The window's events: the mouse's left button as the primary pointer, focus and minimising as the
// engine's focus and pause, closing and Escape as the end of the run.
class WindowEvents {
public:
    WindowEvents(const DesktopOptions& options, const GlWindow& window, AudioOutput& audio)
        : options_(options), window_(window), audio_(audio) {}

    // Handles every waiting event. `drawW` x `drawH` is the drawable the pointer maps into.
    void Poll(eng::Engine& engine, int drawW, int drawH) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    if (!options_.screenshot.empty() && options_.frames == 0 && !minimised)
                        captureNext = true;
                    else
                        quit = true;
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_ESCAPE) {
                        SDL_Event q{};
                        q.type = SDL_QUIT;
                        SDL_PushEvent(&q);
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && !pointerHeld_) {
                        pointer_ = ToScreen(e.button.x, e.button.y, drawW, drawH);
                        eng::Input::InjectPointerDown(pointer_);
                        pointerHeld_ = true;
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (pointerHeld_) {
                        pointer_ = ToScreen(e.motion.x, e.motion.y, drawW, drawH);
                        eng::Input::InjectPointerMove(pointer_);
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && pointerHeld_) {
                        pointer_ = ToScreen(e.button.x, e.button.y, drawW, drawH);
                        eng::Input::InjectPointerUp(pointer_);
                        pointerHeld_ = false;
                    }
                    break;
                case SDL_WINDOWEVENT: OnWindowEvent(engine, e.window.event); break;
            }
        }
    }

    bool quit = false;         // the window closed
    bool captureNext = false;  // closed while a screenshot is due: the next frame is the last
    bool minimised = false;
    bool restored = false;  // came back from being minimised since the last frame (the time away is no frame)

private:
    glm::vec2 ToScreen(int x, int y, int drawW, int drawH) const {
        int ww = 1, wh = 1;
        window_.WindowSize(ww, wh);
        return WindowToScreen(x, y, ww, wh, drawW, drawH);
    }

    void OnWindowEvent(eng::Engine& engine, uint8_t event) {
        switch (event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetFocus(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // A press cut off by losing the window must not stay held.
                if (pointerHeld_) {
                    eng::Input::InjectPointerUp(pointer_);
                    pointerHeld_ = false;
                }
                engine.SetFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!minimised) {
                    minimised = true;
                    engine.SetPaused(true);
                    audio_.SetPaused(true);
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                if (minimised) {
                    minimised = false;
                    engine.SetPaused(false);
                    audio_.SetPaused(false);
                    restored = true;
                }
                break;
        }
    }

    const DesktopOptions& options_;
    const GlWindow& window_;
    AudioOutput& audio_;
    bool pointerHeld_ = false;
    glm::vec2 pointer_{0.0f};
};

// Without vertical sync, keeps to the game's frame rate by waiting out the frame's budget.
void WaitForFrameRate(int target, uint64_t start) {
    if (target <= 0) return;
    const double budget = 1.0 / std::min(target, 1000);
    double left = budget - Seconds(SDL_GetPerformanceCounter() - start);
    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    while (Seconds(SDL_GetPerformanceCounter() - start) < budget) {
    }
}

void ReportStats(std::ostream& out, int64_t frames, int drawW, int drawH, const GlWindow& window,
                 const FrameRenderer& renderer, AudioOutput& audio, const RunStats& stats) {
    auto figure = [](const char* what, const FrameStats& s) {
        return fmt::format("{} median {:.2f} ms, 99th percentile {:.2f} ms", what, s.Median(),
                           s.Percentile(99));
    };
    out << fmt::format("desktop: {} frames at {}x{} on {}, {} draw calls in the last\n", frames, drawW, drawH,
                       window.Describe(), renderer.drawCalls())
        << "desktop: " << figure("frame time", stats.work) << " (from the frame's start to its swap)\n"
        << "desktop:   of which " << figure("step", stats.step) << "; " << figure("draw", stats.draw) << "; "
        << figure("swap", stats.swap) << "\n"
        << "desktop: " << figure("frame interval", stats.interval) << " (with waiting for the frame rate)\n";
    if (audio.isOpen())
        out << fmt::format("desktop: sound at {} Hz: {} voice(s) playing at the end, {} clip(s) converted\n",
                           audio.outputRate(), audio.voiceCount(), audio.clipCount());
    else
        out << "desktop: no sound (no audio device)\n";
}

// One run of the engine in the open window: boot, the frame loop, the screenshot and the figures.
class PlayerRun {
public:
    PlayerRun(const DesktopOptions& options, const app::HeadlessRunnerScript& script, GlWindow& window,
              AudioOutput& audio, FrameRenderer& renderer)
        : o_(options),
          window_(window),
          audio_(audio),
          renderer_(renderer),
          events_(options, window, audio),
          player_(script) {
        window_.DrawableSize(drawW_, drawH_);
        eng::Screen::SetSize(drawW_, drawH_);
        // As in the headless runner, an operation the script answers waits for its line.
        for (const auto& cmd : script.commands())
            if (cmd.kind == app::ScriptCommand::Kind::Answer) svc::StandIns::Hold(cmd.sdk, cmd.call);
    }

    int Play(std::ostream& out, std::ostream& err) {
        // The last thing made, so the first to go: no object outlives the renderer or the mixer.
        eng::Engine engine;
        if (int status = Boot(engine, out, err); status != kExitDone) return status;
        // Room for the whole run when its length is known, else for an hour at 60 frames a second.
        RunStats stats(o_.frames > 0 ? static_cast<size_t>(std::min<int64_t>(o_.frames, 1'000'000)) : 216000);
        if (!Loop(engine, stats, out, err)) return kExitBadInput;
        if (int status = WriteScreenshot(err); status != kExitDone) return status;
        if (o_.stats) ReportStats(out, frame_, drawW_, drawH_, window_, renderer_, audio_, stats);
        if (player_.Remaining() > 0)
            err << fmt::format(
                "desktop: {} script command(s) from line {} on come after the last frame and were not run\n",
                player_.Remaining(), player_.NextLine());
        return kExitDone;
    }

private:
    // Storage, assets, kinds and scenes as the headless runner sets them; the drawing at the Draw
    // phase; then the scene and the script's frame-0 commands.
    int Boot(eng::Engine& engine, std::ostream& out, std::ostream& err) {
        engine.Service<eng::Storage>().SetFolder(o_.dataDir);
        engine.Service<eng::Assets>().SetRoot(o_.assetsDir);
        engine.random().Seed(o_.seed);
        app::RegisterRunnerKinds();
        // The ad SDKs behave like a network here: answers come after a short delay and the ads are
        // drawn over the game.
        svc::Mediation::SetPresentation(true);
        svc::Mediation::SetAnswerDelay(kAdAnswerDelay);
        svc::HeaderBidding::SetAnswerDelay(kAdAnswerDelay);
        svc::MediationSdk::SetReadyDelay(kAdAnswerDelay);
        svc::AudioAd::SetAnswerDelay(kAdAnswerDelay);
        if (!eng::RegisterSceneFiles(engine, o_.assetsDir)) {
            err << "desktop: the build list of " << o_.assetsDir.generic_string() << " could not be read\n";
            return kExitFailed;
        }
        // What the Draw phase needs, reached through one pointer: the engine copies its phase handlers
        // every frame, and a capture this small stays inside the std::function (no allocation).
        engine_ = &engine;
        engine.AddPhaseHandler(eng::Engine::Phase::Draw, [self = this] {
            const uint64_t t0 = SDL_GetPerformanceCounter();
            self->renderer_.Draw(*self->engine_, self->drawW_, self->drawH_);
            self->drawMs_ = Seconds(SDL_GetPerformanceCounter() - t0) * 1000.0;
        });
        if (!engine.Boot(o_.scene)) {
            err << "desktop: the scene '" << o_.scene << "' could not be loaded\n";
            return kExitFailed;
        }
        return ApplyDue(engine, 0, out, err) ? kExitDone : kExitBadInput;
    }

    // Plays the script's commands due at `frame`. Inspections go to the output as journal lines; false
    // (said on `err`) when the script names what is not there, which ends the run.
    bool ApplyDue(eng::Engine& engine, int64_t frame, std::ostream& out, std::ostream& err) {
        const app::ScriptPlayer::Apply apply = [&](const app::ScriptCommand& cmd) {
            engine.Guard("script command", [&] { app::ApplyScriptCommand(engine, cmd); });
        };
        try {
            player_.ApplyDue(engine, frame, apply, [&](const nlohmann::json& entry) {
                if (entry.contains("inspect"))
                    out << nlohmann::json{{"frame", frame}, {"inspect", entry["inspect"]}}.dump() << "\n";
            });
            return true;
        } catch (const app::ScriptError& e) {
            err << "desktop: " << e.what() << "\n";
            return false;
        }
    }

    // The frame loop, until the window closes or the last frame; false when the script failed.
    bool Loop(eng::Engine& engine, RunStats& stats, std::ostream& out, std::ostream& err) {
        bool vsync = false;
        int vsyncAsked = -1;
        uint64_t last = 0;
        while (true) {
            events_.Poll(engine, drawW_, drawH_);
            if (events_.quit) return true;
            if (std::exchange(events_.restored, false)) last = 0;  // the time away is not a frame
            if (events_.minimised) {
                // Nothing is shown: wait for the window to come back instead of stepping.
                SDL_WaitEventTimeout(nullptr, 100);
                continue;
            }

            const uint64_t start = SDL_GetPerformanceCounter();
            double dt = last == 0 ? kFirstFrame : Seconds(start - last);
            if (!(dt >= 0)) dt = 0;
            dt = o_.dt > 0 ? o_.dt : std::min(dt, kMaxFrame);
            const double sinceLast = last == 0 ? 0 : Seconds(start - last);
            last = start;

            window_.DrawableSize(drawW_, drawH_);
            drawW_ = std::max(drawW_, 1);
            drawH_ = std::max(drawH_, 1);
            eng::Screen::SetSize(drawW_, drawH_);
            if (engine.app().vSyncCount != vsyncAsked) {
                vsyncAsked = engine.app().vSyncCount;
                vsync = window_.SetVSync(vsyncAsked > 0);
            }

            ++frame_;
            if (!ApplyDue(engine, frame_, out, err)) return false;
            engine.Step(dt);
            const uint64_t stepped = SDL_GetPerformanceCounter();
            const bool lastFrame = (o_.frames > 0 && frame_ >= o_.frames) || events_.captureNext;
            if (lastFrame && !o_.screenshot.empty()) renderer_.ReadPixels(drawW_, drawH_, shot_);
            if (auto* voices = engine.FindService<eng::Audio>())
                audio_.Sync(*voices, engine.time().unscaledTime);
            const uint64_t beforeSwap = SDL_GetPerformanceCounter();
            window_.Swap();
            const uint64_t end = SDL_GetPerformanceCounter();
            stats.work.Add(Seconds(end - start) * 1000.0);
            stats.step.Add(Seconds(stepped - start) * 1000.0 - drawMs_);
            stats.draw.Add(drawMs_);
            stats.swap.Add(Seconds(end - beforeSwap) * 1000.0);
            if (sinceLast > 0) stats.interval.Add(sinceLast * 1000.0);
            if (lastFrame) return true;
            if (!vsync) WaitForFrameRate(engine.app().targetFrameRate, start);
        }
    }

    int WriteScreenshot(std::ostream& err) {
        if (o_.screenshot.empty()) return kExitDone;
        std::string error;
        if (shot_.empty()) {
            err << "desktop: no frame was drawn, so no screenshot was written\n";
        } else if (!WritePng(o_.screenshot, drawW_, drawH_, shot_.data(), true, error)) {
            err << "desktop: the screenshot " << o_.screenshot.generic_string() << " could not be written ("
                << error << ")\n";
            return kExitFailed;
        }
        return kExitDone;
    }

    const DesktopOptions& o_;
    GlWindow& window_;
    AudioOutput& audio_;
    FrameRenderer& renderer_;
    WindowEvents events_;
    eng::Engine* engine_ = nullptr;
    int drawW_ = 1, drawH_ = 1;
    double drawMs_ = 0;  // the last frame's drawing (gathering and GL calls; the rasteriser may lag)
    int64_t frame_ = 0;
    app::ScriptPlayer player_;
    std::vector<uint8_t> shot_;
};

}  // namespace

int DesktopPlayer::Run(std::ostream& out, std::ostream& err) {
    const DesktopOptions& o = options_;
    app::HeadlessRunnerScript script;
    if (int status = CheckInputs(o, script, err); status != kExitDone) return status;

    SdlSession sdl;
    GlWindow window;
    if (int status = OpenWindow(o, sdl, window, err); status != kExitDone) return status;
    AudioOutput audio;
    OpenTextAndSound(sdl, audio, err);

    // Made after the window, so its GL objects go before the context does.
    FrameRenderer renderer(sdl.ttf ? kDefaultFont : "");
    std::string error;
    if (!renderer.Init(error)) {
        err << "desktop: the OpenGL driver (" << window.Describe() << ") cannot run the player: " << error
            << "\n";
        return kExitNoDisplay;
    }

    // Nothing reads the journal's kept entries here: kept, they would grow with every sound and haptic
    // of the session, at an allocation each.
    struct NoKeptEntries {
        NoKeptEntries() { eng::Journal::SetKeepEntries(false); }
        ~NoKeptEntries() { eng::Journal::SetKeepEntries(true); }
    } noKeptEntries;
    try {
        PlayerRun run(o, script, window, audio, renderer);
        return run.Play(out, err);
    } catch (const std::exception& e) {
        err << "desktop: " << e.what() << "\n";
        return kExitFailed;
    }
}

int RunDesktop(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::filesystem::path assets = app::DefaultAssetsDir();
    const std::filesystem::path data = eng::DefaultDataFolder("mergeshot");
    std::string error;
    std::optional<DesktopOptions> options = ParseDesktopOptions(args, assets, data, error);
    if (!options) {
        err << "desktop: " << error << "\nRun 'desktop --help' for the options.\n";
        return kExitBadInput;
    }
    if (options->help) {
        out << DesktopUsage(assets, data);
        return kExitDone;
    }
    DesktopPlayer player(std::move(*options));
    return player.Run(out, err);
}

}  // namespace desktop
