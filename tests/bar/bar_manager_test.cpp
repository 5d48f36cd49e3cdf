// The bar as the play screen builds it, on a hand-advanced clock over small catalogs: buying,
// the not-enough-coins offer, glasses and stickers, the tabs' fades, the back key and the pool.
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
#include "game/ads/offers/RewardedAds.h"
#include "game/bar/view/BarManager.h"
#include "game/content/ArtworkLoader.h"
#include "game/content/BalanceData.h"
#include "game/content/CocktailData.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/scenes/BarKit.h"
#include "game/scenes/WindowKit.h"
#include "game/screens/EscapeBehaviour.h"
#include "tests/content/ContentTestUtil.h"
#include "tests/content/SmallCatalogs.h"

using contenttest::CocktailJson;
using contenttest::IngredientJson;
using contenttest::ParseOrFail;

namespace {

// Members are destroyed in reverse order of declaration, so the store, its scope and the artwork
// loader all outlive the engine and the screen in it. A test changes the saved state, calls Fresh
// and sees what a restart would show.
class BarTest : public ::testing::Test {
protected:
    // The artwork loader and the catalogs have to be in place before Fresh, because the bar fills
    // its cards from them while the screen is being built.
    BarTest() {
        // The real texts, so the windows show their messages with the values filled in.
        eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
        previousArtwork_ = ArtworkLoader::SetCurrent(&artwork);
        ContentTables::ResetAll();
        InstallCatalogs();
        Fresh();
    }
    // The engine goes before the tables: cards listen to catalog units, so the units have to stay
    // until the last card is gone.
    ~BarTest() override {
        eng::Resources::SetRoot("");
        engine.reset();
        ContentTables::ResetAll();
        ArtworkLoader::SetCurrent(previousArtwork_);
    }

