#include "app/desktop/render/SpriteBatch.h"

#include <cstddef>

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

}  // namespace

SpriteBatch::~SpriteBatch() {
    if (vbo_) gl::DeleteBuffers(1, &vbo_);
    if (vao_) gl::DeleteVertexArrays(1, &vao_);
}

bool SpriteBatch::Init(std::string& error) {
    if (!program_.Build(kVertex, kFragment, error)) return false;
    uMatrix_ = program_.Uniform("uMatrix");
    uTexture_ = program_.Uniform("uTexture");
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
    return true;
}

void SpriteBatch::Begin(const glm::mat4& matrix) {
    Flush();
    matrix_ = matrix;
}

void SpriteBatch::Triangle(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c) {
    if (texture != texture_) {
        Flush();
        texture_ = texture;
    }
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
}

void SpriteBatch::Quad(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    Triangle(texture, a, b, c);
    Triangle(texture, a, c, d);
}

void SpriteBatch::Flush() {
    if (vertices_.empty()) return;
    program_.Use();
    ShaderProgram::Set(uMatrix_, matrix_);
    ShaderProgram::Set(uTexture_, 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A fresh store each time: the driver need not wait for draws still reading the last one.
    const size_t bytes = vertices_.size() * sizeof(Vertex);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices_.data(), GL_STREAM_DRAW);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    gl::BindVertexArray(0);
    ++drawCalls_;
    vertices_.clear();
}

}  // namespace desktop
