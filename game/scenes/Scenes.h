#pragma once
// Builds the game's scenes in build order and the sandboxes that --scene opens, and starts the
// run-long services. The game opens on the loading screen, which moves on to the play screen;
// `--scene play` opens the play screen at once (input replays start there).
#include "engine/app/App.h"

namespace GameScenes {

// The consent screen will take index 0 and the start screen will sit between loading and play:
// the screens move to their neighbours, so the order is the chain a player goes through.
enum BuildIndex { Consent = 0, Loading = 1, Play = 2 };

// What the program runs: registers the scenes and picks the first one.
eng::GameDef Definition();

}  // namespace GameScenes
