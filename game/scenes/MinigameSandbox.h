#pragma once
// A sandbox of one minigame (`--scene memo`, `--scene findthree`, any name of MinigameKit's
// table): the bar behind, the game offered at once through the real windows, and offered again a
// moment after each episode ends. It runs on the game's content and save like the play screen.
#include <string_view>

#include "engine/core/Scene.h"

namespace MinigameSandbox {

// The sandboxes take build indices from here on, one per game of the table.
inline constexpr int kFirstBuildIndex = 110;

// The build index of the named game's sandbox, or -1 when no game has that name.
int BuildIndex(std::string_view name);
eng::SceneDef Definition(std::string_view name);

}  // namespace MinigameSandbox
