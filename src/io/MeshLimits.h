#pragma once
// What each mesh format can hold, told from the Mesh Detail and the options alone, so that a mesh too
// large for its format (or for the memory a textured copy of it takes) is refused before any
// work: by batch mode before it builds the planet, and by each writer before it writes a byte. Each
// problem is in words that name the limit and the size the file or copy would have; "" when it fits.
// Preconditions: detail >= 2.
#include <cstdint>
#include <string>

// The mesh a writer is asked for.
struct MeshFileShape {
    int32_t detail = 0;
    bool welded = false;   // one closed surface (WeldedMesh.h)
    bool textured = false; // texture coordinates and the maps (TexturedMesh.h)
};

// A GLB's lengths are 32-bit (glTF's buffer and accessor byte lengths, the header's file length): the
// whole file is 4 GiB less a byte at most.
inline constexpr uint64_t kMostGlbBytes = 0xFFFFFFFFull;
// The memory a textured copy of the planet may take: such a mesh is built whole before it is written,
// where the grid and its welded surface are streamed.
inline constexpr uint64_t kMostMeshCopyBytes = uint64_t(8) << 30;

// The bytes of the GLB of `shape`; textured, the least it can be (texturing adds vertices where the
// triangles are cut at the seam and the poles, and the maps come on top).
uint64_t glbBytes(const MeshFileShape& shape);
// The memory the textured copy of `shape` takes while it is written, at most (the welded mesh it is made
// from and the grid's triangle list built for it included); 0 untextured, which is streamed, welded or not.
uint64_t meshCopyBytes(const MeshFileShape& shape);

// "a GLB cannot exceed 4 GiB, and this planet's would be 24.2 GiB; ...", or the copy's problem.
std::string glbLimitProblem(const MeshFileShape& shape);
// OBJ and PLY have no size limit of their own: only the copy's.
std::string objLimitProblem(const MeshFileShape& shape);
std::string plyLimitProblem(const MeshFileShape& shape);
// STL's triangle count is 32-bit; it is always welded, streamed, and never textured.
std::string stlLimitProblem(int32_t detail);

// "24.2 GiB": bytes in gibibytes, one decimal.
std::string gibibytesText(uint64_t bytes);
