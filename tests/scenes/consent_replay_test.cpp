// The first launch replayed through the real program from a fresh save folder: the consent
// screen loads the shipped policy, the tick box and OK accept it, and the game goes on through
// the loading and start screens to the play screen. The second launch on the same save passes
// the consent screen without showing its window.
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
#include "game/policy/PolicyView.h"
#include "game/scenes/Scenes.h"
#include "tests/scenes/GameRun.h"

namespace {

struct Seen {
    std::vector<int> scenes;                 // the active scene each time it changed
    PolicyPopup::PolicyView::State shown{};  // the furthest state the consent view reached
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
    }

private:
    bool waited_ = false;
};
Seen* LaunchProbe::seen = nullptr;

int Launch(const std::string& saveDir, const char* script, Seen& seen) {
    std::string scriptPath = std::string(BAR_SOURCE_ROOT) + "/tests/scenes/fixtures/" + script;
    const std::vector<std::string> args = {
        "--headless", "--fixed-dt", "0.0166667", "--frames",          "1500",       "--seed", "7",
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

}  // namespace
