/*
 * Gives the six face images their names and sizes, checks a requested size, and writes the set
 * through writeFileGroup. The caller supplies the pixels: writeFace is called for faces 0 to 5 in
 * turn, and its first problem text ends the run, so later faces are not drawn.
 */
#include "io/CubeFaceFiles.h"

#include <vector>

#include "io/Export.h"
#include "io/FileGroup.h"

std::string cubeFacePath(const std::string& prefix, int face) {
    return prefix + "_face" + std::to_string(face) + ".png";
}

// With kFaceSizeOfMesh a mesh of detail 257 gives images 257 pixels across. Any other size passes
// through as it is; the range check is faceSizeProblem's alone.
int32_t faceImageSize(int32_t faceSize, int32_t n) {
    return faceSize == kFaceSizeOfMesh ? n : faceSize;
}

std::string faceSizeProblem(int32_t faceSize) {
    if (faceSize == kFaceSizeOfMesh ||
        (faceSize >= kCubeFaceSizeRange.lo && faceSize <= kCubeFaceSizeRange.hi))
        return {};
    return "the face size must be between " + std::to_string(kCubeFaceSizeRange.lo) + " and " +
           std::to_string(kCubeFaceSizeRange.hi) + " (or " + std::to_string(kFaceSizeOfMesh) +
           " for a pixel a vertex), not " + std::to_string(faceSize);
}

FileResult writeCubeFaceFiles(const std::string& prefix, FacePathOf pathOf,
                              const std::function<std::string(int face, AtomicFile& file)>& writeFace,
                              const std::string& summary) {
    std::vector<std::string> paths;
    // Pushed in face order, because the writer below picks each face's file by the same number.
    for (int face = 0; face < kCubeFaceCount; ++face) paths.push_back(pathOf(prefix, face));
    return writeFileGroup(
        paths,
        [&](std::span<AtomicFile* const> files) {
            for (int face = 0; face < kCubeFaceCount; ++face)
                if (const std::string problem = writeFace(face, *files[size_t(face)]); !problem.empty())
                    return problem;
            return std::string();
        },
        "Wrote " + paths.front() + " to " + paths.back() + ": " + summary);
}
