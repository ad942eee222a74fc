/*
 * Checks mesh and render target code by asking the GL driver what it really holds. Each mesh test
 * sends small CPU arrays through Mesh and then reads buffer sizes, contents and vertex array state
 * back by object name. The render target tests create the framebuffer, query its textures and read
 * cleared depth values. All of them need the current context that GlTest makes once per suite, so
 * tests of one suite share GL state, and those that bind a vertex array or framebuffer bind 0
 * again at the end.
 */
#include <cstring>
#include <vector>

#include "GlContext.h"
#include "app/RenderTarget.h"
#include "gpu/Mesh.h"

namespace {

class MeshGl : public GlTest {};

// Three vertices with distinct positions, where x moves only the first one, so a second upload
// with another x can be told from the first. Only the last vertex gets a normal: finding it at
// element 2 of the GPU copy shows that the array arrived to its end and with the right stride.
std::vector<Vertex> triangle(float x) {
    std::vector<Vertex> v(3);
    v[0].position = {x, 0, 0};
    v[1].position = {0, 1, 0};
    v[2].position = {0, 0, 1};
    v[2].normal = {0, 0, 1};
    for (int i = 0; i < 3; ++i) v[i].index = i;
    return v;
}

// Reads by buffer name, so no binding changes. The buffer must hold at least count vertices: GL
// refuses a read past the end with an error and leaves the output as it was.
std::vector<Vertex> readVertexBuffer(GLuint vbo, size_t count) {
    std::vector<Vertex> out(count);
    glGetNamedBufferSubData(vbo, 0, GLsizeiptr(count * sizeof(Vertex)), out.data());
    return out;
}

TEST_F(MeshGl, UploadStoresCountsAndTheBytesOfBothArrays) {
    Mesh mesh;
    const auto vertices = triangle(1.0f);
    const uint32_t indices[] = {0, 1, 2};
    mesh.upload(vertices.data(), 3, indices, 3);
    EXPECT_EQ(mesh.vertexCount, 3u);
    EXPECT_EQ(mesh.indexCount, 3u);
    EXPECT_TRUE(glIsVertexArray(mesh.vao));
    EXPECT_TRUE(glIsBuffer(mesh.vbo));
    EXPECT_TRUE(glIsBuffer(mesh.ebo));

    GLint size = 0, usage = 0;
    glGetNamedBufferParameteriv(mesh.vbo, GL_BUFFER_SIZE, &size);
    glGetNamedBufferParameteriv(mesh.vbo, GL_BUFFER_USAGE, &usage);
    // Three vertices of 60 bytes make 180; below, three 32-bit indices make 12.
    EXPECT_EQ(size, 180);
    EXPECT_EQ(usage, GL_DYNAMIC_DRAW);
    glGetNamedBufferParameteriv(mesh.ebo, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(readVertexBuffer(mesh.vbo, 3)[2].normal, glm::vec3(0, 0, 1));

    // The vertex array records the element buffer and the four attributes at their offsets.
    GLint element = 0;
    glGetVertexArrayiv(mesh.vao, GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
    EXPECT_EQ(GLuint(element), mesh.ebo);
    // The offsets follow from the sizes of the floats before them: 3 floats end at byte 12, 3 more
    // at 24, 2 more at 32. The fourth attribute ends at byte 44, and the stride of 60 steps over
    // the rest of the vertex, which these four attributes do not read.
    const GLint components[] = {3, 3, 2, 3}, offsets[] = {0, 12, 24, 32};
    // glGetVertexAttribiv answers for the bound vertex array, so without this bind the loop would
    // query another object's state.
    glBindVertexArray(mesh.vao);
    for (GLuint location = 0; location < 4; ++location) {
        GLint enabled = 0, size_ = 0, stride = 0;
        void* pointer = nullptr;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size_);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(size_, components[location]);
        EXPECT_EQ(stride, 60);
        // With a vertex buffer in use, the attribute "pointer" is a byte offset into that buffer,
        // hence the comparison as an integer.
        EXPECT_EQ(reinterpret_cast<intptr_t>(pointer), offsets[location]);
    }
    glBindVertexArray(0);
}

TEST_F(MeshGl, UploadReleasingIndicesMakesTheSameBuffersAndFreesTheArray) {
    const auto vertices = triangle(1.0f);
    const uint32_t expected[] = {2, 0, 1};
    // A vector of its own, because the call below empties it; expected stays behind for the
    // comparison with the element buffer.
    std::vector<uint32_t> indices(std::begin(expected), std::end(expected));
    Mesh mesh;
    mesh.uploadReleasingIndices(vertices.data(), 3, indices);
    EXPECT_TRUE(indices.empty());
    // Clearing a vector keeps its storage, so emptiness alone would not show that the memory was
    // given back; a capacity of 0 does.
    EXPECT_EQ(indices.capacity(), 0u);
    EXPECT_EQ(mesh.vertexCount, 3u);
    EXPECT_EQ(mesh.indexCount, 3u);
    uint32_t readBack[3] = {};
    glGetNamedBufferSubData(mesh.ebo, 0, sizeof readBack, readBack);
    EXPECT_EQ(std::memcmp(readBack, expected, sizeof expected), 0);
    EXPECT_EQ(readVertexBuffer(mesh.vbo, 3)[2].normal, glm::vec3(0, 0, 1));
    GLint element = 0;
    glGetVertexArrayiv(mesh.vao, GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
    EXPECT_EQ(GLuint(element), mesh.ebo);
    glBindVertexArray(mesh.vao);
    for (GLuint location = 0; location < 4; ++location) {
        GLint enabled = 0, buffer = 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        EXPECT_TRUE(enabled);
        // Each attribute remembers the buffer that was bound when it was set up, so this catches
        // attributes pointing at some other buffer even when they are enabled.
        EXPECT_EQ(GLuint(buffer), mesh.vbo) << "attribute " << location << " reads the vertex buffer";
    }
    glBindVertexArray(0);
}

TEST_F(MeshGl, ReSendReplacesPositionsAndKeepsIndices) {
    Mesh mesh;
    auto vertices = triangle(1.0f);
    // Descending order, so that the first index read back is 2 and cannot be mistaken for a zeroed
    // or freshly numbered element buffer.
    const uint32_t indices[] = {2, 1, 0};
    mesh.upload(vertices.data(), 3, indices, 3);
    const GLuint vao = mesh.vao, ebo = mesh.ebo;
    vertices = triangle(4.0f);
    // Passes no count: the call relies on the array having as many vertices as the earlier upload.
    // The object names saved above must survive it, since the vertex array refers to these
    // buffers.
    mesh.updateVertexBuffer(vertices.data());
    EXPECT_EQ(readVertexBuffer(mesh.vbo, 3)[0].position, glm::vec3(4, 0, 0));
    EXPECT_EQ(mesh.vao, vao);
    EXPECT_EQ(mesh.ebo, ebo);
    EXPECT_EQ(mesh.indexCount, 3u);
    uint32_t readBack[3] = {};
    glGetNamedBufferSubData(mesh.ebo, 0, sizeof readBack, readBack);
    EXPECT_EQ(readBack[0], 2u);
}

// The runs go where they belong and nothing between them changes, whatever their order.
TEST_F(MeshGl, SendingRangesChangesThoseVerticesAlone) {
    std::vector<Vertex> vertices(8);
    for (size_t k = 0; k < vertices.size(); ++k) vertices[k].position = {float(k), 0, 0};
    const uint32_t indices[] = {0, 1, 2};
    Mesh mesh;
    mesh.upload(vertices.data(), uint32_t(vertices.size()), indices, 3);
    // Every CPU vertex changes, but only the ranges are sent. A vertex outside them therefore
    // still has y = 0 on the GPU, which exposes an update that copies too much.
    for (Vertex& v : vertices) v.position.y = 1.0f;
    // Ranges are half-open and given out of order: {5, 7} covers vertices 5 and 6, {1, 2} covers
    // vertex 1 alone. Vertices 0, 2, 3, 4 and 7 must keep their old bytes.
    const VertexRange ranges[] = {{5, 7}, {1, 2}};
    mesh.updateVertexRanges(vertices.data(), ranges);
    const std::vector<Vertex> gpu = readVertexBuffer(mesh.vbo, vertices.size());
    for (size_t k = 0; k < gpu.size(); ++k) {
        const bool sent = k == 1 || k == 5 || k == 6;
        EXPECT_EQ(gpu[k].position, glm::vec3(float(k), sent ? 1.0f : 0.0f, 0)) << "vertex " << k;
    }
}

TEST_F(MeshGl, DeleteBuffersReleasesAllThreeObjects) {
    Mesh mesh;
    const auto vertices = triangle(1.0f);
    const uint32_t indices[] = {0, 1, 2};
    mesh.upload(vertices.data(), 3, indices, 3);
    // The names are copied first, so the checks after the deletion do not depend on what
    // deleteBuffers leaves in the members.
    const GLuint vao = mesh.vao, vbo = mesh.vbo, ebo = mesh.ebo;
    mesh.deleteBuffers();
    EXPECT_FALSE(glIsVertexArray(vao));
    EXPECT_FALSE(glIsBuffer(vbo));
    EXPECT_FALSE(glIsBuffer(ebo));
    mesh.upload(vertices.data(), 3, indices, 3); // a regeneration uploads again
    EXPECT_TRUE(glIsBuffer(mesh.vbo));
}

class RenderTargetGl : public GlTest {};

TEST_F(RenderTargetGl, IsCompleteAtTheGivenSizeAndReadsClearedDepthOne) {
    GLuint framebuffer = 0, colour = 0, depth = 0, quadVAO = 0, quadVBO = 0;
    createRenderTarget(framebuffer, colour, depth, 1900, 1000);
    createFullScreenQuad(quadVAO, quadVBO);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Callers may draw into the target straight after creating it, so creation has to leave the
    // framebuffer bound.
    EXPECT_EQ(GLuint(bound), framebuffer) << "left bound";
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // Both attachments must have the same full size, because rendering to a framebuffer is limited
    // to the area its attachments share.
    for (GLuint texture : {colour, depth}) {
        GLint width = 0, height = 0;
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 1900);
        EXPECT_EQ(height, 1000);
    }
    GLint depthFormat = 0;
    glGetTextureLevelParameteriv(depth, 0, GL_TEXTURE_INTERNAL_FORMAT, &depthFormat);
    EXPECT_EQ(depthFormat, GL_DEPTH_COMPONENT24);

    glViewport(0, 0, 1900, 1000);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Starts at 0, so a read that fails cannot pass for the cleared depth of 1.
    float corners[4] = {};
    glReadPixels(0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &corners[0]);
    // Pixel (1899, 999) is the last one of a 1900 by 1000 target. Together with the first pixel
    // and the centre it shows that the depth texture covers the whole area.
    glReadPixels(1899, 999, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &corners[1]);
    glReadPixels(950, 500, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &corners[2]);
    EXPECT_EQ(corners[0], 1.0f);
    EXPECT_EQ(corners[1], 1.0f);
    EXPECT_EQ(corners[2], 1.0f);

    GLint size = 0;
    glGetNamedBufferParameteriv(quadVBO, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 96);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

// A resize gives both textures the new size and leaves the framebuffer complete with them attached.
TEST_F(RenderTargetGl, FollowsANewSizeWithTheSameTextures) {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    createRenderTarget(framebuffer, colour, depth, 1900, 1000);
    // Takes only the textures, not the framebuffer. The attachments stay valid because the texture
    // names stay the same and only their storage changes, which the attachment query below
    // confirms for colour.
    resizeRenderTarget(colour, depth, 640, 480);
    for (GLuint texture : {colour, depth}) {
        GLint width = 0, height = 0;
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(GLuint(attached), colour);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

} // namespace
