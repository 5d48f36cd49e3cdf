/*
 * Runs the desktop ads SDK, which answers on its own thread, against a scripted view that records
 * requests and keeps the callbacks for the test to fire. The first fixture drives the SDK
 * directly; the second puts the controller on top and lets engine frames carry the answers to it.
 * A load is asynchronous, so a test calls WaitIdle before it looks at the outcome, and the
 * controller tests also need a frame after that. Ads, listeners and the SDK end at different
 * times, and several tests depend on which one goes first.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/core/Core.h"
#include "game/ads/AdsController.h"
#include "game/ads/desktop/DesktopAdsSdk.h"

using AdsEvent = AdsController::AdsEvent;
using VideoResult = AdsController::VideoResult;

namespace {

// A house-ad view that remembers what it was asked to show; the test plays the player.
class ScriptedHouseAdView : public HouseAdView {
public:
    // Returning false refuses the show and keeps nothing. After true, the ad stays open until the
    // test calls the stored callback itself.
    bool ShowInterstitial(std::function<void()> closed) override {
        if (busy) return false;
        ++interstitials;
        closeInterstitial = std::move(closed);
        return true;
    }
    bool ShowRewarded(float seconds, RewardedHandlers h) override {
        if (busy) return false;
        rewardedSeconds.push_back(seconds);
        rewarded = std::move(h);
        return true;
    }
    void SetBanner(bool visible, float heightPixels) override { banner.emplace_back(visible, heightPixels); }

    // Set by a test and left alone by the show methods, so the view can accept a second ad while
    // the first is still open.
    bool busy = false;
    int interstitials = 0;
    std::function<void()> closeInterstitial;
    std::vector<float> rewardedSeconds;
    RewardedHandlers rewarded;
    // The full history of banner calls, so back() is the latest state the view was told.
    std::vector<std::pair<bool, float>> banner;
};

// Notifications as they arrive: their name and whether they came on the main thread.
struct Heard {
    // Callbacks add names on the SDK thread while the test thread may be reading them, so both
    // sides take this lock.
    std::mutex mutex;
    std::vector<std::string> names;
    bool anyOnMainThread = false;
    // Taken when the object is built, so a Heard has to be created on the test's main thread for
    // the comparison to mean anything.
    std::thread::id main = std::this_thread::get_id();
    // The returned callback holds a pointer to this object, which therefore has to outlive every
    // listener that was given one.
    std::function<void()> Note(std::string name) {
        return [this, name] {
            std::lock_guard lock(mutex);
            names.push_back(name);
            anyOnMainThread |= std::this_thread::get_id() == main;
        };
    }
    std::vector<std::string> Names() {
        // Returns a copy, so the caller can compare it after the lock is released.
        std::lock_guard lock(mutex);
        return names;
    }
};

// Settings that leave nothing to chance: no latency, a fill rate of 1, a failure rate of 0 and a
// fixed seed. Tests change single values from here.
HouseAdsSettings Instant() {
    HouseAdsSettings s;
    s.seed = 7;
    for (auto* u : {&s.interstitial, &s.banner, &s.rewarded}) *u = {0, 0, 1.0, 0.0};
    s.bannerHeightPixels = 90;
    s.rewardedSeconds = 4;
    return s;
}

class DesktopAdsSdkTest : public ::testing::Test {
protected:
    // The queue is shared through a static accessor, so entries left by an earlier test are
    // dropped before this one starts.
    void SetUp() override { eng::MainThreadQueue::Get().Clear(); }
    eng::Engine engine;
    // Has to be declared after engine: members are initialised in order of declaration, and this
    // initialiser uses the engine.
    ScriptedHouseAdView* view = engine.CreateNode("HouseAds")->AddComponent<ScriptedHouseAdView>();
};

}  // namespace

TEST_F(DesktopAdsSdkTest, InterstitialLoadsShowsAndClosesFromTheSdkThread) {
    DesktopAdsSdk sdk(Instant(), view);
    Heard heard;
    InterstitialListener l;
    l.onAdLoaded = heard.Note("loaded");
    l.onAdOpening = heard.Note("opening");
    l.onAdClosed = heard.Note("closed");
    auto ad = sdk.CreateInterstitial("unit", l);
    ad->LoadAd({});
    // The load is answered on another thread, so IsLoaded can be relied on only after this wait.
    sdk.WaitIdle();
    EXPECT_TRUE(ad->IsLoaded());
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded()) << "a show uses the ad up";
    EXPECT_EQ(view->interstitials, 1);
    // Calling an empty std::function throws, so the test stops here if the view was never handed a
    // callback.
    ASSERT_TRUE(view->closeInterstitial);
    view->closeInterstitial();  // the player presses the close button
    sdk.WaitIdle();
    EXPECT_EQ(heard.Names(), (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_FALSE(heard.anyOnMainThread);
}

// Rows: (fill rate, failure rate) -> the message a load fails with, or none.
TEST_F(DesktopAdsSdkTest, FillAndFailureRatesDecideTheAnswer) {
    struct Row {
        double fill, failure;
        const char* error;
    };
    // Failure is decided ahead of fill: with a fill rate of 0 and a failure rate of 1 the answer
    // is "Network error", not "No fill".
    for (Row row :
         {Row{1, 0, ""}, Row{0, 0, "No fill"}, Row{1, 1, "Network error"}, Row{0, 1, "Network error"}}) {
        HouseAdsSettings s = Instant();
        s.interstitial.fillRate = row.fill;
        s.interstitial.failureRate = row.failure;
        DesktopAdsSdk sdk(s, view);
        std::mutex m;
        // Starts as neither an error message nor the empty string that marks success, so a load
        // that is never answered fails the comparison in each row.
        std::string error = "none";
        InterstitialListener l;
        l.onAdLoaded = [&] {
            std::lock_guard lock(m);
            error = "";
        };
        l.onAdFailedToLoad = [&](const std::string& msg) {
            std::lock_guard lock(m);
            error = msg;
        };
        auto ad = sdk.CreateInterstitial("unit", l);
        ad->LoadAd({});
        sdk.WaitIdle();
        std::lock_guard lock(m);
        EXPECT_EQ(error, row.error) << row.fill << " " << row.failure;
        EXPECT_EQ(ad->IsLoaded(), std::string(row.error).empty());
    }
}

TEST_F(DesktopAdsSdkTest, ALoadTakesItsLatency) {
    HouseAdsSettings s = Instant();
    // Equal bounds leave no random spread, so the latency is exactly 0.3 s.
    s.rewarded.latencyMin = s.rewarded.latencyMax = 0.3;
    DesktopAdsSdk sdk(s, view);
    // Time now moves only through AdvanceManualTime: 0.29 s is still short of the 0.3 s latency,
    // and another 0.02 s makes 0.31 s, which is past it.
    sdk.UseManualTime();
    sdk.RewardedVideo().LoadAd({}, "unit");
    // This wait has to return although the load is still pending, since no manual time has passed
    // yet.
    sdk.WaitIdle();
    EXPECT_FALSE(sdk.RewardedVideo().IsLoaded());
    sdk.AdvanceManualTime(0.29);
    sdk.WaitIdle();
    EXPECT_FALSE(sdk.RewardedVideo().IsLoaded()) << "answered before its latency";
    sdk.AdvanceManualTime(0.02);
    sdk.WaitIdle();
    EXPECT_TRUE(sdk.RewardedVideo().IsLoaded());
}

TEST_F(DesktopAdsSdkTest, ADroppedAdHearsNothingMore) {
    HouseAdsSettings s = Instant();
    // Leaves 0.05 s between the request and its answer, so the ad can be dropped while the answer
    // is still pending.
    s.interstitial.latencyMin = s.interstitial.latencyMax = 0.05;
    DesktopAdsSdk sdk(s, view);
    Heard heard;
    InterstitialListener l;
    l.onAdLoaded = heard.Note("loaded");
    auto ad = sdk.CreateInterstitial("unit", l);
    ad->LoadAd({});
    ad.reset();
    sdk.WaitIdle();
    EXPECT_TRUE(heard.Names().empty());
}

TEST_F(DesktopAdsSdkTest, AnSdkGoneBeforeItsAnswersDeliversNothing) {
    HouseAdsSettings s = Instant();
    // Far longer than the 10 s limit checked at the end, so the test fails if destroying the SDK
    // waits for the pending answer.
    s.banner.latencyMin = s.banner.latencyMax = 30;
    Heard heard;
    BannerListener l;
    l.onAdLoaded = [&](float) { heard.Note("loaded")(); };
    // Declared outside the block so that the banner is still alive after the SDK has been
    // destroyed.
    std::unique_ptr<BannerView> banner;
    auto start = std::chrono::steady_clock::now();
    {
        DesktopAdsSdk sdk(s, view);
        banner = sdk.CreateBanner("unit", AdSize::SmartBanner, AdPosition::Bottom, l);
        banner->LoadAd({});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the SDK thread waits for the due time
    }
    banner->LoadAd({});  // an ad that outlives its SDK schedules nothing
    banner.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(heard.Names().empty());
}

TEST_F(DesktopAdsSdkTest, ShowsWithoutAViewOrWhileBusyFail) {
    Heard heard;
    RewardedVideoListener l;
    // Puts the reason into the recorded name, so the final comparison checks the messages as well
    // as their number and order.
    l.onAdFailedToShow = [&](const std::string& m) { heard.Note("failed: " + m)(); };
    {
        DesktopAdsSdk sdk(Instant(), eng::Ref<HouseAdView>());
        sdk.RewardedVideo().SetListener(l);
        sdk.RewardedVideo().Show();  // nothing loaded
        sdk.RewardedVideo().LoadAd({}, "unit");
        sdk.WaitIdle();
        sdk.RewardedVideo().Show();  // loaded, but nowhere to draw it
        sdk.WaitIdle();
    }
    {
        // The view now refuses the show by returning false, and the SDK reports that with the same
        // message as having no view.
        view->busy = true;
        DesktopAdsSdk sdk(Instant(), view);
        sdk.RewardedVideo().SetListener(l);
        sdk.RewardedVideo().LoadAd({}, "unit");
        sdk.WaitIdle();
        sdk.RewardedVideo().Show();
        sdk.WaitIdle();
    }
    EXPECT_EQ(heard.Names(), (std::vector<std::string>{"failed: The video is not loaded.",
                                                       "failed: No house-ad view can show it.",
                                                       "failed: No house-ad view can show it."}));
}

// The whole chain: controller, house-ad SDK thread, main-thread queue, view.
class HouseAdsWithControllerTest : public DesktopAdsSdkTest {
protected:
    // Builds the controller on the fixture's SDK and runs it until its first loads are answered.
    // The fields are filled in before the first frame.
    AdsController* Make(HouseAdsSettings s = Instant()) {
        sdk = std::make_shared<DesktopAdsSdk>(s, view);
        auto* c = engine.CreateNode("Ads")->AddComponent<AdsController>();
        c->settingsPath.clear();
        c->sdk = sdk;
        c->needRewardId = true;
        c->rewardIdAndroid = c->rewardIdIos = "reward-unit";
        c->rules = {{AdsEvent::SceneAndPopup, 0, 1, 0.0f}};
        for (int i = 0; i < 3; ++i) engine.Frame(0.01f);
        Settle();
        return c;
    }
    // Lets the SDK thread answer and the main thread take the answers.
    void Settle() {
        // The wait comes before the frame so that finished answers are already queued when the
        // frame takes them. It repeats because handling an answer can start another load, which
        // needs a further turn.
        for (int i = 0; i < 3; ++i) {
            sdk->WaitIdle();
            engine.Frame(0.01f);
        }
    }
    // Set by Make and dereferenced by Settle, so Make has to run first.
    std::shared_ptr<DesktopAdsSdk> sdk;
};

TEST_F(HouseAdsWithControllerTest, InterstitialCycleAndBannerStrip) {
    auto* c = Make();
    EXPECT_EQ(c->AdBannerHeight(), 90.0f);
    ASSERT_FALSE(view->banner.empty());
    EXPECT_EQ(view->banner.back(), std::make_pair(true, 90.0f));

    InterstitialAd* first = c->CurrentInterstitial();
    ASSERT_TRUE(first && first->IsLoaded());
    c->ShowEvent(AdsEvent::SceneAndPopup);
    EXPECT_EQ(view->interstitials, 1);
    view->closeInterstitial();
    Settle();
    // The current ad is asked for again rather than reusing the earlier pointer, which may no
    // longer be valid once the closed ad has been replaced.
    ASSERT_NE(c->CurrentInterstitial(), nullptr);
    EXPECT_TRUE(c->CurrentInterstitial()->IsLoaded()) << "a fresh ad is ready after the close";
    c->ShowEvent(AdsEvent::SceneAndPopup);
    EXPECT_EQ(view->interstitials, 2);

    engine.Destroy(c->GetNode());
    engine.Frame(0.01f);
    EXPECT_EQ(view->banner.back(), std::make_pair(false, 0.0f)) << "the strip goes with the banner";
}

TEST_F(HouseAdsWithControllerTest, RewardedCountdownWatchedOrSkipped) {
    auto* c = Make();
    std::vector<VideoResult> results;
    auto cb = [&](VideoResult r) { results.push_back(r); };

    ASSERT_TRUE(c->RewardAdsOperator(cb));
    ASSERT_EQ(view->rewardedSeconds, std::vector<float>{4.0f});
    // The reward is reported before the close, and together they must give one Finished result,
    // not two results.
    view->rewarded.rewarded();  // the countdown reached its end
    view->rewarded.closed();
    Settle();
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});

    ASSERT_TRUE(c->RewardAdsOperator(cb)) << "the next video was loaded after the first";
    view->rewarded.closed();  // skipped before the end
    Settle();
    // A close without a reward waits a moment for a late reward before it counts as skipped.
    for (double t = 0; t < AdsController::AdsReward::kLateRewardSeconds + 0.1; t += 0.1) engine.Frame(0.1f);
    Settle();
    EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Finished, VideoResult::Skipped}));
}

TEST_F(HouseAdsWithControllerTest, AVideoThatFailsToShowReportsFailed) {
    HouseAdsSettings s = Instant();
    // The load still succeeds, so the request is accepted with true. The failure then arrives
    // through the callback, and the view is never asked to play anything.
    s.rewardedShowFailureRate = 1.0;
    auto* c = Make(s);
    std::vector<VideoResult> results;
    ASSERT_TRUE(c->RewardAdsOperator([&](VideoResult r) { results.push_back(r); }));
    Settle();
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Failed});
    EXPECT_TRUE(view->rewardedSeconds.empty());
}
