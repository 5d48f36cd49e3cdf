// The real program from its first screen, for a player who accepted the privacy policy before:
// the consent screen passes at once, the loading screen preloads the start and play screens,
// fades to black, asks for an interstitial while the screen is black, and the start screen fades
// in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/store/Store.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsController.h"
#include "game/scenes/Scenes.h"
#include "game/screens/InterScreen.h"
#include "game/screens/LoadingScreenManager.h"
#include "tests/ads/FakeAdsSdk.h"
#include "tests/scenes/GameRun.h"

namespace {

struct ChainSeen {
    int loadingFrames = 0;    // frames the loading screen was active
    std::string lastPercent;  // the last percentage it showed
    int shows = 0;            // interstitials shown
    float alphaAtShow = -1;   // the cover's alpha when the ad started
    std::string sceneAtShow;  // the active scene then
    bool startReached = false;
    bool coverClearInStart = false;
    bool coverCaughtTouchesInStart = false;  // while it faded back in
    int framesClear = 0;
};

// Keeps the scripted SDK's interstitial loaded and watches the switch, once per frame.
class ChainProbe : public eng::Component {
public:
    static ChainSeen* seen;
    std::shared_ptr<fakeads::FakeAdsSdk> sdk;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        if (!sdk->interstitials.empty() && sdk->LastInterstitial().shows == 0)
            sdk->LastInterstitial().loaded = true;
        eng::Scene* active = eng::Engine::Current()->Scenes().ActiveScene();
        std::string scene = active ? active->Name() : "";
        InterScreen* fader = InterScreen::Instance();
        eng::Image* cover = fader ? fader->blinker.Get() : nullptr;
        if (scene == "Loading") {
            ++seen->loadingFrames;
            if (auto* m = eng::Engine::Current()->FindObjectOfType<LoadingScreenManager>(true))
                if (eng::Text* t = m->indicator.Get()) seen->lastPercent = t->GetText();
        }
        int shows = sdk->interstitials.empty() ? 0 : sdk->LastInterstitial().shows;
        if (shows > seen->shows) {
            seen->alphaAtShow = cover ? cover->GetColor().a : -1;
            seen->sceneAtShow = scene;
        }
        seen->shows = shows;
        if (scene == "Start") {
            seen->startReached = true;
            if (cover && cover->RaycastTarget()) seen->coverCaughtTouchesInStart = true;
            seen->coverClearInStart = cover && cover->GetColor().a == 0.0f && !cover->RaycastTarget();
            // The loads take as long as the workers need, not a number of frames: the run ends
            // a while after the start screen stands uncovered.
            if (seen->coverClearInStart && ++seen->framesClear == 30)
                if (eng::App* app = eng::App::Current()) app->Quit();
        }
    }
};
ChainSeen* ChainProbe::seen = nullptr;

}  // namespace

TEST(SceneChain, LoadingScreenFadesToStartWithAnInterstitialWhileBlack) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bar-chain-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();
    {
        std::unique_ptr<eng::Store> store = eng::Store::OpenFolder(saveDir);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetInt("PrivacyPolicyAccepted", 1));
    }
    const std::vector<std::string> args = {
        "--headless",        "--fixed-dt", "0.0166667", "--frames", "3000",   "--assets",
        BAR_TEST_ASSET_ROOT, "--save-dir", saveDir,     "--size",   "270x480"};
    ChainSeen seen;
    ChainProbe::seen = &seen;
    auto sdk = std::make_shared<fakeads::FakeAdsSdk>();
    ASSERT_EQ(gamerun::Run(args,
                           [sdk](eng::App& app) {
                               // The house ads answer in real time; the scripted SDK has an ad ready
                               // at once. Every switch past the consent screen's may show one
                               // here, the first one too.
                               if (auto* ads = app.GetEngine().FindObjectOfType<AdsController>(true)) {
                                   ads->sdk = sdk;
                                   ads->rules = {{AdsController::AdsEvent::SceneAndPopup, 1, 1, 0.0f}};
                               }
                               gamerun::AddProbe<ChainProbe>(app)->sdk = sdk;
                           }),
              0);
    ChainProbe::seen = nullptr;

    EXPECT_GT(seen.loadingFrames, 0) << "the consent screen moves on to the loading screen";
    EXPECT_EQ(seen.lastPercent, "100 %");
    EXPECT_EQ(seen.shows, 1);
    EXPECT_EQ(seen.sceneAtShow, "Loading") << "the ad comes before the start screen is built";
    EXPECT_FLOAT_EQ(seen.alphaAtShow, 1.0f) << "and while the screen is black";
    EXPECT_TRUE(seen.startReached);
    EXPECT_TRUE(seen.coverCaughtTouchesInStart);
    EXPECT_TRUE(seen.coverClearInStart) << "the start screen ends uncovered";
    fs::remove_all(dir);
}
