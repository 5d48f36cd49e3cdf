#pragma once
// AdsController: the game's one link to the advertising SDK (AdsSdk.h). It shows interstitials at
// the moments the game reports as ad events, thinned out by one rule per event (skip the first
// calls, then every rate-th call, after a delay); keeps a banner at the bottom, reloaded every
// minute when the schedule is manual, and tells the layout its height; and runs the rewarded
// video behind RewardAdsOperator.
//
// One controller lives for the whole run: the first one to start keeps its node across scene
// loads, later copies destroy their node.
//
// Every SDK notification arrives on some SDK thread; it is handed to the main thread through
// eng::MainThreadQueue, bound to this controller, before it touches any state, so notifications
// for a controller that died are dropped. Ids and test devices come from the settings file
// (AdsSettings.h), never from code.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "game/ads/AdsSdk.h"
#include "game/ads/AdsSettings.h"

class AdsController : public eng::Component {
public:
    enum class AdsEvent { SceneAndPopup = 0 };
    enum class VideoResult { Failed = 0, Skipped = 1, Finished = 2 };
    using VideoCallback = std::function<void(VideoResult)>;

    // How often an ad event shows an interstitial.
    struct Rule {
        AdsEvent adsEvent = AdsEvent::SceneAndPopup;
        int skip = 0;        // this many first calls never show an ad
        int rate = 1;        // after them every rate-th call shows one; below 1 the rule is dropped
        float delay = 0.0f;  // seconds between the call and the ad
    };

    // The rewarded video: loads one ahead, plays it on request and reports one result per show.
    // The result callback is kept only while a video shows and is cleared by its first result, so
    // a late or repeated notification never pays twice. SDKs may report the reward just after the
    // close, so a close without a reward waits kLateRewardSeconds before it counts as skipped; a
    // show that gets no answer at all counts as failed after kNoAnswerSeconds, so the offers never
    // wait for ever. A failed load is retried after 5 s, doubling up to 2 minutes, and the wait
    // starts again at 5 s once a video has loaded.
    class AdsReward {
    public:
        static constexpr double kFirstRetrySeconds = 5.0;
        static constexpr double kLongestRetrySeconds = 120.0;
        static constexpr double kLateRewardSeconds = 1.0;
        static constexpr double kNoAnswerSeconds = 180.0;

        explicit AdsReward(AdsController& owner) : owner_(owner) {}

        // Takes the SDK's rewarded video, hooks its notifications and loads the first video;
        // nothing when already done.
        void Init(std::string rewardId, std::function<AdRequest()> requestFactory);
        // Plays the loaded video and returns true; false (and the callback is dropped) when no
        // video is loaded, one is already showing, or the SDK refuses.
        bool ShowReward(VideoCallback callback);
        // Loads the next video for rewardId.
        void RequestRewardBasedVideo();
        // Unhooks the SDK's notifications; nothing is reported afterwards.
        void Shutdown();
        // The wait before retrying after `failures` failed loads in a row (1, 2, ...).
        static double RetryDelay(int failures);

        bool IsInited() const { return rewardBasedVideo != nullptr; }
        bool IsShowing() const { return bool(callback); }
        bool IsRetryPending() const;

        std::string rewardId;
        std::function<AdRequest()> GetAdRequest;
        RewardedVideoAd* rewardBasedVideo = nullptr;  // owned by the SDK
        VideoCallback callback;                       // the result callback of the video showing now
        bool wasCurrentVideoRewarded = false;
        int failedLoads = 0;  // failed loads in a row

    private:
        void HandleLoaded();
        void HandleFailedToLoad(const std::string& message);
        void HandleFailedToShow(const std::string& message);
        void HandleStarted();
        void HandleRewarded();
        void HandleClosed();
        // Reports r to the waiting callback once, then loads the next video.
        void Finish(VideoResult r);
        eng::Routine RetryAfter(double seconds);
        eng::Routine SkipAfterGrace();
        eng::Routine FailWithoutAnswer();
        void StopWaits();

        AdsController& owner_;
        eng::RoutineHandle retry_;
        eng::RoutineHandle lateSkip_;  // a close without a reward, waiting for a late reward
        eng::RoutineHandle noAnswer_;  // the show's watchdog
    };

    AdsController();
    ~AdsController() override;

    // The live controller; null before the first one starts.
    static AdsController* Instance();

    // The name of an ad event as logged.
    static const char* ToString(AdsEvent e);
    static const char* ToString(VideoResult r);

    // Reports an ad event: counts it against its rule and shows an interstitial when the rule says so.
    void ShowEvent(AdsEvent e);
    // Shows the interstitial after `time` seconds (0 or less: at once).
    void Show(float time);
    // Shows the interstitial now if one is loaded.
    void ShowNow();
    // Drops the current interstitial and loads a fresh one.
    void RequestInterstitial();
    // Creates the banner and loads it once, or every msPeriod ms with the manual schedule.
    void RequestBanner(int msPeriod);
    // A new request with the test devices (none in release builds).
    AdRequest GetAdRequest() const;
    // With need, requests the interstitial and the banner the first time.
    void Init(bool need);

    // The banner's current height in pixels; 0 while none is loaded.
    float AdBannerHeight() const { return adBannerHeight_; }
    // Sets the height and tells OnSetAdBannerHeight.
    void SetAdBannerHeight(float height);
    // Told every new banner height, on the main thread.
    eng::Signal<float> OnSetAdBannerHeight;

    // Starts a rewarded video with a result callback; false when none can be shown now.
    std::function<bool(VideoCallback)> RewardAdsOperator;

    // True once the rules are built and the SDK set up (the frame after Start).
    bool IsSetUp() const { return setUp_; }
    // Calls of each rule in this run.
    int64_t ShowCount(AdsEvent e) const;
    InterstitialAd* CurrentInterstitial() const { return interstitial.get(); }
    BannerView* CurrentBanner() const { return adBannerView.get(); }

    // Settings, set by the scene before the component starts.
    bool isEnabled = true;
    bool needAppId = false;
    bool needRewardId = false;
    bool isManualBannerSchedule = false;
    std::vector<Rule> rules;
    // The settings resource the ids and test devices are read from; empty to keep the fields below.
    std::string settingsPath = AdsSettings::kResourcePath;
    std::string appIdAndroid, bannerIdAndroid, interIdAndroid, rewardIdAndroid;
    std::string appIdIos, bannerIdIos, interIdIos, rewardIdIos;
    std::vector<std::string> testDevices;
    // The SDK to use (the desktop house ads, a phone SDK's adapter, or a test's fake).
    std::shared_ptr<AdsSdk> sdk;

    // Working state.
    std::string appId, bannerId, interId, rewardId;  // the ids of the running platform
    bool inited = false;
    std::map<AdsEvent, Rule> rulesIndex;
    std::map<AdsEvent, int64_t> showCount;
    AdsReward adsReward;

    static constexpr int kBannerPeriodMs = 60000;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    eng::Routine SetUp();
    eng::Routine ShowAfter(float seconds);
    eng::Routine BannerSchedule(int msPeriod);
    void BuildRules();
    void ReadIds();
    void HandleAdClosed(uint64_t serial);
    void HandleInterstitialFailedToShow(uint64_t serial, const std::string& message);

    std::unique_ptr<InterstitialAd> interstitial;
    std::unique_ptr<BannerView> adBannerView;
    uint64_t interstitialSerial_ = 0;  // tells a late notification of a dropped interstitial apart
    float adBannerHeight_ = 0.0f;
    bool setUp_ = false;
    eng::RoutineHandle bannerRoutine_;
};
