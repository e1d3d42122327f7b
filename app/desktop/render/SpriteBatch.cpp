#include "app/desktop/render/SpriteBatch.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "app/desktop/render/GlFunctions.h"

namespace desktop {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uMatrix * vec4(aPosition, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// For the plain white texture: its texels are all 1, so the tint alone is the same picture.
const char* kPlainFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

}  // namespace

SpriteBatch::~SpriteBatch() {
    if (vbo_) gl::DeleteBuffers(1, &vbo_);
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
}

bool SpriteBatch::Init(unsigned plainTexture, std::string& error) {
    plainTexture_ = plainTexture;
    if (!program_.Build(kVertex, kFragment, error)) return false;
    if (!plainProgram_.Build(kVertex, kPlainFragment, error)) return false;
    uMatrix_ = program_.Uniform("uMatrix");
    uTexture_ = program_.Uniform("uTexture");
    uPlainMatrix_ = plainProgram_.Uniform("uMatrix");
    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(Vertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(Vertex, color)));
    gl::BindVertexArray(0);
    vertices_.reserve(6 * 4096);
    ordered_.reserve(6 * 4096);
    triangleRuns_.reserve(2 * 4096);
    boxes_.reserve(2 * 4096);
    runs_.reserve(256);
    return true;
}

void SpriteBatch::Begin(const glm::mat4& matrix, bool reorder) {
    Flush();
    matrix_ = matrix;
    reorder_ = reorder;
}

size_t SpriteBatch::RunFor(unsigned texture, glm::vec2 lo, glm::vec2 hi) {
    // The latest run on this texture, if the shape may go there: in order, only the last run; when
    // reordering, one that no shape of a later run overlaps (touching counts, and so does a box that
    // is not a number), as then no pixel it covers is drawn in between. An earlier run on the texture
    // would have those same runs after it.
    size_t run = runs_.size();
    for (size_t k = runs_.size(); k-- > 0;)
        if (runs_[k].texture == texture) {
            run = k;
            break;
        }
    if (run + 1 < runs_.size()) {
        // Only boxes gathered since the next run was made can belong to a later run.
        bool apart = reorder_;
        for (size_t i = boxes_.size(); apart && i-- > runs_[run + 1].firstBox;) {
            const Box& b = boxes_[i];
            if (b.run > run) apart = b.hi.x < lo.x || hi.x < b.lo.x || b.hi.y < lo.y || hi.y < b.lo.y;
        }
        if (apart)
            reordered_ = true;
        else
            run = runs_.size();
    }
    if (run == runs_.size()) runs_.push_back({texture, 0, 0, boxes_.size()});
    if (reorder_) boxes_.push_back({lo, hi, static_cast<uint32_t>(run)});
    return run;
}

void SpriteBatch::Add(size_t run, const Vertex& a, const Vertex& b, const Vertex& c) {
    runs_[run].count += 3;
    triangleRuns_.push_back(static_cast<uint32_t>(run));
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

void SpriteBatch::Triangle(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c) {
    const glm::vec2 pa(a.position), pb(b.position), pc(c.position);
    Add(RunFor(texture, glm::min(glm::min(pa, pb), pc), glm::max(glm::max(pa, pb), pc)), a, b, c);
}

void SpriteBatch::Quad(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const glm::vec2 pa(a.position), pb(b.position), pc(c.position), pd(d.position);
    const size_t run = RunFor(texture, glm::min(glm::min(pa, pb), glm::min(pc, pd)),
                              glm::max(glm::max(pa, pb), glm::max(pc, pd)));
    Add(run, a, b, c);
    Add(run, a, c, d);
}

void SpriteBatch::Flush() {
    if (vertices_.empty()) return;
    size_t at = 0;
    for (Run& r : runs_) {
        r.first = at;
        at += r.count;
    }
    const std::vector<Vertex>* upload = &vertices_;
    if (reordered_) {
        // Gathering order to run order, keeping the order within each run.
        ordered_.resize(vertices_.size());
        for (Run& r : runs_) r.count = r.first;  // each run's next free place, for now
        for (size_t t = 0; t < triangleRuns_.size(); ++t) {
            size_t& next = runs_[triangleRuns_[t]].count;
            std::copy_n(vertices_.begin() + static_cast<std::ptrdiff_t>(3 * t), 3,
                        ordered_.begin() + static_cast<std::ptrdiff_t>(next));
            next += 3;
        }
        for (Run& r : runs_) r.count -= r.first;
        upload = &ordered_;
    }
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A fresh store each time: the driver need not wait for draws still reading the last one.
    const size_t bytes = upload->size() * sizeof(Vertex);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), upload->data(), GL_STREAM_DRAW);
    // Each program's uniforms are set once a flush; runs then change only what they must.
    const ShaderProgram* current = nullptr;
    bool plainSet = false, texturedSet = false;
    gl::ActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs_) {
        const bool plain = r.texture == plainTexture_;
        const ShaderProgram* program = plain ? &plainProgram_ : &program_;
        if (program != current) {
            program->Use();
            current = program;
        }
        if (plain && !std::exchange(plainSet, true)) ShaderProgram::Set(uPlainMatrix_, matrix_);
        if (!plain) {
            if (!std::exchange(texturedSet, true)) {
                ShaderProgram::Set(uMatrix_, matrix_);
                ShaderProgram::Set(uTexture_, 0);
            }
            gl::BindTexture(GL_TEXTURE_2D, r.texture);
        }
        gl::DrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
        ++drawCalls_;
    }
    gl::BindVertexArray(0);
    vertices_.clear();
    triangleRuns_.clear();
    boxes_.clear();
    runs_.clear();
    reordered_ = false;
}

}  // namespace desktop
