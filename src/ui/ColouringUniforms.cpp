// The display radius, the colouring values and erosionTest go to the planet shader every frame: every
// setting of the table that acts through the shader, under its own name, in table order.
#include <variant>

#include "gpu/ShaderProgram.h"
#include "planet/Planet.h"
#include "planet/SettingsTable.h"

void Planet::setUniforms(ShaderProgram& shader) {
    const PlanetSettings& s = *this;
    for (const SettingField& field : settingFields()) {
        if (field.effect != SettingEffect::Shader) continue;
        std::visit(Overloaded{
                       [&](int32_t PlanetSettings::*m) { shader.setInt(field.name, s.*m); },
                       [&](float PlanetSettings::*m) { shader.setFloat(field.name, s.*m); },
                       [&](glm::vec3 PlanetSettings::*m) { shader.setVec3(field.name, s.*m); },
                       [&](bool PlanetSettings::*m) { shader.setInt(field.name, s.*m ? 1 : 0); },
                   },
                   field.member);
    }
}
