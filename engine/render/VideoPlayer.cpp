/*
 * Simulates video playback by arithmetic on the unscaled clock, without decoding a frame. Prepare
 * only marks the start of preparation; Update finishes it in a later frame, looks up the length,
 * raises the event and starts the clock if Play was requested meanwhile. While the clock runs, the
 * position is the clock minus startClock_; otherwise it is heldTime_. Event listeners may stop or
 * destroy the player, so Update checks its state again after raising an event.
 */
#include "engine/render/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/data/Data.h"
#include "engine/data/Fields.h"
#include "engine/render/Renderers.h"
#include "engine/world/Engine.h"

namespace eng {
namespace {

// Loop points delivered in one frame at most (a huge frame over a tiny clip must not spin).
constexpr int kMaxLoopsPerFrame = 64;

// Scripted URL lengths, shared by the players of the whole process. Take the mutex before touching
// the map.
struct UrlScripts {
    std::mutex mutex;
    std::unordered_map<std::string, double> lengths;
};

UrlScripts& Scripts() {
    static UrlScripts s;
    return s;
}

// Unscaled, so slowing or freezing game time does not slow the video.
double Now() {
    return Engine::Get().time().unscaledTime;
}

}  // namespace

VideoClip::~VideoClip() = default;

namespace {

// Seconds, 0 or more.
struct LengthCodec {
    void Read(const nlohmann::json& j, float& out, LoadContext& ctx) const {
        Codec<float>{}.Read(j, out, ctx);
        // Zero is let through and means a clip that never reaches its end.
        if (out < 0) ctx.Fail("a length cannot be negative");
    }
    void Copy(const float& src, float& dst, const CloneMap&) const { dst = src; }
};

const RecordCodec<VideoClip>& VideoClipCodec() {
    static const RecordCodec<VideoClip> codec = Record<VideoClip>({
        Member("file", &VideoClip::file),
        Member("length", &VideoClip::length, LengthCodec{}),
    });
    return codec;
}

}  // namespace

std::shared_ptr<VideoClip> VideoClip::FromJson(const nlohmann::json& doc, std::string& error) {
    auto clip = std::make_shared<VideoClip>();
    LoadContext ctx;
    try {
        VideoClipCodec().Read(doc, *clip, ctx);
        // A missing length is refused, because the default of 0 would give a clip that never ends.
        if (!doc.contains("length")) {
            auto scope = ctx.Key("length");
            ctx.Fail("missing");
        }
    } catch (const DataError& e) {
        error = e.what();
        return nullptr;
    }
    return clip;
}

VideoPlayer::~VideoPlayer() = default;

std::string VideoPlayer::Label() const {
    if (source == VideoSource::Url) return url;
    return clip ? clip->Name() : std::string();
}

void VideoPlayer::ScriptUrlLength(std::string url, double seconds) {
    // The negated comparison also catches NaN, which fails every ordering test; isfinite catches
    // infinity. What is stored is therefore finite and at least 0.
    if (!(seconds >= 0) || !std::isfinite(seconds)) seconds = 0;
    std::lock_guard lock(Scripts().mutex);
    // Scripting the same URL again replaces its length. Players read it when their preparation
    // completes, so one already prepared keeps the old value.
    Scripts().lengths[std::move(url)] = seconds;
}

void VideoPlayer::ClearScriptedUrls() {
    std::lock_guard lock(Scripts().mutex);
    Scripts().lengths.clear();
}

void VideoPlayer::Prepare() {
    if (phase_ != Phase::Idle) return;
    const bool missing = source == VideoSource::Url ? url.empty() : !clip;
    // On failure the phase stays Idle, which is how Play learns that there is nothing to start.
    if (missing) {
        const std::string reason = source == VideoSource::Url ? "no URL is set" : "no clip is set";
        Log::Error(fmt::format("VideoPlayer on '{}': cannot prepare: {}", gameObject().Name(), reason));
        errorReceived.Raise(*this, reason);
        return;
    }
    phase_ = Phase::Preparing;
    // Update waits for a higher frame number: prepared in frame 10, the player is ready in frame
    // 11 at the earliest, even if its Update still runs in frame 10.
    prepareFrame_ = Engine::Get().time().frameCount;
    Journal::Record("video", {{"prepare", Label()}, {"source", gameObject().Name()}});
}

void VideoPlayer::Begin(double from) {
    running_ = true;
    // Places time 0 in the past: starting from 3 at clock 20 stores 17, so at clock 22 the
    // position reads 5.
    startClock_ = Now() - from;
}

void VideoPlayer::Play() {
    // Must come before the playRequested_ test, since a pause leaves that flag set and a resume
    // would return without effect. If the pause fell during preparation, the clock is not started
    // here; Update does it once prepared.
    if (paused_) {
        paused_ = false;
        if (phase_ == Phase::Prepared) Begin(heldTime_);
        Journal::Record("video", {{"resume", Label()}, {"source", gameObject().Name()}});
        return;
    }
    if (playRequested_) return;
    if (phase_ == Phase::Idle) Prepare();
    if (phase_ == Phase::Idle) return;  // nothing to play
    playRequested_ = true;
    Journal::Record("video", {{"play", Label()}, {"source", gameObject().Name()}});
    if (phase_ == Phase::Prepared) {
        // After a non-looping end heldTime_ equals the length, so playing again starts from 0
        // instead of ending at once.
        if (length_ > 0 && heldTime_ >= length_) heldTime_ = 0;
        Begin(heldTime_);
    }
}

void VideoPlayer::Pause() {
    if (!isPlaying()) return;
    // Take the position before clearing running_, because time() switches to heldTime_ once the
    // clock stops.
    heldTime_ = time();
    running_ = false;
    paused_ = true;
    Journal::Record("video", {{"pause", Label()}, {"source", gameObject().Name()}});
}

void VideoPlayer::Stop() {
    // Remembers whether there was anything to stop, so disabling an idle player writes no journal
    // entry.
    const bool had = phase_ != Phase::Idle || playRequested_;
    phase_ = Phase::Idle;
    playRequested_ = false;
    paused_ = false;
    running_ = false;
    heldTime_ = 0;
    length_ = 0;
    if (had) Journal::Record("video", {{"stop", Label()}, {"source", gameObject().Name()}});
}

double VideoPlayer::time() const {
    return running_ ? Now() - startClock_ : heldTime_;
}

void VideoPlayer::SetTime(double seconds) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) seconds = 0;
    // Before preparation completes length_ is 0, so an early seek is kept unclamped in heldTime_
    // and used when the clock starts.
    if (length_ > 0) seconds = std::min(seconds, length_);
    if (running_)
        startClock_ = Now() - seconds;
    else
        heldTime_ = seconds;
}

