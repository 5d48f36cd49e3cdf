/*
 * Checks the ads controller against the scripted SDK: when rules show an interstitial, how ads are
 * reloaded, how a rewarded video is answered, and what happens at set-up and destruction. A test
 * sets the controller up over a few frames, raises notifications on another thread and then runs
 * frames, since their effects are expected on the main thread. Time moves only by the amounts
 * passed to Frame, so delays of minutes are tested at once and exactly. Many tests are tables of
 * rows played in order, and some give each row a new engine and SDK.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Core.h"
#include "engine/resources/Resources.h"
#include "game/ads/AdsController.h"
#include "tests/ads/FakeAdsSdk.h"
#include "tests/platform/TempDir.h"

using fakeads::FakeAdsSdk;
using fakeads::OnAnotherThread;
using AdsEvent = AdsController::AdsEvent;
using VideoResult = AdsController::VideoResult;

namespace {

// Holds one SDK and one engine at a time. The log capture belongs to the test and not to the
// engine, so it also keeps set-up lines, and tests that compare the whole log after set-up clear
// it first.
class AdsControllerTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // A new engine and SDK, for tests that run a table of whole runs.
    void Fresh() {
        sdk = std::make_shared<FakeAdsSdk>();
        engine.reset();
        // The queue is shared by all engines, so it is emptied once the old engine is gone;
        // anything still posted there would otherwise be left for the new one.
        eng::MainThreadQueue::Get().Clear();
        engine = std::make_unique<eng::Engine>();
        engine->GetClock().maximumDeltaTime = 1000.0f;  // timelines below advance by whole seconds
    }

    // A controller on the fake SDK, configured by `setup`, run until it is set up.
    AdsController* Make(const std::function<void(AdsController&)>& setup = {}) {
        auto* c = engine->CreateNode("Ads")->AddComponent<AdsController>();
        // With no settings file to read, the ids below stay as they are. The ids for both
        // platforms are the same, so the tests don't depend on which set the build picks.
        c->settingsPath.clear();
        c->sdk = sdk;
        c->interIdAndroid = "inter-unit";
        c->bannerIdAndroid = "banner-unit";
        c->rewardIdAndroid = "reward-unit";
        c->interIdIos = "inter-unit";
        c->bannerIdIos = "banner-unit";
        c->rewardIdIos = "reward-unit";
        // Skip 0, rate 1 and no delay: each call asks for an interstitial at once. The test's own
        // setup runs after this and can replace any of it.
        c->rules = {{AdsEvent::SceneAndPopup, 0, 1, 0.0f}};
        if (setup) setup(*c);
        // A controller may destroy itself during these frames, so the loop checks the Ref before
        // it touches the raw pointer. Set-up gets at most five frames, and the result is null if
        // the controller is gone.
        eng::Ref<AdsController> ref(c);
        for (int i = 0; i < 5 && ref && !c->IsSetUp(); ++i) engine->Frame(0.01f);
        EXPECT_TRUE(ref && c->IsSetUp());
        return ref.Get();
    }
    void Frame(float dt = 0.01f) { engine->Frame(dt); }

    std::shared_ptr<FakeAdsSdk> sdk;
    std::unique_ptr<eng::Engine> engine;
    eng::LogCapture log;
};

}  // namespace

// Rows: (skip, rate, calls) -> the calls that show an interstitial (one is always loaded).
TEST_F(AdsControllerTest, RulesShowOnTheRightCalls) {
    // The skipped calls come off first, then each multiple of the rate shows: with skip 2 and rate
    // 3, call 5 gives 5 - 2 = 3, and calls 8 and 11 give 6 and 9.
    struct Row {
        int skip, rate, calls;
        std::vector<int> shown;
    };
    const Row rows[] = {
        {0, 1, 4, {1, 2, 3, 4}},
        {2, 3, 11, {5, 8, 11}},
        {1, 2, 6, {3, 5}},
        {0, 4, 9, {4, 8}},
    };
    for (const Row& row : rows) {
        Fresh();
        auto* c = Make([&](AdsController& a) {
            a.rules = {{AdsEvent::SceneAndPopup, row.skip, row.rate, 0.0f}};
        });
        ASSERT_NE(c, nullptr);
        auto& s = sdk;
        std::vector<int> shown;
        for (int call = 1; call <= row.calls; ++call) {
            // Set again before each call, because a show clears it and no close is raised here
            // that would bring a new ad. Only the rule then decides whether the call shows.
            s->LastInterstitial().loaded = true;
            int before = s->LastInterstitial().shows;
            c->ShowEvent(AdsEvent::SceneAndPopup);
            if (s->LastInterstitial().shows > before) shown.push_back(call);
        }
        EXPECT_EQ(shown, row.shown) << "skip " << row.skip << " rate " << row.rate;
        EXPECT_EQ(c->ShowCount(AdsEvent::SceneAndPopup), row.calls) << "calls are counted in memory";
    }
}

// The counter is the call number less the skip, so the five calls log -1, 0, 1, 2 and 3. Call 2
// reaches 0, a multiple of 3, yet still counts as skipped; the one show comes on call 5.
TEST_F(AdsControllerTest, SkipTwoRateThreeLogsEveryCall) {
    auto* c = Make([](AdsController& a) { a.rules = {{AdsEvent::SceneAndPopup, 2, 3, 0.0f}}; });
    sdk->LastInterstitial().loaded = true;
    log.Clear();
    for (int i = 0; i < 5; ++i) c->ShowEvent(AdsEvent::SceneAndPopup);
    const std::vector<std::string> expected = {
        "ADS: \"SceneAndPopup\": Counter = -1, Rate = 3.",
        "ADS: \"SceneAndPopup\": 1 call is skipped (first 2 calls are skipped).",
        "ADS: \"SceneAndPopup\": Counter = 0, Rate = 3.",
        "ADS: \"SceneAndPopup\": 2 call is skipped (first 2 calls are skipped).",
        "ADS: \"SceneAndPopup\": Counter = 1, Rate = 3.",
        "ADS: \"SceneAndPopup\": Counter = 2, Rate = 3.",
        "ADS: \"SceneAndPopup\": Counter = 3, Rate = 3.",
        "ADS: \"SceneAndPopup\": Counter is multiple of 3, so ADS is meant to be shown.",
        "ADS: Interstitial starts.",
    };
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(sdk->LastInterstitial().shows, 1);
}

// The two rules with a rate below 1 are dropped before duplicates are looked at, so they don't
// count as the first definition. Of the two valid ones, skip 1 with rate 2 comes first and stays.
TEST_F(AdsControllerTest, BadRulesAreDroppedAndTheFirstOfTwoIsKept) {
    auto* c = Make([](AdsController& a) {
        a.rules = {{AdsEvent::SceneAndPopup, 0, 0, 0.0f},
                   {AdsEvent::SceneAndPopup, 0, -2, 0.0f},
                   {AdsEvent::SceneAndPopup, 1, 2, 0.0f},
                   {AdsEvent::SceneAndPopup, 0, 1, 0.0f}};
    });
    EXPECT_TRUE(
        log.Contains("ADS: \"SceneAndPopup\": Rule with rate 0 is dropped (rate must be at least 1)."));
    EXPECT_TRUE(
        log.Contains("ADS: \"SceneAndPopup\": Rule with rate -2 is dropped (rate must be at least 1)."));
    EXPECT_TRUE(log.Contains("ADS: \"SceneAndPopup\": Rule is defined twice; the first one is kept."));
    ASSERT_EQ(c->rulesIndex.size(), 1u);
    EXPECT_EQ(c->rulesIndex.at(AdsEvent::SceneAndPopup).skip, 1);
    EXPECT_EQ(c->rulesIndex.at(AdsEvent::SceneAndPopup).rate, 2);
}

// Built without Make, which would add a rule and wait for set-up. An event without a rule gets the
// same log line before and after set-up.
TEST_F(AdsControllerTest, AnEventWithoutARuleOrBeforeSetUpShowsNothing) {
    auto* c = engine->CreateNode("Ads")->AddComponent<AdsController>();
    c->settingsPath.clear();
    c->sdk = sdk;
    c->ShowEvent(AdsEvent::SceneAndPopup);  // the rules are built one frame after Start
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ADS: \"SceneAndPopup\": Rule is not defined!"});
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_TRUE(c->IsSetUp());
    log.Clear();
    c->ShowEvent(AdsEvent::SceneAndPopup);  // no rules were given
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ADS: \"SceneAndPopup\": Rule is not defined!"});
    // Reads the last interstitial, so set-up is expected to have created one even though there are
    // no rules.
    EXPECT_EQ(sdk->LastInterstitial().shows, 0);
}

// Rows of (advance, interstitials shown so far) for a rule with a delay of 1.5 s.
TEST_F(AdsControllerTest, ADelayedRuleShowsItsAdLater) {
    // The steps add up to 0.5, 1.4, 1.6 and 6.6 s, so the ad has to appear between 1.4 and 1.6 s.
    // The last row shows that the delay runs out once and does not repeat.
    Make([](AdsController& a) { a.rules = {{AdsEvent::SceneAndPopup, 0, 1, 1.5f}}; });
    sdk->LastInterstitial().loaded = true;
    AdsController::Instance()->ShowEvent(AdsEvent::SceneAndPopup);
    EXPECT_EQ(sdk->LastInterstitial().shows, 0);
    struct Row {
        float advance;
        int shows;
    };
    for (Row row : {Row{0.5f, 0}, Row{0.9f, 0}, Row{0.2f, 1}, Row{5.0f, 1}}) {
        Frame(row.advance);
        EXPECT_EQ(sdk->LastInterstitial().shows, row.shows) << "at t=" << engine->GetClock().UnscaledTime();
    }
}

// No frame runs between the call and the check, so a rule with delay 0 has to show directly and
// not through a timer.
TEST_F(AdsControllerTest, NoDelayShowsWithinTheCall) {
    auto* c = Make();
    sdk->LastInterstitial().loaded = true;
    c->ShowEvent(AdsEvent::SceneAndPopup);
    EXPECT_EQ(sdk->LastInterstitial().shows, 1);
}

TEST_F(AdsControllerTest, InterstitialIsReloadedAfterItCloses) {
    auto* c = Make();
    ASSERT_EQ(sdk->interstitials.size(), 1u);
    EXPECT_EQ(sdk->LastInterstitial().adUnitId, "inter-unit");
    EXPECT_EQ(sdk->LastInterstitial().loads.size(), 1u);

    // The ad has been requested but not loaded, so the show is refused and the same ad stays in
    // place.
    c->ShowEvent(AdsEvent::SceneAndPopup);
    EXPECT_TRUE(log.Contains("ADS: Interstitial is null or not yet loaded."));
    EXPECT_EQ(sdk->interstitials.size(), 1u) << "a failed show asks for no new ad";

    // Holds the first ad's record on its own, because LastInterstitial moves on to the new ad
    // after the close.
    auto first = sdk->interstitials[0];
    OnAnotherThread([&] { first->loaded = true, first->listener.onAdLoaded(); });
    c->ShowEvent(AdsEvent::SceneAndPopup);
    EXPECT_EQ(first->shows, 1);

    OnAnotherThread([&] { first->listener.onAdOpening(), first->listener.onAdClosed(); });
    EXPECT_EQ(sdk->interstitials.size(), 1u) << "the close waits for the main thread";
    // The new ad is created in this frame, when the queued close is handled on the main thread.
    // The old ad object is destroyed by then, as dropped shows.
    Frame();
    ASSERT_EQ(sdk->interstitials.size(), 2u);
    EXPECT_TRUE(first->dropped);
    EXPECT_EQ(sdk->LastInterstitial().loads.size(), 1u);
    EXPECT_EQ(c->CurrentInterstitial() != nullptr, true);

    // A late, repeated close of the dropped ad asks for nothing more.
    OnAnotherThread([&] { first->listener.onAdClosed(); });
    Frame();
    EXPECT_EQ(sdk->interstitials.size(), 2u);

    // The next cycle works the same way; a failed show counts as a close.
    auto second = sdk->interstitials[1];
    second->loaded = true;
    c->ShowEvent(AdsEvent::SceneAndPopup);
    OnAnotherThread([&] { second->listener.onAdFailedToShow("gone"); });
    Frame();
    EXPECT_EQ(sdk->interstitials.size(), 3u);
}

// Set-up still has to finish with ads off, since Make waits for it; it just creates no
// interstitial and no banner.
TEST_F(AdsControllerTest, DisabledAdsRequestAndShowNothing) {
    auto* c = Make([](AdsController& a) { a.isEnabled = false; });
    EXPECT_TRUE(sdk->interstitials.empty());
    EXPECT_TRUE(sdk->banners.empty());
    EXPECT_TRUE(log.Contains("ADS: Banner NOT REQUIRED (ads disabled)."));
    log.Clear();
    c->ShowEvent(AdsEvent::SceneAndPopup);
    EXPECT_TRUE(log.Contains("ADS: Disabled."));
    // The call has to stop at the disabled check, before it looks at the interstitial at all.
    EXPECT_FALSE(log.Contains("ADS: Interstitial"));
}

TEST_F(AdsControllerTest, BannerHeightArrivesOnTheMainThread) {
    auto* c = Make();
    ASSERT_EQ(sdk->banners.size(), 1u);
    auto banner = sdk->banners[0];
    EXPECT_EQ(banner->adUnitId, "banner-unit");
    EXPECT_EQ(banner->size, AdSize::SmartBanner);
    EXPECT_EQ(banner->position, AdPosition::Bottom);
    EXPECT_EQ(banner->loads.size(), 1u) << "loaded once without the manual schedule";

    // The thread id is kept with each height, so the test sees where the handler ran as well as
    // what it was told.
    std::vector<std::pair<float, std::thread::id>> heard;
    auto conn =
        c->OnSetAdBannerHeight.Connect([&](float h) { heard.emplace_back(h, std::this_thread::get_id()); });
    OnAnotherThread([&] { banner->listener.onAdLoaded(150.0f); });
    // The notification has returned on its own thread, but until a frame runs neither the handler
    // nor the stored height may change.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(c->AdBannerHeight(), 0.0f);
    Frame();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, 150.0f);
    EXPECT_EQ(heard[0].second, std::this_thread::get_id());
    EXPECT_EQ(c->AdBannerHeight(), 150.0f);
    EXPECT_TRUE(log.Contains("ADS: Banner LoadAd SUCCESS."));

    // A failed load is announced as height 0, so a listener that made room for the 150 pixels
    // hears that the banner is gone.
    OnAnotherThread([&] { banner->listener.onAdFailedToLoad("No fill"); });
    Frame();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, 0.0f);
    EXPECT_EQ(c->AdBannerHeight(), 0.0f);
    EXPECT_TRUE(log.Contains("ADS: Banner LoadAd FAILED."));
}

// Rows of (advance, banner loads so far) with the manual schedule of one load a minute.
TEST_F(AdsControllerTest, ManualBannerScheduleReloadsEveryMinute) {
    // The steps add up to 30, 59.5, 60.5, 120.5, 179.5 and 181.5 s. A new load is expected in the
    // steps that cross 60, 120 and 180 s and in no other; the first load comes from set-up.
    Make([](AdsController& a) { a.isManualBannerSchedule = true; });
    struct Row {
        float advance;
        size_t loads;
    };
    EXPECT_EQ(sdk->LastBanner().loads.size(), 1u);
    for (Row row : {Row{30, 1}, Row{29.5f, 1}, Row{1, 2}, Row{60, 3}, Row{59, 3}, Row{2, 4}}) {
        Frame(row.advance);
        EXPECT_EQ(sdk->LastBanner().loads.size(), row.loads) << "at t=" << engine->GetClock().UnscaledTime();
    }
}

// ---------------------------------------------------------------------------------------------
// Rewarded video

namespace {

// Collects what a video callback is told and on which thread. The callback points back to this
// object, so it must stay where it is for as long as the controller may call it.
struct Results {
    std::vector<VideoResult> results;
    std::vector<std::thread::id> threads;
    AdsController::VideoCallback Callback() {
        return [this](VideoResult r) {
            results.push_back(r);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

}  // namespace

TEST_F(AdsControllerTest, RewardedVideoResultsArePaidOnceOnTheMainThread) {
    using L = RewardedVideoListener;
    // A row's notifications are all raised in one burst before any frame runs, so their order
    // alone decides the outcome.
    struct Row {
        const char* name;
        std::vector<std::function<void(const L&)>> notifications;  // raised on another thread
        std::vector<VideoResult> expected;
    };
    auto started = [](const L& l) { l.onAdStarted(); };
    auto rewarded = [](const L& l) { l.onAdRewarded(Reward{"coins", 1}); };
    auto closed = [](const L& l) { l.onAdClosed(); };
    auto failedToShow = [](const L& l) { l.onAdFailedToShow("broken"); };
    const Row rows[] = {
        {"watched to the end", {started, rewarded, closed}, {VideoResult::Finished}},
        {"skipped", {started, closed}, {VideoResult::Skipped}},
        {"failed to show", {failedToShow}, {VideoResult::Failed}},
        {"answers twice",
         {started, rewarded, rewarded, closed, closed, failedToShow},
         {VideoResult::Finished}},
        // Some SDKs report the reward just after the close: it is still paid, once.
        {"closed, then a late reward", {started, closed, rewarded}, {VideoResult::Finished}},
        {"closed twice, then a late reward", {started, closed, closed, rewarded}, {VideoResult::Finished}},
    };
    for (const Row& row : rows) {
        Fresh();
        auto* c = Make([](AdsController& a) { a.needRewardId = true; });
        ASSERT_NE(c, nullptr);
        auto& s = sdk;
        ASSERT_EQ(s->rewarded.loads.size(), 1u) << row.name;
        EXPECT_EQ(s->rewarded.unitIds[0], "reward-unit");

        s->rewarded.loaded = true;
        Results r;
        // A true answer means the video was shown and the callback will hear the result later, not
        // that a reward was earned.
        ASSERT_TRUE(c->RewardAdsOperator(r.Callback())) << row.name;
        EXPECT_EQ(s->rewarded.shows, 1);
        const L& listener = s->rewarded.listener;
        OnAnotherThread([&] {
            for (auto& n : row.notifications) n(listener);
        });
        EXPECT_TRUE(r.results.empty()) << row.name << ": results wait for the main thread";
        Frame();
        Frame();
        // A close without a reward waits a moment for a late reward before it counts as skipped.
        Frame(float(AdsController::AdsReward::kLateRewardSeconds) + 0.1f);
        Frame();
        EXPECT_EQ(r.results, row.expected) << row.name;
        for (auto id : r.threads) EXPECT_EQ(id, std::this_thread::get_id()) << row.name;
        // One load comes from set-up and one from the end of the show. Repeated notifications, as
        // in the row that answers twice, must not add a third.
        EXPECT_EQ(s->rewarded.loads.size(), 2u) << row.name << ": the next video is loaded once";

        // Whatever arrives later belongs to no show.
        OnAnotherThread([&] { listener.onAdRewarded(Reward{"coins", 1}), listener.onAdClosed(); });
        Frame();
        EXPECT_EQ(r.results, row.expected) << row.name;
    }
}

TEST_F(AdsControllerTest, AVideoThatNeverAnswersFailsAfterTheTimeoutAndFreesTheNextShow) {
    auto* c = Make([](AdsController& a) { a.needRewardId = true; });
    sdk->rewarded.loaded = true;
    Results first;
    ASSERT_TRUE(c->RewardAdsOperator(first.Callback()));
    // Stops 1 s before the time limit, where there must be no result yet; the next step of 2 s
    // ends 1 s past it.
    Frame(float(AdsController::AdsReward::kNoAnswerSeconds) - 1.0f);
    EXPECT_TRUE(first.results.empty());
    Frame(2.0f);
    Frame();
    EXPECT_EQ(first.results, std::vector<VideoResult>{VideoResult::Failed});
    EXPECT_TRUE(log.Contains("gave no answer"));

    // The next video plays and is answered normally; the stale show stays answered.
    sdk->rewarded.loaded = true;
    Results second;
    ASSERT_TRUE(c->RewardAdsOperator(second.Callback()));
    // A reward with no close after it is enough to finish the show, and it must go to the second
    // callback and not to the one that timed out.
    OnAnotherThread([&] { sdk->rewarded.listener.onAdRewarded(Reward{}); });
    Frame();
    EXPECT_EQ(second.results, std::vector<VideoResult>{VideoResult::Finished});
    EXPECT_EQ(first.results, std::vector<VideoResult>{VideoResult::Failed});
}

TEST_F(AdsControllerTest, NoVideoLoadedAnswersFalseAndKeepsNoCallback) {
    auto* c = Make([](AdsController& a) { a.needRewardId = true; });
    Results r;
    // Nothing is loaded, so the call is refused before the SDK is asked to show anything.
    EXPECT_FALSE(c->RewardAdsOperator(r.Callback()));
    EXPECT_EQ(sdk->rewarded.shows, 0);
    // A stray notification now must not reach the refused callback.
    OnAnotherThread(
        [&] { sdk->rewarded.listener.onAdRewarded(Reward{}), sdk->rewarded.listener.onAdClosed(); });
    Frame();
    EXPECT_TRUE(r.results.empty());

    // Neither does an SDK that throws.
    sdk->rewarded.loaded = true;
    sdk->rewarded.throwOnShow = true;
    // An exception from the SDK's Show is turned into a plain false and a log line, and the
    // callback is let go just as when nothing was loaded.
    EXPECT_FALSE(c->RewardAdsOperator(r.Callback()));
    OnAnotherThread([&] { sdk->rewarded.listener.onAdClosed(); });
    Frame();
    EXPECT_TRUE(r.results.empty());
    EXPECT_TRUE(log.Contains("ADS: Rewarded video could not be shown: the SDK refused"));
}

TEST_F(AdsControllerTest, ASecondShowWhileOneRunsIsRefused) {
    auto* c = Make([](AdsController& a) { a.needRewardId = true; });
    sdk->rewarded.loaded = true;
    Results first, second;
    ASSERT_TRUE(c->RewardAdsOperator(first.Callback()));
    // The first show cleared the flag. Setting it again leaves the running show as the only reason
    // to refuse the second one.
    sdk->rewarded.loaded = true;
    EXPECT_FALSE(c->RewardAdsOperator(second.Callback()));
    OnAnotherThread(
        [&] { sdk->rewarded.listener.onAdRewarded(Reward{}), sdk->rewarded.listener.onAdClosed(); });
    Frame();
    EXPECT_EQ(first.results, std::vector<VideoResult>{VideoResult::Finished});
    EXPECT_TRUE(second.results.empty());
}

// Runs once with the reward switch off and once with it on but no id given; both have to end the
// same way.
TEST_F(AdsControllerTest, WithoutARewardIdTheOperatorAlwaysAnswersFalse) {
    for (bool needRewardId : {false, true}) {
        Fresh();
        auto* c = Make([&](AdsController& a) {
            a.needRewardId = needRewardId;
            a.rewardIdAndroid = a.rewardIdIos = "";  // on, but with no reward id: still off
        });
        ASSERT_NE(c, nullptr);
        auto& s = sdk;
        // A video stands ready, so the false answer can't come from a missing one. The SDK's video
        // object must not even have been asked for.
        s->rewarded.loaded = true;
        EXPECT_FALSE(c->RewardAdsOperator([](VideoResult) {}));
        EXPECT_EQ(s->rewardedTaken, 0);
        EXPECT_TRUE(s->rewarded.loads.empty());
    }
}

TEST_F(AdsControllerTest, RetryDelaysDoubleFromFiveSecondsToTwoMinutes) {
    // The wait is 5 s doubled for each further failure: the fifth gives 80, and the sixth would
    // give 160 but is held at 120. Failures count from 1.
    const double expected[] = {5, 10, 20, 40, 80, 120, 120, 120};
    for (int failures = 1; failures <= 8; ++failures)
        EXPECT_EQ(AdsController::AdsReward::RetryDelay(failures), expected[failures - 1]) << failures;
}

// Rows of (advance, video loads so far); each new load fails at once until the last one loads.
TEST_F(AdsControllerTest, AFailedVideoLoadIsRetriedWithBackOff) {
    Make([](AdsController& a) { a.needRewardId = true; });
    auto& video = sdk->rewarded;
    // Raises the failure from another thread, so it takes effect only when the next frame runs.
    auto fail = [&] { OnAnotherThread([&] { video.listener.onAdFailedToLoad("No fill"); }); };
    ASSERT_EQ(video.loads.size(), 1u);
    fail();
    Frame();
    EXPECT_TRUE(log.Contains("REWARDED VIDEO LOADING FAIL: No fill"));
    struct Row {
        float advance;
        size_t loads;
        bool failNewLoad;
    };
    // Each wait is tested from both sides. After the first failure the steps reach 0.5, 4.5 and
    // 5.1 s, and the load comes with the last; then 9.5 and 10.1 s, then 19 and 20.1 s.
    const Row rows[] = {
        {0.5f, 1, false},  {4.0f, 1, false}, {0.6f, 2, true},  // 5 s after the first failure
        {9.5f, 2, false},  {0.6f, 3, true},                    // then 10 s
        {19.0f, 3, false}, {1.1f, 4, false},                   // then 20 s; this load succeeds
    };
    for (const Row& row : rows) {
        Frame(row.advance);
        EXPECT_EQ(video.loads.size(), row.loads) << "at t=" << engine->GetClock().UnscaledTime();
        if (row.failNewLoad) {
            fail();
            // Delivers the failure without moving the clock, so the next wait is measured from
            // exactly this point.
            Frame(0.0f);
        }
    }
    // Three loads have failed, the first one and the two that the rows mark. The fourth is still
    // unanswered.
    EXPECT_EQ(AdsController::Instance()->adsReward.failedLoads, 3);
    OnAnotherThread([&] { video.listener.onAdLoaded(); });
    Frame();
    EXPECT_EQ(AdsController::Instance()->adsReward.failedLoads, 0) << "a load resets the back-off";
    fail();
    Frame();
    Frame(5.1f);
    EXPECT_EQ(video.loads.size(), 5u) << "after a success the wait starts again at 5 s";
}

// ---------------------------------------------------------------------------------------------
// Lifetime and settings

TEST_F(AdsControllerTest, NotificationsForADeadControllerAreDropped) {
    // The controller is destroyed while a video is showing and a callback is waiting, the moment
    // when most notifications can still come in.
    auto* c = Make([](AdsController& a) { a.needRewardId = true; });
    sdk->rewarded.loaded = true;
    Results r;
    ASSERT_TRUE(c->RewardAdsOperator(r.Callback()));
    auto rewardedListener = sdk->rewarded.listener;  // as an SDK thread might still hold it
    auto inter = sdk->interstitials[0];
    auto banner = sdk->banners[0];
    engine->Destroy(c->GetNode());
    Frame();
    EXPECT_EQ(AdsController::Instance(), nullptr);
    // The rewarded video belongs to the SDK and outlives the controller, so the controller has to
    // take its listener off. Its interstitial and banner are simply destroyed.
    EXPECT_FALSE(bool(sdk->rewarded.listener.onAdRewarded)) << "the rewarded video was unhooked";
    EXPECT_TRUE(inter->dropped && banner->dropped);
    OnAnotherThread([&] {
        rewardedListener.onAdRewarded(Reward{});
        rewardedListener.onAdClosed();
        inter->listener.onAdClosed();
        banner->listener.onAdLoaded(50.0f);
    });
    // Runs whatever those notifications posted. With the controller gone, no callback may be paid
    // and no new interstitial requested.
    Frame();
    EXPECT_TRUE(r.results.empty());
    EXPECT_EQ(sdk->interstitials.size(), 1u);
}

TEST_F(AdsControllerTest, OneControllerLivesForTheWholeRun) {
    // Two empty scenes, just enough to make a real scene change.
    for (int i = 0; i < 2; ++i)
        engine->Scenes().Register(i, eng::SceneDef{"scene" + std::to_string(i), [](eng::Scene&) {}, {}});
    engine->Scenes().LoadScene(0);
    auto* first = Make();
    eng::Ref<AdsController> firstRef(first);
    EXPECT_EQ(AdsController::Instance(), first);

    engine->Scenes().LoadScene(1);
    Frame();
    EXPECT_TRUE(firstRef) << "kept across scene loads";
    auto* copy = engine->CreateNode("Ads")->AddComponent<AdsController>();
    eng::Ref<AdsController> copyRef(copy);
    // The copy gets the same SDK, so any request it made would show up in the counts below.
    copy->sdk = sdk;
    // Two frames give the copy time to destroy itself, and would also give it time to begin
    // requesting ads if it did not.
    Frame();
    Frame();
    EXPECT_FALSE(copyRef) << "a later copy destroys itself";
    EXPECT_EQ(AdsController::Instance(), first);
    EXPECT_EQ(sdk->interstitials.size(), 1u) << "the copy requested nothing";
}

// Builds the controller by hand, because Make clears the settings path that this test is about.
// The two platform blocks hold different ids, so a mix-up between them would show.
TEST_F(AdsControllerTest, IdsAndTestDevicesComeFromTheSettingsFile) {
    testutil::TempDir dir;
    std::filesystem::create_directories(dir / "Settings");
    testutil::WriteAll(dir / "Settings/ads.json", R"({
        "android": {"appId": "app-a", "bannerId": "banner-a", "interId": "inter-a", "rewardId": "reward-a"},
        "ios": {"appId": "app-i", "bannerId": "banner-i", "interId": "inter-i", "rewardId": "reward-i"},
        "testDevices": ["SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"]})");
    // The resource root is shared by the whole program. It is put back after the frames in which
    // the settings are read, or later tests would look in this test's temporary folder.
    std::string oldRoot = eng::Resources::Root();
    eng::Resources::SetRoot(dir.Path());
    auto* c = engine->CreateNode("Ads")->AddComponent<AdsController>();
    c->sdk = sdk;
    c->needAppId = true;
    c->needRewardId = true;
    for (int i = 0; i < 3; ++i) Frame();
    eng::Resources::SetRoot(oldRoot);

    EXPECT_EQ(sdk->initialized, std::vector<std::string>{"app-a"});
    EXPECT_EQ(sdk->LastInterstitial().adUnitId, "inter-a");
    EXPECT_EQ(sdk->LastBanner().adUnitId, "banner-a");
    ASSERT_EQ(sdk->rewarded.unitIds.size(), 1u);
    EXPECT_EQ(sdk->rewarded.unitIds[0], "reward-a");
    std::vector<std::string> devices;
    // Whether test devices are passed on is fixed when the program is built. Where they are not
    // allowed the expected list stays empty, and all three kinds of ad must agree with it.
    if (AdsSettings::kTestDevicesAllowed) devices = {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"};
    EXPECT_EQ(sdk->LastInterstitial().loads.at(0).testDevices, devices);
    EXPECT_EQ(sdk->LastBanner().loads.at(0).testDevices, devices);
    EXPECT_EQ(sdk->rewarded.loads.at(0).testDevices, devices);
}

TEST_F(AdsControllerTest, ABrokenSettingsFileIsLoggedAndTheSceneIdsStay) {
    testutil::TempDir dir;
    std::filesystem::create_directories(dir / "Settings");
    // Valid JSON, but the id is a number where a string is needed. The log line has to name the
    // exact key, and the id set on the controller must stay in use.
    testutil::WriteAll(dir / "Settings/ads.json", R"({"android": {"interId": 7}})");
    std::string oldRoot = eng::Resources::Root();
    eng::Resources::SetRoot(dir.Path());
    auto* c = engine->CreateNode("Ads")->AddComponent<AdsController>();
    c->sdk = sdk;
    c->interIdAndroid = c->interIdIos = "scene-inter";
    for (int i = 0; i < 3; ++i) Frame();
    eng::Resources::SetRoot(oldRoot);
    EXPECT_TRUE(log.Contains("ADS: settings \"Settings/ads\": \"android.interId\" must be a string."));
    EXPECT_EQ(sdk->LastInterstitial().adUnitId, "scene-inter");
}
