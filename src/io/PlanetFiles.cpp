#include "io/PlanetFiles.h"

#include <cctype>

#include "planet/OutOfMemory.h"
#include "planet/fast/CubeSphere.h"

namespace {

std::string lowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

const FileResult kNoPlanetYet{false, "No planet to export yet"};

// The detail N of a grid of 6 * N^2 vertices: from the arrays, so a detail slider moved this frame (and
// rebuilt only later in it) cannot mismatch them.
PlanetMesh meshOf(const ExportSource& source, std::vector<uint32_t>& rebuiltIndices) {
    PlanetMesh mesh;
    mesh.vertices = source.vertices;
    mesh.meshDetail = detailOfVertexCount(source.vertices.size());
    if (source.indices.empty()) fast::buildIndices(mesh.meshDetail, rebuiltIndices);
    mesh.indices = source.indices.empty() ? std::span<const uint32_t>(rebuiltIndices) : source.indices;
    mesh.settings = &source.settings;
    return mesh;
}

// Runs one export of the source, within memory.
template <class Export>
FileResult writePlanet(const ExportSource& source, const std::string& path, Export run) {
    if (source.vertices.empty()) return kNoPlanetYet;
    FileResult result;
    const bool done = ranWithinMemory([&] {
        std::vector<uint32_t> rebuiltIndices;
        result = run(meshOf(source, rebuiltIndices));
    });
    if (!done) return {false, "Could not write " + path + ": not enough memory"};
    return result;
}

} // namespace

std::optional<MeshFormat> meshFormatOf(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (extension == ".glb") return MeshFormat::Glb;
    if (extension == ".obj") return MeshFormat::Obj;
    if (extension == ".ply") return MeshFormat::Ply;
    return std::nullopt;
}

ExportSource exportSourceOf(const PlanetModel& planet) {
    return {planet, planet.vertices, planet.indices};
}

FileResult writeMesh(const ExportSource& source, const std::string& path, MeshFormat format) {
    return writePlanet(source, path, [&](const PlanetMesh& mesh) {
        switch (format) {
        case MeshFormat::Glb:
            return exportGlb(path, mesh);
        case MeshFormat::Obj:
            return exportObj(path, mesh);
        case MeshFormat::Ply:
            break;
        }
        return exportPly(path, mesh);
    });
}

FileResult writeMesh(const ExportSource& source, const std::string& path) {
    if (source.vertices.empty()) return kNoPlanetYet;
    const std::optional<MeshFormat> format = meshFormatOf(path);
    if (!format) return {false, path + ": unknown mesh format; end the name with .glb, .obj or .ply"};
    return writeMesh(source, path, *format);
}

FileResult writeHeightmap(const ExportSource& source, const std::string& path, int32_t width,
                          const PngProgress& progress) {
    return writePlanet(source, path,
                       [&](const PlanetMesh& mesh) { return exportHeightmap(path, mesh, width, progress); });
}

FileResult writeCubeFaces(const ExportSource& source, const std::string& pathPrefix,
                          const PngProgress& progress) {
    return writePlanet(source, pathPrefix + "_face0.png",
                       [&](const PlanetMesh& mesh) { return exportCubeFaces(pathPrefix, mesh, progress); });
}
