#pragma once
// Where a mesh file puts the planet: how large it is and which axis its pole runs along. The planet's
// own frame has the pole along +y, as glTF has up; slicers and most mesh tools take +z for up.
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "planet/SettingsLimits.h"

enum class UpAxis : uint8_t { Y, Z };

// What the user chose for the mesh files: the window's fields and batch mode's --print-size and --up.
struct MeshLayout {
    // The written mesh's largest bounding-box extent in millimetres, the object's size in a slicer;
    // 0 leaves the planet in its own units (Planet Radius times the unit sphere).
    float printSize = 0.0f;
    UpAxis up = UpAxis::Y;
};

// The print sizes that may be asked for, in millimetres: a bead to a large-format print.
inline constexpr Range<float> kPrintSizeRange{1.0f, 1000.0f};

// What a writer applies to every position (scale, then turn) and every direction (turn).
struct MeshPlacement {
    float scale = 1.0f; // file units per planet unit; positive, so that windings keep facing out
    UpAxis up = UpAxis::Y;
};

// `v` turned so that the planet's +y lies along `up`. For z, a quarter turn about x, (x, y, z) ->
// (x, -z, y): a rotation, not a mirror, so triangles keep their winding and face outward. Exact: it only
// moves and negates components.
inline glm::vec3 turnedUp(glm::vec3 v, UpAxis up) {
    return up == UpAxis::Z ? glm::vec3(v.x, -v.z, v.y) : v;
}

// "y" or "z", as the option and the window name it.
const char* upAxisName(UpAxis up);
// The axis named "y" or "z", or nullopt.
std::optional<UpAxis> upAxisNamed(std::string_view name);

// "" when a GLB file can be written with `up`, else why not: glTF has +y up, and every glTF importer
// turns that to its own up itself.
std::string glbUpProblem(UpAxis up);
