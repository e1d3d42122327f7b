#include "app/desktop/render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/render/FillGeometry.h"
#include "app/desktop/render/SpriteBatch.h"
#include "app/desktop/render/TextCache.h"
#include "app/desktop/render/TextureCache.h"
#include "app/desktop/video/VideoTextures.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"
#include "engine/world/GameObject.h"

namespace desktop {
namespace {

// Maps unit-square coordinates of a rect (u right, v up) onto its four world corners.
struct RectMap {
    glm::vec3 origin, right, up;

    explicit RectMap(const std::array<glm::vec3, 4>& c, bool flat)
        : origin(c[0]), right(c[3] - c[0]), up(c[1] - c[0]) {
        if (flat) origin.z = right.z = up.z = 0;  // screen space: depth plays no part
    }
    glm::vec3 operator()(float u, float v) const { return origin + right * u + up * v; }
};

SpriteBatch::Vertex V(glm::vec3 p, glm::vec2 uv, glm::vec4 c) {
    return {p, uv, c};
}

}  // namespace

void UiRenderer::Draw(const std::vector<SortedCanvas>& canvases, bool overlay, const glm::mat4& matrix,
                      SpriteBatch& batch, TextureCache& textures, TextCache& texts) {
    batch_ = &batch;
    textures_ = &textures;
    texts_ = &texts;
    overlay_ = overlay;
    // Screen-space canvases are flat, so what does not overlap may be drawn out of order.
    batch.Begin(matrix, overlay);
    for (const SortedCanvas& sc : canvases)
        if (sc.overlay == overlay) DrawTree(sc.canvas->transform(), *sc.canvas);
    batch.Flush();
}

void UiRenderer::DrawTree(eng::Transform& node, const eng::Canvas& sorting) {
    eng::GameObject& go = node.gameObject();
    if (!go.activeInHierarchy()) return;
    for (const auto& component : go.components()) {
        eng::Component* c = component.get();
        if (auto* canvas = dynamic_cast<eng::Canvas*>(c)) {
            // A nested canvas with an order of its own draws in its own turn.
            if (canvas != &sorting && canvas->enabled() && canvas->sortingCanvas() == canvas) return;
        }
    }
    for (const auto& component : go.components()) {
        eng::Component* c = component.get();
        if (!c->enabled()) continue;
        if (auto* image = dynamic_cast<eng::Image*>(c))
            DrawImage(*image);
        else if (auto* text = dynamic_cast<eng::Text*>(c))
            DrawText(*text);
    }
    for (eng::Transform* child : node.children()) DrawTree(*child, sorting);
}

void UiRenderer::DrawImage(eng::Image& image) {
    eng::Color color = image.drawColor();
    if (color.a <= 0.0f) return;
    eng::RectTransform* rt = image.rectTransform();
    if (!rt) return;
    const auto corners = rt->GetWorldCorners();
    const RectMap map(corners, overlay_);
    const auto& sprite = image.activeSprite();
    unsigned texture = textures_->Get(sprite);
    // A playing video on the image's object shows its picture there, in its own colours.
    if (const unsigned picture = videos_ ? videos_->PictureOf(image.gameObject()) : 0) {
        texture = picture;
        color = {1, 1, 1, color.a};
    }

    // The part of the rect the picture covers: all of it, or its sprite's shape centred inside.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (image.preserveAspect && sprite && sprite->width() > 0 && sprite->height() > 0) {
        const float w = glm::length(map.right), h = glm::length(map.up);
        if (w > 0 && h > 0) {
            const float spriteRatio =
                static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
            if (w / h > spriteRatio) {
                const float used = h * spriteRatio / w;
                u0 = (1 - used) * 0.5f;
                u1 = u0 + used;
            } else {
                const float used = w / spriteRatio / h;
                v0 = (1 - used) * 0.5f;
                v1 = v0 + used;
            }
        }
    }
    auto vertex = [&](glm::vec2 p) {
        // Texture rows run from the image's top.
        return V(map(u0 + p.x * (u1 - u0), v0 + p.y * (v1 - v0)), {p.x, 1.0f - p.y}, color);
    };
    if (image.type == eng::ImageType::Filled) {
        FillTriangles(image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount(), fill_);
        for (size_t i = 0; i + 2 < fill_.size(); i += 3)
            batch_->Triangle(texture, vertex(fill_[i]), vertex(fill_[i + 1]), vertex(fill_[i + 2]));
    } else {
        batch_->Quad(texture, vertex({0, 0}), vertex({1, 0}), vertex({1, 1}), vertex({0, 1}));
    }
}

