/*
 * Plays the part of the ads SDK with no network and no timing of its own: nothing is answered
 * until a test calls a listener. For interstitials and banners, each Create call makes one record
 * shared by the SDK's list and the returned ad object, so the controller works on the object while
 * the test reads and changes the record. The rewarded video is one object held by the SDK itself,
 * with its records as plain fields. Tests set the loaded flags by hand, and a successful Show
 * clears them.
 */
#pragma once
// A scripted ads SDK: it records every request, and the test raises the notifications itself,
// from the main thread or from another thread (OnAnotherThread), in any order and as often as
// it likes. The records outlive the ad objects, so a test can still raise a notification of an
// ad the controller has dropped.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/AdsSdk.h"

namespace fakeads {

// Runs fn on a fresh thread and waits for it, as an SDK delivering a notification would.
inline void OnAnotherThread(const std::function<void()>& fn) {
    // The join means fn has finished when this returns, so it may capture the test's locals by
    // reference and the test can check results without locking. An exception that escapes fn ends
    // the program.
    std::thread t(fn);
    t.join();
}

struct InterstitialRecord {
    std::string adUnitId;
    InterstitialListener listener;
    std::vector<AdRequest> loads;
    bool loaded = false;
    int shows = 0;
    // Set when the controller destroys its ad object, which shows that the old ad was really let
    // go.
    bool dropped = false;
};

struct BannerRecord {
    std::string adUnitId;
    AdSize size = AdSize::SmartBanner;
    AdPosition position = AdPosition::Top;
    BannerListener listener;
    std::vector<AdRequest> loads;
    bool dropped = false;
};

class FakeInterstitial : public InterstitialAd {
public:
    explicit FakeInterstitial(std::shared_ptr<InterstitialRecord> r) : r_(std::move(r)) {}
    ~FakeInterstitial() override { r_->dropped = true; }
    void LoadAd(const AdRequest& request) override { r_->loads.push_back(request); }
    bool IsLoaded() const override { return r_->loaded; }
    void Show() override {
        ++r_->shows;
        // A shown ad is used up, so a test that wants another show from it has to set loaded
        // again.
        r_->loaded = false;
    }

private:
    std::shared_ptr<InterstitialRecord> r_;
};

class FakeBanner : public BannerView {
public:
    explicit FakeBanner(std::shared_ptr<BannerRecord> r) : r_(std::move(r)) {}
    ~FakeBanner() override { r_->dropped = true; }
    void LoadAd(const AdRequest& request) override { r_->loads.push_back(request); }
    void Show() override {}
    void Hide() override {}
    // Not the source of the banner heights in the tests: those are passed to onAdLoaded by the
    // test.
    float GetHeightInPixels() const override { return 0; }

private:
    std::shared_ptr<BannerRecord> r_;
};

class FakeRewardedVideo : public RewardedVideoAd {
public:
    void SetListener(RewardedVideoListener l) override {
        listener = std::move(l);
        // Counts every SetListener call, including one that passes an empty listener.
        ++listenerChanges;
    }
    void LoadAd(const AdRequest& request, const std::string& adUnitId) override {
        loads.push_back(request);
        unitIds.push_back(adUnitId);
    }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        // Thrown before anything changes, so a refused show leaves both shows and loaded as they
        // were.
        if (throwOnShow) throw std::runtime_error("the SDK refused");
        ++shows;
        loaded = false;
    }

    RewardedVideoListener listener;
    int listenerChanges = 0;
    std::vector<AdRequest> loads;
    std::vector<std::string> unitIds;
    bool loaded = false;
    bool throwOnShow = false;
    int shows = 0;
};

class FakeAdsSdk : public AdsSdk {
public:
    void Initialize(const std::string& appId) override { initialized.push_back(appId); }
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId,
                                                       InterstitialListener listener) override {
        auto r = std::make_shared<InterstitialRecord>();
        r->adUnitId = adUnitId;
        r->listener = std::move(listener);
        interstitials.push_back(r);
        return std::make_unique<FakeInterstitial>(r);
    }
    std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position,
                                             BannerListener listener) override {
        auto r = std::make_shared<BannerRecord>();
        r->adUnitId = adUnitId;
        r->size = size;
        r->position = position;
        r->listener = std::move(listener);
        banners.push_back(r);
        return std::make_unique<FakeBanner>(r);
    }
    RewardedVideoAd& RewardedVideo() override {
        // Counts how often the video was asked for, so a test can prove that it was never touched.
        ++rewardedTaken;
        return rewarded;
    }

    // At least one interstitial must have been created, as back() on an empty vector is undefined.
    // The record stays at its address when the list grows, because the list holds pointers.
    InterstitialRecord& LastInterstitial() { return *interstitials.back(); }
    BannerRecord& LastBanner() { return *banners.back(); }

    std::vector<std::string> initialized;
    std::vector<std::shared_ptr<InterstitialRecord>> interstitials;
    std::vector<std::shared_ptr<BannerRecord>> banners;
    FakeRewardedVideo rewarded;
    int rewardedTaken = 0;
};

}  // namespace fakeads