    // With withGlasses false the glass table is passed on as null, which gives the bar a catalog
    // set without glasses. Tests reach the glasses by their index here: 0 highball and 1 rocks are
    // open, 2 martini and 3 coupe are locked.
    static void InstallCatalogs(bool withGlasses = true) {
        std::unique_ptr<GlassData> glasses;
        if (withGlasses) {
            std::string units;
            for (auto [alias, locked] :
                 {std::pair{"highball", false}, {"rocks", false}, {"martini", true}, {"coupe", true}}) {
                // The comma goes in front of every unit but the first, since a trailing comma
                // would not be valid JSON.
                if (!units.empty()) units += ",";
                units += std::string(R"({"alias": ")") + alias + R"(", "initialLock": )" +
                         (locked ? "true" : "false") + R"(, "resourceName": ")" + alias +
                         R"(", "shopSpritePath": "Art/Glasses/)" + alias + R"(_card.png"})";
            }
            glasses = ParseOrFail<GlassData>(R"({"units": [)" + units + "]}");
        }
        // The four prices differ from one another, so a card that took the price of another kind
        // shows up in the tests as a wrong number.
        auto balance = std::make_unique<BalanceData>();
        balance->priceForDecorations = 80;
        balance->priceForFruits = 60;
        balance->priceForGlasses = 150;
        balance->priceForStickers = 50;
        balance->coinsForRewardedVideo = 50;
        contenttest::InstallSmallCatalogs(std::move(balance), std::move(glasses));
    }

    // A new play screen on the same saved state and catalogs (a restart).
    void Fresh() {
        // The old screen is torn down first. Without this line the assignment below would build
        // the new engine while the old one, with its managers, was still alive. The store and the
        // catalogs are left alone, and they are what carries state over.
        engine.reset();
        // The callback refills the fixture's raw pointers (canvas, money, bar, glass). They point
        // into this engine's scene, so a card or manager fetched before a Fresh must not be used
        // after it.
        engine = contenttest::OpenPlayScreen([this](eng::Scene& scene) {
            canvas = scene.CreateNode("Canvas");
            canvas->AddComponent<eng::Canvas>();
            canvas->AddComponent<eng::CanvasScaler>();
            money = scene.CreateNode("Money")->AddComponent<MoneyManager>();
            scene.CreateNode("Quests")->AddComponent<QuestManager>();
            eng::Node* layer = WindowKit::PopupLayer(canvas);
            WindowKit::UnlockConfirmations(layer);
            WindowKit::RewardedOffers(layer);
            WindowKit::Toast(canvas);
            glass = scene.CreateNode("Glass Picture")->AddComponent<eng::SpriteRenderer>(nullptr);
            added.clear();
            BarKit::Def def{.canvas = canvas, .layer = layer, .glassPicture = glass};
            // Stands in for the real glass: it notes the alias of each ingredient in order and
            // accepts every one by returning true.
            def.addToGlass = [this](const IngredientData::Unit& u) {
                added.push_back(u.alias);
                return true;
            };
            BarKit::Bar built = BarKit::Build(scene, def);
            bar = built.manager;
        });
        // Two frames of 0.025 s run before a test first looks at the bar.
        Advance(0.05f);
    }
    // The small margin stops rounding in the summed float from adding a frame: 0.5 s at 0.025 s a
    // step is 20 frames, even if the sum ends a hair under 0.5.
    void Advance(float seconds, float dt = 0.025f) {
        for (float t = 0; t < seconds - 1e-5f; t += dt) engine->Frame(dt);
    }
    // The index counts through the whole tab, over both ingredient lines; at() throws for an index
    // past the end instead of reading stray memory.
    BarItem* Card(BarManager::Tab tab, size_t i) { return bar->Cards(tab).at(i).Get(); }
    // Finds a card by the name of its node, which is the alias of its catalog unit. An unknown
    // alias records a failure and gives null.
    BarItem* Card(BarManager::Tab tab, const std::string& alias) {
        for (const auto& c : bar->Cards(tab))
            if (c.Get()->node().Name() == alias) return c.Get();
        ADD_FAILURE() << "no card " << alias;
        return nullptr;
    }
    // Gives the popup wired to this purchase case, or null when no setting carries the case.
    PopupYesNo* Confirmation(MiscPopup::Case c) {
        for (auto& s : MiscPopup::Instance()->caseSettings)
            if (s.id == c) return s.popup.Get();
        return nullptr;
    }
    PopupYesNo* Offer(AdsCase c) {
        for (auto& s : RewardedAds::Instance()->caseSettings)
            if (s.id == c) return s.popup.Get();
        return nullptr;
    }
    // Half a second is well past the tab's fade, which leaves the cards unclickable while it runs,
    // so a test may press a card straight after this call.
    void Open(int tab) {
        bar->ShowPopup();
        bar->SetTab(tab);
        Advance(0.5f);
    }

    // Kept in memory and owned by the fixture, not by the screen, so coins and the chosen glass
    // last through Fresh but never reach the next test.
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    contenttest::InstantArtwork artwork;
    std::unique_ptr<eng::Engine> engine;
    eng::Node* canvas = nullptr;
    MoneyManager* money = nullptr;
    BarManager* bar = nullptr;
    eng::SpriteRenderer* glass = nullptr;
    std::vector<std::string> added;
    // Catches lines from the moment the members are set up, so it also holds what building the
    // screen logged. Tests that need only later lines clear it first.
    eng::LogCapture log;

private:
    ArtworkLoader* previousArtwork_ = nullptr;
};

}  // namespace

