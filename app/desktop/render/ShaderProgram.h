#pragma once
#include <string>

#include <glm/glm.hpp>

namespace desktop {

// A linked GLSL program. Needs a current context for its whole life.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false with the driver's log in `error` when either fails.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
    // Makes it the program that draws.
    void Use() const;
    // The location of a uniform (-1 when the program has none of that name; setting it then does nothing).
    int Uniform(const char* name) const;

    // Set a uniform of the program in use.
    static void Set(int location, int value);
    static void Set(int location, float value);
    static void Set(int location, const glm::vec3& value);
    static void Set(int location, const glm::vec4& value);
    static void Set(int location, const glm::mat3& value);
    static void Set(int location, const glm::mat4& value);

private:
    unsigned id_ = 0;
};

}  // namespace desktop
