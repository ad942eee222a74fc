#pragma once
// The GPU copy of one indexed triangle mesh (vertex array, vertex buffer, element buffer) and its
// model transform. The CPU arrays belong to the caller; upload receives them as pointer and count.
#include <cstdint>
#include <span>
#include <vector>

#include <GL/glew.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "planet/Vertex.h"
#include "planet/VertexRange.h"

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    void upload(const Vertex* vertexData, uint32_t vertexCount, const uint32_t* indexData,
                uint32_t indexCount);
    // upload, for a caller that no longer needs its index array once the GPU has it: the indices are
    // sent first and released before the vertices go, so the process never holds both CPU arrays and
    // both GPU copies at once (a software driver's GPU copies are process memory too).
    void uploadReleasingIndices(const Vertex* vertexData, uint32_t vertexCount,
                                std::vector<uint32_t>& indices);
    void updateVertexBuffer(const Vertex* vertexData); // re-sends all vertexCount vertices
    // Sends only the given runs of vertices into the existing vertex buffer, in place.
    void updateVertexRanges(const Vertex* vertexData, std::span<const VertexRange> ranges);
    void deleteBuffers();
    void updateModelMatrix();

    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    glm::vec3 position{0.0f}; // where resetPlacement puts it back
    glm::vec3 rotation{0.0f}; // Euler angles in degrees about X, Y, Z
    glm::vec3 scale{1.0f};
    glm::mat4 modelMatrix{0.0f};
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;

private:
    void sendVertices(const Vertex* vertexData);
    void sendIndices(const uint32_t* indexData);
    static void describeVertexLayout();
};

// Puts the mesh back where a new one starts (position and rotation; the scale is kept): what the
// "Reset view" button and the Home key do to the planet.
inline void resetPlacement(Mesh& mesh) {
    mesh.position = glm::vec3(0.0f);
    mesh.rotation = glm::vec3(0.0f);
}
