/*
 * Drives the real house-ad overlay inside an engine: interstitial, rewarded countdown and banner
 * strip. CreateSdk puts the overlay into the engine and returns the SDK that uses it, so each test
 * calls it first and then looks the overlay up. Buttons are pressed directly and time passes
 * through engine frames, whose length is the countdown's clock. The last test joins controller,
 * SDK thread and overlay, and alternates waits with frames to carry answers across.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsController.h"
#include "game/ads/desktop/HouseAdOverlay.h"

using AdsEvent = AdsController::AdsEvent;
using VideoResult = AdsController::VideoResult;

namespace {

class HouseAdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::MainThreadQueue::Get().Clear();
        // Raises the clock's cap on a single step to the longest frame used here, 10 s, so that
        // large frames count in full.
        engine.GetClock().maximumDeltaTime = 10.0f;
        // With this size the point (270, 480) used in the raycasts is the centre of the screen.
        engine.GetSystem<eng::Renderer>().SetDrawableSize(540, 960);
    }
    // Finds the overlay by type, so it has to be called after CreateSdk.
    HouseAdOverlay* Overlay() { return engine.FindObjectOfType<HouseAdOverlay>(); }
    eng::Engine engine;
};

}  // namespace

TEST_F(HouseAdOverlayTest, InterstitialCoversTheGameUntilItsCloseButton) {
    auto sdk = HouseAdOverlay::CreateSdk(engine, HouseAdsSettings{});
    HouseAdOverlay* o = Overlay();
    ASSERT_NE(o, nullptr);
    engine.Frame(0.016f);
    EXPECT_FALSE(o->InterstitialShowing());
    EXPECT_EQ(eng::EventSystem::Current()->RaycastTop({270, 480}), nullptr)
        << "nothing is caught while hidden";

    int closed = 0;
    ASSERT_TRUE(o->ShowInterstitial([&] { ++closed; }));
    EXPECT_FALSE(o->ShowInterstitial([] {})) << "one ad at a time";
    EXPECT_FALSE(o->ShowRewarded(5, {}));
    engine.Frame(0.016f);
    EXPECT_NE(eng::EventSystem::Current()->RaycastTop({270, 480}), nullptr)
        << "the game under it cannot be touched";

    o->CloseButton()->Press();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(o->InterstitialShowing());
    // A second press after the ad has gone must not run the closed callback again; the count stays
    // at 1.
    o->CloseButton()->Press();
    EXPECT_EQ(closed, 1);
}

// Rows of (advance, seconds left, rewarded so far) for a countdown of 3 s.
TEST_F(HouseAdOverlayTest, RewardedCountdownEarnsTheRewardAtItsEnd) {
    auto sdk = HouseAdOverlay::CreateSdk(engine, HouseAdsSettings{});
    HouseAdOverlay* o = Overlay();
    int rewarded = 0, closed = 0;
    // The handlers are given in order: the reward callback first, then the close callback.
    ASSERT_TRUE(o->ShowRewarded(3, {[&] { ++rewarded; }, [&] { ++closed; }}));
    engine.GetClock().SetTimeScale(0);  // a paused game does not stop the countdown
    struct Row {
        float advance, left;
        int rewarded;
    };
    // From 3 s the frames leave 2, then 0.5, then 0, where the reward is given. The extra 2 s
    // frame must neither take the remainder below 0 nor give the reward again.
    for (Row row : {Row{1, 2, 0}, Row{1.5f, 0.5f, 0}, Row{0.5f, 0, 1}, Row{2, 0, 1}}) {
        engine.Frame(row.advance);
        EXPECT_NEAR(o->RewardedRemaining(), row.left, 1e-4);
        EXPECT_EQ(rewarded, row.rewarded);
    }
    // At the end of the countdown the skip button gives way to the close button, and the video
    // stays open until that is pressed.
    EXPECT_FALSE(o->SkipButton()->node().ActiveSelf());
    EXPECT_TRUE(o->RewardedCloseButton()->node().ActiveSelf());
    EXPECT_EQ(closed, 0);
    o->RewardedCloseButton()->Press();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(o->RewardedShowing());
}

TEST_F(HouseAdOverlayTest, SkippingEndsTheVideoWithoutAReward) {
    auto sdk = HouseAdOverlay::CreateSdk(engine, HouseAdsSettings{});
    HouseAdOverlay* o = Overlay();
    int rewarded = 0, closed = 0;
    ASSERT_TRUE(o->ShowRewarded(5, {[&] { ++rewarded; }, [&] { ++closed; }}));
    engine.Frame(1);
    o->SkipButton()->Press();
    // 4 s were left when the video was skipped, so a countdown still running would reach its end
    // in this frame and wrongly give the reward.
    engine.Frame(10);
    EXPECT_EQ(rewarded, 0);
    EXPECT_EQ(closed, 1);
}

TEST_F(HouseAdOverlayTest, BannerStripHasTheBannersHeightInPixels) {
    auto sdk = HouseAdOverlay::CreateSdk(engine, HouseAdsSettings{});
    HouseAdOverlay* o = Overlay();
    o->SetBanner(true, 90);
    // A frame runs before the corners are measured, so that the strip has been laid out.
    engine.Frame(0.016f);
    ASSERT_TRUE(o->BannerShowing());
    auto* canvas = o->node().GetComponentInChildren<eng::Canvas>();
    eng::Node* strip = o->node().Find("HouseAdsCanvas/Banner");
    ASSERT_TRUE(canvas && strip);
    // Corner 0 is the bottom left, 1 the top left and 3 the bottom right, so 0 to 1 gives the
    // height and 0 to 3 the width.
    auto corners = strip->GetComponent<eng::RectTransform>()->GetWorldCorners();
    EXPECT_NEAR(corners[1].y - corners[0].y, 90.0f, 0.5f) << "world space under a canvas is pixels";
    EXPECT_NEAR(corners[0].y, 0.0f, 0.5f) << "at the bottom";
    EXPECT_NEAR(corners[3].x - corners[0].x, 540.0f, 0.5f) << "across the whole width";
    o->SetBanner(false, 0);
    EXPECT_FALSE(o->BannerShowing());
}

// The whole desktop chain: controller, house-ad SDK on its thread, main-thread queue, overlay.
TEST_F(HouseAdOverlayTest, ASceneSwitchInterstitialShowsAndReloadsAfterItsClose) {
    HouseAdsSettings s;
    // Latency and chance are removed for all three units, while the banner height keeps its
    // default, which the controller must report below.
    for (auto* u : {&s.interstitial, &s.banner, &s.rewarded}) *u = {0, 0, 1.0, 0.0};
    auto sdk = HouseAdOverlay::CreateSdk(engine, s);
    HouseAdOverlay* o = Overlay();
    auto* c = engine.CreateNode("Ads")->AddComponent<AdsController>();
    c->settingsPath.clear();
    c->sdk = sdk;
    c->rules = {{AdsEvent::SceneAndPopup, 0, 1, 0.0f}};
    auto settle = [&] {
        // Each turn lets the SDK thread finish and then gives the main thread a frame to take the
        // answers. Several turns are needed because one answer can lead to a new request.
        for (int i = 0; i < 4; ++i) {
            sdk->WaitIdle();
            engine.Frame(0.016f);
        }
    };
    settle();
    EXPECT_TRUE(o->BannerShowing());
    EXPECT_EQ(c->AdBannerHeight(), s.bannerHeightPixels);
    c->ShowEvent(AdsEvent::SceneAndPopup);
    EXPECT_TRUE(o->InterstitialShowing());
    o->CloseButton()->Press();
    // The reload is asynchronous, so the next ad can be expected only after settling again.
    settle();
    ASSERT_TRUE(c->CurrentInterstitial()->IsLoaded());
    c->ShowEvent(AdsEvent::SceneAndPopup);
    EXPECT_TRUE(o->InterstitialShowing());
}