// Each row gives the card's place in the tab's list, the line it must hang under, its lock and its
// price. Index 4 is the first card of the second line, because the first line holds four.
TEST_F(BarTest, CardsFollowTheCatalogsInBarOrderWithTheirPricesAndLocks) {
    // Line 1: ices, straws, canapes; line 2: the cocktail's fruits.
    ASSERT_EQ(bar->Cards(BarManager::TabIngredients).size(), 6u);
    EXPECT_EQ(bar->Cards(BarManager::TabGlasses).size(), 4u);
    EXPECT_EQ(bar->Cards(BarManager::TabStickers).size(), 3u);
    struct Row {
        BarManager::Tab tab;
        size_t index;
        eng::Node* line;
        bool locked;
        std::string price;  // shown only on a locked card
    };
    const Row rows[] = {
        {BarManager::TabIngredients, 0, bar->ingredientLine1.Get(), false, ""},   // ice
        {BarManager::TabIngredients, 1, bar->ingredientLine1.Get(), false, ""},   // red straw
        {BarManager::TabIngredients, 2, bar->ingredientLine1.Get(), true, "80"},  // blue straw
        {BarManager::TabIngredients, 3, bar->ingredientLine1.Get(), true, "80"},  // umbrella
        {BarManager::TabIngredients, 4, bar->ingredientLine2.Get(), false, ""},   // lime
        {BarManager::TabIngredients, 5, bar->ingredientLine2.Get(), true, "60"},  // kiwi
        {BarManager::TabGlasses, 2, bar->glassLine.Get(), true, "150"},
    };
    // The price text is compared on locked cards only; an open card makes no promise about it.
    for (const Row& row : rows) {
        BarItem* card = Card(row.tab, row.index);
        EXPECT_EQ(card->node().Parent(), row.line) << row.index;
        EXPECT_EQ(card->PendingLocked(), row.locked) << row.index;
        if (row.locked) {
            EXPECT_EQ(card->unlockPriceText.Get()->GetText(), row.price) << row.index;
        }
        EXPECT_NE(card->mainImage.Get()->GetSprite(), nullptr) << "the card picture is loaded";
    }
    EXPECT_EQ(Card(BarManager::TabStickers, "cat")->unlockPriceText.Get()->GetText(), "50");
    EXPECT_TRUE(Card(BarManager::TabStickers, "cat")->PendingLocked());
    // With no coins every locked card shows the pad it cannot afford.
    EXPECT_EQ(Card(BarManager::TabGlasses, 2)->unlockButtonImage.Get()->GetSprite(), bar->spriteCanNotUnlock);
}

TEST_F(BarTest, BuyingWithExactlyEnoughCoinsLeavesZeroAndRefreshesTheOtherPads) {
    // Exactly the price of one glass, the edge where buying must still be allowed.
    money->RegisterChange(150);
    Open(BarManager::TabGlasses);
    BarItem* martini = Card(BarManager::TabGlasses, 2);
    BarItem* coupe = Card(BarManager::TabGlasses, 3);
    EXPECT_EQ(coupe->unlockButtonImage.Get()->GetSprite(), bar->spriteCanUnlock);

    // Pressing a locked card only asks; the coins are taken once "yes" is pressed below.
    martini->button.Get()->Press();
    Advance(0.5f);
    PopupYesNo* ask = Confirmation(MiscPopup::Case::UnlockGlass);
    ASSERT_TRUE(ask->IsActive());
    EXPECT_NE(ask->msgText.Get()->GetText().find("150"), std::string::npos);
    ask->btnYes.Get()->Press();
    Advance(0.1f);
    EXPECT_EQ(money->Currency(), 0);
    // The default of -1 tells a balance saved as 0 from one that was never saved.
    EXPECT_EQ(store->GetInt("Scores", -1), 0);
    EXPECT_FALSE(GlassData::Instance()->units[2]->IsLocked());
    EXPECT_FALSE(martini->PendingLocked());
    // The coupe also costs 150, so with 0 coins left its pad has to change although nobody touched
    // that card.
    EXPECT_EQ(coupe->unlockButtonImage.Get()->GetSprite(), bar->spriteCanNotUnlock)
        << "the purse's change refreshed the other pads";
    EXPECT_TRUE(log.Contains("QUESTS: progress BuyGlass"));
    EXPECT_FALSE(martini->IsChecked()) << "buying does not choose the glass";
}

