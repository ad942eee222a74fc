#pragma once
// The offscreen render target (1900 x 1000 colour + depth textures, never resized) and the full-screen
// quad that the composite pass draws into the window.
#include <GL/glew.h>

constexpr int kRenderTargetWidth = 1900;
constexpr int kRenderTargetHeight = 1000;

// Leaves the framebuffer bound.
void createRenderTarget(GLuint& framebuffer, GLuint& colourTexture, GLuint& depthTexture);
// Leaves the quad's vertex array and buffer bound.
void createFullScreenQuad(GLuint& quadVAO, GLuint& quadVBO);