void VideoPlayer::OnEnable() {
    if (playOnAwake) Play();
}

void VideoPlayer::Update() {
    if (phase_ == Phase::Preparing && Engine::Get().time().frameCount > prepareFrame_) {
        // Phase and length are set before the event, so listeners already see a prepared player.
        phase_ = Phase::Prepared;
        if (source == VideoSource::Url) {
            std::lock_guard lock(Scripts().mutex);
            auto it = Scripts().lengths.find(url);
            length_ = it == Scripts().lengths.end() ? 0.0 : it->second;
        } else {
            length_ = clip ? clip->length : 0.0;
        }
        Ref<VideoPlayer> self(this);
        prepareCompleted.Raise(*this);
        // A listener may have destroyed the player, which self detects, or called Stop, which sets
        // the phase back to Idle. Either way playback must not begin.
        if (!self || phase_ != Phase::Prepared) return;
        if (playRequested_ && !paused_) Begin(heldTime_);
    }
    if (!running_ || length_ <= 0) return;
    // One event for each end passed: with length 2 and position 5, a looping player raises two and
    // lands at 1. running_ is tested every turn because a listener may pause or stop.
    for (int loops = 0; loops < kMaxLoopsPerFrame && running_ && Now() - startClock_ >= length_; ++loops) {
        if (isLooping) {
            // Moving the start by one length keeps the overshoot, where a reset to 0 would lose
            // it.
            startClock_ += length_;
        } else {
            // The ended state is complete before the event, so a listener can call Play to start
            // again from 0.
            running_ = false;
            playRequested_ = false;
            heldTime_ = length_;
        }
        Ref<VideoPlayer> self(this);
        loopPointReached.Raise(*this);
        if (!self) return;
    }
    // Past the cap: drop the loops not delivered, keeping the position within the clip.
    if (running_ && isLooping && Now() - startClock_ >= length_)
        startClock_ = Now() - std::fmod(Now() - startClock_, length_);
}

void VideoPlayer::OnDisable() {
    Stop();
}

void RegisterVideoKinds() {
    Assets::RegisterKind<VideoClip>(".video.json",
                                    [](const AssetFile& file, std::string& error) -> std::shared_ptr<Object> {
                                        // Throws DataError naming the file; the asset store reports it.
                                        const nlohmann::json doc = ReadDataFile(file.path);
                                        auto clip = VideoClip::FromJson(doc, error);
                                        // A failed load gives null, hence the first test. The path
                                        // is relative to the asset's folder: "intro.mp4" named by
                                        // videos/a.video.json becomes videos/intro.mp4, while an
                                        // absolute path replaces the folder.
                                        if (clip && !clip->file.empty())
                                            clip->path = file.path.parent_path() / clip->file;
                                        return clip;
                                    });
    RegisterKind<VideoPlayer>(
        "VideoPlayer", {
                           Field("clip", &VideoPlayer::clip),
                           Field("url", &VideoPlayer::url),
                           EnumField("source", &VideoPlayer::source,
                                     {{"VideoClip", VideoSource::VideoClip}, {"Url", VideoSource::Url}}),
                           Field("isLooping", &VideoPlayer::isLooping),
                           Field("playOnAwake", &VideoPlayer::playOnAwake),
                       });
}

}  // namespace eng
