/*
 * Draws one frame in layers: the background, the camera's scene, world-space canvases, then
 * overlay canvases in pixel coordinates. Each Draw first refills the shared lists with the active
 * objects' enabled components, and the passes read those lists while sharing one batch and the
 * texture and text caches. Init must succeed first, since it prepares the white texture that both
 * the batch and the scene pass are given.
 */
#include "app/desktop/render/FrameRenderer.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/render/GlFunctions.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/render/Text3D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasOrder.h"
#include "engine/world/Engine.h"

namespace desktop {
namespace {

// Text blocks unused this many frames are freed (a score that changes leaves its old strings behind).
constexpr int64_t kTextIdleFrames = 180;

}  // namespace

FrameRenderer::FrameRenderer(std::filesystem::path defaultFont) : texts_(std::move(defaultFont)) {}

bool FrameRenderer::Init(std::string& error) {
    textures_.Init();
    ui_.SetVideos(&videos_);
    if (!batch_.Init(textures_.white(), error)) return false;
    if (!scene_.Init(textures_.white(), error)) return false;
    return true;
}

void FrameRenderer::Gather(eng::Engine& engine) {
    lists_.Clear();
    engine.ForEachObject([this](eng::GameObject& go) {
        if (!go.activeInHierarchy()) return;
        for (const auto& component : go.components()) {
            eng::Component* c = component.get();
            if (!c->enabled()) continue;
            if (auto* m = dynamic_cast<eng::MeshRenderer*>(c)) {
                lists_.meshes.push_back(m);
            } else if (auto* s = dynamic_cast<eng::SpriteRenderer*>(c)) {
                lists_.sprites.push_back(s);
            } else if (auto* t = dynamic_cast<eng::Text3D*>(c)) {
                lists_.texts.push_back(t);
            } else if (auto* p = dynamic_cast<eng::ParticleSystem*>(c)) {
                lists_.particles.push_back(p);
            } else if (auto* canvas = dynamic_cast<eng::Canvas*>(c);
                       canvas && canvas->sortingCanvas() == canvas) {
                // Only a canvas that is its own sorting canvas gets an entry, so one that sorts
                // under another is not listed separately.
                const bool overlay = canvas->effectiveRenderMode() != eng::RenderMode::WorldSpace;
                lists_.canvases.push_back({canvas, overlay});
            }
        }
    });
    // Bottom first, in the order the event system's hit test ranks them (world-space canvases are
    // drawn in the scene pass, the others on top of it).
    std::sort(lists_.canvases.begin(), lists_.canvases.end(),
              [](const SortedCanvas& a, const SortedCanvas& b) {
                  // The arguments are swapped on purpose: a comes before b when b is drawn above
                  // a.
                  return eng::CanvasDrawnAbove(*b.canvas, *a.canvas);
              });
}

void FrameRenderer::Draw(eng::Engine& engine, int width, int height) {
    texts_.BeginFrame(++frame_);
    batch_.ResetCounters();
    gl::Viewport(0, 0, width, height);
    // Clears obey the scissor rectangle, so one left on from the previous frame would confine them
    // to part of the window.
    gl::Disable(GL_SCISSOR_TEST);
    Gather(engine);

    eng::Camera* camera = eng::Camera::main();
    scene_.DrawBackground(camera, batch_, textures_.white(), width, height);
    // Without a main camera only the background and the overlay canvases appear.
    if (camera) {
        scene_.Draw(*camera, lists_, batch_, textures_, texts_);
        gl::Enable(GL_DEPTH_TEST);
        // World-space canvases are tested against the scene's depth but write none, so their own
        // elements layer by drawing order instead of hiding one another.
        gl::DepthMask(GL_FALSE);
        gl::Enable(GL_BLEND);
        ui_.Draw(lists_.canvases, false, camera->projectionMatrix() * camera->worldToCameraMatrix(), batch_,
                 textures_, texts_);
    }
    // Overlays cover the scene whatever its depth.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // One unit is one pixel with the origin at the bottom left; at width 800, x = 400 lands in the
    // middle.
    const glm::mat4 screen =
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    ui_.Draw(lists_.canvases, true, screen, batch_, textures_, texts_);
    // Depth clears obey this mask too, so it must be on again before the next frame.
    gl::DepthMask(GL_TRUE);
    drawCalls_ = scene_.drawCalls() + batch_.drawCalls();

    // Sweeps run every 60th frame, so an idle text can outlive its 180-frame limit by up to about
    // 60 frames.
    if (frame_ % 60 == 0) {
        texts_.Sweep(kTextIdleFrames);
        textures_.Sweep();
        videos_.Sweep();
    }
}

void FrameRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& out) const {
    out.resize(static_cast<size_t>(width) * height * 4);
    gl::Finish();
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads the frame just drawn, so call this before the buffers are swapped; afterwards the back
    // buffer's contents are undefined. Rows arrive bottom first.
    gl::ReadBuffer(GL_BACK);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // The window's pixels are opaque whatever blending left in the alpha channel.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
}

}  // namespace desktop
