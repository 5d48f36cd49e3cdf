#pragma once
// Where the desktop house ads are drawn: the full-screen "TEST AD" interstitial with a close
// button, the grey banner strip at the bottom, and the rewarded video as a countdown that can be
// skipped or watched to the end. The house-ad SDK (DesktopAdsSdk.h) calls it on the main thread
// only; what the player does comes back through the handlers, also on the main thread, and the
// SDK turns it into notifications from its own thread.
#include <functional>

#include "engine/core/Component.h"

class HouseAdView : public eng::Component {
public:
    struct RewardedHandlers {
        std::function<void()> rewarded;  // the countdown reached its end
        std::function<void()> closed;    // the video was dismissed: skipped, or closed after the end
    };

    // Covers the game with the test interstitial; `closed` runs once, when its close button is
    // pressed. False when it cannot show now (another ad is on screen).
    virtual bool ShowInterstitial(std::function<void()> closed) = 0;
    // Plays the rewarded countdown of `seconds`. False when it cannot show now.
    virtual bool ShowRewarded(float seconds, RewardedHandlers handlers) = 0;
    // Shows the banner strip with its height in pixels at the bottom, or hides it.
    virtual void SetBanner(bool visible, float heightPixels) = 0;
};
