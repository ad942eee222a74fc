#include "gpu/Mesh.h"

#include <cstddef>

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

void Mesh::updateVertexRanges(const Vertex* vertexData, std::span<const VertexRange> ranges) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (const VertexRange& r : ranges)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(r.first) * GLintptr(sizeof(Vertex)),
                        GLsizeiptr(r.end - r.first) * GLsizeiptr(sizeof(Vertex)), vertexData + r.first);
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
