#pragma once
// The offscreen render target (colour + depth textures the size of the window's framebuffer, so the
// composite pass maps it onto the window one texel to a pixel) and the full-screen quad that the
// composite pass draws into the window.
#include <GL/glew.h>

// Leaves the framebuffer bound. Precondition: width and height above 0.
void createRenderTarget(GLuint& framebuffer, GLuint& colourTexture, GLuint& depthTexture, int width,
                        int height);
// New storage of the given size for both textures; the framebuffer keeps them attached. Precondition:
// width and height above 0 (a minimised window's 0 x 0 keeps the last size).
void resizeRenderTarget(GLuint colourTexture, GLuint depthTexture, int width, int height);
// Leaves the quad's vertex array and buffer bound.
void createFullScreenQuad(GLuint& quadVAO, GLuint& quadVBO);
