// Every counted action of the game reaches the quest manager with its own quest type: the play
// screen is built as the program builds it (null drawing device, no audio device), its quests set
// to one open quest of the type under test, and the action done through the game's own code.
//
// A reporter joins the table with one row: its type, what the player does, and how the rig does
// it (the rig runs frames, finds components, and holds the engine). Its type then leaves
// kStillToCome, so the table always accounts for all thirteen types.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/platform/Accelerometer.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/store/Store.h"
#include "game/bar/view/BarManager.h"
#include "game/content/CocktailData.h"
#include "game/content/ContentTables.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/drink/DrinkController.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/ToolsManager.h"
#include "game/minigames/MinigamesManager.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/scenes/PlayScene.h"
#include "game/scenes/Scenes.h"
#include "game/screens/MiscPopup.h"
#include "game/screens/PopupView.h"

namespace {

// The play screen with one open quest of a type in its first slot (the others empty), for the
// cocktail of `cocktail` (an index of the catalog), as a save that has it bought and chosen.
class PlayRig {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int kRequirement = 100;

    explicit PlayRig(QuestType type, int cocktail = 0) {
        eng::Input::Get().Reset();
        eng::Accelerometer::Get().Reset();
        eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
        eng::AudioSystem::SetDefaultKind(eng::AudioDevice::Kind::None);
        eng::Random::Gameplay().Seed(7);
        ContentTables::ResetAll();
        eng::Status loaded = ContentTables::LoadAll();
        EXPECT_TRUE(loaded) << loaded.ErrorMessage();
        store_->SetString("Quest_0", QuestBook::QuestInfo{1, type, 0, kRequirement, 0, false}.ToRecord());
        store_->SetString("Quest_1", "2||0||0||0||0||False");
        store_->SetString("Quest_2", "3||0||0||0||0||False");
        store_->SetInt(CocktailData::LAST_SELECTED_COCKTAIL, cocktail);
        store_->SetInt(CocktailData::LOCK_PREFIX + std::to_string(cocktail), 0);
        engine_ = std::make_unique<eng::Engine>();
        auto& renderer = engine_->GetSystem<eng::Renderer>();
        renderer.SetDevice(std::make_shared<eng::NullDevice>());
        renderer.SetDrawableSize(540, 960);
        engine_->Scenes().Register(GameScenes::Play, PlayScene::Definition());
        engine_->Scenes().LoadScene(GameScenes::Play);
        // What the program does once its first scene (here the play screen) is in.
        GameScenes::AfterFirstScene();
        engine_->Frame(kFrame);
    }
    ~PlayRig() {
        engine_.reset();
        ContentTables::ResetAll();
        eng::AudioSystem::SetDefaultKind(eng::AudioDevice::Kind::Real);
    }
    PlayRig(const PlayRig&) = delete;
    PlayRig& operator=(const PlayRig&) = delete;

    eng::Engine& Engine() { return *engine_; }
    // Runs until the glass has filled (at most 10 s).
    void Full() {
        EXPECT_TRUE(RunUntil(
            [] {
                LiquidManager* lm = LiquidManager::Instance();
                return lm && lm->IsWaterVisible() && !lm->IsFilling();
            },
            10));
    }
    // Drops the first of an ingredient list into the glass, as a bar card does.
    static void Add(const IngredientData::UnitList& list) {
        ASSERT_TRUE(list && !list->empty());
        ASSERT_NE(DrinkController::Instance(), nullptr);
        EXPECT_NE(DrinkController::Instance()->MakeAddition(*list->front()), nullptr);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) engine_->Frame(kFrame);
    }
    // Runs until `done` holds, at most `seconds`; false when it never did.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            engine_->Frame(kFrame);
        }
        return done();
    }
    // What the open quest has counted, as the manager holds it and as it was stored.
    int Counted() const {
        QuestManager* quests = QuestManager::Instance();
        return quests && !quests->currentQuests.empty() ? quests->currentQuests[0].progress : -1;
    }
    int Stored() const {
        auto record = store_->GetString("Quest_0");
        auto quest = record ? QuestBook::QuestInfo::FromRecord(*record) : std::nullopt;
        return quest ? quest->progress : -1;
    }

