// The first launch replayed through the real program from a fresh save folder: the consent
// screen loads the shipped policy, the tick box and OK accept it, and the game goes on through
// the loading and start screens to the play screen. The second launch on the same save passes
// the consent screen without showing its window. A longer first launch goes the whole way: a
// cocktail picked, a drink paid, back to the start screen and quit, with everything kept for the
// next launch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/store/Store.h"
#include "game/ads/AdsController.h"
#include "game/analytics/AnalyticsClient.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/bar/SelectScreenCocktails.h"
#include "game/content/BalanceData.h"
#include "game/drink/DrinkController.h"
#include "game/drink/LiquidManager.h"
#include "game/policy/PolicyView.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/Scenes.h"
#include "tests/scenes/GameRun.h"

namespace {

struct Seen {
    std::vector<int> scenes;                 // the active scene each time it changed
    PolicyPopup::PolicyView::State shown{};  // the furthest state the consent view reached
    int playCocktail = -1;                   // the cocktail the play screen poured
    int coinsAtPlay = -1;                    // the purse when the play screen opened
    int coinsLast = -1;                      // the purse on the last frame it was there
    std::vector<int> payouts;                // each drink's pay-out
    int carousel = -1;                       // the cocktail the start screen's carousel showed last
};

class LaunchProbe : public eng::Component {
public:
    static Seen* seen;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        // The analytics client answers its start-up check after a delay in real time, and an event
        // sent before then is dropped by design; a headless run reaches the OK button sooner than
        // any player, so the first frame waits (a few seconds at most) for the answer.
        if (!waited_) {
            waited_ = true;
            AnalyticsManager* analytics = AnalyticsManager::Instance();
            for (int i = 0;
                 i < 500 && analytics && analytics->client && !analytics->client->DefaultInstance(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        eng::Scene* active = eng::Engine::Current()->Scenes().ActiveScene();
        int index = active ? active->BuildIndex() : -1;
        if (seen->scenes.empty() || seen->scenes.back() != index) seen->scenes.push_back(index);
        if (auto* view = eng::Engine::Current()->FindObjectOfType<PolicyPopup::PolicyView>())
            seen->shown = std::max(seen->shown, view->CurrentState());
        MoneyManager* money = MoneyManager::Instance();
        if (money) seen->coinsLast = money->Currency();
        if (auto* carousel = eng::Engine::Current()->FindObjectOfType<SelectScreenCocktails>(true))
            seen->carousel = carousel->Counter();
        DrinkController* drink = index == GameScenes::Play ? DrinkController::Instance() : nullptr;
        if (!drink) {
            onPlay_ = false;
            return;
        }
        if (!onPlay_) {
            onPlay_ = true;
            if (money) seen->coinsAtPlay = money->Currency();
            drink->OnDrinkPaid.Connect(this, [](int coins) { seen->payouts.push_back(coins); });
        }
        if (LiquidManager* lm = LiquidManager::Instance()) seen->playCocktail = lm->CocktailIndex();
    }

private:
    bool waited_ = false;
    bool onPlay_ = false;
};
Seen* LaunchProbe::seen = nullptr;

int Launch(const std::string& saveDir, const char* script, Seen& seen) {
    std::string scriptPath = std::string(BAR_SOURCE_ROOT) + "/tests/scenes/fixtures/" + script;
    const std::vector<std::string> args = {
        "--headless", "--fixed-dt", "0.0166667", "--frames",          "2400",       "--seed", "7",
        "--script",   scriptPath,   "--assets",  BAR_TEST_ASSET_ROOT, "--save-dir", saveDir,  "--size",
        "270x480",    "--lang",     "EN"};
    LaunchProbe::seen = &seen;
    int status = gamerun::Run(args, [](eng::App& app) {
        if (auto* ads = app.GetEngine().FindObjectOfType<AdsController>(true))
            ads->rules = {{AdsController::AdsEvent::SceneAndPopup, 1000, 1, 0.0f}};
        gamerun::AddProbe<LaunchProbe>(app);
    });
    LaunchProbe::seen = nullptr;
    return status;
}

// The analytics events the desktop client wrote, one JSON line each.
std::string AnalyticsLog(const std::string& saveDir) {
    std::string all;
    for (const auto& e : std::filesystem::directory_iterator(saveDir)) {
        if (e.path().filename().string().find("analytics") == std::string::npos) continue;
        std::ifstream in(e.path());
        all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return all;
}

TEST(ConsentReplay, AFirstLaunchAcceptsThePolicyAndTheNextOneSkipsTheConsent) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bar-consent-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();
    using State = PolicyPopup::PolicyView::State;

    Seen first;
    ASSERT_EQ(Launch(saveDir, "consent_to_play.script", first), 0);
    EXPECT_EQ(first.scenes, (std::vector<int>{GameScenes::Consent, GameScenes::Loading, GameScenes::Start,
                                              GameScenes::Play}));
    EXPECT_EQ(first.shown, State::Done);
    {
        std::unique_ptr<eng::Store> store = eng::Store::OpenFolder(saveDir);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("PrivacyPolicyAccepted", 0), 1);
    }
    std::string events = AnalyticsLog(saveDir);
    EXPECT_NE(events.find("Accept_Policy"), std::string::npos) << events.substr(0, 400);

    Seen second;
    ASSERT_EQ(Launch(saveDir, "second_launch.script", second), 0);
    ASSERT_FALSE(second.scenes.empty());
    EXPECT_EQ(second.scenes.front(), GameScenes::Consent);
    EXPECT_EQ(second.scenes.back(), GameScenes::Start);
    EXPECT_EQ(second.shown, State::None) << "the window never showed";
    fs::remove_all(dir);
}

TEST(ConsentReplay, TheWholeChainFromAFreshSaveIsKeptAcrossTheQuit) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bar-consent-chain-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();

