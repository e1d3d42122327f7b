#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

struct _TTF_Font;

namespace desktop {

// What a text looks like when rasterised: everything that changes its pixels (the colour does not:
// textures are white and tinted when drawn, so one texture serves every colour of a string).
struct TextStyle {
    const std::filesystem::path* font = nullptr;  // the text's font file; null or empty: the default
    int pixelSize = 14;                           // glyph size in pixels (best fit: the largest tried)
    bool bold = false;
    bool italic = false;
    float lineSpacing = 1.0f;  // multiple of the font's line height
    int align = 0;             // lines inside the block: 0 left, 1 centre, 2 right
    bool richText = false;     // strip markup tags first
    int wrapWidth = 0;         // pixels; 0: lines break at '\n' only
    // Best fit: the largest size in [minPixelSize, pixelSize] whose block fits wrapWidth x boxHeight.
    bool bestFit = false;
    int minPixelSize = 1;
    int boxHeight = 0;
};

// A rasterised text block: white texels with the glyphs in their alpha, rows from the top, in a
// texture of its own or in a shared page with other blocks (so texts drawn together share a texture).
struct TextBlock {
    unsigned texture = 0;
    int width = 0, height = 0;  // pixels
    int pixelSize = 0;          // the size used (best fit may pick a smaller one)
    int64_t lastUsed = 0;       // frame of the last Get
    // Where the block lies in its texture: texture coordinates of its top-left and bottom-right
    // corners (v runs down the rows).
    glm::vec2 uvTopLeft{0, 0}, uvBottomRight{1, 1};
    int page = -1;  // the shared page holding it, or -1: the texture is its own
};

// Texts rasterised with SDL_ttf once per (string, font, size, style, wrap) and kept while they are in
// use; blocks unused for a while are freed by Sweep. Fonts open once per (file, size). Without a usable
// font nothing is drawn (one warning line). Needs TTF_Init and a current context for its whole life.
class TextCache {
public:
    // `defaultFont`: the font file of texts that name none.
    explicit TextCache(std::filesystem::path defaultFont);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The block for `text` in `style`, rasterising it on first use; null when it has no pixels (empty,
    // no font). Looking up a kept block allocates nothing.
    const TextBlock* Get(std::string_view text, const TextStyle& style);
    // Marks the frame for lastUsed; then frees blocks unused for more than `maxIdleFrames` frames.
    void BeginFrame(int64_t frame);
    void Sweep(int64_t maxIdleFrames);
    size_t size() const { return blocks_.size(); }
    // Rasterisations so far (cache misses), for tests and statistics.
    size_t rasterised() const { return rasterised_; }

private:
    struct Key {
        std::string font;
        std::string text;
        int pixelSize = 0, minPixelSize = 0, wrapWidth = 0, boxHeight = 0;
        float lineSpacing = 1;
        uint8_t bold = 0, italic = 0, align = 0, richText = 0, bestFit = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };

    // A shared texture that blocks are packed into, in shelves from the top.
    struct Page {
        unsigned texture = 0;
        int shelfY = 0, shelfHeight = 0, x = 0;  // the open shelf and where it is filled to
        int blocks = 0;                          // blocks living in it (none: it is emptied for reuse)
    };

    _TTF_Font* Font(const std::string& file, int pixelSize);
    bool Rasterise(const Key& key, TextBlock& out);
    // Puts the `width` x `height` pixels of pixels_ in a page (with a border repeating its edge, so
    // filtering sees what a clamped texture of its own shows), else in a texture of its own.
    void Place(int width, int height, TextBlock& out);
    void Free(TextBlock& block);

    std::filesystem::path defaultFont_;
    std::unordered_map<Key, TextBlock, KeyHash> blocks_;
    std::unordered_map<std::string, _TTF_Font*> fonts_;  // "<size>:<file>"
    std::vector<std::string> failedFonts_;               // warned about once
    Key probe_;                                          // reused for look-ups so they allocate nothing
    int64_t frame_ = 0;
    size_t rasterised_ = 0;
    bool warnedNoFont_ = false;
    // Scratch of rasterisation, kept to spare allocations.
    std::string plain_;
    std::vector<std::string> lines_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> padded_;
    std::vector<Page> pages_;
};

}  // namespace desktop
