#pragma once
// The loading screen's manager: it starts the background loads of the scenes the game needs next,
// shows their joint progress as a percentage, and moves on to the next scene (asking for an
// interstitial) in the frame all of them are ready.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/screens/ScreenManager.h"

class LoadingScreenManager : public ScreenManager {
public:
    struct LoadingSettings {
        int buildIndex = 0;
        eng::LoadSceneMode loadMode = eng::LoadSceneMode::Single;
    };

    // Shows the percentage.
    eng::Ref<eng::Text> indicator;
    // The scenes to load, in order.
    std::vector<LoadingSettings> settings;
    // The loads whose progress is shown.
    std::vector<std::shared_ptr<eng::AsyncOperation>> operations;

    // The indicator's text for these progress values: the share of the held-back mark, rounded
    // up, "NN %". 100 % only when every load is held back; nothing to load reads as done.
    static std::string ProgressText(const std::vector<float>& progress);

protected:
    void Start() override;
    void Update() override;

private:
    void ShowProgress();
    bool AllComplete() const;
};
