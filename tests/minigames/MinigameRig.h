#pragma once
// A small play screen for the minigame tests: the shared small catalogs, a store in memory, a coin purse,
// a screen entry at the bottom of the back-key stack, and the manager with its windows and both
// boards built by MinigameKit as the play screen builds them, on a hand-advanced clock.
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
#include "game/content/ArtworkLoader.h"
#include "game/content/BalanceData.h"
#include "game/content/CocktailData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/minigames/MinigameFindThree.h"
#include "game/minigames/MinigameMemo.h"
#include "game/minigames/MinigamesManager.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/MinigameKit.h"
#include "game/screens/EscapeBehaviour.h"
#include "tests/content/ContentTestUtil.h"
#include "tests/content/SmallCatalogs.h"

namespace minigametest {

// The screen under the minigames on the back-key stack: counts the keys that reach it.
class ScreenEntry : public EscapeBehaviour {
public:
    ScreenEntry() { escapeReaction = EscapeReaction::Virtual; }
    int escapes = 0;

protected:
    void Start() override { Escape::Connect(this); }
    void OnEscape() override {
        ++escapes;
        Escape::Connect(this);  // a screen that stays
    }
};

class MinigameRig : public ::testing::Test {
protected:
    MinigameRig() {
        eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
        previousArtwork_ = ArtworkLoader::SetCurrent(&artwork);
        ContentTables::ResetAll();
        InstallCatalogs();
    }
    ~MinigameRig() override {
        engine.reset();
        eng::Resources::SetRoot("");
        ContentTables::ResetAll();
        ArtworkLoader::SetCurrent(previousArtwork_);
    }

    // The shared small catalogs; the memo finds six pictures among them.
    void InstallCatalogs() {
        auto table = std::make_unique<BalanceData>();
        table->predefinedMinigamePeriods = {2};
        table->minMinigamePeriod = 1;
        table->maxMinigamePeriod = 2;
        table->rewardCoinsForMinigame = 60;
        table->rewardCoinsForMinigamePeriod = 3;
        table->minigameMemoTime = 30;
        table->minigameFindThreePrepareTime = 3;
        table->minigameFindThreeTime = 10;
        table->minigameFindThreeAttempts = 2;
        balance = table.get();
        contenttest::InstallSmallCatalogs(std::move(table));
    }

    // A new screen on the same store and catalogs.
    void Open() {
        engine.reset();
        engine = contenttest::OpenPlayScreen([this](eng::Scene& scene) {
            screen = scene.CreateNode("Screen")->AddComponent<ScreenEntry>();
            eng::Node* canvas = scene.CreateNode("Canvas");
            canvas->AddComponent<eng::Canvas>();
            canvas->AddComponent<eng::CanvasScaler>();
            money = scene.CreateNode("Money")->AddComponent<MoneyManager>();
            std::vector<const MinigameKit::Game*> games;
            for (const auto& g : MinigameKit::Games()) games.push_back(&g);
            manager = MinigameKit::Build(scene, canvas, games);
            exits = 0;
            manager->OnMinigameExit.Connect(manager, [this] { ++exits; });
        });
        Advance(0.05f);
    }
    void Advance(float seconds, float dt = 0.025f) {
        for (float t = 0; t < seconds - 1e-5f; t += dt) engine->Frame(dt);
    }

    MinigameController* Game(MinigameInfo::MinigameType type) {
        for (const MinigameInfo& info : manager->minigamesInfo)
            if (info.type == type) return info.controller.Get();
        return nullptr;
    }
    MinigameMemo* Memo() { return static_cast<MinigameMemo*>(Game(MinigameInfo::MinigameType::Memo)); }
    MinigameFindThree* FindThree() {
        return static_cast<MinigameFindThree*>(Game(MinigameInfo::MinigameType::FindThree));
    }
    bool Showing(const eng::Ref<PopupView>& view) {
        PopupView* v = view.Get();
        return v && v->animation.Get() && v->animation.Get()->IsShowing();
    }
    // Presses the named button of the manager's windows.
    void Press(const std::string& name) {
        for (eng::Button* b : engine->FindObjectsOfType<eng::Button>(true))
            if (b->node().Name() == name) {
                b->Press();
                return;
            }
        ADD_FAILURE() << "no button " << name;
    }
    // An offer of `type`, accepted and started.
    void PlayGame(MinigameInfo::MinigameType type) {
        manager->forcedMinigame = type;
        manager->OfferMinigame();
        Advance(0.3f);
        Press("Play Button");
        Advance(0.6f);
        ASSERT_EQ(manager->CurrentPhase(), MinigamesManager::Phase::Playing);
    }

    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    contenttest::InstantArtwork artwork;
    std::unique_ptr<eng::Engine> engine;
    BalanceData* balance = nullptr;
    ScreenEntry* screen = nullptr;
    MoneyManager* money = nullptr;
    MinigamesManager* manager = nullptr;
    int exits = 0;
    eng::LogCapture log;

private:
    ArtworkLoader* previousArtwork_ = nullptr;
};

}  // namespace minigametest
