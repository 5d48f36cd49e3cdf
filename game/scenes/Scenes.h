#pragma once
// Builds the game's scenes in build order and the sandboxes that --scene opens, and starts the
// run-long services. The game opens on the consent screen (passed at once once the policy was
// accepted), then the loading screen, which preloads the start and play screens and moves on to
// the start screen; `--scene start` and `--scene play` open those screens at once.
#include "engine/app/App.h"

namespace GameScenes {

// The screens move to their neighbours, so the order is the chain a player goes through.
enum BuildIndex { Consent = 0, Loading = 1, Start = 2, Play = 3 };

// What the program runs: registers the scenes and picks the first one.
eng::GameDef Definition();

// The start-up routines the program runs once its first scene has loaded: the bar's ingredient
// and sticker lists are built and filtered for the stored cocktail.
void AfterFirstScene();

}  // namespace GameScenes
