#pragma once
// Builds the game's scenes in build order (consent 0, loading 1, start 2, play 3) and the
// sandboxes that --scene opens, and starts the run-long services.
#include "engine/app/App.h"

namespace GameScenes {

enum BuildIndex { Consent = 0, Loading = 1, Start = 2, Play = 3 };

// What the program runs: registers the scenes and picks the first one.
eng::GameDef Definition();

}  // namespace GameScenes
