#pragma once
// The start screen's manager: it switches between the start page and the cocktail-selection
// page, keeps both pages' music playing with only the shown page's one audible, answers the back
// key (back to the start page from the selection page, quit from the start page) and moves on to
// the play screen.
#include <functional>
#include <string>

#include "engine/core/Core.h"
#include "game/screens/ScreenManager.h"

class AudioComponent;
class StartScreenTweens;

class StartScreenManager : public ScreenManager {
public:
    static constexpr const char* LINKS_SETTINGS = "Settings/links.json";

    std::string moreGamesUrl;
    std::string policyUrl;
    eng::Ref<StartScreenTweens> screenTweens;
    eng::Ref<AudioComponent> startLoop, selectLoop;
    float generalVolume = 1;

    // Ends the program (set by the scene: the app's quit; tests count it).
    std::function<void()> quitApplication;
    // The add-money button's offer of coins for a video (set by the scene; while unset the
    // button is shown dimmed and does nothing).
    std::function<void()> offerCoinsForVideo;

    // Reads the two pages' addresses (https only) from a settings file of the asset tree.
    bool LoadLinks(const std::string& path = LINKS_SETTINGS);

    void ToSelect();
    void ToStart();
    void ClickBackFromSelect();
    void ToPlay();
    void MoreGames();
    void PrivacyPolicy();
    void AddMoney();

protected:
    void Start() override;
    void OnEscape() override;

private:
    void PlayLoops(bool select);
    void Quit();
    std::function<void()> escapeAction;
};
