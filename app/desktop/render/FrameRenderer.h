#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/render/DrawLists.h"
#include "app/desktop/render/SceneRenderer.h"
#include "app/desktop/render/SpriteBatch.h"
#include "app/desktop/render/TextCache.h"
#include "app/desktop/render/TextureCache.h"
#include "app/desktop/render/UiRenderer.h"
#include "app/desktop/video/VideoTextures.h"

namespace eng {
class Engine;
}

namespace desktop {

// One frame's picture of an engine: the background, the scene through the main camera, then the UI
// canvases in sorting order (world-space ones in the scene, then screen-space ones on top). Gathers
// what to draw in one walk over the scene's active objects. Needs a current context for its whole life.
class FrameRenderer {
public:
    // `defaultFont`: the font of texts that name none.
    explicit FrameRenderer(std::filesystem::path defaultFont);

    // Builds programs, meshes and built-in textures; false with `error` set when that fails.
    bool Init(std::string& error);
    // Draws `engine`'s frame into a `width` x `height` drawable.
    void Draw(eng::Engine& engine, int width, int height);
    // Reads the drawn frame back as RGBA rows from the bottom (as OpenGL keeps them).
    void ReadPixels(int width, int height, std::vector<uint8_t>& out) const;

    // Draw calls of the last frame (meshes and batches), for statistics.
    int drawCalls() const { return drawCalls_; }

private:
    void Gather(eng::Engine& engine);

    TextureCache textures_;
    TextCache texts_;
    SpriteBatch batch_;
    SceneRenderer scene_;
    UiRenderer ui_;
    VideoTextures videos_;
    DrawLists lists_;
    int64_t frame_ = 0;
    int drawCalls_ = 0;
};

}  // namespace desktop
