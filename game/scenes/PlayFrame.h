#pragma once
// The play screen's frame: its buttons in five sliding groups, the coin counter, the layer of
// its windows, the shake hint, and the managers that animate and run them.
#include "engine/core/Core.h"

class AudioComponent;
class MoneyManager;
class PlayScreenManager;
class PlayScreenTweens;
class PopupAnimation;
class SettingsManager;

namespace PlayFrame {

struct Frame {
    PlayScreenManager* manager = nullptr;
    PlayScreenTweens* tweens = nullptr;
    MoneyManager* money = nullptr;
    PopupAnimation* hintShake = nullptr;
    eng::Node* popups = nullptr;
    // Inside the popup layer, under its windows: where the tools' buttons go.
    eng::Node* toolButtons = nullptr;
    SettingsManager* settings = nullptr;
};

// Builds the frame on the play screen's canvas; `music` is the screen's music.
Frame Build(eng::Scene& scene, eng::Node* canvas, AudioComponent* music);

}  // namespace PlayFrame
