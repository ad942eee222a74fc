#pragma once
// One linked GL program built from a vertex file and a fragment file, with by-name uniform setters.
// Every setter makes the program current, looks the uniform up (no cache), sets it and leaves no
// program current; a caller that draws afterwards calls use() again.
#include <string>

#include <GL/glew.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class ShaderProgram {
public:
    ShaderProgram(const char* vertexPath, const char* fragmentPath);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void use() const;
    void setInt(const char* name, int value) const;
    void setFloat(const char* name, float value) const;
    void setVec3(const char* name, const glm::vec3& value) const;
    void setMat4(const char* name, const glm::mat4& value) const;

    GLuint id = 0; // kept even when linking failed

private:
    static GLuint compileShader(GLenum type, const char* path);
};

// The whole text of a file, every line ending in exactly one "\n"; "" (and a message) if it cannot be opened.
std::string readShaderFile(const char* path);
