#pragma once
// The start scene: the start page (title, island, umbrella, leaves, the play, more-games,
// daily-reward and privacy buttons) and the cocktail-selection page (the coin counter, the
// carousel, the back button), their music, and the daily-reward window.
#include "engine/core/Core.h"

namespace StartScene {

eng::SceneDef Definition();
void Build(eng::Scene& scene);

}  // namespace StartScene
