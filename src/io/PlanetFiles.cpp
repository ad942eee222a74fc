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

// Runs one export of the planet's current arrays, within memory.
template <class Export>
FileResult writePlanet(const PlanetModel& planet, const std::string& path, Export run) {
    if (planet.vertices.empty()) return kNoPlanetYet;
    FileResult result;
    const bool done = ranWithinMemory([&] {
        std::vector<uint32_t> rebuiltIndices;
        result = run(exportMeshOf(planet, rebuiltIndices));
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

PlanetMesh exportMeshOf(const PlanetModel& planet, std::vector<uint32_t>& rebuiltIndices) {
    PlanetMesh mesh;
    mesh.vertices = planet.vertices;
    mesh.meshDetail = detailOfVertexCount(planet.vertices.size());
    if (planet.indices.empty()) fast::buildIndices(mesh.meshDetail, rebuiltIndices);
    mesh.indices = planet.indices.empty() ? std::span<const uint32_t>(rebuiltIndices) : planet.indices;
    mesh.settings = &planet;
    return mesh;
}

FileResult writeMesh(const PlanetModel& planet, const std::string& path, MeshFormat format) {
    return writePlanet(planet, path, [&](const PlanetMesh& mesh) {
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

FileResult writeMesh(const PlanetModel& planet, const std::string& path) {
    if (planet.vertices.empty()) return kNoPlanetYet;
    const std::optional<MeshFormat> format = meshFormatOf(path);
    if (!format) return {false, path + ": unknown mesh format; end the name with .glb, .obj or .ply"};
    return writeMesh(planet, path, *format);
}

FileResult writeHeightmap(const PlanetModel& planet, const std::string& path, int32_t width) {
    return writePlanet(planet, path,
                       [&](const PlanetMesh& mesh) { return exportHeightmap(path, mesh, width); });
}

FileResult writeCubeFaces(const PlanetModel& planet, const std::string& pathPrefix) {
    return writePlanet(planet, pathPrefix + "_face0.png",
                       [&](const PlanetMesh& mesh) { return exportCubeFaces(pathPrefix, mesh); });
}
