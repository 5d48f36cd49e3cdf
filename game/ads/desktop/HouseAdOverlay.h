#pragma once
// The desktop house ads on screen: a canvas of their own above every other one, holding
//   - the interstitial: "TEST AD" over the whole game, with a close button at the top right;
//   - the rewarded video: "TEST AD" with a countdown and a progress bar; SKIP closes it early,
//     the end earns the reward and a CLOSE button takes its place;
//   - the banner: a grey strip of the banner's height at the bottom.
// While an interstitial or a video shows, nothing under it can be touched. The countdown runs in
// unscaled time, so a paused game does not stop it.
//
// CreateSdk makes the overlay on a node kept across scene loads and the house-ad SDK drawing on
// it; a phone build makes its vendor SDK's adapter instead and never links this library.
#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/desktop/DesktopAdsSdk.h"
#include "game/ads/desktop/HouseAdView.h"

class HouseAdOverlay : public HouseAdView {
public:
    // Above every canvas of the game.
    static constexpr int kSortingOrder = 30000;

    // Makes the overlay (kept across scene loads) and the SDK that draws on it.
    static std::shared_ptr<DesktopAdsSdk> CreateSdk(eng::Engine& engine, const HouseAdsSettings& settings);
    // The same with the house settings of the settings file (the defaults, logged, when it is unreadable).
    static std::shared_ptr<DesktopAdsSdk> CreateSdk(eng::Engine& engine);
    // From now on the SDK's clock is the game's unscaled time, advanced and caught up with once a
    // frame: a replay whose frames outrun real time gets each answer at the same frame every run.
    static void RunOnGameTime(eng::Engine& engine, const std::shared_ptr<DesktopAdsSdk>& sdk);

    bool ShowInterstitial(std::function<void()> closed) override;
    bool ShowRewarded(float seconds, RewardedHandlers handlers) override;
    void SetBanner(bool visible, float heightPixels) override;

    bool InterstitialShowing() const;
    bool RewardedShowing() const;
    bool BannerShowing() const;
    // Seconds left in the rewarded countdown (0 once it has ended).
    float RewardedRemaining() const { return remaining_; }
    // The buttons, for tests and scripts: the interstitial's close, the video's skip and close.
    eng::Button* CloseButton() const { return closeButton_.Get(); }
    eng::Button* SkipButton() const { return skipButton_.Get(); }
    eng::Button* RewardedCloseButton() const { return rewardedCloseButton_.Get(); }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Build();
    void CloseInterstitial();
    void EndRewarded();
    void CloseRewarded();
    void UpdateCountdown();

    eng::Ref<eng::Canvas> canvas_;
    eng::Ref<eng::Node> interstitial_, rewarded_, banner_;
    eng::Ref<eng::Button> closeButton_, skipButton_, rewardedCloseButton_;
    eng::Ref<eng::Text> countdown_;
    eng::Ref<eng::Image> progress_;
    std::function<void()> interstitialClosed_;
    RewardedHandlers rewardedHandlers_;
    float rewardedSeconds_ = 0;
    float remaining_ = 0;
    bool rewardEarned_ = false;
    float bannerHeightPixels_ = 0;
};
