#pragma once
// Where each of the six faces sits on the cube [-1, 1]^3: the corner of its column 0, row 0 and the two
// axes that span it. Faces 0-3 ring the Y axis (the last column of face k is the first of face k+1);
// 4 is +y, 5 is -y. columnAxis x rowAxis points into the cube on every face.
//
// The edge rules of FaceEdges.h are this table's topology: change one and the other must follow.
#include <glm/vec3.hpp>

struct FaceFrame {
    glm::vec3 origin, columnAxis, rowAxis;
};

inline constexpr FaceFrame kFaceFrames[6] = {
    {{-1, -1, -1}, {2, 0, 0}, {0, 2, 0}}, {{1, -1, -1}, {0, 0, 2}, {0, 2, 0}},
    {{1, -1, 1}, {-2, 0, 0}, {0, 2, 0}},  {{-1, -1, 1}, {0, 0, -2}, {0, 2, 0}},
    {{-1, 1, -1}, {2, 0, 0}, {0, 0, 2}},  {{-1, -1, 1}, {2, 0, 0}, {0, 0, -2}},
};