void UiRenderer::DrawText(eng::Text& text) {
    if (text.text.empty()) return;
    const eng::Color color = text.drawColor();
    if (color.a <= 0.0f) return;
    eng::RectTransform* rt = text.rectTransform();
    if (!rt) return;
    const eng::Rect rect = rt->rect();
    if (!(rect.width > 0) || !(rect.height > 0)) return;
    const auto corners = rt->GetWorldCorners();
    const RectMap map(corners, overlay_);

    // Screen-space texts are rasterised at their size on screen, so each texel is one pixel; world-
    // space ones at their size in canvas units.
    float scale = overlay_ ? glm::length(map.right) / rect.width : 1.0f;
    if (!std::isfinite(scale) || scale <= 0) return;
    scale = std::clamp(scale, 0.05f, 20.0f);
    TextStyle style;
    style.font = text.font ? &text.font->path() : nullptr;
    const int size = text.resizeTextForBestFit ? text.resizeTextMaxSize : text.fontSize;
    style.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
    style.bold = text.fontStyle == eng::FontStyle::Bold || text.fontStyle == eng::FontStyle::BoldAndItalic;
    style.italic =
        text.fontStyle == eng::FontStyle::Italic || text.fontStyle == eng::FontStyle::BoldAndItalic;
    style.lineSpacing = text.lineSpacing;
    const int anchor = static_cast<int>(text.alignment);
    const int column = anchor % 3, row = anchor / 3;
    style.align = column;
    style.richText = text.richText;
    style.wrapWidth = std::max(1, static_cast<int>(std::floor(rect.width * scale + 0.5f)));
    if (text.resizeTextForBestFit) {
        style.bestFit = true;
        style.minPixelSize =
            std::max(1, static_cast<int>(std::lround(static_cast<float>(text.resizeTextMinSize) * scale)));
        style.boxHeight = static_cast<int>(std::floor(rect.height * scale + 0.5f));
    }
    const TextBlock* block = texts_->Get(text.text, style);
    if (!block) return;

    // The block inside the rect by the alignment, in unit-square coordinates of the rect.
    const float bw = static_cast<float>(block->width) / scale / rect.width;
    const float bh = static_cast<float>(block->height) / scale / rect.height;
    const float x0 = (1 - bw) * 0.5f * static_cast<float>(column);
    const float top = 1 - (1 - bh) * 0.5f * static_cast<float>(row);
    glm::vec3 p0 = map(x0, top - bh), p1 = map(x0 + bw, top - bh), p2 = map(x0 + bw, top), p3 = map(x0, top);
    if (overlay_ && std::abs(map.right.y) < 1e-3f && std::abs(map.up.x) < 1e-3f && map.right.x > 0 &&
        map.up.y > 0) {
        // Upright on screen: put texels on whole pixels so glyphs stay sharp.
        const glm::vec3 lo(std::round(p0.x), std::round(p3.y) - static_cast<float>(block->height), 0);
        p0 = lo;
        p1 = lo + glm::vec3(block->width, 0, 0);
        p2 = lo + glm::vec3(block->width, block->height, 0);
        p3 = lo + glm::vec3(0, block->height, 0);
    }
    const glm::vec2 tl = block->uvTopLeft, br = block->uvBottomRight;
    batch_->Quad(block->texture, V(p0, {tl.x, br.y}, color), V(p1, br, color), V(p2, {br.x, tl.y}, color),
                 V(p3, tl, color));
}

}  // namespace desktop
