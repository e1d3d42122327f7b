/*
 * Gives each video player a GL texture with its clip's current picture. PictureOf checks the
 * player, gets the clip's decoder from DecoderFor, moves it to the player's time and then creates
 * or updates the texture. Both maps are keyed by address, so each entry also holds a handle that
 * tells whether its object still exists. Sweep uses those handles to drop dead entries.
 */
#include "app/desktop/video/VideoTextures.h"

#include "app/desktop/render/GlFunctions.h"
#include "app/desktop/render/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/render/VideoPlayer.h"
#include "engine/world/GameObject.h"

namespace desktop {

VideoTextures::~VideoTextures() {
    for (auto& [player, picture] : pictures_) DeleteTexture(picture.texture);
}

VideoDecoder* VideoTextures::DecoderFor(const std::shared_ptr<eng::VideoClip>& clip) {
    auto found = clips_.find(clip.get());
    // The lock check catches a new clip at a dead one's address. A clip that failed to open is
    // found here with a null decoder, so it is neither opened nor warned about again.
    if (found != clips_.end() && found->second.clip.lock() == clip) return found->second.decoder.get();
    Clip entry;
    entry.clip = clip;
    auto decoder = std::make_unique<VideoDecoder>();
    std::string error;
    if (decoder->Open(clip->path, error))
        entry.decoder = std::move(decoder);
    else
        eng::Log::Warning("Video clip '" + clip->Name() + "' cannot be shown: " + error);
    VideoDecoder* out = entry.decoder.get();
    clips_[clip.get()] = std::move(entry);
    return out;
}

unsigned VideoTextures::PictureOf(const eng::GameObject& object) {
    eng::VideoPlayer* player = object.GetComponent<eng::VideoPlayer>();
    if (!player || !player->enabled() || !player->isPrepared()) return 0;
    if (player->source != eng::VideoSource::VideoClip || !player->clip) return 0;
    VideoDecoder* decoder = DecoderFor(player->clip);
    if (!decoder) return 0;

    Picture& picture = pictures_[player];
    if (picture.player.Get() != player) {
        // A new player, or another at the address of a destroyed one.
        DeleteTexture(picture.texture);
        picture = Picture{};
        picture.player = eng::Ref<eng::VideoPlayer>(player);
    }
    const bool changed = decoder->SeekTo(player->time());
    // Not a single frame could be decoded yet, so the buffer holds no picture.
    if (decoder->pictureTime() < 0) return 0;
    const bool sameSize = picture.width == decoder->width() && picture.height == decoder->height();
    if (!picture.texture || !sameSize) {
        DeleteTexture(picture.texture);
        picture.texture = UploadTexture(decoder->width(), decoder->height(), decoder->rgba().data(), false);
        picture.width = decoder->width();
        picture.height = decoder->height();
    } else if (changed || picture.shows != decoder) {
        // A player switched to another clip of equal size needs the upload even when that clip's
        // decoder did not move.
        gl::BindTexture(GL_TEXTURE_2D, picture.texture);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                          decoder->rgba().data());
    }
    // Kept only for the comparison above; it does not keep the decoder alive.
    picture.shows = decoder;
    return picture.texture;
}

void VideoTextures::Sweep() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.player.Get()) {
            ++it;
            continue;
        }
        DeleteTexture(it->second.texture);
        // Erasing returns the next entry, so only kept entries advance the iterator by hand.
        it = pictures_.erase(it);
    }
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second.clip.expired())
            it = clips_.erase(it);
        else
            ++it;
    }
}

}  // namespace desktop
