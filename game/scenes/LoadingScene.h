#pragma once
// The loading screen: the sunset over the sea, the sign, a turning spinner and the percentage
// while the next scenes load in the background; it moves on by itself when they are ready.
#include <vector>

#include "engine/core/Scene.h"
#include "game/screens/LoadingScreenManager.h"

namespace LoadingScene {

eng::SceneDef Definition(const std::vector<LoadingScreenManager::LoadingSettings>& toLoad);

}  // namespace LoadingScene
