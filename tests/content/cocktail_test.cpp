// Date-gated overrides and the stored cocktail index.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "ContentTestUtil.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/content/CocktailData.h"

using contenttest::CocktailJson;
using contenttest::ContentTest;
using contenttest::ParseOrFail;
using namespace std::chrono;

namespace {

// Three cocktails; new players (since 23 January 2019) get "b" free with other ingredients, and an
// override for a cocktail that is not in the table.
std::string Table() {
    // The free list is pasted between JSON brackets as it is, so its quotes are written here.
    // Labels 1 and 7 tell the table's "b" from its replacement.
    return R"({"units": [)" + CocktailJson("a", "Free") + "," + CocktailJson("b", "AdLock", R"("lime")", 1) +
           "," + CocktailJson("c", "BuyLock") + R"(], "overrides": [
             {"overrideFromDate": "_23_Jan_2019", "newUnit": )" +
           CocktailJson("b", "Free", R"("mint", "kiwi")", 7) + R"(},
             {"overrideFromDate": "_Release_Day", "newUnit": )" +
           CocktailJson("gone", "Free") + "}]}";
}

}  // namespace

TEST_F(ContentTest, OverridesApplyFromTheirDateAndKeepTheSlot) {
    struct Row {
        const char* firstLaunch;  // stored "First_Launch", or null for none
        bool replaced;
    };
    // The date itself counts: 22/01 keeps the old unit, 23/01 replaces it. As text, 05/03 sorts
    // before 23/01, so the last row passes only if real dates are compared. Without a stored date
    // nothing is replaced.
    const Row rows[] = {{nullptr, false}, {"22/01/2019", false}, {"23/01/2019", true}, {"05/03/2019", true}};
    for (const Row& r : rows) {
        auto store = eng::Store::OpenMemory();
        eng::Store::ScopedCurrent current(*store);
        // Each row has its own store, so an answer cached for the row before must not be carried
        // over.
        NewPlayerFeatures::ResetCache();
        if (r.firstLaunch) store->SetString("First_Launch", r.firstLaunch);
        store->SetInt("ItemLock_1", 0);  // the slot was unlocked before; the replacement keeps that
        auto table = ParseOrFail<CocktailData>(Table());
        table->ResolveOverrides(&NewPlayerFeatures::WasPlayerFirstLaunchLaterThan);
        ASSERT_EQ(table->units.size(), 3u);
        EXPECT_EQ(table->units[0]->resourceName, "a");
        EXPECT_EQ(table->units[2]->resourceName, "c");
        CocktailData::Unit& b = *table->units[1];
        EXPECT_EQ(b.resourceName, "b");
        EXPECT_EQ(b.labelIndex, r.replaced ? 7 : 1) << (r.firstLaunch ? r.firstLaunch : "none");
        EXPECT_EQ(b.initialClass, r.replaced ? CocktailData::Class::Free : CocktailData::Class::AdLock);
        // The replacement comes out of the overrides list, so it has to take over the slot's
        // index, which the store key is built from, and the table as its owner.
        EXPECT_EQ(table->GetPrefsName(b), "ItemLock_1");
        EXPECT_EQ(b.Owner(), table.get());
        EXPECT_EQ(table->FindByResourceName("gone"), nullptr);
    }
}

TEST_F(ContentTest, AReplacedSlotStillReadsItsLock) {
    // Dates are day first: this is 1 February, after 23 January. Read month first it would be 2
    // January and the override would not apply.
    store().SetString("First_Launch", "01/02/2019");
    auto table = ParseOrFail<CocktailData>(R"({"units": [)" + CocktailJson("a", "Free") + "," +
                                           CocktailJson("b", "AdLock") + R"(], "overrides": [
        {"overrideFromDate": "_23_Jan_2019", "newUnit": )" +
                                           CocktailJson("b", "BuyLock") + "}]}");
    table->ResolveOverrides(&NewPlayerFeatures::WasPlayerFirstLaunchLaterThan);
    // Stored only after the override took the slot, so GetClass has to read the lock later than
    // that. The 0 means unlocked and turns the BuyLock unit into Free, while initialClass stays as
    // the table has it.
    store().SetInt("ItemLock_1", 0);
    EXPECT_EQ(table->units[1]->initialClass, CocktailData::Class::BuyLock);
    EXPECT_EQ(table->units[1]->GetClass(), CocktailData::Class::Free);
}

TEST_F(ContentTest, LoadingFromResourcesResolvesOverrides) {
    eng::Resources::SetRoot(std::string(BAR_SOURCE_ROOT) + "/assets");
    // The root and the first launch must both be set before Instance(), because SetUp dropped the
    // tables and this call loads the table and resolves its overrides.
    store().SetString("First_Launch", "01/01/2024");
    CocktailData* data = CocktailData::Instance();
    ASSERT_NE(data, nullptr);
    for (const auto& o : data->overrides)
        EXPECT_EQ(o.newUnit, nullptr) << "an override for a new player was not applied";
}

TEST_F(ContentTest, StoredCocktailIndexIsClampedToEveryLimit) {
    auto table = ParseOrFail<CocktailData>(Table());
    constexpr size_t any = SIZE_MAX;  // no limit besides the catalog's three
    struct Row {
        std::optional<int> stored;
        size_t normalTextures, shakenTextures;
        std::optional<int> expected;
        bool logged;
    };
    // The highest usable index is the smallest of the three counts minus one: stored 2 with 3
    // normal and 2 shaken textures gives 1. With no shaken texture even 0 is out of range, so
    // there is no index at all. A missing value means 0 and is not logged.
    const Row rows[] = {
        {std::nullopt, any, any, 0, false},
        {2, any, any, 2, false},
        {3, any, any, 2, true},
        {-1, any, any, 0, true},
        {2, 3, 2, 1, true},
        {1, 5, 5, 1, false},
        {1000000, 3, 3, 2, true},
        {0, 3, 0, std::nullopt, true},
    };
    for (const Row& r : rows) {
        auto store = eng::Store::OpenMemory();
        eng::Store::ScopedCurrent current(*store);
        if (r.stored) store->SetInt("LastSelectedCocktail", *r.stored);
        eng::LogCapture log;
        EXPECT_EQ(table->StoredCocktailIndex({r.normalTextures, r.shakenTextures}), r.expected)
            << r.stored.value_or(-99);
        EXPECT_EQ(log.Lines().size(), r.logged ? 1u : 0u) << r.stored.value_or(-99);
    }
}
