/*
 * Turns a planet into export files: exportSourceOf gathers what a model or a part has to offer,
 * and the write functions pass it as a PlanetMesh to the exporter of the format. Meshes and
 * surface maps go through writePlanet, which supplies vertex records; heightmaps, GeoTIFFs, raw
 * files, cube faces and erosion maps go through writeHeights, which spares making them. Both
 * refuse an empty planet and turn a shortage of memory into a FileResult. The source has to
 * outlive the call, as the mesh points into it.
 */
#include "io/PlanetFiles.h"

#include <cctype>

#include "io/CubeFaceFiles.h"
#include "io/ErosionMapExport.h"
#include "planet/OutOfMemory.h"
#include "planet/fast/PositionsAlone.h"

namespace {

std::string lowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "out.d/planet" has its dot at 3 and its
    // slash at 5, so it has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    // The cast matters for bytes above 127, as in UTF-8 names: where char is signed they are
    // negative, and tolower is undefined for such values.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

const FileResult kNoPlanetYet{false, "No planet to export yet"};

// A source may carry positions, or vertex records alone, from which the positions are then taken.
// hasPlanet and gridOf both ask here, so they agree on what counts as a planet.
PointPositions positionsOf(const ExportSource& source) {
    return source.positions.empty() ? pointPositionsOf(source.vertices) : source.positions;
}

bool hasPlanet(const ExportSource& source) {
    return !positionsOf(source).empty();
}

// The detail N of a grid of 6 * N^2 vertices: from the arrays, so a detail slider moved this frame (and
// rebuilt only later in it) cannot mismatch them. Without indices (the window keeps them on the GPU alone)
// the mesh has none: a writer streams the grid's own triangles, or builds them when it needs them whole.
PlanetMesh gridOf(const ExportSource& source) {
    PlanetMesh mesh;
    mesh.positions = positionsOf(source);
    mesh.vertices = source.vertices;
    mesh.indices = source.indices;
    mesh.built = source.built;
    // The count has to be that of a whole grid: 600 positions give detail 10.
    mesh.meshDetail = detailOfVertexCount(mesh.positions.size());
    // A pointer into the source, not a copy: the mesh must not be kept after the export returns.
    mesh.settings = &source.settings;
    return mesh;
}

// The grid with its vertex records: those of the source, or made for the export from its positions
// (normals and all) and its detail.
PlanetMesh meshOf(const ExportSource& source, std::vector<Vertex>& madeVertices) {
    PlanetMesh mesh = gridOf(source);
    if (mesh.vertices.empty()) {
        // The caller owns `madeVertices`, so the records made here still exist after this returns,
        // while the export reads the mesh.
        madeVertices = fast::verticesOfPositions(mesh.positions, mesh.meshDetail);
        mesh.vertices = madeVertices;
    }
    return mesh;
}

// Runs one export of the source, within memory: `run` takes the grid with vertex records.
template <class Export>
FileResult writePlanet(const ExportSource& source, const std::string& path, Export run) {
    if (!hasPlanet(source)) return kNoPlanetYet;
    FileResult result;
    const bool done = ranWithinMemory([&] {
        // Declared inside the guarded call and outside `run`, so that making the records is
        // covered by the memory guard too and they last until the exporter is done.
        std::vector<Vertex> madeVertices;
        result = run(meshOf(source, madeVertices));
    });
    // A failure that the exporter reports itself comes back in `result`; this message stands for
    // memory running out before `run` could return one.
    if (!done) return {false, "Could not write " + path + ": not enough memory"};
    return result;
}

// The same for an export of the heights alone, which reads the grid's positions and nothing else.
template <class Export>
FileResult writeHeights(const ExportSource& source, const std::string& path, Export run) {
    if (!hasPlanet(source)) return kNoPlanetYet;
    FileResult result;
    // The vertex records may be empty here, when the source has positions alone, so an exporter
    // run this way must not count on them.
    const bool done = ranWithinMemory([&] { result = run(gridOf(source)); });
    if (!done) return {false, "Could not write " + path + ": not enough memory"};
    return result;
}

} // namespace

