#include "app/desktop/DesktopPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include "app/HeadlessRunner.h"
#include "app/HeadlessRunnerScript.h"
#include "app/ScriptPlayer.h"
#include "app/Spinner.h"
#include "app/desktop/AudioOutput.h"
#include "app/desktop/FrameRenderer.h"
#include "app/desktop/FrameStats.h"
#include "app/desktop/GlWindow.h"
#include "app/desktop/PngImage.h"
#include "app/desktop/ScreenPoint.h"
#include "engine/EngineKinds.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/JsonFile.h"
#include "engine/data/Data.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/storage/Storage.h"
#include "framework/GameKinds.h"

namespace desktop {
namespace {

constexpr double kFirstFrame = 1.0 / 60.0;
// A frame that took longer (a stall, a breakpoint, a dragged window) counts as this long, so the game
// never takes one giant step.
constexpr double kMaxFrame = 0.1;
// The script's "time" entries map to frames at this rate, as in the headless runner.
constexpr double kScriptDt = 1.0 / 60.0;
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

void Apply(eng::Engine& engine, const app::ScriptCommand& cmd) {
    using Kind = app::ScriptCommand::Kind;
    using Pointer = app::ScriptCommand::Pointer;
    switch (cmd.kind) {
        case Kind::Pointer:
            if (cmd.pointer == Pointer::Down) eng::Input::InjectPointerDown(cmd.position);
            if (cmd.pointer == Pointer::Move) eng::Input::InjectPointerMove(cmd.position);
            if (cmd.pointer == Pointer::Up) eng::Input::InjectPointerUp(cmd.position);
            break;
        case Kind::Reachability: engine.app().reachability = cmd.reachability; break;
        case Kind::Pause: engine.SetPaused(cmd.on); break;
        case Kind::Focus: engine.SetFocus(cmd.on); break;
        case Kind::Tap:
        case Kind::Drag:
        case Kind::Inspect: break;  // the ScriptPlayer turns these into the others
    }
}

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

}  // namespace

int DesktopPlayer::Run(std::ostream& out, std::ostream& err) {
    const DesktopOptions& o = options_;
    // The script first: a bad one ends the run before a window opens.
    app::HeadlessRunnerScript script;
    if (!o.input.empty()) {
        try {
            script = app::HeadlessRunnerScript::Load(o.input, kScriptDt);
        } catch (const app::ScriptError& e) {
            err << "desktop: " << e.what() << "\n";
            return kExitBadInput;
        }
    }

    // The scene list next, so a wrong name or folder is told without opening a window.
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
    SdlSession sdl;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err << "desktop: no display (" << SDL_GetError()
            << "); play without a window with the headless runner: build/release/app/headless\n";
        return kExitNoDisplay;
    }
    sdl.video = true;
    GlWindow window;
    std::string error;
    if (!window.Open("Merge Shot", o.width, o.height, error)) {
        err << "desktop: no usable display (" << error
            << "); play without a window with the headless runner: build/release/app/headless\n";
        return kExitNoDisplay;
    }

    if (TTF_Init() == 0)
        sdl.ttf = true;
    else
        err << "desktop: no font rendering (" << TTF_GetError() << "); texts are not drawn\n";
    if (sdl.ttf && !std::filesystem::exists(kDefaultFont))
        err << "desktop: the default font " << kDefaultFont
            << " is missing; texts without a font of their own are not drawn\n";

    AudioOutput audio;
    if (!Env("SDL_AUDIODRIVER") && !SoundSystemPresent()) {
        // Asking would only have the sound library print its own complaints first.
        err << "desktop: no audio device (no sound card or sound server); playing silently\n";
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        sdl.audio = true;
        if (!audio.Open(error)) err << "desktop: no audio device (" << error << "); playing silently\n";
    } else {
        err << "desktop: no audio (" << SDL_GetError() << "); playing silently\n";
    }

    // Made after the window, so its GL objects go before the context does.
    FrameRenderer renderer(sdl.ttf ? kDefaultFont : "");
    if (!renderer.Init(error)) {
        err << "desktop: the OpenGL driver (" << window.Describe() << ") cannot run the player: " << error
            << "\n";
        return kExitNoDisplay;
    }

    int drawW = o.width, drawH = o.height;
    window.DrawableSize(drawW, drawH);
    eng::Screen::SetSize(drawW, drawH);

