#pragma once
// The advertising SDK as the game sees it: the shape every mobile ad SDK has (an app id, ad units
// for an interstitial, a banner and the rewarded-video singleton, requests with test devices).
// The desktop build plugs in the house-ad stand-in (game/ads/desktop); a phone build plugs in an
// adapter over the vendor SDK. Game code only ever talks to these classes.
//
// Threads. Requests (LoadAd, Show, ...) are made on the main thread. Every notification may arrive
// on any thread, at any later time, and even after the ad object was dropped by the game; a
// listener must not touch game state itself but hand its work to eng::MainThreadQueue.
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a load asks for. Test devices receive test ads only; release builds send none.
struct AdRequest {
    // The emulator's mark among the test devices.
    static constexpr const char* kSimulator = "SIMULATOR";

    std::vector<std::string> testDevices;

    // Adds a test device id and returns the request, so requests read as one expression.
    AdRequest& AddTestDevice(std::string id) {
        testDevices.push_back(std::move(id));
        return *this;
    }
};

enum class AdSize { SmartBanner };
enum class AdPosition { Bottom, Top };

struct InterstitialListener {
    std::function<void()> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void(const std::string& message)> onAdFailedToShow;
    std::function<void()> onAdClosed;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    // Starts loading an ad; the answer is onAdLoaded or onAdFailedToLoad.
    virtual void LoadAd(const AdRequest& request) = 0;
    // True while a loaded ad waits to be shown (one show uses it up).
    virtual bool IsLoaded() const = 0;
    // Shows the loaded ad over the game; onAdOpening, then onAdClosed when the player closes it.
    virtual void Show() = 0;
};

struct BannerListener {
    // The banner is on screen; its height in pixels.
    std::function<void(float heightPixels)> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    // Loads (or reloads) the banner; a loaded banner shows itself unless hidden.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The height of the loaded banner in pixels, 0 while none is loaded.
    virtual float GetHeightInPixels() const = 0;
};

struct Reward {
    std::string type;
    double amount = 0;
};

struct RewardedVideoListener {
    std::function<void()> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;
    std::function<void(const std::string& message)> onAdFailedToShow;
    std::function<void()> onAdOpening;
    std::function<void()> onAdStarted;
    // The player watched enough to earn the reward; onAdClosed follows when the ad is dismissed.
    std::function<void(const Reward& reward)> onAdRewarded;
    std::function<void()> onAdClosed;
    std::function<void()> onAdLeftApplication;
};

// The SDK's one rewarded-video object.
class RewardedVideoAd {
public:
    virtual ~RewardedVideoAd() = default;
    // Replaces the listener; safe while notifications are being delivered (an empty listener
    // silences the object).
    virtual void SetListener(RewardedVideoListener listener) = 0;
    // Starts loading a video for the ad unit.
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    // Plays the loaded video; the answer is onAdOpening/onAdStarted/... or onAdFailedToShow.
    virtual void Show() = 0;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    // Starts the SDK for an application id; called once, before any ad is made.
    virtual void Initialize(const std::string& appId) = 0;
    // A new interstitial for an ad unit; its notifications go to `listener` until it is dropped.
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId,
                                                               InterstitialListener listener) = 0;
    // A new banner for an ad unit; dropping it takes it off the screen.
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position, BannerListener listener) = 0;
    // The rewarded-video singleton, owned by the SDK.
    virtual RewardedVideoAd& RewardedVideo() = 0;
};
