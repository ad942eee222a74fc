#include "gpu/Mesh.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "gpu/ModelMatrix.h"

Mesh::~Mesh() {
    deleteBuffers();
}

void Mesh::upload(const Vertex* vertexData, uint32_t vertexCount_, const uint32_t* indexData,
                  uint32_t indexCount_) {
    vertexCount = vertexCount_;
    indexCount = indexCount_;
    glCreateVertexArrays(1, &vao);
    glBindVertexArray(vao);
    sendVertices(vertexData);
    sendIndices(indexData);
    describeVertexLayout();
    glBindVertexArray(0);
}

void Mesh::uploadReleasingIndices(const Vertex* vertexData, uint32_t vertexCount_,
                                  std::vector<uint32_t>& indices) {
    vertexCount = vertexCount_;
    indexCount = uint32_t(indices.size());
    glCreateVertexArrays(1, &vao);
    glBindVertexArray(vao);
    sendIndices(indices.data()); // the vertex array records the element buffer binding
    std::vector<uint32_t>().swap(indices);
    sendVertices(vertexData);
    describeVertexLayout();
    glBindVertexArray(0);
}

void Mesh::sendVertices(const Vertex* vertexData) {
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount) * GLsizeiptr(sizeof(Vertex)), vertexData,
                 GL_DYNAMIC_DRAW);
}

void Mesh::sendIndices(const uint32_t* indexData) {
    glGenBuffers(1, &ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount) * GLsizeiptr(sizeof(uint32_t)), indexData,
                 GL_DYNAMIC_DRAW);
}

// Positions, colours, texture coordinates and normals at locations 0 to 3, read from the bound vertex buffer.
void Mesh::describeVertexLayout() {
    struct Attribute {
        GLint components;
        size_t offset;
    };
    constexpr Attribute attributes[] = {{3, offsetof(Vertex, position)},
                                        {3, offsetof(Vertex, colour)},
                                        {2, offsetof(Vertex, texCoord)},
                                        {3, offsetof(Vertex, normal)}};
    for (GLuint location = 0; location < 4; ++location) {
        glVertexAttribPointer(location, attributes[location].components, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(attributes[location].offset));
        glEnableVertexAttribArray(location);
    }
}

void Mesh::updateVertexBuffer(const Vertex* vertexData) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount) * GLsizeiptr(sizeof(Vertex)), vertexData,
                 GL_DYNAMIC_DRAW);
}

namespace {

GLintptr bytesOf(int32_t vertices) {
    return GLintptr(vertices) * GLintptr(sizeof(Vertex));
}

void sendRangesOneByOne(const Vertex* vertexData, std::span<const VertexRange> ranges) {
    for (const VertexRange& r : ranges)
        glBufferSubData(GL_ARRAY_BUFFER, bytesOf(r.first), bytesOf(r.end - r.first), vertexData + r.first);
}

} // namespace

void Mesh::updateVertexRanges(const Vertex* vertexData, std::span<const VertexRange> ranges) {
    if (ranges.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    int32_t first = ranges.front().first, end = ranges.front().end;
    for (const VertexRange& r : ranges) {
        first = std::min(first, r.first);
        end = std::max(end, r.end);
    }
    // One mapping for all the runs: a frame of droplets at detail 1000 changes some twelve thousand, and a
    // call each costs more than the copying. Flushed run by run, so that a driver with a separate GPU
    // memory sends only the runs, not the whole span.
    auto* mapped = static_cast<unsigned char*>(glMapBufferRange(
        GL_ARRAY_BUFFER, bytesOf(first), bytesOf(end - first), GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT));
    if (mapped == nullptr) {
        sendRangesOneByOne(vertexData, ranges);
        return;
    }
    for (const VertexRange& r : ranges) {
        std::memcpy(mapped + bytesOf(r.first - first), vertexData + r.first,
                    size_t(bytesOf(r.end - r.first)));
        glFlushMappedBufferRange(GL_ARRAY_BUFFER, bytesOf(r.first - first), bytesOf(r.end - r.first));
    }
    // GL_FALSE: the buffer's contents were lost while mapped (a display mode change, say); sent again.
    if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_FALSE) sendRangesOneByOne(vertexData, ranges);
}

void Mesh::deleteBuffers() {
    // Only names this mesh created: identical under GL (deleting 0 is a no-op), and it lets a mesh
    // that never uploaded be destroyed where no GL context exists.
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ebo) glDeleteBuffers(1, &ebo);
}

void Mesh::updateModelMatrix() {
    modelMatrix = composeModelMatrix(position, rotation, scale);
}
