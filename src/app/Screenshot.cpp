/*
 * Copies the window's back buffer into RGB bytes; a zero or negative size gives a default
 * WindowPixels.
 */
#include "app/Screenshot.h"

#include <GL/glew.h>

WindowPixels readWindowPixels(int32_t width, int32_t height) {
    WindowPixels pixels;
    if (width <= 0 || height <= 0) return pixels;
    pixels.width = width;
    pixels.height = height;
    // Widened before multiplying, so the product is not computed in 32-bit int.
    pixels.rgb.resize(size_t(width) * size_t(height) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows of 3-byte pixels are packed tightly, not padded to 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.rgb.data());
    // Restores OpenGL's default alignment.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}