// The balance is checked twice, when the card is pressed and again on "yes". The two halves of the
// test cover one check each.
TEST_F(BarTest, ShortOfCoinsTheOfferNamesTheMissingAmountAndABalanceThatDroppedMeanwhileBuysNothing) {
    // Too few coins from the start: the video offer names what is missing, not the price.
    money->RegisterChange(100);
    Open(BarManager::TabGlasses);
    Card(BarManager::TabGlasses, 2)->button.Get()->Press();
    Advance(0.5f);
    PopupYesNo* offer = Offer(AdsCase::NotEnoughCoins);
    ASSERT_TRUE(offer->IsActive());
    // "50" is also part of "150", so the first search alone would accept the full price; the next
    // check rules that out. Missing here: 150 - 100 = 50.
    EXPECT_NE(offer->msgText.Get()->GetText().find("50"), std::string::npos);
    EXPECT_EQ(offer->msgText.Get()->GetText().find("150"), std::string::npos);
    EXPECT_FALSE(Confirmation(MiscPopup::Case::UnlockGlass)->node().ActiveSelf());
    // The offer is closed here so that finding it active at the end means it was opened a second
    // time.
    offer->btnNo.Get()->Press();
    Advance(0.5f);

    // Enough when asked, but spent elsewhere before "yes": the offer comes instead of a purchase.
    money->RegisterChange(50);
    Card(BarManager::TabGlasses, 2)->button.Get()->Press();
    Advance(0.5f);
    PopupYesNo* ask = Confirmation(MiscPopup::Case::UnlockGlass);
    ASSERT_TRUE(ask->IsActive());
    // Leaves 140 while the question is still open. On "yes" the bar finds 10 missing, keeps the
    // 140 and the lock, and shows the offer.
    money->RegisterChange(-10);
    ask->btnYes.Get()->Press();
    Advance(0.5f);
    EXPECT_EQ(money->Currency(), 140) << "never below zero through the bar";
    EXPECT_TRUE(GlassData::Instance()->units[2]->IsLocked());
    EXPECT_TRUE(offer->IsActive());
    EXPECT_NE(offer->msgText.Get()->GetText().find("10"), std::string::npos);
}

TEST_F(BarTest, IngredientsGoIntoTheGlassAndPurchasesCountTheirQuestSteps) {
    money->RegisterChange(1000);
    Open(BarManager::TabIngredients);
    // The first two cards are open, so each press hands its ingredient straight to addToGlass with
    // no question in between.
    Card(BarManager::TabIngredients, 0)->button.Get()->Press();
    Card(BarManager::TabIngredients, 1)->button.Get()->Press();
    EXPECT_EQ(added, (std::vector<std::string>{"ice_normal", "straw_red"}));

    struct Row {
        size_t card;
        const char* quest;  // null: a purchase that counts no step
    };
    // Blue straw, umbrella and kiwi. The umbrella is a paid decoration like the straw, yet it must
    // not move any quest.
    const Row rows[] = {{2, "BuyStraw"}, {3, nullptr}, {5, "BuyFruit"}};
    int spent = 0;
    for (const Row& row : rows) {
        // Without this the straw's quest line would still be in the log when the umbrella is
        // checked for having none.
        log.Clear();
        Card(BarManager::TabIngredients, row.card)->button.Get()->Press();
        Advance(0.5f);
        Confirmation(MiscPopup::Case::UnlockAddition)->btnYes.Get()->Press();
        Advance(0.5f);
        // Fruit costs 60 and decorations 80, so the balance goes 1000, 920, 840, 780.
        spent += row.card == 5 ? 60 : 80;
        EXPECT_EQ(money->Currency(), 1000 - spent) << row.card;
        EXPECT_EQ(log.Contains("QUESTS: progress"), row.quest != nullptr) << row.card;
        if (row.quest) {
            EXPECT_TRUE(log.Contains(std::string("QUESTS: progress ") + row.quest)) << row.card;
        }
    }
    // Emptied so that the list compared below can hold only what the press after it adds.
    added.clear();
    Card(BarManager::TabIngredients, 5)->button.Get()->Press();
    EXPECT_EQ(added, std::vector<std::string>{"kiwi"}) << "an unlocked card adds at once";
}

