#pragma once
// A real OpenGL 4.4 core context in a hidden GLFW window, for tests that need GL (run under Xvfb).
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <iostream>
#include <sstream>

// Keeps the GL driver Mesa loaded (swrast_dri.so) mapped until the process ends. glfwTerminate unloads
// it, and the leak check at exit could then neither name nor suppress what the driver still holds: its
// frames would be unknown addresses (the end-to-end tests preload the driver for the same reason).
inline void keepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class GlTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(glfwInit()) << "no display: run GL tests under Xvfb";
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(64, 64, "gl-test", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        glfwMakeContextCurrent(window);
        keepGlDriverLoaded();
        glewExperimental = GL_TRUE;
        ASSERT_EQ(glewInit(), GLEW_OK);
    }
    static void TearDownTestSuite() {
        if (window) glfwDestroyWindow(window);
        window = nullptr;
        glfwTerminate();
    }
    static inline GLFWwindow* window = nullptr;
};

inline GLint currentProgram() {
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}
