#pragma once
// Exports of the current planet with its erosion baked in. Every file is written under a temporary
// name and renamed, so a failure never leaves a broken file at the target path.
#include <cstdint>
#include <span>
#include <string>

#include "io/FileResult.h"
#include "io/Png16.h"
#include "planet/PlanetSettings.h"
#include "planet/SettingsLimits.h"
#include "planet/Vertex.h"

struct PlanetMesh {
    std::span<const Vertex> vertices;
    std::span<const uint32_t> indices;
    int32_t meshDetail = 0;
    const PlanetSettings* settings = nullptr; // palette for vertex colours
    bool welded = false; // written as one closed surface (WeldedMesh.h) rather than the grid as it is
    // Above 0: the GLB, OBJ and PLY carry texture coordinates (TexturedMesh.h) and the colour and
    // tangent-space normal maps, equirectangular and this wide (within kHeightmapWidthRange).
    int32_t textureWidth = 0;
};

// The files beside a textured OBJ or PLY, named from its stem (the path less its extension):
// <stem>.mtl (the OBJ's alone), <stem>_colour.png and <stem>_normal.png.
struct TextureFiles {
    std::string material, colourMap, normalMap;
};
TextureFiles textureFilesOf(const std::string& meshPath);

// Textured (mesh.textureWidth), the GLB embeds the maps; the OBJ (with its .mtl) and the PLY are written
// with them beside, all or none: <stem>.mtl, <stem>_colour.png and <stem>_normal.png.
FileResult exportGlb(const std::string& path, const PlanetMesh& mesh);
FileResult exportObj(const std::string& path, const PlanetMesh& mesh);
FileResult exportPly(const std::string& path, const PlanetMesh& mesh);
// Binary STL, always welded: slicers and mesh tools want a closed surface.
FileResult exportStl(const std::string& path, const PlanetMesh& mesh);
// The widths a heightmap may have; its height is half. The window's field and batch mode's option hold
// to this range too.
inline constexpr Range<int32_t> kHeightmapWidthRange{2, 65536};

// 16-bit greyscale, equirectangular, width x width/2, bilinear sampling of the cube-sphere.
FileResult exportHeightmap(const std::string& path, const PlanetMesh& mesh, int32_t width,
                           const PngProgress& progress = nullptr);
// Six 16-bit greyscale PNGs, one per cube face: <prefix>_face0.png ... <prefix>_face5.png.
// `progress` counts the rows of all six together (6 N in all).
FileResult exportCubeFaces(const std::string& pathPrefix, const PlanetMesh& mesh,
                           const PngProgress& progress = nullptr);
