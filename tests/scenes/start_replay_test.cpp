// Two visits replayed through the real program from its first screen. The first collects the
// first daily reward, unlocks the next cocktail for coins, drinks it (the play screen pours that
// cocktail) and comes back to the start screen with the back key; the second, 21 hours later on
// the fake calendar clock, collects the next daily reward.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/Store.h"
#include "game/ads/AdsController.h"
#include "game/drink/LiquidManager.h"
#include "game/liquid/RippleSurface.h"
#include "game/scenes/Scenes.h"
#include "tests/scenes/GameRun.h"

namespace {

struct VisitSeen {
    std::vector<int> scenes;  // the active scene each time it changed
    int playCocktail = -1;    // the cocktail the play screen poured
    bool playTextureIsThatCocktails = false;
};

class VisitProbe : public eng::Component {
public:
    static VisitSeen* seen;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        eng::Scene* active = eng::Engine::Current()->Scenes().ActiveScene();
        int index = active ? active->BuildIndex() : -1;
        if (seen->scenes.empty() || seen->scenes.back() != index) seen->scenes.push_back(index);
        LiquidManager* lm = index == GameScenes::Play ? LiquidManager::Instance() : nullptr;
        if (!lm || !lm->liquid) return;
        seen->playCocktail = lm->CocktailIndex();
        if (auto* renderer = lm->liquid->GetComponent<eng::MeshRenderer>()) {
            eng::MaterialPropertyBlock block;
            renderer->GetPropertyBlock(block);
            auto tex = block.GetTexture("_WaterTexture");
            size_t i = size_t(lm->CocktailIndex());
            seen->playTextureIsThatCocktails =
                tex && i < lm->cocktailTextures.size() && tex == lm->cocktailTextures[i];
        }
    }
};
VisitSeen* VisitProbe::seen = nullptr;

int Visit(const std::string& saveDir, const char* script, const char* fakeTime, VisitSeen& seen) {
    std::string scriptPath = std::string(BAR_SOURCE_ROOT) + "/tests/scenes/fixtures/" + script;
    VisitProbe::seen = &seen;
    int status = gamerun::Run({"--headless", "--fixed-dt", "0.0166667", "--frames", "1500", "--seed", "7",
                               "--script", scriptPath, "--assets", BAR_TEST_ASSET_ROOT, "--save-dir", saveDir,
                               "--size", "270x480", "--fake-time", fakeTime},
                              [](eng::App& app) {
                                  // No interstitial covers the screens the script taps on.
                                  if (auto* ads = app.GetEngine().FindObjectOfType<AdsController>(true))
                                      ads->rules = {{AdsController::AdsEvent::SceneAndPopup, 1000, 1, 0.0f}};
                                  gamerun::AddProbe<VisitProbe>(app);
                              });
    VisitProbe::seen = nullptr;
    return status;
}

TEST(StartReplay, UnlockDrinkComeBackAndCollectTheNextRewardADayLater) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bar-start-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();
    {
        // A player who has saved some coins and drank the third cocktail last (and accepted the
        // privacy policy on the first visit).
        std::unique_ptr<eng::Store> store = eng::Store::OpenFolder(saveDir);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetInt("PrivacyPolicyAccepted", 1));
        ASSERT_TRUE(store->SetInt("Scores", 400));
        ASSERT_TRUE(store->SetInt("LastSelectedCocktail", 2));
    }

    VisitSeen first;
    ASSERT_EQ(Visit(saveDir, "start_to_play.script", "2026-12-24T08:00:00Z", first), 0);
    EXPECT_EQ(first.scenes, (std::vector<int>{GameScenes::Consent, GameScenes::Loading, GameScenes::Start,
                                              GameScenes::Play, GameScenes::Start}))
        << "the consent screen passed at once, loading, start, play, and back to the start screen";
    EXPECT_EQ(first.playCocktail, 3) << "the play screen poured the cocktail just unlocked";
    EXPECT_TRUE(first.playTextureIsThatCocktails);
    {
        std::unique_ptr<eng::Store> store = eng::Store::OpenFolder(saveDir);
        EXPECT_EQ(store->GetInt("LastSelectedCocktail", -1), 3);
        EXPECT_EQ(store->GetInt("ItemLock_3", 1), 0) << "unlocked for good";
        EXPECT_EQ(store->GetInt("Scores", -1), 400 + 100 - 300) << "the first reward paid, the unlock cost";
        EXPECT_EQ(store->GetInt("rewardDayFinal", -1), 2);
        EXPECT_EQ(store->GetString("LastRewardTime").value_or("").substr(0, 14), "2026-12-24T08:");
    }

    VisitSeen second;
    ASSERT_EQ(Visit(saveDir, "next_day_reward.script", "2026-12-25T05:00:00Z", second), 0);
    {
        std::unique_ptr<eng::Store> store = eng::Store::OpenFolder(saveDir);
        EXPECT_EQ(store->GetInt("rewardDayFinal", -1), 3) << "21 hours later the second reward was collected";
        EXPECT_EQ(store->GetInt("ice_rainbow", 1), 0) << "the rainbow ice is unlocked";
        EXPECT_EQ(store->GetString("LastRewardTime").value_or("").substr(0, 14), "2026-12-25T05:");
        EXPECT_EQ(store->GetInt("Scores", -1), 200) << "no coins on day 2";
    }
    fs::remove_all(dir);
}

}  // namespace
