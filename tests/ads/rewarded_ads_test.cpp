// The rewarded-video offers on a hand-advanced clock: a video watched to the end pays once, a
// skipped or failed one shows its toast, a second request while one runs is ignored, and a
// screen without an ad controller fails at once instead of waiting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/store/Store.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsController.h"
#include "game/ads/offers/RewardedAds.h"
#include "game/content/BalanceData.h"
#include "game/localization/LoomLocalizationManager.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/screens/CustomToast.h"
#include "tests/ads/FakeAdsSdk.h"

using fakeads::FakeAdsSdk;
using fakeads::OnAnotherThread;

namespace {

// Each test runs frames by hand against a fake ad SDK, an in-memory store and a scene built in
// code. SDK callbacks are fired from another thread, so their effects are checked only after
// frames have run.
class RewardedAdsTest : public ::testing::Test {
protected:
    RewardedAdsTest() {
        // The real texts, so the windows show their messages with the values filled in.
        eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
        // A known payout, so that one payment reads as 25 coins and two as 50.
        auto balance = std::make_unique<BalanceData>();
        balance->coinsForRewardedVideo = 25;
        BalanceData::Install(std::move(balance));
        // Input state and the main-thread queue are shared by the whole process; work left by an
        // earlier test would otherwise run in this one's first frame.
        eng::Input::Get().Reset();
        eng::MainThreadQueue::Get().Clear();
        engine = std::make_unique<eng::Engine>();
        auto& r = engine->GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(1080, 1920);
        canvas = engine->CreateNode("Canvas");
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::CanvasScaler>();

        eng::Node* toastNode = Rect(canvas, "Toast");
        toast = toastNode->AddComponent<CustomToast>();
        toast->canvasGroup = toastNode->AddComponent<eng::CanvasGroup>();
        toast->text = Rect(toastNode, "Text")->AddComponent<eng::Text>();

        ads = engine->CreateNode("Offers")->AddComponent<RewardedAds>();
        // These are localization keys, not texts; tests compare the toast with the text looked up
        // under the same key.
        ads->msgSkipped = "video_skipped";
        ads->msgError = "video_error";
        // Only these two cases have a window. AdsCase::UnlockVideo is left without settings, which
        // the last test depends on.
        ads->caseSettings = {{AdsCase::NotEnoughCoins, Question("Not Enough", {"{coins}"})},
                             {AdsCase::MoreCoins, Question("More Coins", {"{coins}"})}};
        money = engine->CreateNode("Money")->AddComponent<MoneyManager>();
        engine->CreateNode("Quests")->AddComponent<QuestManager>();
    }
    ~RewardedAdsTest() override {
        // The body runs before the members are destroyed, so the engine and its components still
        // exist while the global balance is reset.
        BalanceData::Reset();
        eng::Resources::SetRoot("");
    }

    eng::Node* Rect(eng::Node* parent, const char* name) {
        eng::Node* n = parent->CreateChild(name);
        n->AddComponent<eng::RectTransform>()->SetSizeDelta({300, 120});
        return n;
    }
    // Builds a question under the canvas and hands it back hidden, so a window found active later
    // was opened by the code under test. Each window here has a single code to replace, so callers
    // pass a single value, such as {"40"}.
    PopupYesNo* Question(const char* name, std::vector<std::string> codes) {
        eng::Node* n = Rect(canvas, name);
        auto* anim = n->AddComponent<PopupWow>();
        auto* view = n->AddComponent<PopupYesNo>();
        view->animation = anim;
        view->msgText = Rect(n, "Message")->AddComponent<eng::Text>();
        view->localeKeyMsg = "video_not_enough_message";
        view->replaceCodes = std::move(codes);
        view->btnYes = Rect(n, "Yes")->AddComponent<eng::Button>();
        view->btnNo = Rect(n, "No")->AddComponent<eng::Button>();
        n->SetActive(false);
        return view;
    }
    // Adds the ad controller for tests that need one; a test that skips this call has none. The
    // SDK and ids are set before the first frame, and up to five frames are allowed for setup.
    // Both platforms get the same ids, so the result does not depend on the one built for.
    AdsController* Controller() {
        auto* c = engine->CreateNode("Ads")->AddComponent<AdsController>();
        c->settingsPath.clear();
        c->sdk = sdk;
        c->needRewardId = true;
        c->rewardIdAndroid = c->rewardIdIos = "reward-unit";
        c->interIdAndroid = c->interIdIos = "inter-unit";
        c->bannerIdAndroid = c->bannerIdIos = "banner-unit";
        for (int i = 0; i < 5 && !c->IsSetUp(); ++i) engine->Frame(0.01f);
        EXPECT_TRUE(c->IsSetUp());
        return c;
    }
    // The small tolerance keeps a rounded sum that lands just under the target from adding an
    // extra frame: 0.1 s at 0.05 s runs frames at t = 0 and 0.05, then stops.
    void Advance(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds - 1e-5f; t += dt) engine->Frame(dt);
    }
    // Gives null for a case without settings, so callers that use the result directly may ask only
    // for the two set up in the constructor.
    PopupYesNo* Window(AdsCase c) const {
        for (const AdsCaseSetup& s : ads->caseSettings)
            if (s.id == c) return s.popup.Get();
        return nullptr;
    }
    std::string Text(const char* key) {
        return LoomTools::LoomLocalizationManager::Instance()->GetLocalText(key);
    }
    std::string ToastText() const { return toast->text.Get()->GetText(); }

