#pragma once
// A sandbox of the game's windows (`--scene windows`): a button for each kind of window (the
// four unlock confirmations, a growing notice, a list that grows in group by group, the toast,
// the rate prompt and the error view), each opened and closed the way the game does it.
#include "engine/core/Scene.h"

namespace WindowsSandbox {

inline constexpr int kBuildIndex = 102;

eng::SceneDef Definition();

}  // namespace WindowsSandbox
