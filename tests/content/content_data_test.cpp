// The shipped tables: they load, they hold enough content for the screens, they reference only art
// that exists, and they keep what saved games rely on (cocktail order, store keys).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "../platform/TempDir.h"
#include "ContentTestUtil.h"
#include "engine/resources/Resources.h"
#include "game/content/BalanceData.h"
#include "game/content/CocktailData.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"

using contenttest::ContentTest;
using nlohmann::json;

namespace {

const std::string kAssets = std::string(BAR_SOURCE_ROOT) + "/assets";

// The cocktails in the order saved games know them: "ItemLock_<index>" and "LastSelectedCocktail"
// are indices into this list. New cocktails go at the end; nothing here is ever moved or removed.
const char* const kCocktailOrder[] = {
    "mojito",           "pina_colada",         "blue_lagoon",   "cosmopolitan",
    "margarita",        "strawberry_daiquiri", "mai_tai",       "tequila_sunrise",
    "blue_hawaii",      "cuba_libre",          "bloody_mary",   "caipirinha",
    "mimosa",           "aperol_spritz",       "long_island",   "sangria",
    "bellini",          "grasshopper",         "kiwi_cooler",   "watermelon_punch",
    "zombie",           "hurricane",           "pink_lemonade", "espresso_martini",
    "green_apple_fizz",
};

// Keys the game stores under fixed names, and the prefixes of numbered ones. An alias is a store key
// too, so it must never be one of these.
const char* const kFixedKeys[] = {
    "Scores",
    "LastSelectedCocktail",
    "LastSelectedGlass",
    "First_Launch",
    "PrivacyPolicyAccepted",
    "rewardDayFinal",
    "LastRewardTime",
    "MinigamesRequests",
    "MinigamesOffered",
    "MinigamesWon",
    "Mute_Sounds",
    "Mute_Music",
    "Vibration_Enabled",
    "remindToRate",
};
// Compared with starts_with, so an alias clashes by its beginning alone, whatever follows the
// underscore.
const char* const kFixedPrefixes[] = {"ItemLock_", "Quest_", "QuestOccurance_", "Event_"};

// Loads the tables from the assets folder afresh for each test, on the empty in-memory store of
// ContentTest. The pointers are borrowed from the installed tables and end with the ResetAll in
// TearDown.
class ShippedContent : public ContentTest {
protected:
    void SetUp() override {
        // The base goes first: it makes the in-memory store current and resets the tables, which
        // would throw away what LoadAll brings in if it ran later.
        ContentTest::SetUp();
        eng::Resources::SetRoot(kAssets);
        eng::Status s = ContentTables::LoadAll();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on tables that
        // failed to load.
        ASSERT_TRUE(s.Ok()) << s.ErrorMessage();
        // The queries are built from the loaded units, so they come after LoadAll. The tests need
        // them for AllFruits, AllDecorations and AllRegular.
        IngredientData::InitQueries();
        StickerData::InitQueries();
        cocktails = CocktailData::Instance();
        glasses = GlassData::Instance();
        ingredients = IngredientData::Instance();
        stickers = StickerData::Instance();
        balance = BalanceData::Instance();
    }
    CocktailData* cocktails = nullptr;
    GlassData* glasses = nullptr;
    IngredientData* ingredients = nullptr;
    StickerData* stickers = nullptr;
    BalanceData* balance = nullptr;
};

json Manifest() {
    std::string text = testutil::ReadAll(kAssets + "/art_manifest.json");
    if (text.empty()) ADD_FAILURE() << "assets/art_manifest.json is missing";
    // With exceptions turned off, bad or empty text gives a discarded value instead of a throw.
    // That value is not an object, so callers assert is_object() before they look anything up.
    return json::parse(text, nullptr, false);
}

}  // namespace

TEST_F(ShippedContent, CocktailOrderIsAppendOnly) {
    // At least as many, not exactly as many: cocktails added at the end pass without a change
    // here, while a shorter table would make the loop read past its end.
    ASSERT_GE(cocktails->units.size(), std::size(kCocktailOrder));
    for (size_t i = 0; i < std::size(kCocktailOrder); ++i)
        EXPECT_EQ(cocktails->units[i]->resourceName, kCocktailOrder[i]) << "index " << i << " moved";
    // An override takes the slot of a cocktail that exists, never a new index.
    for (const auto& o : cocktails->overrides)
        if (o.newUnit) {
            // Only an override that was not applied still holds its newUnit; the name it carries
            // must already be in the table, or there is no slot to replace.
            EXPECT_NE(cocktails->FindByResourceName(o.newUnit->resourceName), nullptr);
        }
}

