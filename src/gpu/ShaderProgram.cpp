/*
 * Reads two shader files, compiles each and links them into one GL program, then offers setters
 * that write uniforms by name. File, compile and link failures are printed and construction
 * carries on, so they show up as messages rather than exceptions. A GL context must be current for
 * construction, for each setter and for destruction.
 */
#include "gpu/ShaderProgram.h"

#include <fstream>
#include <iostream>

#include <glm/gtc/type_ptr.hpp>

std::string readShaderFile(const char* path) {
    std::ifstream file(path);
    if (!file.is_open()) {
        std::cout << "ERROR: Failed to open shader file: " << path << std::endl;
        return "";
    }
    std::string source, line;
    while (std::getline(file, line)) source += line + "\n";
    return source;
}

GLuint ShaderProgram::compileShader(GLenum type, const char* path) {
    const std::string source = readShaderFile(path);
    // Points into `source`, which has to stay alive until glShaderSource has copied the text.
    const char* text = source.c_str();
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // Zeroed, so it prints as empty text if GL writes nothing; a longer log is cut to 511
        // characters.
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::cout << "Failed to compile shader: " << path << std::endl;
        std::cout << "Error:\n" << log << std::endl;
    }
    // Returned even when compilation failed; linking then fails too and prints its own message.
    return shader;
}

ShaderProgram::ShaderProgram(const char* vertexPath, const char* fragmentPath) {
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexPath);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentPath);
    id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[512] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        std::cout << "Failed to link shader program!" << std::endl;
        std::cout << "Error:\n" << log << std::endl;
    }
    glUseProgram(0);
    // Not detached: GL frees the stages together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

ShaderProgram::~ShaderProgram() {
    glDeleteProgram(id);
}

void ShaderProgram::use() const {
    glUseProgram(id);
}

void ShaderProgram::setInt(const char* name, int value) const {
    // glUniform calls act on the current program, so it is bound first. A name that is no active
    // uniform yields location -1, which GL silently ignores.
    glUseProgram(id);
    glUniform1i(glGetUniformLocation(id, name), value);
    glUseProgram(0);
}

void ShaderProgram::setFloat(const char* name, float value) const {
    glUseProgram(id);
    glUniform1f(glGetUniformLocation(id, name), value);
    glUseProgram(0);
}

void ShaderProgram::setVec3(const char* name, const glm::vec3& value) const {
    glUseProgram(id);
    glUniform3fv(glGetUniformLocation(id, name), 1, glm::value_ptr(value));
    glUseProgram(0);
}

void ShaderProgram::setMat4(const char* name, const glm::mat4& value) const {
    glUseProgram(id);
    // GL_FALSE means no transposing: glm stores matrices by columns, as GL expects.
    glUniformMatrix4fv(glGetUniformLocation(id, name), 1, GL_FALSE, glm::value_ptr(value));
    glUseProgram(0);
}
