#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/desktop/render/ShaderProgram.h"

namespace desktop {

// Textured, tinted triangles gathered into as few draw calls as the texture changes allow: UI
// graphics, sprites, 3D text and particles. The vertex list keeps its capacity across frames, so a
// steady frame allocates nothing. Needs a current context for its whole life.
class SpriteBatch {
public:
    // A corner: where (in the space the matrix maps from), which texel, and the tint.
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };

    SpriteBatch() = default;
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Makes the program and buffers; false with `error` set when the program does not build.
    bool Init(std::string& error);
    // Starts drawing with `matrix` (world or screen to clip space); draws what was gathered first.
    void Begin(const glm::mat4& matrix);
    // Adds a triangle on `texture`; a different texture than the last draws what was gathered.
    void Triangle(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c);
    // Adds a quad (two triangles a-b-c, a-c-d).
    void Quad(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
    // Draws what was gathered.
    void Flush();
    // Draw calls issued since the last ResetCounters (for statistics).
    int drawCalls() const { return drawCalls_; }
    void ResetCounters() { drawCalls_ = 0; }

private:
    ShaderProgram program_;
    int uMatrix_ = -1;
    int uTexture_ = -1;
    unsigned vao_ = 0, vbo_ = 0;
    unsigned texture_ = 0;
    glm::mat4 matrix_{1.0f};
    std::vector<Vertex> vertices_;
    int drawCalls_ = 0;
};

}  // namespace desktop