    // Members are destroyed in reverse order, so the engine goes while the store is still current
    // and alive. All of them are ready before the constructor body creates components.
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    std::shared_ptr<FakeAdsSdk> sdk = std::make_shared<FakeAdsSdk>();
    std::unique_ptr<eng::Engine> engine;
    eng::Node* canvas = nullptr;
    CustomToast* toast = nullptr;
    RewardedAds* ads = nullptr;
    MoneyManager* money = nullptr;
    eng::LogCapture log;
};

}  // namespace

TEST_F(RewardedAdsTest, TheCoinOfferNamesTheRewardAndAWatchedVideoPaysOnce) {
    Controller();
    sdk->rewarded.loaded = true;
    money->OfferRewardedAds();
    // Gives the window time to open before it is checked and its button pressed.
    Advance(0.6f);
    PopupYesNo* window = Window(AdsCase::MoreCoins);
    ASSERT_TRUE(window->IsActive());
    EXPECT_NE(window->msgText.Get()->GetText().find("25"), std::string::npos) << "the coins a video pays";

    window->btnYes.Get()->Press();
    EXPECT_EQ(sdk->rewarded.shows, 1);
    EXPECT_TRUE(ads->videoIsRequested);
    // A reference to the SDK's own listener, used again for the late close below.
    const RewardedVideoListener& l = sdk->rewarded.listener;
    // The reward, the close, and a repeated reward and close: paid once.
    OnAnotherThread(
        [&] { l.onAdStarted(), l.onAdRewarded(Reward{}), l.onAdClosed(), l.onAdRewarded(Reward{}); });
    // Two frames are enough for a reward to be paid, so the close that follows arrives after the
    // result was handled.
    Advance(0.1f);
    OnAnotherThread([&] { l.onAdClosed(); });
    Advance(2);
    EXPECT_EQ(money->Currency(), 25);
    // With -1 as the default, a balance that was never saved cannot be mistaken for a saved zero.
    EXPECT_EQ(store->GetInt("Scores", -1), 25);
    EXPECT_FALSE(ads->videoIsRequested);
    EXPECT_FALSE(window->node().ActiveSelf()) << "the question closes with the result";
    EXPECT_TRUE(log.Contains("QUESTS: progress VideoAds"));
}

