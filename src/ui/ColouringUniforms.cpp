// The colouring values, the display radius and erosionTest go to the planet shader every frame.
#include "gpu/ShaderProgram.h"
#include "planet/Planet.h"

void Planet::setUniforms(ShaderProgram& shader) {
    shader.setFloat("planetRadius", planetRadius);
    shader.setFloat("maxFlatHeight", maxFlatHeight);
    shader.setFloat("shoreHeight", shoreHeight);
    shader.setFloat("shoreBlend", shoreBlend);
    shader.setFloat("steepThreshold", steepThreshold);
    shader.setFloat("steepBlend", steepBlend);
    shader.setFloat("oceanBlend", oceanBlend);
    shader.setVec3("grassCol", grassCol);
    shader.setVec3("shoreCol", shoreCol);
    shader.setVec3("steepCol", steepCol);
    shader.setVec3("deepOceanCol", deepOceanCol);
    shader.setVec3("shallowOceanCol", shallowOceanCol);
    shader.setInt("erosionTest", erosionTest);
}
