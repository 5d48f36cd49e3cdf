#pragma once
// Each of the game's scenes holds one screen manager. The base class preloads scenes in the
// background (held back at 0.9 until they are entered) and switches to another scene behind the
// InterScreen's fade to black; a switch that asks for interstitials reports the ad event
// SceneAndPopup while the screen is black.
//
// Scenes are addressed by build index. MoveToScreenNext and MoveToScreenPrevious go to the
// neighbour of the active scene; a manager in an added scene right beside the active one skips
// over its own scene.
#include <map>
#include <memory>

#include "engine/core/Core.h"
#include "game/screens/EscapeBehaviour.h"

class ScreenManager : public EscapeBehaviour {
public:
    // The load progress at which a held-back scene load is complete.
    static constexpr float LOADING_COMPLETE = 0.9f;

    // The screen manager of the current scene (null when there is none).
    static ScreenManager* Instance();

    // Every scene load started by a manager and not yet entered, by build index. It belongs to
    // the run: a scene preloaded by one screen is reused by the next.
    static std::map<int, std::shared_ptr<eng::AsyncOperation>>& HashLoading();

    // True while a switch runs: from MoveToScreen until the scene it goes to has activated, or
    // until the switch gives up (its manager went first).
    static bool IsSwitching();

    // Told the build index of each scene whose background load this manager starts.
    eng::Signal<int> OnPrepareScreen;

    // The scene that holds this manager (null while it is not in one).
    eng::Scene* ThisScene();

    // Starts loading the scene in the background, held back, unless it is loading already.
    void PrepareScreen(int buildIndex, eng::LoadSceneMode mode);
    void PrepareScreenNext();
    // Switches to the scene behind a fade. A second switch while one runs is ignored.
    void MoveToScreen(int buildIndex, bool needInterstitialAds);
    void MoveToScreenNext(bool needInterstitialAds);
    void MoveToScreenPrevious(bool needInterstitialAds);

protected:
    // Runs once the screen is fully black during a switch; subclasses connect their clean-up.
    eng::Signal<> OnFadeScreen;
    // Set once the fade to black of the current switch is over.
    bool fadeComplete = false;

    // The whole switch: fades to black and does the black-screen duties, waits for the load,
    // lets the scene activate and waits for it. Its running is the one sign that a switch runs.
    eng::Routine WaitForLoading(int buildIndex, bool needInterstitialAds);

private:
    int ThisBuildIndex();
};
