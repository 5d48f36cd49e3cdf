#pragma once
// The desktop stand-in for the advertising SDK: house ads that really load and show. A load is
// answered after a latency drawn from the settings, brings an ad at the settings' fill rate and
// fails at their failure rate; showing draws the ad on a HouseAdView. Like a vendor SDK it
// answers every request from its own thread, so the game's marshalling is exercised on the
// desktop exactly as on a phone.
//
// Requests are made on the main thread. The view is reached on the main thread only (directly
// from a request, through eng::MainThreadQueue from the SDK thread); without a live view nothing
// can be shown and every show fails with a message.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "game/ads/AdsSdk.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/desktop/HouseAdView.h"

class DesktopAdsSdk : public AdsSdk {
public:
    DesktopAdsSdk(HouseAdsSettings settings, eng::Ref<HouseAdView> view);
    // Stops the SDK thread; notifications not yet delivered are dropped.
    ~DesktopAdsSdk() override;
    DesktopAdsSdk(const DesktopAdsSdk&) = delete;
    DesktopAdsSdk& operator=(const DesktopAdsSdk&) = delete;

    void Initialize(const std::string& appId) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId,
                                                       InterstitialListener listener) override;
    std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position,
                                             BannerListener listener) override;
    RewardedVideoAd& RewardedVideo() override;

    // The app id given to Initialize (empty before).
    std::string AppId() const;
    // Blocks until every notification due so far has been delivered (for tests): with real time,
    // every one scheduled; with manual time, those due at the manual clock's reading.
    void WaitIdle();
    // Tests: the SDK's clock stops and moves only by AdvanceManualTime, so latencies cost no waiting.
    void UseManualTime();
    void AdvanceManualTime(double seconds);

    struct Core;

private:
    std::shared_ptr<Core> core_;
    std::unique_ptr<RewardedVideoAd> rewarded_;
};
