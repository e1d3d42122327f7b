/*
 * Turns GLSL vertex and fragment source into one linked GL program and feeds its uniforms. Build
 * sends both stages through Compile, links them and stores the result in id_ only once linking has
 * succeeded; Use, Uniform and the destructor then work on id_. The Set overloads never look at
 * id_: they write to whichever program is current, so Use has to come before them.
 */
#include "app/desktop/render/ShaderProgram.h"

#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/render/GlFunctions.h"

namespace desktop {
namespace {

// On success the caller owns the returned shader; on failure the shader is already deleted and 0
// comes back, with the stage's name put before the log.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = gl::CreateShader(kind);
    gl::ShaderSource(shader, 1, &source, nullptr);
    gl::CompileShader(shader);
    GLint ok = GL_FALSE;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char log[2048] = {};
    gl::GetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
    gl::DeleteShader(shader);
    return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    if (id_) gl::DeleteProgram(id_);
}

bool ShaderProgram::Build(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        gl::DeleteShader(vs);
        return false;
    }
    GLuint program = gl::CreateProgram();
    gl::AttachShader(program, vs);
    gl::AttachShader(program, fs);
    gl::LinkProgram(program);
    // GL keeps an attached shader alive until its program goes, so both can be released here,
    // before the link result is known and for either outcome.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = GL_FALSE;
    gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        gl::GetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        gl::DeleteProgram(program);
        return false;
    }
    // The old program goes only now, so a failed rebuild leaves it usable. Locations looked up
    // before a successful rebuild must be looked up again.
    if (id_) gl::DeleteProgram(id_);
    id_ = program;
    return true;
}

void ShaderProgram::Use() const {
    gl::UseProgram(id_);
}

int ShaderProgram::Uniform(const char* name) const {
    return gl::GetUniformLocation(id_, name);
}

void ShaderProgram::Set(int location, int value) {
    gl::Uniform1i(location, value);
}
void ShaderProgram::Set(int location, float value) {
    gl::Uniform1f(location, value);
}
void ShaderProgram::Set(int location, const glm::vec3& value) {
    gl::Uniform3fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::vec4& value) {
    gl::Uniform4fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::mat3& value) {
    gl::UniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const glm::mat4& value) {
    gl::UniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace desktop
