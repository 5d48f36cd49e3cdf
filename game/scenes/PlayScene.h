#pragma once
// The play screen: the bar, the glass that fills with the chosen cocktail, the liquid, the
// floating additions and the coin label.
#include "engine/core/Scene.h"

namespace PlayScene {

eng::SceneDef Definition();
void Build(eng::Scene& scene);

}  // namespace PlayScene
