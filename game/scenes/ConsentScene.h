#pragma once
// The consent screen: the sunset behind a window that shows the privacy policy in the player's
// language, with a tick box and an OK button; a spinner while it loads, a try-again window when
// it cannot. Where the documents are is read from the policy settings.
#include "engine/core/Scene.h"
#include "game/policy/PolicySettings.h"

namespace ConsentScene {

eng::SceneDef Definition(const PolicyPopup::PolicySettings& settings);

}  // namespace ConsentScene