// The case of the ending does not matter: "Planet.GLB" is a GLB. A name with no ending, or with
// another one, gives nullopt, which the writeMesh that takes no format reports to the user.
std::optional<MeshFormat> meshFormatOf(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (extension == ".glb") return MeshFormat::Glb;
    if (extension == ".obj") return MeshFormat::Obj;
    if (extension == ".ply") return MeshFormat::Ply;
    if (extension == ".stl") return MeshFormat::Stl;
    return std::nullopt;
}

ExportSource exportSourceOf(const PlanetModel& planet) {
    ExportSource source;
    source.settings = planet.settings;
    source.vertices = planet.vertices;
    source.indices = planet.indices;
    source.positions = planet.pointPositions();
    // The maps are offered only when complete, and together with the uneroded positions, since
    // writeErosion passes both to pointMaps. Otherwise the pointer stays unset and writeErosion
    // refuses the export.
    if (planet.erosionMapsComplete()) {
        source.erosionMaps = &planet.erosionMaps;
        source.uneroded = planet.unerodedPositions;
    } else if (planet.recordErosionMaps && planet.dropletsSimulated == 0) {
        // Recording, and no droplet has fallen (a budget of 0): the maps are all zero, truly.
        static const ErosionMaps kNoDroplets;
        // Static, so that the pointer stays valid after this function returns. `uneroded` is left
        // unset in this case.
        source.erosionMaps = &kNoDroplets;
    }
    return source;
}

// A part brings vertex records and no separate positions, so positionsOf derives them from the
// records. No erosion maps are set either, so the erosion exports refuse such a source.
ExportSource exportSourceOf(const PlanetSettings& settings, const PlanetPart& part) {
    ExportSource source;
    source.settings = settings;
    source.vertices = part.vertices.span();
    source.built = part.built;
    return source;
}

FileResult writeMesh(const ExportSource& source, const std::string& path, MeshFormat format, bool weld,
                     const MeshLayout& layout, int32_t textureWidth) {
    return writePlanet(source, path, [&](PlanetMesh mesh) {
        mesh.welded = weld;
        mesh.layout = layout;
        // An STL is written without textures: a width asked for is dropped here, not refused, and
        // the mesh keeps its default.
        if (format != MeshFormat::Stl) mesh.textureWidth = textureWidth;
        switch (format) {
        case MeshFormat::Glb:
            return exportGlb(path, mesh);
        case MeshFormat::Obj:
            return exportObj(path, mesh);
        case MeshFormat::Stl:
            return exportStl(path, mesh);
        // PLY leaves the switch for the return below it, which gives the lambda a result on every
        // path. A format added to the enum without a case of its own would be written as PLY too.
        case MeshFormat::Ply:
            break;
        }
        return exportPly(path, mesh);
    });
}

FileResult writeMesh(const ExportSource& source, const std::string& path, bool weld, const MeshLayout& layout,
                     int32_t textureWidth) {
    // Asked before the name is looked at, so that without a planet the user hears of that first
    // and not of a wrong ending.
    if (!hasPlanet(source)) return kNoPlanetYet;
    const std::optional<MeshFormat> format = meshFormatOf(path);
    if (!format) return {false, path + ": unknown mesh format; end the name with .glb, .obj, .ply or .stl"};
    return writeMesh(source, path, *format, weld, layout, textureWidth);
}

FileResult writeHeightmap(const ExportSource& source, const std::string& path, int32_t width,
                          const PngProgress& progress, const std::optional<ImageTiling>& tiling) {
    return writeHeights(source, path, [&](const PlanetMesh& mesh) {
        if (tiling) return exportHeightmapTiles(path, mesh, width, *tiling, progress);
        return exportHeightmap(path, mesh, width, progress);
    });
}

FileResult writeGeoTiff(const ExportSource& source, const std::string& path, int32_t width,
                        const PngProgress& progress, const std::optional<ImageTiling>& tiling) {
    return writeHeights(source, path, [&](const PlanetMesh& mesh) {
        if (tiling) return exportGeoTiffTiles(path, mesh, width, *tiling, progress);
        return exportGeoTiff(path, mesh, width, progress);
    });
}