TEST_F(ShippedContent, AliasesAreUniqueStoreKeysOfTheirOwn) {
    // One map serves glasses, ingredients and stickers together, since their aliases are keys of
    // the same store: a sticker and a fruit with the same alias would share one saved lock.
    std::map<std::string, std::string> owner;  // key -> which unit uses it
    auto claim = [&](const std::string& key, const std::string& who) {
        // An empty key claims nothing; otherwise two units without a legacy alias would clash with
        // each other.
        if (key.empty()) return;
        // emplace leaves an existing entry as it is, so on a clash the message names the first
        // user of the key as well as the second.
        auto [it, fresh] = owner.emplace(key, who);
        EXPECT_TRUE(fresh) << "\"" << key << "\" is the key of " << it->second << " and of " << who;
        for (const char* fixed : kFixedKeys) EXPECT_NE(key, fixed) << who << " uses a fixed store key";
        for (const char* prefix : kFixedPrefixes)
            EXPECT_FALSE(key.starts_with(prefix)) << who << " uses a key of the form " << prefix << "...";
    };
    auto claimAll = [&](const auto& units, const char* table) {
        for (const auto& u : units) {
            claim(u->alias, std::string(table) + " " + u->alias);
            // The legacy alias is claimed like the current one, so it may not repeat an alias of
            // another unit, nor the unit's own.
            claim(u->aliasLegacy, std::string(table) + " " + u->alias + " (legacy)");
        }
    };
    claimAll(glasses->units, "glass");
    claimAll(ingredients->units, "ingredient");
    claimAll(stickers->units, "sticker");
}

TEST_F(ShippedContent, EnoughContentForTheScreens) {
    using C = CocktailData::Class;
    // The selection screen counts to 24, or 25 with the daily reward.
    ASSERT_GE(cocktails->units.size(), 25u);
    // Counts the class written in the table, not GetClass(), which also depends on the stored
    // locks. A class with no cocktail reads as 0 through operator[].
    std::map<C, int> classes;
    for (const auto& u : cocktails->units) {
        ++classes[u->initialClass];
        EXPECT_GE(u->labelIndex, 0) << u->resourceName << " has no label";
    }
    EXPECT_GE(classes[C::Free], 3);
    EXPECT_GE(classes[C::AdLock], 1);
    EXPECT_GE(classes[C::BuyLock], 1);
    // Exactly one, unlike the lower bounds above: a second hidden cocktail fails as much as none.
    EXPECT_EQ(classes[C::Hidden], 1);
    EXPECT_EQ(cocktails->units[0]->initialClass, C::Free) << "a new player starts on cocktail 0";

    ASSERT_GE(glasses->units.size(), 6u);
    EXPECT_FALSE(glasses->units[0]->initialLock) << "the default glass is the first one";

    using I = IngredientData::Class;
    std::map<I, int> groups;
    for (const auto& u : ingredients->units) {
        ++groups[u->unitClass];
        EXPECT_FALSE(u->floaters.empty()) << u->alias << " has nothing to float";
    }
    for (I c : {I::Regular, I::Ice, I::Straw, I::Canape})
        EXPECT_GE(groups[c], 2) << IngredientData::ClassName(c);
    // Both ices are looked up by these aliases, so renaming one in the table fails here. The
    // asserts stop the test before the lines below dereference a null result.
    ASSERT_NE(ingredients->FindByAlias("ice_normal"), nullptr);
    ASSERT_NE(ingredients->FindByAlias("ice_rainbow"), nullptr);
    EXPECT_EQ(ingredients->FindByAlias("ice_normal")->unitClass, I::Ice);
    EXPECT_EQ(ingredients->FindByAlias("ice_rainbow")->unitClass, I::Ice);
    EXPECT_FALSE(ingredients->FindByAlias("ice_normal")->initialLock) << "a new player has no ice at all";
    EXPECT_TRUE(ingredients->FindByAlias("ice_rainbow")->initialLock)
        << "the daily reward has nothing to unlock";

    EXPECT_GE(stickers->AllRegular()->size(), 25u);
    size_t golden = 0;
    // The comparison adds 1 for a golden sticker and 0 for another.
    for (const auto& u : stickers->units) golden += u->unitClass == StickerData::Class::Golden;
    EXPECT_GE(golden, 2u);
}