// Heart and star are open from the start, so no coins are needed. The test goes through ticking
// one, changing to the other and unticking.
TEST_F(BarTest, AStickerTogglesAndMovesToANewPlace) {
    Open(BarManager::TabStickers);
    BarItem* heart = Card(BarManager::TabStickers, "heart");
    BarItem* star = Card(BarManager::TabStickers, "star");
    heart->button.Get()->Press();
    Advance(0.1f);
    EXPECT_TRUE(heart->IsChecked());
    // An assertion, since the sticker is dereferenced just below.
    ASSERT_NE(bar->StickerOnGlass(), nullptr);
    const int firstPlace = bar->StickerPlaceIndex();
    EXPECT_EQ(bar->StickerOnGlass()->ThisImage()->GetSprite(),
              StickerData::Instance()->FindByAlias("heart")->sprite);

    star->button.Get()->Press();
    Advance(0.1f);
    EXPECT_FALSE(heart->IsChecked());
    EXPECT_TRUE(star->IsChecked());
    ASSERT_NE(bar->StickerOnGlass(), nullptr);
    // The place is random but must differ from the one just used. A choice that could repeat it
    // would make this check fail only now and then.
    EXPECT_NE(bar->StickerPlaceIndex(), firstPlace) << "a new random place";
    // Counting the children of every place also finds an old sticker left behind on its former
    // place, which StickerOnGlass would not reveal.
    size_t onGlass = 0;
    for (const auto& place : bar->gameStickerParents) onGlass += place.Get()->ChildCount();
    EXPECT_EQ(onGlass, 1u) << "one sticker on the glass";

    star->button.Get()->Press();
    Advance(0.1f);
    EXPECT_FALSE(star->IsChecked());
    EXPECT_EQ(bar->StickerOnGlass(), nullptr);
    onGlass = 0;
    for (const auto& place : bar->gameStickerParents) onGlass += place.Get()->ChildCount();
    EXPECT_EQ(onGlass, 0u) << "clicking the ticked sticker takes it off";
}

TEST_F(BarTest, TheChosenGlassIsRememberedAndDrawnAfterARestart) {
    EXPECT_TRUE(Card(BarManager::TabGlasses, 0)->IsChecked()) << "the first glass by default";
    Open(BarManager::TabGlasses);
    // The alias is stored by the press itself: it is read back on the next line with no frame in
    // between.
    Card(BarManager::TabGlasses, 1)->button.Get()->Press();
    EXPECT_EQ(store->GetString(BarManager::PREFS_LAST_GLASS).value_or(""), "rocks");
    EXPECT_FALSE(Card(BarManager::TabGlasses, 0)->IsChecked());
    EXPECT_TRUE(Card(BarManager::TabGlasses, 1)->IsChecked());

    Fresh();
    EXPECT_TRUE(Card(BarManager::TabGlasses, 1)->IsChecked());
    EXPECT_FALSE(Card(BarManager::TabGlasses, 0)->IsChecked());
    ASSERT_NE(glass->GetSprite(), nullptr) << "the play screen draws the stored glass";
    // The units belong to the catalogs, which outlive the screen, so a picture loaded for the
    // first screen would still be held here if the bar did not free it.
    EXPECT_NE(GlassData::Instance()->units[1]->gameSprite, nullptr);
    EXPECT_EQ(GlassData::Instance()->units[0]->gameSprite, nullptr)
        << "the other glasses' pictures are freed";

    // An alias no glass has: nothing ticked, logged.
    store->SetString(BarManager::PREFS_LAST_GLASS, "teacup");
    Fresh();
    for (const auto& card : bar->Cards(BarManager::TabGlasses)) EXPECT_FALSE(card.Get()->IsChecked());
    EXPECT_TRUE(log.Contains("teacup"));
}

