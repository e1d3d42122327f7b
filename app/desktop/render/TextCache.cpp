/*
 * Turns styled strings into white textures with the text's coverage in alpha, and keeps them for
 * reuse. Get normalises the style into a key and looks it up; on a miss Rasterise picks a size,
 * wraps the lines and draws them into pixels_, and Place copies that to a shared page or a texture
 * of its own. BeginFrame sets the frame number that Get stamps on blocks, and Sweep frees those
 * idle too long. Scratch members such as probe_, lines_, pixels_ and padded_ are overwritten from
 * call to call, so calls must not overlap.
 */
#include "app/desktop/render/TextCache.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include "app/desktop/render/GlFunctions.h"
#include "app/desktop/render/TextLayout.h"
#include "app/desktop/render/TextureCache.h"
#include "engine/core/Log.h"

namespace desktop {
namespace {

// Beyond these a block would not fit a texture (or a screen); glyphs past them are cut off.
constexpr int kMaxPixelSize = 512;
constexpr int kMaxSide = 8192;
constexpr size_t kMaxBlocks = 512;    // rasterised texts kept at most (those of this frame stay)
constexpr size_t kMaxOpenFonts = 32;  // (file, size) pairs open at once
// Shared pages: their side, the largest block (border included) they take, and how many there are
// at most (a block that finds no room gets a texture of its own).
constexpr int kPageSide = 1024;
// With the one-texel border on each side, text of up to 254 x 254 pixels can go on a page.
constexpr int kMaxPagedSide = 256;
constexpr size_t kMaxPages = 4;

// The seed's own shifted bits take part, so the order of calls matters: swapping text and font
// gives another hash.
void HashIn(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

}  // namespace

size_t TextCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(k.text);
    HashIn(h, std::hash<std::string>()(k.font));
    // Get caps the pixel size at 512 and the wrap width at 8192, so each stays within its 16 bits.
    HashIn(h, static_cast<size_t>(k.pixelSize) | static_cast<size_t>(k.wrapWidth) << 16 |
                  static_cast<size_t>(k.boxHeight) << 32 | static_cast<size_t>(k.minPixelSize) << 48);
    HashIn(h, std::hash<float>()(k.lineSpacing));
    // One bit per flag, except for align, whose values 0 to 2 take bits 2 and 3.
    HashIn(h, k.bold | k.italic << 1 | k.align << 2 | k.richText << 4 | k.bestFit << 5);
    return h;
}

TextCache::TextCache(std::filesystem::path defaultFont) : defaultFont_(std::move(defaultFont)) {}

TextCache::~TextCache() {
    // A block on a page only borrows the page's texture, so it is skipped here and the page's
    // texture is deleted once below.
    for (auto& [key, block] : blocks_)
        if (block.page < 0) DeleteTexture(block.texture);
    for (Page& page : pages_) DeleteTexture(page.texture);
    for (auto& [name, font] : fonts_) TTF_CloseFont(font);
}

// Space on a page is not reclaimed block by block: the page's count drops, and only when its last
// block leaves do the shelves start again from the top. Until then the freed area stays unused.
void TextCache::Free(TextBlock& block) {
    if (block.page < 0) {
        DeleteTexture(block.texture);
    } else if (--pages_[static_cast<size_t>(block.page)].blocks == 0) {
        Page& page = pages_[static_cast<size_t>(block.page)];
        page.shelfY = page.shelfHeight = page.x = 0;
    }
    block.texture = 0;
}

// Expects width x height RGBA texels in pixels_. Pages fill in shelves, left to right and then
// downwards; a block too large for a page, or one that no page has room for, gets its own texture
// with UVs from 0 to 1.
void TextCache::Place(int width, int height, TextBlock& out) {
    out.width = width;
    out.height = height;
    const int w = width + 2, h = height + 2;
    if (w <= kMaxPagedSide && h <= kMaxPagedSide) {
        // The index may reach pages_.size(), which means that the existing pages were all full and
        // a new one is made, as long as kMaxPages allows it.
        for (size_t i = 0; i <= pages_.size() && i < kMaxPages; ++i) {
            if (i == pages_.size()) {
                // padded_ serves here as the blank page image, 1024 x 1024 x 4 bytes, before it is
                // resized for the block.
                padded_.assign(static_cast<size_t>(kPageSide) * kPageSide * 4, 0);
                pages_.push_back({UploadTexture(kPageSide, kPageSide, padded_.data(), false), 0, 0, 0, 0});
            }
            Page& page = pages_[i];
            if (page.x + w > kPageSide) {  // the shelf is full: open the next one below
                page.shelfY += page.shelfHeight;
                page.shelfHeight = 0;
                page.x = 0;
            }
            // The open shelf is the lowest one, so it can still grow to fit a taller block,
            // provided the page has the height.
            if (page.shelfY + std::max(page.shelfHeight, h) > kPageSide) continue;
            // The block with its edge texels repeated around it.
            padded_.resize(static_cast<size_t>(w) * h * 4);
            // The clamps map the border onto the nearest edge texel: for a width of 100, x = 0 and
            // 1 read column 0, and x = 100 and 101 read column 99. Filtering at the block's edge
            // then meets its own texels, not a neighbour's.
            for (int y = 0; y < h; ++y) {
                const int sy = std::clamp(y - 1, 0, height - 1);
                for (int x = 0; x < w; ++x) {
                    const int sx = std::clamp(x - 1, 0, width - 1);
                    std::copy_n(pixels_.begin() + (static_cast<std::ptrdiff_t>(sy) * width + sx) * 4, 4,
                                padded_.begin() + (static_cast<std::ptrdiff_t>(y) * w + x) * 4);
                }
            }
            gl::BindTexture(GL_TEXTURE_2D, page.texture);
            gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl::TexSubImage2D(GL_TEXTURE_2D, 0, page.x, page.shelfY, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                              padded_.data());
            const float side = static_cast<float>(kPageSide);
            out.texture = page.texture;
            out.page = static_cast<int>(i);
            // The UVs leave the border out. A 100 x 20 text placed first on a page spans 1/1024 to
            // 101/1024 across and 1/1024 to 21/1024 down, and the next block starts at x = 102.
            out.uvTopLeft =
                glm::vec2(static_cast<float>(page.x + 1), static_cast<float>(page.shelfY + 1)) / side;
            out.uvBottomRight =
                out.uvTopLeft + glm::vec2(static_cast<float>(width), static_cast<float>(height)) / side;
            page.x += w;
            page.shelfHeight = std::max(page.shelfHeight, h);
            ++page.blocks;
            return;
        }
    }
    out.texture = UploadTexture(width, height, pixels_.data(), false);
    out.page = -1;
    out.uvTopLeft = {0, 0};
    out.uvBottomRight = {1, 1};
}

void TextCache::BeginFrame(int64_t frame) {
    frame_ = frame;
}

// With a limit of 60 at frame 100, a block last used at frame 40 stays and one from frame 39 goes.
// A limit of 0 keeps just the current frame's blocks.
void TextCache::Sweep(int64_t maxIdleFrames) {
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (frame_ - it->second.lastUsed > maxIdleFrames) {
            Free(it->second);
            it = blocks_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns null for empty text and for text that could not be rasterised. Styles that would draw
// the same are brought to one key: without best fit, the minimum size and box height become 0, so
// differences in them don't create extra blocks.
const TextBlock* TextCache::Get(std::string_view text, const TextStyle& style) {
    if (text.empty()) return nullptr;
    // Assigning into the kept probe reuses its strings' storage.
    if (style.font && !style.font->empty())
        probe_.font.assign(style.font->native());
    else
        probe_.font.clear();
    probe_.text.assign(text);
    // Clamped before the minimum size, which uses it as its upper bound.
    probe_.pixelSize = std::clamp(style.pixelSize, 1, kMaxPixelSize);
    probe_.bestFit = style.bestFit;
    probe_.minPixelSize = style.bestFit ? std::clamp(style.minPixelSize, 1, probe_.pixelSize) : 0;
    probe_.boxHeight = style.bestFit ? std::max(style.boxHeight, 0) : 0;
    probe_.wrapWidth = std::clamp(style.wrapWidth, 0, kMaxSide);
    // A NaN would pass through the clamp unchanged and reach the rounding of the line skip.
    probe_.lineSpacing = std::isfinite(style.lineSpacing) ? std::clamp(style.lineSpacing, 0.0f, 10.0f) : 1.0f;
    probe_.bold = style.bold;
    probe_.italic = style.italic;
    probe_.align = static_cast<uint8_t>(std::clamp(style.align, 0, 2));
    probe_.richText = style.richText;

    auto it = blocks_.find(probe_);
    if (it == blocks_.end()) {
        // Bounded: texts that change every frame (counters, scale animations) must not pile up
        // between sweeps, nor fonts opened at ever new sizes.
        if (blocks_.size() >= kMaxBlocks) Sweep(0);
        // Fonts are closed here, before Rasterise takes any font pointer. A best-fit search may
        // open several sizes, so the count can pass the limit until the next miss.
        if (fonts_.size() >= kMaxOpenFonts) {
            for (auto& [name, font] : fonts_) TTF_CloseFont(font);
            fonts_.clear();
        }
        TextBlock block;
        // A failure is stored too, with texture 0, so the same text is not rasterised again on
        // every request while its block lives.
        if (!Rasterise(probe_, block)) block.texture = 0;
        it = blocks_.emplace(probe_, block).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
}

// The size comes first in the name, so the first colon always ends it. failedFonts_ only limits
// the warning to one per file; opening is tried again on each call.
TTF_Font* TextCache::Font(const std::string& file, int pixelSize) {
    std::string name = fmt::format("{}:{}", pixelSize, file);
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        if (std::find(failedFonts_.begin(), failedFonts_.end(), file) == failedFonts_.end()) {
            eng::Log::Warning(
                fmt::format("Desktop: the font '{}' could not be opened ({})", file, TTF_GetError()));
            failedFonts_.push_back(file);
        }
        return nullptr;
    }
    fonts_.emplace(std::move(name), font);
    return font;
}

// Fills pixels_ and hands it to Place; false when nothing is left after stripping markup or when
// no font opens.
bool TextCache::Rasterise(const Key& key, TextBlock& out) {
    ++rasterised_;
    if (key.richText)
        StripMarkup(key.text, plain_);
    else
        plain_ = key.text;
    const std::string& source = plain_;
    if (source.empty()) return false;

    // The text's own font when it opens, else the default.
    std::string file = key.font;
    auto open = [&](int size) -> TTF_Font* {
        TTF_Font* f = file.empty() ? nullptr : Font(file, size);
        if (!f) f = Font(defaultFont_.native(), size);
        // Cached fonts are shared by file and size alone, so the style left by an earlier text
        // must be replaced on each open.
        if (f) TTF_SetFontStyle(f, (key.bold ? TTF_STYLE_BOLD : 0) | (key.italic ? TTF_STYLE_ITALIC : 0));
        return f;
    };
    std::string scratch;
    auto layout = [&](TTF_Font* f, std::vector<std::string>& lines) {
        WrapLines(
            source, key.wrapWidth,
            [&](std::string_view line) {
                // The measuring call needs a terminated string, which a view into the source does
                // not promise. A line that can't be measured counts as 0 wide.
                scratch.assign(line);
                int w = 0, h = 0;
                return TTF_SizeUTF8(f, scratch.c_str(), &w, &h) == 0 ? w : 0;
            },
            lines);
    };
    // The last line takes the full font height and the others one skip each: 3 lines with a skip
    // of 24 and a height of 22 make 70.
    auto blockHeight = [&](TTF_Font* f, size_t lines) {
        const int skip = static_cast<int>(std::lround(TTF_FontLineSkip(f) * key.lineSpacing));
        return static_cast<int>(lines - 1) * skip + TTF_FontHeight(f);
    };

    int size = key.pixelSize;
    if (key.bestFit) {
        // The largest size whose block fits the box; the smallest when none does.
        int lo = key.minPixelSize, hi = key.pixelSize, best = key.minPixelSize;
        // Binary search, relying on larger sizes needing more room. For 10 to 40 where 27 is the
        // largest that fits, it tries 25 (fits), 33, 29, 27 (fits) and 28, and ends with 27.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            TTF_Font* f = open(mid);
            if (!f) break;
            layout(f, lines_);
            bool fits = blockHeight(f, lines_.size()) <= key.boxHeight;
            // Wrapping can leave a line wider than the limit, so the width is checked as well as
            // the height. With a wrap width of 0 only the height counts.
            for (const std::string& line : lines_) {
                int w = 0, h = 0;
                if (key.wrapWidth > 0 && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0 && w > key.wrapWidth)
                    fits = false;
            }
            if (fits) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = best;
    }
    TTF_Font* font = open(size);
    if (!font) {
        if (!warnedNoFont_) {
            eng::Log::Warning("Desktop: no usable font; texts are not drawn");
            warnedNoFont_ = true;
        }
        return false;
    }
    // Laid out again because lines_ may hold the wrapping of the last size tried, not of the
    // chosen one.
    layout(font, lines_);

    const int skip = static_cast<int>(std::lround(TTF_FontLineSkip(font) * key.lineSpacing));
    int width = 1;
    std::vector<int> widths(lines_.size(), 0);
    for (size_t i = 0; i < lines_.size(); ++i) {
        int h = 0;
        if (!lines_[i].empty()) TTF_SizeUTF8(font, lines_[i].c_str(), &widths[i], &h);
        width = std::max(width, widths[i]);
    }
    width = std::min(width, kMaxSide);
    const int height = std::clamp(blockHeight(font, lines_.size()), 1, kMaxSide);

    pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
    // Empty texels are transparent white rather than black, so filtering at glyph edges doesn't
    // darken the tint.
    for (size_t i = 0; i < pixels_.size(); i += 4) pixels_[i] = pixels_[i + 1] = pixels_[i + 2] = 255;
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].empty()) continue;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, lines_[i].c_str(), white);
        if (!rendered) continue;
        // In this format alpha is the top byte of each 32-bit pixel, which the shift below relies
        // on.
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(rendered);
        if (!surface) continue;
        // In a block 100 wide, a line of 60 starts at 0, 20 or 40 for left, centre or right. It
        // can be negative when the block's width was capped, hence the bounds check on tx.
        const int x0 = key.align == 0 ? 0 : key.align == 1 ? (width - widths[i]) / 2 : width - widths[i];
        const int y0 = static_cast<int>(i) * skip;
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            const int ty = y0 + y;
            if (ty < 0 || ty >= height) continue;
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= width) continue;
                uint8_t& a = pixels_[(static_cast<size_t>(ty) * width + tx) * 4 + 3];
                // Tight line spacing makes lines overlap; the larger alpha wins, so a line's empty
                // texels don't erase the one above.
                a = std::max(a, static_cast<uint8_t>(row[x] >> 24));
            }
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
    }
    Place(width, height, out);
    out.pixelSize = size;
    return true;
}

}  // namespace desktop
