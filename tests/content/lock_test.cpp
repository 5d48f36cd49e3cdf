// Lock rules of glass, ingredient and sticker units, and cocktail classes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ContentTestUtil.h"
#include "engine/core/Log.h"
#include "game/content/CocktailData.h"
#include "game/content/GlassData.h"
#include "game/content/StickerData.h"

using contenttest::ContentTest;
using contenttest::ParseOrFail;

namespace {

// Works out what a unit's lock answers from three sources: initialLock in the table, the integer
// stored at the alias and the text stored at the legacy key. Cocktail classes are checked the same
// way, from the initial class and the integer at an ItemLock key. The tests parse a small table
// from JSON text, put values in the current eng::Store and compare what the units answer. A
// written lock is cached in its unit, so a new launch is imitated by parsing the same table again
// over the same store.
std::unique_ptr<GlassData> OneGlass(bool initialLock, const char* legacy) {
    // The pieces are joined without JSON escaping, so legacy must hold no quote or backslash.
    std::string text = std::string(R"({"units": [{"alias": "tall", "aliasLegacy": ")") + legacy +
                       R"(", "initialLock": )" + (initialLock ? "true" : "false") +
                       R"(, "resourceName": "tall", "shopSpritePath": "Art/Glasses/tall_card.png"}]})";
    return ParseOrFail<GlassData>(text);
}

}  // namespace

TEST_F(ContentTest, LockRulesTable) {
    struct Row {
        bool initialLock;
        const char* legacyKey;                  // "" = no legacy key
        std::optional<std::string> legacyText;  // stored at the legacy key
        std::optional<int> stored;              // stored at the alias
        bool locked;
    };
    // With initialLock true, either key can unlock the unit, and an absent value counts as locked.
    // In the "TRUE" and 0 row the legacy text does not unlock, so the stored 0 is asked and does;
    // in the "False" and 1 row the legacy text settles it and the 1 has no say.
    const Row rows[] = {
        {false, "", std::nullopt, 1, false},  // starts unlocked: the store is not asked
        {false, "TallLock", "True", std::nullopt, false},
        {true, "", std::nullopt, std::nullopt, true},  // nothing stored: locked
        {true, "", std::nullopt, 1, true},
        {true, "", std::nullopt, 0, false},                    // unlocked by the current key
        {true, "", std::nullopt, 7, false},                    // a bool is true only for exactly 1
        {true, "TallLock", std::nullopt, std::nullopt, true},  // legacy key absent reads "True"
        {true, "TallLock", "True", 1, true},
        {true, "TallLock", "False", 1, false},  // unlocked by an earlier release
        {true, "TallLock", "fALSE", std::nullopt, false},
        {true, "TallLock", "  false ", 1, false},
        {true, "TallLock", "TRUE", 0, false},  // legacy says locked, current key unlocks
        {true, "TallLock", "maybe", 1, true},  // unreadable legacy text: the current key decides
        {true, "TallLock", "maybe", 0, false},
        {true, "TallLock", "", 1, true},
    };
    for (const Row& r : rows) {
        auto table = OneGlass(r.initialLock, r.legacyKey);
        ASSERT_TRUE(table);
        // Every row gets an empty store, so no value of an earlier row can answer. The scope
        // object is declared after the store and is destroyed before it.
        auto store = eng::Store::OpenMemory();
        eng::Store::ScopedCurrent current(*store);
        // An empty optional leaves the key absent, which is a different case from a stored 0 or an
        // empty text. The values are written after the table is parsed, so the unit has to look
        // them up when it is asked.
        if (r.legacyText) store->SetString("TallLock", *r.legacyText);
        if (r.stored) store->SetInt("tall", *r.stored);
        EXPECT_EQ(table->units[0]->IsLocked(), r.locked)
            << "initialLock " << r.initialLock << " legacy '" << r.legacyKey << "'='"
            << r.legacyText.value_or("-") << "' stored " << (r.stored ? std::to_string(*r.stored) : "-");
    }
}

TEST_F(ContentTest, UnreadableLegacyTextIsLogged) {
    auto table = OneGlass(true, "TallLock");
    store().SetString("TallLock", "maybe");
    eng::LogCapture log;
    // Text that is neither true nor false counts as locked.
    EXPECT_TRUE(table->units[0]->LegacyPrefsLock());
    EXPECT_TRUE(log.Contains("\"maybe\""));
}

TEST_F(ContentTest, WritingTheLockStoresItCachesItAndNotifiesOnce) {
    auto table = OneGlass(true, "");
    GlassData::Unit& glass = *table->units[0];
    std::vector<bool> notified;
    auto link = glass.OnSetLock.Connect([&](bool v) { notified.push_back(v); });
    // The lock is asked before the write, so the write has to replace an answer already given.
    ASSERT_TRUE(glass.IsLocked());
    glass.SetIsLocked(false);
    EXPECT_FALSE(glass.IsLocked());
    // The default of -1 tells a missing key apart from the stored 0 that means unlocked.
    EXPECT_EQ(store().GetInt("tall", -1), 0);
    EXPECT_EQ(notified, std::vector<bool>{false});

    // The cache answers until the next launch: a write in the store behind its back changes nothing.
    store().SetInt("tall", 1);
    EXPECT_FALSE(glass.IsLocked());
    // The next launch reads the store again.
    auto again = OneGlass(true, "");
    // The 1 written past the first unit is read now, because the new unit has no cached answer.
    EXPECT_TRUE(again->units[0]->IsLocked());
}

