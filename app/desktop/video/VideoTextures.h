#pragma once
#include <memory>
#include <unordered_map>

#include "app/desktop/video/VideoDecoder.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
class VideoClip;
class VideoPlayer;
}  // namespace eng

namespace desktop {

// The pictures of the scene's video players: each clip's decoder (opened once, kept while the clip
// lives) and one texture per player, updated in place as its frames change. A player shows its clip's
// picture at its time while it is prepared, playing or paused; stopped, it shows nothing and its
// object looks as it would without it. Needs a current context for its whole life.
class VideoTextures {
public:
    VideoTextures() = default;
    ~VideoTextures();
    VideoTextures(const VideoTextures&) = delete;
    VideoTextures& operator=(const VideoTextures&) = delete;

    // The texture showing the picture of the enabled video player on `object`, or 0 when there is no
    // picture to show (no player, stopped, a URL, or a clip that cannot be decoded: one warning each).
    unsigned PictureOf(const eng::GameObject& object);
    // Frees what belongs to players and clips that no longer exist.
    void Sweep();

private:
    struct Clip {
        std::weak_ptr<eng::VideoClip> clip;
        std::unique_ptr<VideoDecoder> decoder;  // null: it could not be opened
    };
    struct Picture {
        eng::Ref<eng::VideoPlayer> player;
        const VideoDecoder* shows = nullptr;  // whose picture the texture holds
        unsigned texture = 0;
        int width = 0, height = 0;
    };
    VideoDecoder* DecoderFor(const std::shared_ptr<eng::VideoClip>& clip);

    std::unordered_map<const eng::VideoClip*, Clip> clips_;
    std::unordered_map<const eng::VideoPlayer*, Picture> pictures_;
};

}  // namespace desktop
