#pragma once
// The files a planet is written to: what the "Planet Tools" buttons and batch mode's options both call,
// so a file is made, limited and reported the same way wherever it is asked for. Every file goes through
// AtomicFile; running out of memory on the way is reported like any other failure and loses nothing.
#include <optional>
#include <string>
#include <vector>

#include "io/Export.h"
#include "io/FileResult.h"
#include "planet/PlanetModel.h"

enum class MeshFormat { Glb, Obj, Ply };

// The format a mesh file's extension names (.glb, .obj, .ply, in any case), or nullopt.
std::optional<MeshFormat> meshFormatOf(const std::string& path);

// The planet's arrays as the exporters read them. The detail comes from the vertex count, so a detail
// slider moved this frame (and rebuilt only later in it) cannot mismatch the arrays. The window's fast
// path keeps its index array on the GPU alone; the indices depend on the detail only and are then rebuilt
// into `rebuiltIndices`. Precondition: `planet` has vertices.
PlanetMesh exportMeshOf(const PlanetModel& planet, std::vector<uint32_t>& rebuiltIndices);

// Each writes the planet as it is now, erosion included; "No planet to export yet" before the first build.
FileResult writeMesh(const PlanetModel& planet, const std::string& path, MeshFormat format);
// The format from the name's extension.
FileResult writeMesh(const PlanetModel& planet, const std::string& path);
// `width` within kHeightmapWidthRange.
FileResult writeHeightmap(const PlanetModel& planet, const std::string& path, int32_t width);
FileResult writeCubeFaces(const PlanetModel& planet, const std::string& pathPrefix);