// Tabs are switched at 0, 0.05 and 0.075 s, each time before the running fade is over. A fade that
// was not stopped could go on changing a group that is no longer the current one.
TEST_F(BarTest, FastTabSwitchesLeaveTheNewTabsCardsClickableOnceItsFadeEnds) {
    bar->ShowPopup();
    Advance(0.5f);
    auto clickable = [&](BarManager::Tab tab) {
        for (const auto& c : bar->Cards(tab))
            if (!c.Get()->IsActive()) return false;
        return true;
    };
    bar->SetTab(BarManager::TabGlasses);
    Advance(0.05f);
    bar->SetTab(BarManager::TabStickers);
    Advance(0.025f);
    bar->SetTab(BarManager::TabIngredients);
    EXPECT_FALSE(clickable(BarManager::TabIngredients)) << "not during the fade";
    // Checked with no frame in between: SetTab itself has to put the groups it leaves at 0, or a
    // fade cut halfway would leave its cards half visible.
    EXPECT_EQ(bar->groupGlasses.Get()->Alpha(), 0) << "the earlier fades were stopped";
    EXPECT_EQ(bar->groupStickers.Get()->Alpha(), 0);
    // At 0.05 s the fade still runs and by 0.15 s it must have ended, so its length has to stay
    // between the two for this test to hold.
    Advance(0.05f);
    EXPECT_FALSE(clickable(BarManager::TabIngredients));
    Advance(0.1f);
    EXPECT_TRUE(clickable(BarManager::TabIngredients));
    EXPECT_FLOAT_EQ(bar->groupIngredients.Get()->Alpha(), 1);
    EXPECT_TRUE(bar->groupIngredients.Get()->interactable);
    EXPECT_FALSE(bar->groupGlasses.Get()->interactable);

    // The tools: pictures grow in after the fade, the buttons take clicks from its end.
    int mixes = 0;
    bar->launchMixer = [&] { ++mixes; };
    bar->SetTab(BarManager::TabTools);
    // Right after the switch the mixer button takes no clicks and its picture has no size; both
    // must come back without another call.
    EXPECT_FALSE(bar->buttonMixer.Get()->Interactable());
    EXPECT_EQ(bar->contentMixer.Get()->LocalScale().x, 0);
    Advance(0.25f);
    EXPECT_TRUE(bar->buttonMixer.Get()->Interactable());
    EXPECT_FLOAT_EQ(bar->contentShaker.Get()->LocalScale().x, 1);
    bar->buttonMixer.Get()->Press();
    EXPECT_EQ(mixes, 1);
}

TEST_F(BarTest, TheBackKeyClosesTheBarAndLeavingTheScreenGivesTheCardsBack) {
    bar->ShowPopup();
    Advance(0.5f);
    ASSERT_TRUE(bar->IsPopupShown());
    // Called directly in place of a key press; the popup has to be the one that answers.
    EscapeBehaviour::Handle();
    Advance(0.5f);
    EXPECT_FALSE(bar->IsPopupShown());
    // The popup's node is switched off as well, not merely marked as closed.
    EXPECT_FALSE(bar->popupAnimation.Get()->node().ActiveSelf());

    BarItem* first = Card(BarManager::TabIngredients, 0);
    // The callback is checked before it is called, because calling an empty std::function throws.
    ASSERT_TRUE(bar->ReturnItemsToPool);
    bar->ReturnItemsToPool();
    // The card is switched off and moved, not destroyed, which is why the pointer taken before the
    // call may still be used.
    EXPECT_FALSE(first->node().ActiveSelf());
    EXPECT_EQ(first->node().Parent(), &Pool::Instance()->node()) << "back in the pool";
}

TEST_F(BarTest, AUnitsLockListenerDiesWithItsCard) {
    GlassData::Unit& martini = *GlassData::Instance()->units[2];
    BarItem* card = Card(BarManager::TabGlasses, 2);
    // Frames follow the call so that the card is really gone before the lock changes under it.
    engine->Destroy(&card->node());
    Advance(0.05f);
    log.Clear();
    martini.SetIsLocked(false);  // the catalog outlives the card: nothing may reach it
    EXPECT_FALSE(log.Contains("BuyGlass"));
    // The lock state lives outside the card: a newly built one reads the change made while no card
    // was there.
    Fresh();
    EXPECT_FALSE(Card(BarManager::TabGlasses, 2)->PendingLocked());
}

TEST_F(BarTest, MissingContentIsLoggedAndTheBarStillBuilds) {
    ContentTables::ResetAll();
    // Replaces the full set from the constructor, so the first screen was built with glasses and
    // only the one below goes without.
    InstallCatalogs(/*withGlasses=*/false);
    Fresh();
    EXPECT_TRUE(log.Contains("BAR: the glass catalog is empty"));
    EXPECT_TRUE(bar->Cards(BarManager::TabGlasses).empty());
    EXPECT_EQ(bar->Cards(BarManager::TabIngredients).size(), 6u);

    // No place for a sticker: the card ticks, nothing is laid on, nothing breaks.
    log.Clear();
    // Added bare and not through BarKit, so the fields that BarKit fills, the sticker places among
    // them, are still empty when Build runs.
    auto* manager = engine->Scenes().ActiveScene()->CreateNode("Second Bar")->AddComponent<BarManager>();
    manager->Build();
    EXPECT_TRUE(log.Contains("BAR: no sticker place"));
}
