// Building the bar when the play screen starts: the popup with its tabs and pages, and a card for
// every item of the real catalogs (filtered for the first cocktail, as the play screen lists
// them), through the null device, with the card pictures decoded ahead as the play screen's
// preload leaves them. What is measured is our own CPU for BarKit::Build and the cards
// (BarManager::Build); the rest of the screen is built untimed. Target: under 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/store/Store.h"
#include "engine/ui/UI.h"
#include "game/content/ArtworkLoader.h"
#include "game/content/CocktailData.h"
#include "game/content/ContentTables.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/content/art/RenderArtworkLoader.h"
#include "game/foundation/LogUtility.h"
#include "game/newplayer/NewPlayerFeatures.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/scenes/BarKit.h"
#include "game/scenes/WindowKit.h"

namespace {

// The build's asset tree: BAR_ASSETS, or the first "assets" folder with art and data above the
// program.
std::string FindAssets() {
    if (const char* env = std::getenv("BAR_ASSETS")) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (auto p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (std::filesystem::is_directory(p / "assets" / "Art", ec) &&
            std::filesystem::is_directory(p / "assets" / "Data", ec))
            return (p / "assets").string();
    return "assets";
}

// Forgets the card pictures the last build took and decodes them ahead again, so each build
// uploads decoded pixels as the play screen's first build does.
void DecodeCardsAhead() {
    for (const char* ui : BarKit::kPictures) eng::DecodeAhead(ui);
    eng::DecodeAhead("Art/UI/coin.png");
    for (auto& u : IngredientData::Instance()->units) {
        u->shopSprite = nullptr;
        eng::DecodeAhead(u->shopSpritePath);
    }
    for (auto& g : GlassData::Instance()->units) {
        g->shopSprite = nullptr;
        g->UnloadSprite();
        eng::DecodeAhead(g->shopSpritePath);
        eng::DecodeAhead(g->ResourcePath());
    }
}

void BM_BuildBar(benchmark::State& state) {
    eng::Resources::SetRoot(FindAssets());
    auto store = eng::Store::OpenMemory();
    eng::Store::SetCurrent(store.get());
    NewPlayerFeatures::Check();
    if (eng::Status loaded = ContentTables::LoadAll(); !loaded) {
        state.SkipWithError(("content: " + loaded.ErrorMessage()).c_str());
        return;
    }
    RenderArtworkLoader artwork;
    ArtworkLoader::SetCurrent(&artwork);
    IngredientData::InitQueries();
    StickerData::InitQueries();
    const CocktailData::Unit& first = *CocktailData::Instance()->units[0];
    IngredientData::Instance()->FilterByCocktail(first);
    StickerData::Instance()->FilterByCocktail(first);
    LogUtility::DisableRuntimeLogs();

    size_t cards = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DecodeCardsAhead();
        auto engine = std::make_unique<eng::Engine>();
        auto& renderer = engine->GetSystem<eng::Renderer>();
        auto device = std::make_shared<eng::NullDevice>();
        device->SetRecordGeometry(false);
        renderer.SetDevice(device);
        renderer.SetDrawableSize(1080, 1920);
        engine->Scenes().Register(
            3, {"Play", [&](eng::Scene& scene) {
                    eng::Node* canvas = scene.CreateNode("Canvas");
                    canvas->AddComponent<eng::Canvas>();
                    canvas->AddComponent<eng::CanvasScaler>();
                    scene.CreateNode("Money")->AddComponent<MoneyManager>();
                    scene.CreateNode("Quests")->AddComponent<QuestManager>();
                    eng::Node* layer = WindowKit::PopupLayer(canvas);
                    WindowKit::UnlockConfirmations(layer);
                    WindowKit::RewardedOffers(layer);
                    auto* glass =
                        scene.CreateNode("Glass Picture")->AddComponent<eng::SpriteRenderer>(nullptr);
                    state.ResumeTiming();
                    BarKit::Bar bar = BarKit::Build(
                        scene, BarKit::Def{.canvas = canvas, .layer = layer, .glassPicture = glass});
                    bar.manager->Build();
                    state.PauseTiming();
                    cards = 0;
                    for (int tab = 0; tab < 3; ++tab)
                        cards += bar.manager->Cards(BarManager::Tab(tab)).size();
                }});
        engine->Scenes().LoadScene(3);
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["cards"] = double(cards);
    ArtworkLoader::SetCurrent(nullptr);
    ContentTables::ResetAll();
    eng::Store::SetCurrent(nullptr);
}
BENCHMARK(BM_BuildBar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
