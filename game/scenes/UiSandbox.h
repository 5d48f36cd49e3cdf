#pragma once
// The UI sandbox (--scene ui): one screen with every widget of the toolkit, texts in the four
// languages, a running label fill, and a camera drawing sprites, a dynamic mesh and particles
// behind the interface. Used to look at the drawing and for screenshot tests.
#include "engine/core/Scene.h"

namespace UiSandbox {

// Where the sandbox is registered among the build indices (after the game's scenes).
constexpr int kBuildIndex = 100;

// The scene's definition (name "UiSandbox").
eng::SceneDef Definition();
// Builds the sandbox into `scene`.
void Build(eng::Scene& scene);

}  // namespace UiSandbox