TEST_F(ShippedContent, FreeIngredientsAreOfferable) {
    // Only fruits, special ices and canapes are filtered by cocktail; naming anything else does nothing.
    auto offerable = [&](const std::string& alias) {
        // An alias that is not in the table gives null, and the return below then stops at u
        // before searching the lists.
        const auto* u = ingredients->FindByAlias(alias);
        auto in = [&](const IngredientData::UnitList& l) {
            // Searches by pointer, so it finds the very unit of the table and not one that merely
            // looks the same.
            return std::find(l->begin(), l->end(), u) != l->end();
        };
        return u && (in(ingredients->AllFruits()) || in(ingredients->AllDecorations()));
    };
    // Units waiting in overrides are checked along with those in the table, because a player with
    // a later first launch would get them instead.
    std::vector<const CocktailData::Unit*> all;
    for (const auto& u : cocktails->units) all.push_back(u.get());
    for (const auto& o : cocktails->overrides)
        if (o.newUnit) all.push_back(o.newUnit.get());
    for (const auto* c : all) {
        // A cocktail in one of these two classes must name at least one ingredient; one locked
        // behind an ad or a price may have an empty list. Whatever any of them names must still be
        // offerable.
        if (c->initialClass == CocktailData::Class::Free || c->initialClass == CocktailData::Class::Hidden) {
            EXPECT_FALSE(c->freeIngredients.empty()) << c->resourceName << " would offer no fruit";
        }
        for (const auto& a : c->freeIngredients) EXPECT_TRUE(offerable(a)) << c->resourceName << ": " << a;
    }
}

TEST_F(ShippedContent, FloatersFloat) {
    for (const auto& u : ingredients->units)
        for (const auto& f : u->floaters) {
            // Rules out a collider collapsed to a line or a point, which has no area to float on.
            EXPECT_GT(f.Area(), 0.01f) << f.sprite;
            // A floating body at rest has the part under the surface equal to its density over the
            // liquid's. The two bounds therefore keep between 20 and 95 percent of a floater
            // submerged.
            EXPECT_GT(f.Density(), 0.2f * IngredientData::LIQUID_DENSITY)
                << f.sprite << " would skate on top";
            EXPECT_LT(f.Density(), 0.95f * IngredientData::LIQUID_DENSITY) << f.sprite << " would sink";
        }
}

// The prices are tied to the rewards, so changing one side of the table can fail the other. The
// quest loop compares the last count of a bracket with the first of the next, such as 10 with 11;
// two counts inside one bracket pay the same and would fail the strict comparison.
TEST_F(ShippedContent, BalanceIsSensible) {
    // A drink pays 10 to 40 coins.
    EXPECT_EQ(balance->GetRewardCoinsForCocktail(0), 10);
    EXPECT_EQ(balance->GetRewardCoinsForCocktail(1000), 40);
    // Not strictly greater, because the reward stays level once it has reached the cap.
    for (int a = 0; a < 20; ++a)
        EXPECT_LE(balance->GetRewardCoinsForCocktail(a), balance->GetRewardCoinsForCocktail(a + 1));
    // A fruit costs a few drinks.
    int typical = balance->GetRewardCoinsForCocktail(3);
    // Measured in drinks with three additions: if such a drink paid 25 coins, a fruit would have
    // to cost between 50 and 150.
    EXPECT_GE(balance->priceForFruits, 2 * typical);
    EXPECT_LE(balance->priceForFruits, 6 * typical);
    EXPECT_GT(balance->priceForCocktails, balance->priceForFruits);
    EXPECT_GT(balance->coinsForRewardedVideo, 0);
    // Quest rewards grow with the requirement.
    for (QuestType t : {QuestType::Fill, QuestType::Drink, QuestType::Mix, QuestType::Shake})
        for (int n : {10, 20, 30, 40})
            EXPECT_LT(balance->GetRewardCoinsForQuest(t, n), balance->GetRewardCoinsForQuest(t, n + 1))
                << QuestTypeName(t) << " " << n;
}