FileResult writeRaw16(const ExportSource& source, const std::string& path, int32_t width,
                      const PngProgress& progress, const std::optional<ImageTiling>& tiling) {
    return writeHeights(source, path, [&](const PlanetMesh& mesh) {
        if (tiling) return exportRaw16Tiles(path, mesh, width, *tiling, progress);
        return exportRaw16(path, mesh, width, progress);
    });
}

FileResult writeCubeFaces(const ExportSource& source, const std::string& pathPrefix, int32_t faceSize,
                          const PngProgress& progress) {
    // Several files may come of one prefix, but a shortage of memory is reported under the name of
    // face 0 alone.
    return writeHeights(source, cubeFacePath(pathPrefix, 0), [&](const PlanetMesh& mesh) {
        return exportCubeFaces(pathPrefix, mesh, faceSize, progress);
    });
}

FileResult writeSurfaceMap(const ExportSource& source, const std::string& path, SurfaceMap map, int32_t width,
                           const PngProgress& progress, const std::optional<ImageTiling>& tiling) {
    // Through writePlanet, not writeHeights as the other images are, so that the exporter gets
    // vertex records even from a source that has positions alone.
    return writePlanet(source, path, [&](const PlanetMesh& mesh) {
        if (tiling) return exportSurfaceMapTiles(path, mesh, map, width, *tiling, progress);
        return exportSurfaceMap(path, mesh, map, width, progress);
    });
}

FileResult writeSurfaceFaces(const ExportSource& source, const std::string& pathPrefix, SurfaceMap map,
                             int32_t faceSize, const PngProgress& progress) {
    // surfaceFacePath(map) gives the function that names this map's faces; it is called at once
    // for face 0, the name used if memory runs out.
    return writePlanet(source, surfaceFacePath(map)(pathPrefix, 0), [&](const PlanetMesh& mesh) {
        return exportSurfaceFaces(pathPrefix, mesh, map, faceSize, progress);
    });
}

namespace {

// The erosion maps of the source, exported by `run(mesh, maps)` under the name `first`; refused with a word
// on what to do when the source has no erosion maps.
template <class Export>
FileResult writeErosion(const ExportSource& source, const std::string& first, Export run) {
    // writeHeights asks this again, but it has to come before the test of the maps: with no planet
    // at all, advice to record erosion maps would mislead.
    if (!hasPlanet(source)) return kNoPlanetYet;
    if (source.erosionMaps == nullptr)
        return {false, "Could not write " + first +
                           ": the erosion maps were not recorded; tick \"Record erosion maps\" (the erosion "
                           "starts over and records from its first droplet)"};
    return writeHeights(source, first, [&](const PlanetMesh& mesh) {
        // Worked out inside the guarded call, so that running out of memory here is reported like
        // any other shortage. `maps` lives until `run` returns, which is as long as the exporter
        // may use it.
        const PointMaps maps =
            pointMaps(*source.erosionMaps, source.uneroded, mesh.positions, mesh.meshDetail);
        return run(mesh, maps);
    });
}

} // namespace

FileResult writeErosionMaps(const ExportSource& source, const std::string& prefix, int32_t width,
                            const PngProgress& progress, const std::optional<ImageTiling>& tiling) {
    // Path 0 of the prefix only names the export in messages about missing maps or memory; the
    // exporter gets the prefix itself.
    return writeErosion(source, erosionMapPath(prefix, 0),
                        [&](const PlanetMesh& mesh, const PointMaps& maps) {
                            if (tiling)
                                return exportErosionMapTiles(prefix, mesh, maps, width, *tiling, progress);
                            return exportErosionMaps(prefix, mesh, maps, width, progress);
                        });
}

FileResult writeErosionGeoTiffs(const ExportSource& source, const std::string& prefix, int32_t width,
                                const PngProgress& progress, const std::optional<ImageTiling>& tiling) {
    return writeErosion(
        source, erosionGeoTiffPath(prefix, 0), [&](const PlanetMesh& mesh, const PointMaps& maps) {
            if (tiling) return exportErosionGeoTiffTiles(prefix, mesh, maps, width, *tiling, progress);
            return exportErosionGeoTiffs(prefix, mesh, maps, width, progress);
        });
}