TEST_F(RewardedAdsTest, SkippedAndFailedVideosPayNothingAndSayWhy) {
    struct Row {
        const char* name;
        bool loaded;  // a video is ready to play
        bool close;   // the player closes it before its end
        const char* toastKey;
    };
    const Row rows[] = {
        {"skipped", true, true, "video_skipped"},
        {"no video loaded", false, false, "video_error"},
    };
    Controller();
    for (const Row& row : rows) {
        // The show count runs on across the rows, so each row compares with its own starting
        // value.
        int shows = sdk->rewarded.shows;
        sdk->rewarded.loaded = row.loaded;
        int paid = 0;
        ads->ShowPopup(AdsCase::NotEnoughCoins, [&] { ++paid; }, {"40"});
        Advance(0.6f);
        PopupYesNo* window = Window(AdsCase::NotEnoughCoins);
        ASSERT_TRUE(window->IsActive()) << row.name;
        window->btnYes.Get()->Press();
        if (row.close) {
            EXPECT_EQ(sdk->rewarded.shows, shows + 1) << row.name;
            OnAnotherThread([&] { sdk->rewarded.listener.onAdClosed(); });
            // The request is still open 0.1 s after the close and must be over after 1.5 s more,
            // so the wait for a late reward has to end between those points.
            Advance(0.1f);
            EXPECT_TRUE(ads->videoIsRequested) << row.name << ": a late reward may still come";
            Advance(1.5f);
        } else {
            // No video: the question goes and the toast shows in the same frame.
            EXPECT_FALSE(ads->videoIsRequested) << row.name;
        }
        EXPECT_EQ(ToastText(), Text(row.toastKey)) << row.name;
        EXPECT_EQ(paid, 0) << row.name;
        EXPECT_FALSE(ads->videoIsRequested) << row.name;
        // Both rows use the same window, so it has to be gone before the next row opens it.
        Advance(1.5f);
        EXPECT_FALSE(window->node().ActiveSelf()) << row.name;
    }
    EXPECT_EQ(money->Currency(), 0);
}

TEST_F(RewardedAdsTest, ASecondRequestWhileAVideoRunsIsIgnored) {
    Controller();
    sdk->rewarded.loaded = true;
    int firstAny = 0, firstPaid = 0, secondAny = 0, secondPaid = 0;
    // The first callback runs whatever the outcome, the second only when the video pays.
    ads->ShowRewardedVideo([&] { ++firstAny; }, [&] { ++firstPaid; });
    // A video is ready for the second request too, so the show count stays at 1 because of the
    // running request and not for lack of a video.
    sdk->rewarded.loaded = true;
    ads->ShowRewardedVideo([&] { ++secondAny; }, [&] { ++secondPaid; });
    EXPECT_EQ(sdk->rewarded.shows, 1);
    // No close is sent: the reward alone settles the request and frees the next one.
    OnAnotherThread([&] { sdk->rewarded.listener.onAdRewarded(Reward{}); });
    Advance(0.1f);
    EXPECT_EQ(firstAny, 1);
    EXPECT_EQ(firstPaid, 1);
    // Neither counter can go down, so a sum of zero means that both are zero.
    EXPECT_EQ(secondAny + secondPaid, 0) << "the ignored request never hears back";
    // Free again afterwards.
    ads->ShowRewardedVideo({}, [&] { ++secondPaid; });
    EXPECT_EQ(sdk->rewarded.shows, 2);
}

TEST_F(RewardedAdsTest, WithoutAnAdControllerTheVideoFailsAtOnceAndTheOfferStaysUsable) {
    int any = 0, paid = 0;
    ads->ShowRewardedVideo([&] { ++any; }, [&] { ++paid; });
    // No frame has run since the request, so the callback and the toast must come from within the
    // call itself.
    EXPECT_EQ(any, 1);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(ads->videoIsRequested);
    EXPECT_EQ(ToastText(), Text("video_error"));
    EXPECT_TRUE(log.Contains("ADS: no ad controller"));
    // Goes through again with no paid callback given; a request left marked as running would have
    // kept the count at 1.
    ads->ShowRewardedVideo([&] { ++any; }, {});
    EXPECT_EQ(any, 2);
}

TEST_F(RewardedAdsTest, ACaseWithoutSettingsIsLoggedAndShowsNothing) {
    ads->ShowPopup(AdsCase::UnlockVideo, {}, {});
    EXPECT_TRUE(log.Contains("ADS: Settings for case \"UnlockVideo\" NOT FOUND!"));
    // The same 0.6 s in which the other tests see a window open, so a window still hidden was not
    // merely slow.
    Advance(0.6f);
    EXPECT_FALSE(Window(AdsCase::NotEnoughCoins)->node().ActiveSelf());
}