private:
    std::unique_ptr<eng::Store> store_ = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current_{*store_};
    std::unique_ptr<eng::Engine> engine_;
};

struct Reporter {
    QuestType type;
    const char* action;
    std::function<void(PlayRig&)> act;
    int counts = 1;
    int cocktail = 0;
};

// The first cocktail's bar has no locked fruit, and a free cocktail offers a random few stickers:
// the second one offers two locked fruits, and one unlocked for a video offers every sticker.
constexpr int kLockedFruitCocktail = 1;
constexpr int kEveryStickerCocktail = 5;

// Buys the first locked unit of `units` that has a card on the bar's `tab`, as a player does: the
// bar opened on that tab, the card pressed, "yes" in the confirmation.
template <class UnitT>
void BuyFromBar(PlayRig& rig, BarManager::Tab tab, const std::vector<UnitT*>& units, MiscPopup::Case ask) {
    rig.Full();
    MoneyManager* money = MoneyManager::Instance();
    BarManager* bar = rig.Engine().FindObjectOfType<BarManager>();
    ASSERT_TRUE(money && bar && MiscPopup::Instance());
    money->RegisterChange(100000);
    bar->ShowPopup();
    bar->SetTab(tab);
    rig.Run(0.5f);
    BarItem* card = nullptr;
    for (UnitT* unit : units)
        for (const auto& c : bar->Cards(tab))
            if (!card && unit->IsLocked() && c.Get() && c.Get()->node().Name() == unit->alias) card = c.Get();
    ASSERT_NE(card, nullptr) << "no locked card of that kind on the bar";
    card->button.Get()->Press();
    rig.Run(0.5f);
    PopupYesNo* yes = nullptr;
    for (auto& setup : MiscPopup::Instance()->caseSettings)
        if (setup.id == ask) yes = setup.popup.Get();
    ASSERT_TRUE(yes && yes->node().ActiveInHierarchy()) << "the unlock is asked";
    yes->btnYes.Get()->Press();
    rig.Run(0.5f);
}

