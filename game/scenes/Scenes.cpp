#include "game/scenes/Scenes.h"

#include <memory>

#include "engine/core/Core.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/desktop/HouseAdOverlay.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/desktop/DesktopAnalyticsClient.h"
#include "game/content/ContentTables.h"
#include "game/content/IngredientData.h"
#include "game/content/RenderArtworkLoader.h"
#include "game/content/StickerData.h"
#include "game/foundation/LogUtility.h"
#include "game/progress/MoneyManager.h"
#include "game/progress/NewPlayerFeatures.h"
#include "game/scenes/LiquidSandbox.h"
#include "game/scenes/PlayScene.h"
#include "game/scenes/UiSandbox.h"

namespace GameScenes {
namespace {

RenderArtworkLoader g_artwork;

// The services that live for the whole run: advertising and analytics, on a node kept across
// scene loads.
void CreateServices(eng::App& app) {
    eng::Engine& engine = app.GetEngine();
    eng::Node* services = engine.CreateNode("Services");
    engine.KeepAcrossLoads(services);
    auto settings = AdsSettings::Load();
    auto* ads = services->AddComponent<AdsController>();
    ads->sdk = HouseAdOverlay::CreateSdk(engine, settings ? settings->house : HouseAdsSettings{});
    auto* analytics = services->AddComponent<AnalyticsManager>();
    analytics->client =
        std::make_shared<DesktopAnalyticsClient>(app.SaveDir(), DesktopAnalyticsClient::LoadSettings());
    analytics->coinBalance = [] {
        MoneyManager* money = MoneyManager::Instance();
        return int64_t(money ? money->Currency() : 0);
    };
}

// Runs once, after the first scene has loaded.
void AfterFirstScene() {
    IngredientData::InitQueries();
    StickerData::InitQueries();
#ifdef NDEBUG
    LogUtility::DisableRuntimeLogs();  // a shipped game is silent; debug builds keep their log
#endif
}

}  // namespace

eng::GameDef Definition() {
    eng::GameDef def;
    def.title = "Cocktail Bar";
    def.setup = [](eng::App& app) -> int {
        auto& scenes = app.GetEngine().Scenes();
        if (const std::string& sandbox = app.GetOptions().scene; !sandbox.empty() && sandbox != "play") {
            if (sandbox == "ui") {
                scenes.Register(UiSandbox::kBuildIndex, UiSandbox::Definition());
                return UiSandbox::kBuildIndex;
            }
            if (sandbox == "liquid") {
                scenes.Register(LiquidSandbox::kBuildIndex, LiquidSandbox::Definition());
                return LiquidSandbox::kBuildIndex;
            }
            eng::Log::Error("APP: unknown sandbox scene \"{}\"", sandbox);
            return -1;
        }

        // The content tables are read and checked once; a broken one stops the game here.
        NewPlayerFeatures::Check();
        if (eng::Status loaded = ContentTables::LoadAll(); !loaded) {
            eng::Log::Error("APP: {}", loaded.ErrorMessage());
            std::fprintf(stderr, "The game's content is broken: %s\n", loaded.ErrorMessage().c_str());
            return -1;
        }
        ArtworkLoader::SetCurrent(&g_artwork);
        CreateServices(app);
        auto once = std::make_shared<eng::ScopedConnection>();
        *once = scenes.sceneLoaded.Connect([once](eng::Scene&, eng::LoadSceneMode) {
            AfterFirstScene();
            once->Disconnect();
        });
        // The consent, loading and start screens come next; until they exist the game opens on
        // the play screen with the last chosen cocktail.
        scenes.Register(Play, PlayScene::Definition());
        return Play;
    };
    def.shutdown = [] { ArtworkLoader::SetCurrent(nullptr); };
    return def;
}

}  // namespace GameScenes