TEST_F(ContentTest, LegacyUnlockWinsOverALaterLockedWrite) {
    auto table = ParseOrFail<StickerData>(R"({"units": [{"class": "Regular", "alias": "sticker_cat",
        "aliasLegacy": "StickerCat", "initialLock": true, "resourceName": "sticker_cat"}]})");
    store().SetString("StickerCat", "False");
    store().SetInt("sticker_cat", 1);
    StickerData::Unit& cat = *table->units[0];
    EXPECT_FALSE(cat.IsLocked());
    // The write puts 1 at the alias and holds for this run through the cache. The legacy "False"
    // outlives it, so the sticker is unlocked again after the relaunch below.
    cat.SetIsLocked(true);
    EXPECT_EQ(store().GetInt("sticker_cat", -1), 1);
    EXPECT_EQ(store().GetString("StickerCat"), "False");  // the legacy key is never written
    EXPECT_TRUE(cat.IsLocked());
    auto relaunch = ParseOrFail<StickerData>(R"({"units": [{"class": "Regular", "alias": "sticker_cat",
        "aliasLegacy": "StickerCat", "initialLock": true, "resourceName": "sticker_cat"}]})");
    EXPECT_FALSE(relaunch->units[0]->IsLocked());
}

TEST_F(ContentTest, CocktailClassFromTheStore) {
    using C = CocktailData::Class;
    struct Row {
        const char* initialClass;
        std::optional<int> stored;  // at ItemLock_1
        C expected;
    };
    // For a class other than Free, an absent key or a stored 1 keeps the initial class, and
    // another number gives Free: 0, 5 and -1 all do. A cocktail that starts Free stays Free even
    // with a 1 stored.
    const Row rows[] = {
        {"Free", 1, C::Free},       {"BuyLock", std::nullopt, C::BuyLock},
        {"BuyLock", 1, C::BuyLock}, {"BuyLock", 0, C::Free},
        {"AdLock", 0, C::Free},     {"AdLock", 5, C::Free},
        {"AdLock", -1, C::Free},    {"Hidden", std::nullopt, C::Hidden},
        {"Hidden", 0, C::Free},
    };
    for (const Row& r : rows) {
        auto store = eng::Store::OpenMemory();
        eng::Store::ScopedCurrent current(*store);
        if (r.stored) store->SetInt("ItemLock_1", *r.stored);
        // The key is built from the position in the table. The free cocktail "a" takes position 0,
        // which puts the one under test at position 1 and its key at ItemLock_1.
        auto table = ParseOrFail<CocktailData>(std::string(R"({"overrides": [], "units": [)") +
                                               contenttest::CocktailJson("a", "Free") + "," +
                                               contenttest::CocktailJson("b", r.initialClass) + "]}");
        EXPECT_EQ(table->units[1]->GetClass(), r.expected) << r.initialClass << " " << r.stored.value_or(-99);
    }
}

TEST_F(ContentTest, FreeCocktailNeverReadsTheStore) {
    store().SetString("ItemLock_0", "not an int");  // a read of the wrong kind would still give the default
    auto table = ParseOrFail<CocktailData>(std::string(R"({"overrides": [], "units": [)") +
                                           contenttest::CocktailJson("a", "Free") + "]}");
    EXPECT_EQ(table->units[0]->GetClass(), CocktailData::Class::Free);
    // The text is still there, so asking for the class did not overwrite it either.
    EXPECT_EQ(store().KindOf("ItemLock_0"), eng::Store::Kind::String);
}

TEST_F(ContentTest, SetFreeUnlocksForGood) {
    auto table = ParseOrFail<CocktailData>(
        std::string(R"({"overrides": [], "units": [)") + contenttest::CocktailJson("a", "Free") + "," +
        contenttest::CocktailJson("b", "AdLock") + "," + contenttest::CocktailJson("c", "BuyLock") + "]}");
    CocktailData::Unit& c = *table->units[2];
    int fired = 0;
    auto link = c.OnSetFree.Connect([&] { ++fired; });
    EXPECT_EQ(c.GetClass(), CocktailData::Class::BuyLock);
    c.SetFree();
    EXPECT_EQ(c.GetClass(), CocktailData::Class::Free);
    EXPECT_EQ(store().GetInt("ItemLock_2", -1), 0);
    EXPECT_EQ(fired, 1);
    // Position 1 is the ad-locked neighbour; unlocking position 2 must not write its key.
    EXPECT_FALSE(store().HasKey("ItemLock_1"));
    EXPECT_EQ(table->GetPrefsName(c), "ItemLock_2");

    // A unit that is not in the table has no position, and the key is then built with -1.
    CocktailData::Unit stray;
    EXPECT_EQ(table->GetPrefsName(stray), "ItemLock_-1");
}
