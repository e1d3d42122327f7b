#pragma once
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "app/desktop/render/DrawLists.h"

namespace eng {
class Canvas;
class Image;
class Text;
class Transform;
}  // namespace eng

namespace desktop {

class SpriteBatch;
class TextCache;
class TextureCache;
class VideoTextures;

// Draws UI canvases: each sorting canvas's tree in hierarchy order (a nested canvas that sorts by its
// own order is left to its own turn), images (sprite or plain colour, in proportion when asked, filled) and
// texts, in their draw colour (a button's tint included). Screen-space canvases are laid out in screen
// pixels; world-space ones are placed in the scene through the camera.
class UiRenderer {
public:
    // Draws `canvases` (already in drawing order) of one group: screen-space ones when `overlay`, with
    // `matrix` mapping screen pixels to clip space; world-space ones otherwise, with `matrix` the
    // camera's view-projection.
    void Draw(const std::vector<SortedCanvas>& canvases, bool overlay, const glm::mat4& matrix,
              SpriteBatch& batch, TextureCache& textures, TextCache& texts);
    // Where images find the picture of a video player on their object (none: no video is drawn).
    void SetVideos(VideoTextures* videos) { videos_ = videos; }

private:
    void DrawTree(eng::Transform& node, const eng::Canvas& sorting);
    void DrawImage(eng::Image& image);
    void DrawText(eng::Text& text);

    // The frame's context while drawing.
    SpriteBatch* batch_ = nullptr;
    TextureCache* textures_ = nullptr;
    TextCache* texts_ = nullptr;
    VideoTextures* videos_ = nullptr;
    bool overlay_ = true;
    std::vector<glm::vec2> fill_;  // reused by filled images
};

}  // namespace desktop
