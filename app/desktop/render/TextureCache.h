#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/assets/Sprite.h"
#include "engine/render/Renderers.h"

namespace desktop {

// Makes a 2D texture from RGBA rows (top row first, so texture v = 0 is the image's top: callers map
// v accordingly); with mipmaps for surfaces seen at a slant. Needs a current context.
unsigned UploadTexture(int width, int height, const uint8_t* rgba, bool mipmaps);
// Frees a texture (0 is ignored).
void DeleteTexture(unsigned texture);

// GL textures of sprites, decoded from their PNG files once each and kept while the sprite lives, and
// the player's own two: plain white and a soft round dot for particles. Needs a current context for
// its whole life.
class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Makes the built-in textures.
    void Init();
    // A 1 x 1 white texture, for plain colours.
    unsigned white() const { return white_; }
    // A white dot fading out towards its rim, for particles.
    unsigned dot() const { return dot_; }

    // The texture of `sprite`: its PNG's pixels, or white when it has no file or the file cannot be
    // decoded (one warning line per sprite). White for null.
    unsigned Get(const std::shared_ptr<eng::Sprite>& sprite);
    // The texture a material names (a sprite asset, looked up once per material and name), or white.
    unsigned GetForMaterial(const std::shared_ptr<eng::Material>& material);
    // Frees the textures of sprites (and the look-ups of materials) that no longer exist.
    void Sweep();

private:
    struct Entry {
        std::weak_ptr<eng::Sprite> sprite;
        unsigned texture = 0;
        bool owned = false;  // false: the white stand-in
    };
    struct MaterialEntry {
        std::weak_ptr<eng::Material> material;
        std::string texture;                  // the name looked up
        std::shared_ptr<eng::Sprite> sprite;  // what it named; null: none
    };
    std::unordered_map<const eng::Sprite*, Entry> entries_;
    std::unordered_map<const eng::Material*, MaterialEntry> materials_;
    unsigned white_ = 0;
    unsigned dot_ = 0;
};

}  // namespace desktop