TEST_F(ShippedContent, EveryPictureTheTablesNameIsInTheManifest) {
    json manifest = Manifest();
    ASSERT_TRUE(manifest.is_object()) << "assets/art_manifest.json is not valid JSON";
    std::map<std::string, const json*> sprites;
    // The map holds pointers into the manifest, so the manifest must outlive it and its sprite
    // list must not change while they are in use.
    for (const json& s : manifest["sprites"]) sprites[s["path"].get<std::string>()] = &s;
    auto known = [&](const std::string& path) {
        // Resource paths may leave out the extension, as the resource loader allows.
        return sprites.count(path) || sprites.count(path + ".png");
    };
    // A cocktail needs four pictures: its own, the label, and the liquid before and after shaking.
    // Units of pending overrides go through the same check, so their art cannot be missing until
    // the date applies.
    auto cocktail = [&](const CocktailData::Unit& u) {
        for (const std::string& p : {u.ResourcePath(), u.labelSprite, u.liquidTexture, u.liquidTextureShaken})
            EXPECT_TRUE(known(p)) << u.resourceName << ": " << p;
    };
    for (const auto& u : cocktails->units) cocktail(*u);
    for (const auto& o : cocktails->overrides)
        if (o.newUnit) cocktail(*o.newUnit);
    std::map<std::string, const json*> glassArt;
    for (const json& g : manifest["glasses"]) glassArt[g["id"].get<std::string>()] = &g;
    for (const auto& u : glasses->units) {
        EXPECT_TRUE(known(u->ResourcePath())) << u->ResourcePath();
        EXPECT_TRUE(known(u->shopSpritePath)) << u->shopSpritePath;
        // The walls stand where the glass was drawn: its cavity is the picture's.
        ASSERT_TRUE(glassArt.count(u->resourceName)) << u->resourceName;
        // Points are compared by position, so the table has to list the cavity from the same
        // starting point and in the same direction as the manifest; the same outline begun at
        // another corner fails.
        const json& drawn = (*glassArt[u->resourceName])["cavity_polygon"];
        // Equal sizes are asserted first because the loop indexes both lists with one counter.
        ASSERT_EQ(u->cavity.size(), drawn.size()) << u->resourceName;
        for (size_t k = 0; k < u->cavity.size(); ++k) {
            EXPECT_FLOAT_EQ(u->cavity[k].x, drawn[k][0].get<float>()) << u->resourceName << " point " << k;
            EXPECT_FLOAT_EQ(u->cavity[k].y, drawn[k][1].get<float>()) << u->resourceName << " point " << k;
        }
    }
    for (const auto& u : stickers->units) EXPECT_TRUE(known(u->ResourcePath())) << u->ResourcePath();
    for (const auto& u : ingredients->units) {
        EXPECT_TRUE(known(u->shopSpritePath)) << u->shopSpritePath;
        for (const auto& f : u->floaters) {
            ASSERT_TRUE(known(f.sprite)) << f.sprite;
            // The collider and scale are the ones the art was drawn with.
            const json& s = *sprites[f.sprite];
            EXPECT_EQ(f.width, s["width"].get<int>()) << f.sprite;
            EXPECT_EQ(f.height, s["height"].get<int>()) << f.sprite;
            EXPECT_EQ(f.pixelsPerUnit, s["pixels_per_unit"].get<float>()) << f.sprite;
            // As with the cavity, the vertex count must match before the vertices are compared one
            // by one in order.
            ASSERT_EQ(f.collider.size(), s["collider"].size()) << f.sprite;
            for (size_t k = 0; k < f.collider.size(); ++k) {
                EXPECT_FLOAT_EQ(f.collider[k].x, s["collider"][k][0].get<float>())
                    << f.sprite << " vertex " << k;
                EXPECT_FLOAT_EQ(f.collider[k].y, s["collider"][k][1].get<float>())
                    << f.sprite << " vertex " << k;
            }
        }
    }
}

// The check runs one way: what a table uses must be in the manifest under the same id, but the
// manifest may list items that no table uses.
TEST_F(ShippedContent, TablesUseTheManifestsIdsAndClasses) {
    json manifest = Manifest();
    ASSERT_TRUE(manifest.is_object());
    std::map<std::string, std::string> ingredientClass, stickerClass;
    for (const json& i : manifest["ingredients"]) ingredientClass[i["id"]] = i["class"];
    for (const json& s : manifest["stickers"]) stickerClass[s["id"]] = s["class"];
    std::set<std::string> glassIds;
    for (const json& g : manifest["glasses"]) glassIds.insert(g["id"].get<std::string>());
    for (const auto& u : ingredients->units) {
        // Asserted before the lookup below, since operator[] would insert an empty class for an
        // unknown alias and report a wrong class instead of a missing id.
        ASSERT_TRUE(ingredientClass.count(u->alias)) << u->alias;
        // Classes are compared as text, so ClassName has to spell them exactly as the manifest
        // does.
        EXPECT_EQ(ingredientClass[u->alias], IngredientData::ClassName(u->unitClass)) << u->alias;
    }
    for (const auto& u : stickers->units) {
        ASSERT_TRUE(stickerClass.count(u->alias)) << u->alias;
        EXPECT_EQ(stickerClass[u->alias], StickerData::ClassName(u->unitClass)) << u->alias;
    }
    // Glasses are matched by id alone, as no class is read for them.
    for (const auto& u : glasses->units) EXPECT_TRUE(glassIds.count(u->alias)) << u->alias;
}
