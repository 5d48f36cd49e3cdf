#include "game/scenes/Scenes.h"

#include <memory>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/desktop/HouseAdOverlay.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/desktop/DesktopAnalyticsClient.h"
#include "game/content/CocktailData.h"
#include "game/content/ContentTables.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/content/art/RenderArtworkLoader.h"
#include "game/foundation/LogUtility.h"
#include "game/newplayer/NewPlayerFeatures.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/ConsentScene.h"
#include "game/scenes/LiquidSandbox.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/MinigameSandbox.h"
#include "game/scenes/PlayScene.h"
#include "game/scenes/StartScene.h"
#include "game/scenes/UiSandbox.h"
#include "game/scenes/WindowsSandbox.h"
#include "game/screens/InterScreen.h"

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
    HouseAdsSettings house = settings ? settings->house : HouseAdsSettings{};
    // A run given --seed replays the same ad loads too (a scripted run that needs the banner gets
    // it every time); the settings' own seed, when set, still wins.
    if (house.seed == 0 && app.GetOptions().seedGiven) house.seed = app.GetOptions().seed;
    auto* ads = services->AddComponent<AdsController>();
    std::shared_ptr<DesktopAdsSdk> sdk = HouseAdOverlay::CreateSdk(engine, house);
    // A replay that waits for its loads (--wait-jobs) runs faster than real time: the house ads
    // then answer on the game's clock, so an ad comes at the same moment of the replay every run.
    if (app.GetOptions().waitJobs) HouseAdOverlay::RunOnGameTime(engine, sdk);
    ads->sdk = std::move(sdk);
    ads->needAppId = true;
    ads->needRewardId = true;
    ads->isManualBannerSchedule = true;
    // Every screen switch and every move between the start screen's two pages asks: the first three
    // (leaving the consent and loading screens, opening the cocktail list) never show one, then
    // every third does.
    ads->rules = {{AdsController::AdsEvent::SceneAndPopup, 3, 3, 0.0f}};
    auto* analytics = services->AddComponent<AnalyticsManager>();
    analytics->client =
        std::make_shared<DesktopAnalyticsClient>(app.SaveDir(), DesktopAnalyticsClient::LoadSettings());
    analytics->coinBalance = [] {
        MoneyManager* money = MoneyManager::Instance();
        return int64_t(money ? money->Currency() : 0);
    };
}

// The fade behind every scene switch, on a canvas above the game and below the house ads.
void CreateInterScreen(eng::Engine& engine) {
    eng::Node* root = engine.CreateNode("Inter Screen");
    engine.KeepAcrossLoads(root);
    root->SetLayer(5);
    root->AddComponent<eng::Canvas>()->sortingOrder = HouseAdOverlay::kSortingOrder - 1;
    root->AddComponent<eng::CanvasScaler>();
    eng::Node* cover = root->CreateChild("Blinker");
    auto* rect = cover->AddComponent<eng::RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    auto* blinker = cover->AddComponent<eng::Image>();
    blinker->SetColor(eng::Color::Hex(0x0d0812));
    auto* fader = root->AddComponent<InterScreen>();
    fader->blinker = blinker;
    fader->fadeTime = 0.35f;
}

}  // namespace

void AfterFirstScene() {
    IngredientData::InitQueries();
    StickerData::InitQueries();
    // The bar lists what goes with the stored cocktail; until the selection screen (which filters
    // whenever a cocktail is chosen) opens first, the catalogs are filtered for it here.
    CocktailData* cocktails = CocktailData::Instance();
    if (cocktails && !cocktails->units.empty()) {
        const auto index = size_t(cocktails->StoredCocktailIndex({cocktails->units.size()}).value_or(0));
        if (IngredientData* ingredients = IngredientData::Instance())
            ingredients->FilterByCocktail(*cocktails->units[index]);
        if (StickerData* stickers = StickerData::Instance())
            stickers->FilterByCocktail(*cocktails->units[index]);
    }
#ifdef NDEBUG
    LogUtility::DisableRuntimeLogs();  // a shipped game is silent; its log file goes on
#endif
}

eng::GameDef Definition() {
    eng::GameDef def;
    def.title = "Cocktail Bar";
    def.setup = [](eng::App& app) -> int {
        auto& scenes = app.GetEngine().Scenes();
        const std::string& sandbox = app.GetOptions().scene;
        // A minigame's sandbox runs on the game's content and services, as the play screen does.
        const int minigameSandbox = MinigameSandbox::BuildIndex(sandbox);
        if (!sandbox.empty() && sandbox != "play" && sandbox != "start" && minigameSandbox < 0) {
            if (sandbox == "ui") {
                scenes.Register(UiSandbox::kBuildIndex, UiSandbox::Definition());
                return UiSandbox::kBuildIndex;
            }
            if (sandbox == "windows") {
                scenes.Register(WindowsSandbox::kBuildIndex, WindowsSandbox::Definition());
                return WindowsSandbox::kBuildIndex;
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
        ContentAnalytics contentAnalytics{.UnlockIngredient = [](const std::string& group) {
            AnalyticsManager::Send(AnalyticsManager::Event::UnlockIngredient, group);
        }};
        if (eng::Status loaded = ContentTables::LoadAll(contentAnalytics); !loaded) {
            eng::Log::Error("APP: {}", loaded.ErrorMessage());
            std::fprintf(stderr, "The game's content is broken: %s\n", loaded.ErrorMessage().c_str());
            return -1;
        }
        ArtworkLoader::SetCurrent(&g_artwork);
        CreateServices(app);
        CreateInterScreen(app.GetEngine());
        auto once = std::make_shared<eng::ScopedConnection>();
        *once = scenes.OnSceneLoaded.Connect([once](eng::Scene&, eng::LoadSceneMode) {
            AfterFirstScene();
            once->Disconnect();
        });
        if (minigameSandbox >= 0) {
            scenes.Register(minigameSandbox, MinigameSandbox::Definition(sandbox));
            return minigameSandbox;
        }
        scenes.Register(Consent, ConsentScene::Definition(PolicyPopup::PolicySettings::Load(app.SaveDir())));
        scenes.Register(Loading, LoadingScene::Definition({{Start, eng::LoadSceneMode::Single},
                                                           {Play, eng::LoadSceneMode::Single}}));
        scenes.Register(Start, StartScene::Definition());
        scenes.Register(Play, PlayScene::Definition());
        // The chain begins with the consent screen, which a player who accepted passes at once;
        // `--scene start` and `--scene play` open those screens at once.
        const std::string& first = app.GetOptions().scene;
        return first == "play" ? Play : (first == "start" ? Start : Consent);
    };
    def.shutdown = [] { ArtworkLoader::SetCurrent(nullptr); };
    return def;
}

}  // namespace GameScenes
