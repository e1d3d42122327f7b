#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/Event.h"
#include "engine/world/Component.h"

namespace eng {

// A video asset (extension ".video.json"): {"file": "intro.mp4", "length": 12.5}. Headless only the
// length matters; the desktop player decodes `file`.
class VideoClip final : public Asset {
public:
    ~VideoClip() override;
    std::string file;
    float length = 0;            // seconds
    std::filesystem::path path;  // `file` beside the asset's own file (empty for clips made in code)

    // Reads a video document; null with `error` set when it is malformed.
    static std::shared_ptr<VideoClip> FromJson(const nlohmann::json& doc, std::string& error);
};

enum class VideoSource { VideoClip, Url };

// Plays a video clip or a URL (a stand-in: no frames are decoded headless). Runs on real time, like
// sound. A clip's length is its asset's; a URL's length is unknown, so it is 0 (never ends) unless a
// test scripts it with ScriptUrlLength. Must be enabled on an active object: its frame work is its
// Update, and disabling it stops it. Calls are recorded in the journal (channel "video").
class VideoPlayer : public Component {
public:
    std::shared_ptr<VideoClip> clip;
    std::string url;
    VideoSource source = VideoSource::VideoClip;
    bool isLooping = false;
    bool playOnAwake = false;  // Play whenever it becomes enabled

    // Raised in the frame after Prepare (or a Play that had to prepare), once it is ready.
    Event<VideoPlayer&> prepareCompleted;
    // Raised when playback passes the end: then it wraps to 0 when looping, or stops holding the end.
    Event<VideoPlayer&> loopPointReached;
    // Raised when nothing can be prepared (no clip, or an empty URL), with the reason.
    Event<VideoPlayer&, const std::string&> errorReceived;

    ~VideoPlayer() override;

    // Starts preparing; prepareCompleted follows in the next frame. Nothing happens when already
    // prepared or preparing.
    void Prepare();
    // Plays from the current time (from 0 after Stop or after a non-looping end), preparing first
    // when needed; resumes after Pause.
    void Play();
    // Holds playback at the current time.
    void Pause();
    // Stops, rewinds to 0 and releases the prepared content (isPrepared turns false).
    void Stop();

    // Play was called and neither Pause, Stop nor a non-looping end came since (true while preparing).
    bool isPlaying() const { return playRequested_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isPrepared() const { return phase_ == Phase::Prepared; }
    // Seconds into the content.
    double time() const;
    // Moves playback to `seconds` (clamped to [0, length] when the length is known).
    void SetTime(double seconds);
    // Length of the content in seconds; 0 when unknown (a URL not scripted) or not prepared yet.
    double length() const { return length_; }

    // For tests: the length a URL reports once prepared (process-wide); ClearScriptedUrls forgets all.
    static void ScriptUrlLength(std::string url, double seconds);
    static void ClearScriptedUrls();

    // playOnAwake plays here; Update completes preparation and passes loop points; OnDisable stops.
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    enum class Phase { Idle, Preparing, Prepared };
    std::string Label() const;
    void Begin(double from);

    Phase phase_ = Phase::Idle;
    bool playRequested_ = false;
    bool paused_ = false;
    bool running_ = false;  // the clock runs (prepared, playing, not paused)
    int64_t prepareFrame_ = 0;
    double startClock_ = 0;  // real time at which time 0 would have been
    double heldTime_ = 0;    // the time while the clock does not run
    double length_ = 0;
};

// Registers the kinds of this file (asset kind ".video.json"; component "VideoPlayer"). Idempotent;
// run by RegisterEngineKinds.
void RegisterVideoKinds();

}  // namespace eng