    Seen first;
    {
        eng::LogCapture log;
        ASSERT_EQ(Launch(saveDir, "consent_chain.script", first), 0);
        EXPECT_EQ(log.Count("START: quitting from the start page"), 1)
            << "the back key on the start page quit";
        EXPECT_EQ(log.Count("APP: 2400 frames"), 0) << "the run ended by the quit, not by the frame count";
    }
    EXPECT_EQ(first.scenes, (std::vector<int>{GameScenes::Consent, GameScenes::Loading, GameScenes::Start,
                                              GameScenes::Play, GameScenes::Start}));
    BalanceData* balance = BalanceData::Instance();  // the run loaded the table for the process
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(first.playCocktail, 1) << "the play screen poured the cocktail picked";
    ASSERT_EQ(first.payouts, std::vector<int>{balance->GetRewardCoinsForCocktail(0)})
        << "one plain drink paid";
    ASSERT_GE(first.coinsAtPlay, 0);
    const int coins = first.coinsAtPlay + first.payouts[0];
    EXPECT_EQ(first.coinsLast, coins) << "the purse on the start screen before the quit";
    auto expectStored = [&](const char* when) {
        SCOPED_TRACE(when);
        std::unique_ptr<eng::Store> store = eng::Store::OpenFolder(saveDir);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("PrivacyPolicyAccepted", 0), 1);
        EXPECT_EQ(store->GetInt("LastSelectedCocktail", -1), 1);
        EXPECT_EQ(store->GetInt("Scores", -1), coins);
    };
    expectStored("after the quit");

    // The next launch starts from what the quit left: no consent, the coins and the cocktail.
    Seen second;
    ASSERT_EQ(Launch(saveDir, "chain_next_launch.script", second), 0);
    EXPECT_EQ(second.scenes, (std::vector<int>{GameScenes::Consent, GameScenes::Loading, GameScenes::Start}));
    EXPECT_EQ(second.shown, PolicyPopup::PolicyView::State::None);
    EXPECT_EQ(second.coinsLast, coins);
    EXPECT_EQ(second.carousel, 1) << "the cocktail list opens on the cocktail drunk last";
    expectStored("after the second launch");
    fs::remove_all(dir);
}

}  // namespace
