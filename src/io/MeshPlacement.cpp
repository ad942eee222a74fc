/*
 * Converts the up axis to and from its option name, matched exactly and in lower case, and refuses
 * z for a GLB instead of overriding it.
 */
#include "io/MeshPlacement.h"

const char* upAxisName(UpAxis up) {
    return up == UpAxis::Z ? "z" : "y";
}

std::optional<UpAxis> upAxisNamed(std::string_view name) {
    if (name == "y") return UpAxis::Y;
    if (name == "z") return UpAxis::Z;
    return std::nullopt;
}

std::string glbUpProblem(UpAxis up) {
    if (up == UpAxis::Y) return {};
    return "a GLB file is always y-up, as glTF requires, and glTF importers (Blender's among them) stand "
           "its pole upright by themselves; write the GLB with the up axis y";
}
