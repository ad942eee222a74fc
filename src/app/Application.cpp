#include "app/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "app/Camera.h"
#include "app/HeapReport.h"
#include "app/RenderTarget.h"
#include "app/Screenshot.h"
#include "app/ShaderFolder.h"
#include "app/StartupErrors.h"
#include "io/ResourceFolders.h"
#include "ui/EscapeKey.h"
#include "ui/ProblemWindow.h"
#include "ui/TextEntry.h"
#include "ui/WidgetReport.h"

// The window's key and character events wait in the queue for the frames that hand them to Dear ImGui
// (see KeyEventQueue.h); processInput reads the keys as the GUI has them.
static void queueKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    static_cast<Application*>(glfwGetWindowUserPointer(window))
        ->keyEvents.pushKey(key, scancode, action, mods);
}

static void queueChar(GLFWwindow* window, unsigned int codepoint) {
    static_cast<Application*>(glfwGetWindowUserPointer(window))->keyEvents.pushChar(codepoint);
}

Application::Application(const PlanetSettings& settings) {
    initialised = init();
    if (initialised) planet->model.settings = settings;
}

bool Application::init() {
    if (!openWindow()) return false;
    targetWidth = std::max(framebufferWidth, 1);
    targetHeight = std::max(framebufferHeight, 1);
    createRenderTarget(framebuffer, colourTexture, depthTexture, targetWidth, targetHeight);
    createFullScreenQuad(quadVAO, quadVBO);
    startGui();
    setDrawingState();
    loadShaders();
    planet = std::make_unique<PlanetView>(computePathFromEnvironment());
    material = std::make_unique<Material>();
    placeCameraAndLight();
    return true;
}

// The window with a 4.4 core context, and GLEW on it; false, said, when either cannot be had.
bool Application::openWindow() {
    glfwSetErrorCallback(reportGlfwError);
    if (!glfwInit()) {
        std::cerr << noDisplayMessage(std::getenv("DISPLAY")) << std::endl;
        return false;
    }
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);

    window = glfwCreateWindow(1900, 1000, "Geodrome", nullptr, nullptr);
    if (!window) {
        std::cout << "Failed Window Creation!" << std::endl;
        glfwTerminate();
        return false;
    }
    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    glfwMakeContextCurrent(window);

    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        std::cout << "Failed GLEW Init!" << std::endl;
        glfwTerminate();
        window = nullptr;
        return false;
    }
    return true;
}

void Application::startGui() {
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    // In place of the backend's own key and character callbacks, which it still serves (feedKeysToGui).
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, queueKey);
    glfwSetCharCallback(window, queueChar);
    ImGui_ImplOpenGL3_Init("#version 440");
}

void Application::setDrawingState() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void Application::loadShaders() {
    const std::vector<std::string> candidates = resourceFolderCandidates("Shaders", executableFolder());
    std::string shaders = findShaderFolder(candidates);
    if (shaders.empty()) {
        // Built anyway from the first place looked in, so the program says which files it missed and
        // runs on, the reason shown in the window too.
        shaderProblem = shadersNotFoundMessage(candidates);
        std::cerr << shaderProblem << std::endl;
        shaders = candidates.front();
    }
    auto shaderPath = [&](const char* file) { return shaders + "/" + file; };
    planetShader = std::make_unique<ShaderProgram>(shaderPath("vertex.glsl").c_str(),
                                                   shaderPath("fragment.glsl").c_str());
    compositeShader = std::make_unique<ShaderProgram>(shaderPath("FinalVertex.glsl").c_str(),
                                                      shaderPath("StarfieldFragment.glsl").c_str());
}

void Application::placeCameraAndLight() {
    cameraFront = glm::vec3(0.0f, 0.0f, -1.0f);
    cameraUp = glm::vec3(0.0f, 1.0f, 0.0f);
    cameraPos = kCameraPosition;
    viewMatrix = computeViewMatrix(cameraPos, cameraFront, cameraUp);
    projectionMatrix = computeProjectionMatrix(fov, framebufferWidth, framebufferHeight, nearPlane, farPlane);
    lightPos0 = glm::vec3(20.0f, 20.0f, 10.0f);

    planetShader->setMat4("viewMatrix", viewMatrix);
    planetShader->setMat4("projectionMatrix", projectionMatrix);
    planetShader->setVec3("lightPos0", lightPos0);
    planetShader->setVec3("cameraPos", cameraPos);
    planetShader->use();
}

void Application::run() {
    while (!glfwWindowShouldClose(window)) drawFrame();
}

