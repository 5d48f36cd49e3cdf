#pragma once
// The start screen's two pages in motion. The start page (title, island, umbrella, leaves, the
// play and more-games buttons and the daily-reward button) comes in with its intro and its
// leaves wobble for as long as it shows; the selection page (the coin counter with its glint and
// add-money button, the cocktail carousel, the back button) comes in when the start page has
// faded. The background follows the device's tilt, smoothed over the last few sensor samples.
//
// Every move ends at a resting place recorded when the screen was built, so going back and forth
// quickly never leaves a button or the counter off its place.
#include <deque>
#include <map>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Groups.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

class SelectScreenCocktails;

class StartScreenTweens : public eng::Component {
public:
    eng::Ref<eng::CanvasGroup> groupStart, groupSelect;
    eng::Ref<eng::Button> playButton, moreGamesButton;
    eng::Ref<eng::Graphic> island, title;
    eng::Ref<eng::RectTransform> leaf1, leaf2, leaf3, umbrella, umbrellaShadow;
    eng::Ref<eng::Button> backButton;
    eng::Ref<eng::Graphic> coinImage;
    eng::Ref<eng::RectTransform> coinBlickImage, coinBlickStart, coinBlickEnd;
    eng::Ref<eng::RectTransform> currencyImage;
    eng::Ref<eng::Button> addMoneyButton;
    eng::Ref<SelectScreenCocktails> cocktailsView;
    eng::Ref<eng::RectTransform> background;

    // Background travel per unit of tilt, and the speed it follows with.
    float xLimit = 100, yLimit = 100;
    float sensitivity = 2;
    // Tilt samples averaged.
    int filterWindowSize = 5;
    std::deque<eng::Vec3> filter;
    // The start page's intro is due on the next frame.
    bool readyToStartScreenGo = false;
    // The umbrella reacts to touches.
    bool readyToPunchUmbrella = false;

    void StartScreenPrepare();
    void StartScreenGo();
    void StartScreenVanish();
    void SelectScreenPrepare();
    void SelectScreenGo();
    void SelectScreenVanish();
    void HoldUmbrella();
    void ReleaseUmbrella();

    // One parallax step: takes in the new tilt samples and moves the background towards them.
    void FollowTilt(float dt);
    // How many times each page's intro has run (for tests and logs).
    int StartIntros() const { return startIntros_; }
    int SelectIntros() const { return selectIntros_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void RecordRests();
    eng::Vec2 Rest(eng::RectTransform* rt) const;
    void AddSample(eng::Vec3 g);
    void PrepareAndRunStartIntro();
    std::map<const eng::RectTransform*, eng::Vec2> rests_;
    uint64_t samplesSeen_ = 0;
    bool restsRecorded_ = false;
    int startIntros_ = 0, selectIntros_ = 0;
};
