#pragma once
// After play, now and then, asks the player to rate the game in the store, until the player
// agrees. The question waits startDelaySec after the screen starts and laterDelaySec (real time)
// after each answer. Yes opens the store page; only a page that really opened ends the asking
// for good (stored under "remindToRate"), one that did not counts as "later". The back key
// answers no.
#include <map>
#include <string>

#include "engine/core/Core.h"
#include "game/screens/PopupView.h"

class RateApp : public eng::Component {
public:
    static constexpr const char* PREFS_KEY = "remindToRate";

    static RateApp* Instance();

    eng::Ref<PopupYesNo> popup;
    float startDelaySec = 0;
    float laterDelaySec = 0;
    // Seconds left before the question may be asked.
    float delayTimer = 0;

    // The store page per platform, as SDL names platforms ("Android", "iOS"); "{id}" stands for
    // the application's identifier. A platform without its own entry opens the "default" page,
    // which must be an https page.
    std::map<std::string, std::string> storePages;
    std::string applicationId;
    // The page of the platform the game runs on.
    std::string AppMarketURL() const;
    static std::string PlatformName();
    // Reads the pages and the identifier from a settings file of the asset tree; false (logged)
    // when it cannot, leaving no page, so a yes counts as "later".
    bool LoadStoreSettings(const std::string& path = "Settings/store.json");

    // Keep asking; setting it enables or disables the component and stores it.
    bool IsActive() const { return isActive_; }
    void SetIsActive(bool active);

    void ShowPopup();
    void HidePopup();
    // The two answers (the buttons' and the back key's).
    void AnswerYes();
    void AnswerNo();
    bool IsAsking() const { return asking_; }

protected:
    void Start() override;
    void Update() override;

private:
    void StopPulse();
    bool isActive_ = true;
    bool asking_ = false;
};
