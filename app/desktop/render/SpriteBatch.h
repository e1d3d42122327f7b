#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/desktop/render/ShaderProgram.h"

namespace desktop {

// Textured, tinted triangles gathered into as few draw calls as the texture changes allow: UI
// graphics, sprites, 3D text and particles. A flat layer may be reordered where nothing overlaps, so
// interleaved textures cost a call each only where they overlap. What is gathered goes up in one
// buffer per flush; the lists keep their capacity across frames, so a steady frame allocates nothing.
// Needs a current context for its whole life.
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

    // Makes the programs and buffers; false with `error` set when a program does not build.
    // `plainTexture` is the plain white texture: triangles on it are drawn without sampling.
    bool Init(unsigned plainTexture, std::string& error);
    // Starts drawing with `matrix` (world or screen to clip space); draws what was gathered first.
    // With `reorder` (a flat layer: positions in screen pixels, no depth test), a triangle joins the
    // latest run on its texture when no run gathered after that one overlaps it on screen, so it is
    // drawn before them; otherwise triangles are drawn in the order they come.
    void Begin(const glm::mat4& matrix, bool reorder = false);
    // Adds a triangle on `texture`.
    void Triangle(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c);
    // Adds a quad (two triangles a-b-c, a-c-d).
    void Quad(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
    // Draws what was gathered: one draw call per run.
    void Flush();
    // Draw calls issued since the last ResetCounters (for statistics).
    int drawCalls() const { return drawCalls_; }
    void ResetCounters() { drawCalls_ = 0; }

private:
    ShaderProgram program_;
    ShaderProgram plainProgram_;
    int uMatrix_ = -1;
    int uTexture_ = -1;
    int uPlainMatrix_ = -1;
    unsigned plainTexture_ = 0;
    // Triangles on one texture drawn in one call.
    struct Run {
        unsigned texture;
        size_t first, count;  // vertices; `first` is set at the flush
        size_t firstBox;      // boxes_ held this many boxes when the run was made
    };
    // The box a shape (a triangle or a quad) covers on screen, when reordering.
    struct Box {
        glm::vec2 lo, hi;
        uint32_t run;
    };

    // The run a shape on `texture` covering `lo`..`hi` joins (a new one at the end if need be).
    size_t RunFor(unsigned texture, glm::vec2 lo, glm::vec2 hi);
    void Add(size_t run, const Vertex& a, const Vertex& b, const Vertex& c);

    unsigned vao_ = 0, vbo_ = 0;
    glm::mat4 matrix_{1.0f};
    bool reorder_ = false;
    bool reordered_ = false;              // a triangle joined a run other than the last
    std::vector<Vertex> vertices_;        // in the order gathered
    std::vector<uint32_t> triangleRuns_;  // the run of each gathered triangle
    std::vector<Run> runs_;               // in drawing order
    std::vector<Box> boxes_;
    std::vector<Vertex> ordered_;  // the vertices by run, when reordered
    int drawCalls_ = 0;
};

}  // namespace desktop