void Application::drawFrame() {
    if (heapReportRequested()) reportHeapInUse();
    glfwPollEvents();
    escapeIsForGui = guiTakesEscape(); // before the frame that sees the key lets go of the entry
    feedKeysToGui();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();

    planet->drawControls();
    drawPlanetTools(*planet, tools);
    if (!shaderProblem.empty()) drawProblem(shaderProblem);
    processInput();
    processMouse();
    // Exports read the vertices on their own thread: erosion and rebuilds wait until the last one asked
    // for is done.
    if (!tools.exportJob.running()) planet->update();
    // A radius raised (or terrain grown) while zoomed in would put the camera inside the planet.
    keepPlanetBeyond(nearestZ(), planet->mesh.position);

    beginOffscreenPass();
    drawPlanet();
    drawComposite();
    takeScreenshotIfRequested(false);

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    takeScreenshotIfRequested(true);

    glfwSwapBuffers(window);
    glFlush();
    writeWidgetReport();

    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Application::feedKeysToGui() {
    for (const KeyEvent& event : keyEvents.takeFrame()) {
        if (event.kind == KeyEvent::Kind::Key)
            ImGui_ImplGlfw_KeyCallback(window, event.key, event.scancode, event.action, event.mods);
        else
            ImGui_ImplGlfw_CharCallback(window, event.codepoint);
    }
}

// The target follows the window's framebuffer, so the planet keeps its shape and its place at any size.
// A minimised window (0 x 0) keeps the last size.
void Application::followFramebufferSize() {
    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    if (framebufferWidth <= 0 || framebufferHeight <= 0) return;
    if (framebufferWidth == targetWidth && framebufferHeight == targetHeight) return;
    targetWidth = framebufferWidth;
    targetHeight = framebufferHeight;
    resizeRenderTarget(colourTexture, depthTexture, targetWidth, targetHeight);
}

void Application::beginOffscreenPass() {
    followFramebufferSize();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glEnable(GL_DEPTH_TEST);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::cout << "[Error] Framebuffer is not complete!\n";
        std::cout.flush();
        std::exit(EXIT_FAILURE);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Application::drawPlanet() {
    planetShader->use();
    planetShader->setVec3("planetPos", planet->mesh.position);
    planet->setUniforms(*planetShader);
    planetShader->setVec3("material.ambient", material->ambient);
    planetShader->setVec3("material.diffuse", material->diffuse);
    planetShader->setVec3("material.specular", material->specular);

    glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    projectionMatrix = computeProjectionMatrix(fov, framebufferWidth, framebufferHeight, nearPlane, farPlane);
    planetShader->setMat4("projectionMatrix", projectionMatrix);
    viewMatrix = computeViewMatrix(cameraPos, cameraFront, cameraUp);
    planetShader->setMat4("viewMatrix", viewMatrix);

    planetShader->use();
    planet->mesh.updateModelMatrix();
    planetShader->setMat4("modelMatrix", planet->mesh.modelMatrix);
    planetShader->use();
    glBindVertexArray(planet->mesh.vao);
    glDrawElements(GL_TRIANGLES, GLsizei(planet->mesh.indexCount), GL_UNSIGNED_INT, nullptr);
}

void Application::drawComposite() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    compositeShader->setInt("colourTexture", 0);
    compositeShader->setInt("depthTexture", 1);
    compositeShader->use();
    glBindVertexArray(quadVAO);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void Application::processInput() {
    // The keys as this frame's share of the key events left them (feedKeysToGui), the GUI's view too: a
    // tap between two polls is down for one frame, and a key comes after the keys typed before it, so
    // an Escape that follows a Return finds the entry the Return closed.
    const bool* keysDown = ImGui::GetIO().KeysDown;
    auto held = [&](int key) { return keysDown[key]; };

    // A press counts once, in the frame it starts: an Escape still held after it closed a text entry
    // must not quit in the next frame.
    const bool escapeDown = held(GLFW_KEY_ESCAPE);
    if (escapeDown && !escapeWasDown) {
        if (escapeIsForGui)
            closeOpenPopups();
        else
            glfwSetWindowShouldClose(window, true);
    }
    escapeWasDown = escapeDown;

    using Clock = std::chrono::steady_clock;
    static int64_t lastTime =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    const float deltaTime = float(double(now - lastTime) / 1e9);
    lastTime = now;

    NavigationKeys keys;
    keys.w = held(GLFW_KEY_W), keys.s = held(GLFW_KEY_S), keys.a = held(GLFW_KEY_A),
    keys.d = held(GLFW_KEY_D);
    keys.x = held(GLFW_KEY_X), keys.z = held(GLFW_KEY_Z), keys.q = held(GLFW_KEY_Q),
    keys.e = held(GLFW_KEY_E);
    keys.c = held(GLFW_KEY_C), keys.v = held(GLFW_KEY_V), keys.r = held(GLFW_KEY_R),
    keys.f = held(GLFW_KEY_F);
    // Letters typed into a text entry (a file name, a slider's Ctrl+click entry) are text, not navigation.
    if (textEntryHasKeyboard()) return;
    applyNavigationKeys(keys, deltaTime, nearestZ(), planet->mesh.position, planet->mesh.rotation);
    if (held(GLFW_KEY_HOME)) resetPlacement(planet->mesh);
}

void Application::processMouse() {
    // The wheel comes from Dear ImGui's GLFW backend, which sums the scroll events of this frame into
    // io.MouseWheel (cleared when the frame ends): no scroll callback of our own to chain.
    const ImGuiIO& io = ImGui::GetIO();
    MouseInput input;
    glfwGetCursorPos(window, &input.cursor.x, &input.cursor.y);
    input.leftHeld = glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    input.wheel = io.MouseWheel;
    input.guiWantsMouse = io.WantCaptureMouse;
    input.nearestZ = nearestZ();
    applyMouseOrbit(mouseOrbit, input, planet->mesh.position, planet->mesh.rotation);
}

float Application::nearestZ() const {
    return nearestPlanetZ(planet->surfaceReach());
}

// Reads the back buffer before the swap: without the GUI right after the composite pass, with it right
// after Dear ImGui has drawn.
void Application::takeScreenshotIfRequested(bool guiDrawn) {
    if (!tools.screenshot.pending || tools.screenshot.withGui != guiDrawn) return;
    tools.screenshot.pending = false;
    const WindowPixels pixels = readWindowPixels(framebufferWidth, framebufferHeight);
    const char* what = guiDrawn ? "screenshot (with GUI)" : "screenshot (without GUI)";
    reportOutcome(tools, writeScreenshotPng(tools.screenshot.path, pixels, what));
}

Application::~Application() {
    if (!initialised) return;
    glDeleteFramebuffers(1, &framebuffer);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    compositeShader.reset();
    planet.reset();
    material.reset();
    planetShader.reset();
    glfwDestroyWindow(window);
    glfwTerminate();
}
