#pragma once
// The liquid sandbox (--scene liquid): a full glass on the bar counter whose liquid ripples as a
// full glass does. A click drops an ice cube that falls in, splashes, ripples the surface where it
// enters and floats; the desktop tilt (right-drag or the arrow keys) turns the glass, and a lamp
// at the top lights while the pouring detector at the glass's mouth reaches the liquid (the level
// then falls, and the glass fills again once empty).
#include "engine/core/Scene.h"

namespace LiquidSandbox {

// Where the sandbox is registered among the build indices (after the game's scenes).
constexpr int kBuildIndex = 101;

// The scene's definition (name "LiquidSandbox").
eng::SceneDef Definition();
// Builds the sandbox into `scene`.
void Build(eng::Scene& scene);

}  // namespace LiquidSandbox