const Reporter kReporters[] = {
    {QuestType::Fill, "the glass fills when the screen opens",
     [](PlayRig& rig) {
         EXPECT_TRUE(rig.RunUntil(
             [] {
                 LiquidManager* lm = LiquidManager::Instance();
                 return lm && lm->IsWaterVisible() && !lm->IsFilling();
             },
             10));
         rig.Run(1);  // a full glass counts once, not on every frame it stays full
     }},
    {QuestType::AddIceCubes, "an ice cube from the bar",
     [](PlayRig& rig) {
         rig.Full();
         PlayRig::Add(IngredientData::Instance()->QueryIces());
     }},
    {QuestType::AddFruits, "a fruit the cocktail offers",
     [](PlayRig& rig) {
         rig.Full();
         PlayRig::Add(IngredientData::Instance()->QueryFruits());
     }},
    {QuestType::Drink, "the glass is tilted empty and the drink pays",
     [](PlayRig& rig) {
         rig.Full();
         MoneyManager* money = MoneyManager::Instance();
         ASSERT_NE(money, nullptr);
         const int before = money->Currency();
         // The pour of the drink replays: tipped over the rim, then held upside down.
         eng::Accelerometer::Get().Feed({0.5f, -0.85f, 0});
         rig.Run(0.3f);
         eng::Accelerometer::Get().Feed({0.95f, -0.3f, 0});
         rig.Run(2.2f);
         eng::Accelerometer::Get().Feed({0.8f, 0.6f, 0});
         EXPECT_TRUE(rig.RunUntil([money, before] { return money->Currency() > before; }, 15))
             << "the emptied glass paid";
         eng::Accelerometer::Get().Feed({0, -1, 0});
         rig.Run(1);  // a paid drink counts once
     }},
    {QuestType::Mix, "the mixer runs in a full glass",
     [](PlayRig& rig) {
         rig.Full();
         ToolsManager::Instance()->LaunchMixer();
         EXPECT_TRUE(rig.RunUntil([] { return !ToolsManager::Instance()->IsBusy(); }, 15));
     }},
    {QuestType::Shake, "the shaker is shaken and put away",
     [](PlayRig& rig) {
         rig.Full();
         ToolsManager* tools = ToolsManager::Instance();
         tools->ShowShaker();
         EXPECT_TRUE(rig.RunUntil([tools] { return tools->IsShaking(); }, 2));
         for (int i = 0; i < 10 && tools->IsShaking(); ++i) {
             tools->ShakeTheShaker();  // what a shake of the phone does while the shaker waits
             rig.Run(1);
         }
         EXPECT_TRUE(rig.RunUntil([tools] { return !tools->IsBusy(); }, 5));
     }},
    {QuestType::BuyStraw, "a straw bought on the bar",
     [](PlayRig& rig) {
         BuyFromBar(rig, BarManager::TabIngredients, *IngredientData::Instance()->QueryStraws(),
                    MiscPopup::Case::UnlockAddition);
     }},
    {QuestType::BuyFruit, "a fruit bought on the bar of a cocktail that offers a locked one",
     [](PlayRig& rig) {
         BuyFromBar(rig, BarManager::TabIngredients, *IngredientData::Instance()->QueryFruits(),
                    MiscPopup::Case::UnlockAddition);
     },
     1, kLockedFruitCocktail},
    {QuestType::BuySticker, "a sticker bought on the bar of a cocktail that offers every one",
     [](PlayRig& rig) {
         BuyFromBar(rig, BarManager::TabStickers, *StickerData::Instance()->QueryRegular(),
                    MiscPopup::Case::UnlockSticker);
     },
     1, kEveryStickerCocktail},
    {QuestType::BuyGlass, "a glass bought on the bar",
     [](PlayRig& rig) {
         std::vector<GlassData::Unit*> glasses;
         for (auto& g : GlassData::Instance()->units) glasses.push_back(g.get());
         BuyFromBar(rig, BarManager::TabGlasses, glasses, MiscPopup::Case::UnlockGlass);
     }},
    {QuestType::Minigames, "a minigame won",
     [](PlayRig& rig) {
         MinigamesManager* minigames = MinigamesManager::Instance();
         ASSERT_NE(minigames, nullptr);
         minigames->forcedMinigame = MinigameInfo::MinigameType::Memo;
         minigames->OfferMinigame();
         rig.Run(0.3f);
         minigames->AcceptGameOffer();
         ASSERT_TRUE(rig.RunUntil(
             [minigames] { return minigames->CurrentPhase() == MinigamesManager::Phase::Playing; }, 2));
         minigames->CurrentMinigame()->controller.Get()->WinCurrentMinigame();
     }},
    {QuestType::VideoAds, "a rewarded video for coins pays",
     [](PlayRig& rig) {
         rig.Full();
         ASSERT_NE(MoneyManager::Instance(), nullptr);
         MoneyManager::Instance()->RegisterRewardForAds();  // what a watched coin video calls
     }},
};

// Every type has its row.
const std::set<QuestType> kStillToCome = {};

}  // namespace

TEST(QuestReporters, EachActionReachesRegisterProgressWithItsType) {
    for (const Reporter& r : kReporters) {
        SCOPED_TRACE(std::string(QuestTypeName(r.type)) + ": " + r.action);
        PlayRig rig(r.type, r.cocktail);
        ASSERT_EQ(rig.Counted(), 0);
        r.act(rig);
        EXPECT_EQ(rig.Counted(), r.counts);
        EXPECT_EQ(rig.Stored(), r.counts) << "counted and stored at once";
    }
}

TEST(QuestReporters, TheTableAccountsForEveryType) {
    std::set<QuestType> covered;
    for (const Reporter& r : kReporters) {
        EXPECT_TRUE(covered.insert(r.type).second) << QuestTypeName(r.type) << " has two rows";
        EXPECT_EQ(kStillToCome.count(r.type), 0u)
            << QuestTypeName(r.type) << " has a row: take it off kStillToCome";
    }
    for (int t = 1; t < QuestBook::QUEST_TYPE_COUNT; ++t) {
        auto type = QuestType(t);
        EXPECT_TRUE(covered.count(type) || kStillToCome.count(type)) << QuestTypeName(type) << " has no row";
    }
}
