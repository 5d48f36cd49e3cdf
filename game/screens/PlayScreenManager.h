#pragma once
// The play screen's manager: it plays the screen's music, answers the back key and the back
// button by going back along the chain of screens (with an interstitial), and frees the glass
// and sticker pictures once the screen is black.
#include "engine/core/Core.h"
#include "game/screens/ScreenManager.h"

class AudioComponent;

class PlayScreenManager : public ScreenManager {
public:
    eng::Ref<AudioComponent> mainLoop;
    float generalVolume = 1;

    // The back button's action: logs the click, then ToStart.
    void ClickBackFromPlay();
    void ToStart();
    // Stops every other piece of music and plays the screen's own at generalVolume.
    void PlayMainLoop();
    // A minigame ended or was closed (or none was due): the screen's music comes back and the
    // rate prompt may ask.
    void MinigameExited();

protected:
    void Start() override;
    void OnEscape() override;
};
