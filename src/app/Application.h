#pragma once
// The program's spine: the window and its GL context, the two shader programs, the material, the
// planet, the offscreen target and the frame loop. One object, created once by main.
#include <memory>
#include <string>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "app/Camera.h"
#include "app/KeyEventQueue.h"
#include "app/MouseOrbit.h"
#include "gpu/ShaderProgram.h"
#include "ui/PlanetTools.h"
#include "ui/PlanetView.h"

struct Material {
    glm::vec3 ambient{0.1f, 0.1f, 0.1f};
    glm::vec3 diffuse{1.0f, 1.0f, 1.0f};
    glm::vec3 specular{1.0f, 1.0f, 1.0f};
};

class Application {
public:
    // Runs init() (see initialised); the planet starts from `settings`.
    explicit Application(const PlanetSettings& settings = PlanetSettings{});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    bool init();
    void run();
    void processInput();

    bool initialised = false; // false: start-up failed, main ends before the frame loop

    GLFWwindow* window = nullptr;
    float fov = 90.0f;
    float nearPlane = kNearPlane;
    float farPlane = 100.0f;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    std::unique_ptr<ShaderProgram> planetShader;
    std::unique_ptr<Material> material;
    std::unique_ptr<PlanetView> planet;
    glm::mat4 viewMatrix{0.0f};
    glm::mat4 projectionMatrix{0.0f};
    glm::vec3 cameraFront{0.0f};
    glm::vec3 cameraUp{0.0f};
    glm::vec3 cameraPos{0.0f};
    glm::vec3 lightPos0{0.0f};
    GLuint framebuffer = 0;
    GLuint colourTexture = 0;
    GLuint depthTexture = 0;
    int targetWidth = 0; // the render target's size: the framebuffer's, as of the last frame drawn
    int targetHeight = 0;
    std::unique_ptr<ShaderProgram> compositeShader;
    GLuint quadVAO = 0;
    GLuint quadVBO = 0;

    PlanetToolsState tools;
    MouseOrbit mouseOrbit;
    KeyEventQueue keyEvents;     // the window's key and character events on their way to Dear ImGui
    bool escapeIsForGui = false; // a text entry or a popup was open when this frame's Escape came
    bool escapeWasDown = false;  // at the previous frame's poll
    std::string shaderProblem;   // why the planet cannot be drawn, shown in the window; "" when it can

private:
    // The steps of init, in order.
    bool openWindow();
    void startGui();
    static void setDrawingState();
    void loadShaders();
    void placeCameraAndLight();
    void drawFrame();
    void feedKeysToGui();
    void followFramebufferSize();
    void beginOffscreenPass();
    void drawPlanet();
    void drawComposite();
    void processMouse();
    float nearestZ() const; // the nearest the planet may come, for its radius and terrain
    void takeScreenshotIfRequested(bool guiDrawn);
};