    int status = kExitFailed;
    try {
        // The last thing made, so the first to go: no object outlives the renderer or the mixer.
        eng::Engine engine;
        engine.Service<eng::Storage>().SetFolder(o.dataDir);
        engine.Service<eng::Assets>().SetRoot(o.assetsDir);
        eng::RegisterEngineKinds();
        app::RegisterSampleKinds();
        RegisterGameKinds();
        if (!eng::RegisterSceneFiles(engine, o.assetsDir)) {
            err << "desktop: the build list of " << o.assetsDir.generic_string() << " could not be read\n";
            return kExitFailed;
        }
        // What the Draw phase needs, reached through one pointer: the engine copies its phase handlers
        // every frame, and a capture this small stays inside the std::function (no allocation).
        struct DrawHook {
            FrameRenderer* renderer;
            eng::Engine* engine;
            const int* width;
            const int* height;
            double ms = 0;  // the last frame's drawing (gathering and GL calls; the rasteriser may lag)
        } hook{&renderer, &engine, &drawW, &drawH};
        engine.AddPhaseHandler(eng::Engine::Phase::Draw, [h = &hook] {
            const uint64_t t0 = SDL_GetPerformanceCounter();
            h->renderer->Draw(*h->engine, *h->width, *h->height);
            h->ms = Seconds(SDL_GetPerformanceCounter() - t0) * 1000.0;
        });
        const double& drawMs = hook.ms;
        if (!engine.Boot(o.scene)) {
            err << "desktop: the scene '" << o.scene << "' could not be loaded\n";
            return kExitFailed;
        }

        app::ScriptPlayer player(script);
        const app::ScriptPlayer::Apply apply = [&](const app::ScriptCommand& cmd) {
            engine.Guard("script command", [&] { Apply(engine, cmd); });
        };
        // Inspections go to the output as journal lines; a name that is not there ends the run.
        auto applyDue = [&](int64_t frame) {
            try {
                player.ApplyDue(engine, frame, apply, [&](const nlohmann::json& entry) {
                    if (entry.contains("inspect"))
                        out << nlohmann::json{{"frame", frame}, {"inspect", entry["inspect"]}}.dump() << "\n";
                });
                return true;
            } catch (const app::ScriptError& e) {
                err << "desktop: " << e.what() << "\n";
                return false;
            }
        };
        if (!applyDue(0)) return kExitBadInput;

        // Room for the whole run when its length is known, else for an hour at 60 frames a second.
        const size_t samples =
            o.frames > 0 ? static_cast<size_t>(std::min<int64_t>(o.frames, 1'000'000)) : 216000;
        FrameStats work(samples), interval(samples), step(samples), draw(samples), swap(samples);
        std::vector<uint8_t> shot;
        bool vsync = false;
        int vsyncAsked = -1;
        bool pointerHeld = false;
        glm::vec2 pointer{0.0f};
        bool minimised = false;
        bool quit = false, captureNext = false;
        int64_t frame = 0;
        uint64_t last = 0;

        auto toScreen = [&](int x, int y) {
            int ww = 1, wh = 1;
            window.WindowSize(ww, wh);
            return WindowToScreen(x, y, ww, wh, drawW, drawH);
        };

        while (!quit) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                    case SDL_QUIT:
                        if (!o.screenshot.empty() && o.frames == 0 && !minimised)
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
                        if (e.button.button == SDL_BUTTON_LEFT && !pointerHeld) {
                            pointer = toScreen(e.button.x, e.button.y);
                            eng::Input::InjectPointerDown(pointer);
                            pointerHeld = true;
                        }
                        break;
                    case SDL_MOUSEMOTION:
                        if (pointerHeld) {
                            pointer = toScreen(e.motion.x, e.motion.y);
                            eng::Input::InjectPointerMove(pointer);
                        }
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (e.button.button == SDL_BUTTON_LEFT && pointerHeld) {
                            pointer = toScreen(e.button.x, e.button.y);
                            eng::Input::InjectPointerUp(pointer);
                            pointerHeld = false;
                        }
                        break;
                    case SDL_WINDOWEVENT:
                        switch (e.window.event) {
                            case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetFocus(true); break;
                            case SDL_WINDOWEVENT_FOCUS_LOST:
                                // A press cut off by losing the window must not stay held.
                                if (pointerHeld) {
                                    eng::Input::InjectPointerUp(pointer);
                                    pointerHeld = false;
                                }
                                engine.SetFocus(false);
                                break;
                            case SDL_WINDOWEVENT_MINIMIZED:
                                if (!minimised) {
                                    minimised = true;
                                    engine.SetPaused(true);
                                    audio.SetPaused(true);
                                }
                                break;
                            case SDL_WINDOWEVENT_RESTORED:
                            case SDL_WINDOWEVENT_SHOWN:
                                if (minimised) {
                                    minimised = false;
                                    engine.SetPaused(false);
                                    audio.SetPaused(false);
                                    last = 0;  // the time away is not a frame
                                }
                                break;
                        }
                        break;
                }
            }
            if (quit) break;
            if (minimised) {
                // Nothing is shown: wait for the window to come back instead of stepping.
                SDL_WaitEventTimeout(nullptr, 100);
                continue;
            }

            const uint64_t start = SDL_GetPerformanceCounter();
            double dt = last == 0 ? kFirstFrame : Seconds(start - last);
            if (!(dt >= 0)) dt = 0;
            dt = std::min(dt, kMaxFrame);
            const double sinceLast = last == 0 ? 0 : Seconds(start - last);
            last = start;

            window.DrawableSize(drawW, drawH);
            drawW = std::max(drawW, 1);
            drawH = std::max(drawH, 1);
            eng::Screen::SetSize(drawW, drawH);
            if (engine.app().vSyncCount != vsyncAsked) {
                vsyncAsked = engine.app().vSyncCount;
                vsync = window.SetVSync(vsyncAsked > 0);
            }

            ++frame;
            if (!applyDue(frame)) return kExitBadInput;
            engine.Step(dt);
            const uint64_t stepped = SDL_GetPerformanceCounter();
            const bool lastFrame = (o.frames > 0 && frame >= o.frames) || captureNext;
            if (lastFrame && !o.screenshot.empty()) renderer.ReadPixels(drawW, drawH, shot);
            if (auto* voices = engine.FindService<eng::Audio>())
                audio.Sync(*voices, engine.time().unscaledTime);
            const uint64_t beforeSwap = SDL_GetPerformanceCounter();
            window.Swap();
            const uint64_t end = SDL_GetPerformanceCounter();
            work.Add(Seconds(end - start) * 1000.0);
            step.Add(Seconds(stepped - start) * 1000.0 - drawMs);
            draw.Add(drawMs);
            swap.Add(Seconds(end - beforeSwap) * 1000.0);
            if (sinceLast > 0) interval.Add(sinceLast * 1000.0);
            if (lastFrame) break;

            // Without vertical sync, keep to the game's frame rate by waiting out the frame's budget.
            const int target = engine.app().targetFrameRate;
            if (!vsync && target > 0) {
                const double budget = 1.0 / std::min(target, 1000);
                double left = budget - Seconds(SDL_GetPerformanceCounter() - start);
                if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
                while (Seconds(SDL_GetPerformanceCounter() - start) < budget) {
                }
            }
        }

        if (!o.screenshot.empty()) {
            if (shot.empty()) {
                err << "desktop: no frame was drawn, so no screenshot was written\n";
            } else if (!WritePng(o.screenshot, drawW, drawH, shot.data(), true, error)) {
                err << "desktop: the screenshot " << o.screenshot.generic_string()
                    << " could not be written (" << error << ")\n";
                return kExitFailed;
            }
        }
        if (o.stats) {
            auto figure = [](const char* what, const FrameStats& s) {
                return fmt::format("{} median {:.2f} ms, 99th percentile {:.2f} ms", what, s.Median(),
                                   s.Percentile(99));
            };
            out << fmt::format("desktop: {} frames at {}x{} on {}, {} draw calls in the last\n", frame, drawW,
                               drawH, window.Describe(), renderer.drawCalls())
                << "desktop: " << figure("frame time", work) << " (from the frame's start to its swap)\n"
                << "desktop:   of which " << figure("step", step) << "; " << figure("draw", draw) << "; "
                << figure("swap", swap) << "\n"
                << "desktop: " << figure("frame interval", interval)
                << " (with waiting for the frame rate)\n";
            if (audio.isOpen())
                out << fmt::format(
                    "desktop: sound at {} Hz: {} voice(s) playing at the end, {} clip(s) converted\n",
                    audio.outputRate(), audio.voiceCount(), audio.clipCount());
            else
                out << "desktop: no sound (no audio device)\n";
        }
        if (player.Remaining() > 0)
            err << fmt::format(
                "desktop: {} script command(s) from line {} on come after the last frame and were not run\n",
                player.Remaining(), player.NextLine());
        status = kExitDone;
    } catch (const std::exception& e) {
        err << "desktop: " << e.what() << "\n";
        status = kExitFailed;
    }
    return status;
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
