/*
 * Turns sprites and materials into GL texture names, uploading a sprite's pixels on first request
 * and answering later ones from a map. A material goes through a second map to its sprite and then
 * down the same path as any sprite. Both maps are keyed by raw address and hold a weak pointer
 * beside it, which tells a live object from a dead one. Init has to run before the first look-up,
 * because entries copy the white texture's name.
 */
#include "app/desktop/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/desktop/render/GlFunctions.h"
#include "app/desktop/render/PngImage.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace desktop {

unsigned UploadTexture(int width, int height, const uint8_t* rgba, bool mipmaps) {
    GLuint texture = 0;
    gl::GenTextures(1, &texture);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        gl::GenerateMipmap(GL_TEXTURE_2D);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // The default minifying filter expects mipmap levels; without this line a texture with a
        // single level would be incomplete and not sample properly.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return texture;
}

void DeleteTexture(unsigned texture) {
    if (texture) gl::DeleteTextures(1, &texture);
}

TextureCache::~TextureCache() {
    for (auto& [sprite, entry] : entries_)
        if (entry.owned) DeleteTexture(entry.texture);
    DeleteTexture(white_);
    DeleteTexture(dot_);
}

void TextureCache::Init() {
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = UploadTexture(1, 1, white, false);
    // A round dot whose edge fades out, white, for particle billboards.
    constexpr int kSide = 32;
    std::vector<uint8_t> dot(kSide * kSide * 4, 255);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / kSide * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            // Alpha is the square root of the distance left to the rim, so the dot stays fairly
            // solid and drops quickly at its edge: at r = 0.75, a is 0.25 and the byte is 128.
            // Corners lie beyond r = 1 and clamp to 0.
            dot[(y * kSide + x) * 4 + 3] = static_cast<uint8_t>(std::lround(255 * std::sqrt(a)));
        }
    dot_ = UploadTexture(kSide, kSide, dot.data(), false);
}

unsigned TextureCache::Get(const std::shared_ptr<eng::Sprite>& sprite) {
    if (!sprite) return white_;
    auto it = entries_.find(sprite.get());
    if (it != entries_.end()) {
        if (!it->second.sprite.expired()) return it->second.texture;
        // The address now belongs to another sprite.
        if (it->second.owned) DeleteTexture(it->second.texture);
        // The old entry must go, since emplace below leaves an existing key unchanged.
        entries_.erase(it);
    }
    Entry entry;
    entry.sprite = sprite;
    entry.texture = white_;
    if (!sprite->path().empty()) {
        RgbaImage image;
        std::string error;
        if (ReadPng(sprite->path(), image, error)) {
            entry.texture = UploadTexture(image.width, image.height, image.pixels.data(), true);
            entry.owned = true;
        } else {
            eng::Log::Warning(fmt::format("Desktop: sprite '{}' could not be decoded ({}); drawn plain",
                                          sprite->Name(), error));
        }
    }
    // Failures are stored too, with the white texture, so a bad file is neither read nor warned
    // about again while its sprite lives.
    entries_.emplace(sprite.get(), entry);
    return entry.texture;
}

unsigned TextureCache::GetForMaterial(const std::shared_ptr<eng::Material>& material) {
    if (!material || material->texture.empty()) return white_;
    auto it = materials_.find(material.get());
    // Looks up again for a new material, for a dead one whose address was reused, or when the
    // material now names another texture.
    if (it == materials_.end() || it->second.material.expired() || it->second.texture != material->texture) {
        MaterialEntry entry;
        entry.material = material;
        entry.texture = material->texture;
        if (auto* engine = eng::Engine::Current())
            entry.sprite = engine->Service<eng::Assets>().Load<eng::Sprite>(material->texture);
        it = materials_.insert_or_assign(material.get(), std::move(entry)).first;
    }
    return Get(it->second.sprite);
}

void TextureCache::Sweep() {
    // Materials go first: their entries own their sprites, so a sprite held only by a dead
    // material's entry expires here and its texture is freed in the loop below.
    for (auto it = materials_.begin(); it != materials_.end();)
        it = it->second.material.expired() ? materials_.erase(it) : std::next(it);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.sprite.expired()) {
            if (it->second.owned) DeleteTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
