// The derived lists the bar shows, the filters by cocktail and the unlock operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ContentTestUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "game/content/ArtworkLoader.h"
#include "game/content/CocktailData.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"

using contenttest::CocktailJson;
using contenttest::ContentTest;
using contenttest::IngredientJson;
using contenttest::ParseOrFail;

namespace {

// Compares the lists that IngredientData and StickerData derive from their catalogs, by alias and
// in order. A test usually installs a parsed table as the shared instance, calls InitQueries to
// build the lists, then filters by a cocktail or unlocks something and looks at the lists again. A
// changed list is replaced, not edited, so a caller that holds the earlier one keeps its contents.
// For stickers the filter also loads and releases pictures, which RecordingLoader counts in place
// of the current loader.
template <class List>
std::vector<std::string> Aliases(const List& list) {
    std::vector<std::string> out;
    for (const auto* u : *list) out.push_back(u->alias);
    return out;
}

using Names = std::vector<std::string>;

// The expected lists below rely on this order and mix of classes. "ice_star" has the class Ice but
// is expected among the fruits, and it stands before "lime" here so that its place at the end of
// the fruit list is visible.
std::unique_ptr<IngredientData> LoadedIngredients() {
    return ParseOrFail<IngredientData>(
        R"({"units": [)" + IngredientJson("ice_normal", "Ice") + "," +
        IngredientJson("ice_rainbow", "Ice", true) + "," + IngredientJson("ice_star", "Ice", true) + "," +
        IngredientJson("lime", "Regular") + "," + IngredientJson("kiwi", "Regular", true) + "," +
        IngredientJson("straw_red", "Straw") + "," + IngredientJson("umbrella", "Canape") + "," +
        IngredientJson("skewer", "Canape", true) + "]}");
}

// Tests pick these by position: 0 free, 1 empty, 2 hidden, 3 ad, 4 buy, so a new cocktail belongs
// at the end. The first one names its ingredients out of order and adds "nothing", which matches
// no ingredient.
std::unique_ptr<CocktailData> LoadedCocktails() {
    return ParseOrFail<CocktailData>(
        R"({"overrides": [], "units": [)" +
        CocktailJson("free", "Free", R"("skewer", "straw_red", "ice_star", "nothing", "kiwi", "umbrella")") +
        "," + CocktailJson("empty", "Free") + "," + CocktailJson("hidden", "Hidden", R"("lime")") + "," +
        CocktailJson("ad", "AdLock", R"("lime")") + "," + CocktailJson("buy", "BuyLock") + "]}");
}

// Regular stickers r0.. and golden ones g0..; the first `unlockedRegular` regular ones start unlocked.
std::unique_ptr<StickerData> Stickers(int regular, int golden, bool goldenLocked = true) {
    std::string units;
    auto add = [&](const std::string& alias, const char* klass, bool locked) {
        // JSON allows no trailing comma, so the comma goes in front of each unit but the first.
        if (!units.empty()) units += ",";
        units += R"({"class": ")" + std::string(klass) + R"(", "alias": ")" + alias +
                 R"(", "initialLock": )" + (locked ? "true" : "false") + R"(, "resourceName": ")" + alias +
                 R"("})";
    };
    // Regular stickers all start locked, and the filter by cocktail offers them all the same. Only
    // the golden ones take their lock from the caller.
    for (int i = 0; i < regular; ++i) add("r" + std::to_string(i), "Regular", true);
    for (int i = 0; i < golden; ++i) add("g" + std::to_string(i), "Golden", goldenLocked);
    return ParseOrFail<StickerData>(R"({"units": [)" + units + "]}");
}

// Records what is loaded and released, in order.
class RecordingLoader : public ArtworkLoader {
public:
    // The loader makes itself current for its own lifetime and then puts the previous one back, so
    // it must be created before the first picture loads.
    RecordingLoader() : previous_(ArtworkLoader::SetCurrent(this)) {}
    ~RecordingLoader() override { ArtworkLoader::SetCurrent(previous_); }
    UnitSprite LoadSprite(const std::string& path) override {
        calls.push_back("load " + path);
        ++live;
        // A stand-in that is never drawn: only its identity matters here.
        auto owner = std::make_shared<int>(0);
        // The address of a fresh int makes the sprite non-null, which is what the MainSprite
        // checks look at. It points to no real eng::Sprite and must not be dereferenced.
        return UnitSprite(owner, reinterpret_cast<eng::Sprite*>(owner.get()));
    }
    void ReleaseSprite(const UnitSprite& sprite) override {
        // On an empty sprite this records the failure and leaves the function, so neither calls
        // nor live changes.
        ASSERT_TRUE(sprite);
        calls.push_back("release");
        --live;
    }
    std::shared_ptr<Request> StartLoad(const std::string& path) override {
        // ADD_FAILURE is used because an ASSERT macro returns without a value and would not
        // compile in a function that returns one.
        ADD_FAILURE() << "stickers load synchronously, not " << path;
        return nullptr;
    }
    std::vector<std::string> calls;
    // Loads minus releases, so the number of pictures held right now.
    int live = 0;

private:
    ArtworkLoader* previous_;
};

}  // namespace

TEST_F(ContentTest, IngredientListsExistBeforeTheyAreComputed) {
    IngredientData::Install(LoadedIngredients());
    IngredientData* data = IngredientData::Instance();
    // Before InitQueries the lists are already there and empty, so a caller can walk them without
    // a null check.
    for (const auto* list : {&data->QueryIces(), &data->QueryStraws(), &data->QueryDecorations(),
                             &data->QueryFruits(), &data->AllDecorations(), &data->AllFruits()}) {
        ASSERT_TRUE(*list);
        EXPECT_TRUE((*list)->empty());
    }
    IngredientData::InitQueries();
    EXPECT_EQ(Aliases(data->QueryIces()), Names{"ice_normal"});  // the rainbow ice is locked
    EXPECT_EQ(Aliases(data->QueryStraws()), Names{"straw_red"});
    EXPECT_EQ(Aliases(data->AllDecorations()), (Names{"umbrella", "skewer"}));
    // The star ice comes after the regular fruits although the table has it earlier.
    EXPECT_EQ(Aliases(data->AllFruits()), (Names{"lime", "kiwi", "ice_star"}));
    // The cocktail-dependent lists stay empty until a cocktail is chosen.
    EXPECT_TRUE(data->QueryFruits()->empty());
    EXPECT_TRUE(data->QueryDecorations()->empty());
}

TEST_F(ContentTest, InitQueriesWithoutATableLogsAndLeavesNothingBehind) {
    // No table is installed and none can be found under this root, so both calls must log and
    // return rather than use a missing instance.
    eng::Resources::SetRoot("/nonexistent-asset-root");
    eng::LogCapture log;
    IngredientData::InitQueries();
    StickerData::InitQueries();
    EXPECT_TRUE(log.Contains("CONTENT: ingredient queries not built"));
    EXPECT_TRUE(log.Contains("CONTENT: sticker queries not built"));
}

TEST_F(ContentTest, IngredientFilterByCocktail) {
    IngredientData::Install(LoadedIngredients());
    IngredientData::InitQueries();
    IngredientData& data = *IngredientData::Instance();
    auto cocktails = LoadedCocktails();
    // SetFree changes the current class only. If the filter went by that, row 3 would offer just
    // "lime", the one ingredient this cocktail names.
    cocktails->units[3]->SetFree();  // unlocked, but its initial class still decides
    struct Row {
        int cocktail;
        Names fruits, decorations;
    };
    // Free and Hidden cocktails offer only the ingredients they name, while AdLock and BuyLock
    // offer everything. The first cocktail names "ice_star" before "kiwi" and still gets "kiwi"
    // first, since the order is that of AllFruits.
    const Row rows[] = {
        {0, {"kiwi", "ice_star"}, {"umbrella", "skewer"}},  // catalog order, unknown aliases ignored
        {1, {}, {}},
        {2, {"lime"}, {}},
        {3, {"lime", "kiwi", "ice_star"}, {"umbrella", "skewer"}},
        {4, {"lime", "kiwi", "ice_star"}, {"umbrella", "skewer"}},
    };
    // The rows run on the same data, so leftovers of one filter would show up in the next: row 1
    // must empty what row 0 filled.
    for (const Row& r : rows) {
        data.FilterByCocktail(*cocktails->units[size_t(r.cocktail)]);
        EXPECT_EQ(Aliases(data.QueryFruits()), r.fruits) << r.cocktail;
        EXPECT_EQ(Aliases(data.QueryDecorations()), r.decorations) << r.cocktail;
    }
    // A list someone holds stays as it was when the query is replaced.
    IngredientData::UnitList held = data.QueryFruits();
    // The last row left the full lists in place, and this cocktail names no ingredients, so old
    // and new contents differ plainly.
    data.FilterByCocktail(*cocktails->units[1]);
    EXPECT_EQ(Aliases(held), (Names{"lime", "kiwi", "ice_star"}));
    EXPECT_TRUE(data.QueryFruits()->empty());
}

TEST_F(ContentTest, UnlockRainbowAddsTheIceOnce) {
    IngredientData::Install(LoadedIngredients());
    IngredientData::InitQueries();
    IngredientData& data = *IngredientData::Instance();
    IngredientData::UnitList before = data.QueryIces();
    data.UnlockRainbow();
    // The second call must neither add the ice again nor fail.
    data.UnlockRainbow();
    EXPECT_EQ(Aliases(data.QueryIces()), (Names{"ice_normal", "ice_rainbow"}));
    EXPECT_EQ(Aliases(before), Names{"ice_normal"});
    EXPECT_EQ(store().GetInt("ice_rainbow", -1), 0);

    // Unlocked in an earlier run: already on the ice line, and nothing changes.
    ContentTables::ResetAll();
    // The tables are new but the store is the same, so the unlock comes from the 0 stored at
    // "ice_rainbow".
    IngredientData::Install(LoadedIngredients());
    IngredientData::InitQueries();
    IngredientData& again = *IngredientData::Instance();
    IngredientData::UnitList ices = again.QueryIces();
    again.UnlockRainbow();
    // The lists themselves are compared here, not their names: with nothing to unlock, the list
    // must not be replaced.
    EXPECT_EQ(again.QueryIces(), ices);
    EXPECT_EQ(Aliases(ices), (Names{"ice_normal", "ice_rainbow"}));
}

TEST_F(ContentTest, UnlockForAnalyticsReportsTheGroup) {
    IngredientData::Install(LoadedIngredients());
    IngredientData::InitQueries();
    IngredientData& data = *IngredientData::Instance();
    // The group is the return value and does not depend on a sink being set. Here the sink is
    // still empty and must not be called.
    EXPECT_EQ(data.UnlockForAnalytics(data.FindByAlias("lime")), "Fruit") << "no sink: nothing to tell";
    std::vector<std::string> sent;
    // The lambda refers to the local vector, so the sink is good only while this test runs.
    data.analytics.UnlockIngredient = [&](const std::string& group) { sent.push_back(group); };
    // A glass is a unit of another table; it has no ingredient group and must give an empty one.
    auto glasses =
        ParseOrFail<GlassData>(R"({"units": [{"alias": "tall", "initialLock": true, "resourceName": "tall",
        "shopSpritePath": "Art/Glasses/tall_card.png"}]})");
    struct Row {
        const IDataUnit* unit;
        const char* group;
    };
    const Row rows[] = {
        {data.FindByAlias("lime"), "Fruit"},
        {data.FindByAlias("ice_star"), "Fruit"},
        {data.FindByAlias("skewer"), "Canape"},
        {data.FindByAlias("straw_red"), "Straw"},
        {data.FindByAlias("ice_normal"), ""},
        {glasses->units[0].get(), ""},
        {nullptr, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(data.UnlockForAnalytics(r.unit), r.group);
    // Seven rows give four reports: units with an empty group, the glass and null send nothing.
    // The "lime" call made before the sink was set is missing too.
    EXPECT_EQ(sent, (std::vector<std::string>{"Fruit", "Fruit", "Canape", "Straw"}));
}

TEST_F(ContentTest, StickerListsAndFilterByCocktail) {
    StickerData::Install(Stickers(7, 2));
    StickerData& data = *StickerData::Instance();
    EXPECT_TRUE(data.QueryRegular()->empty());
    StickerData::InitQueries();
    // InitQueries fills AllRegular, but the offered list waits for a cocktail.
    EXPECT_TRUE(data.QueryRegular()->empty());
    EXPECT_TRUE(data.QueryGolden()->empty());  // both golden stickers are locked
    EXPECT_EQ(Aliases(data.AllRegular()), (Names{"r0", "r1", "r2", "r3", "r4", "r5", "r6"}));

    auto cocktails = LoadedCocktails();
    // A fixed seed keeps the run repeatable.
    eng::RandomStream random(5);
    data.FilterByCocktail(*cocktails->units[4], random);  // bought: random order, all seven (fewer than ten)
    Names seven = Aliases(data.QueryRegular());
    // The order is random, so the names are sorted before the comparison. That equals catalog
    // order only while the numbers have one digit; "r10" would sort before "r2".
    std::sort(seven.begin(), seven.end());
    EXPECT_EQ(seven, Aliases(data.AllRegular()));
    data.FilterByCocktail(*cocktails->units[3], random);  // ad-locked: all, in catalog order
    EXPECT_EQ(Aliases(data.QueryRegular()), Aliases(data.AllRegular()));
}

TEST_F(ContentTest, TenOfManyRegularStickersAtRandom) {
    StickerData::Install(Stickers(25, 0));
    StickerData::InitQueries();
    StickerData& data = *StickerData::Instance();
    auto cocktails = LoadedCocktails();
    // A draw is the list in its order, so the same ten stickers in another order count as a
    // different one.
    std::set<Names> draws;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        eng::RandomStream random(seed);
        data.FilterByCocktail(*cocktails->units[0], random);
        Names offered = Aliases(data.QueryRegular());
        EXPECT_EQ(offered.size(), 10u);
        // A set drops repeats, so ten entries left means ten different stickers.
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()).size(), 10u)
            << "a sticker offered twice";
        draws.insert(offered);
    }
    // Twenty seeds may give a few equal draws, but at least 16 must differ.
    EXPECT_GT(draws.size(), 15u) << "the offer hardly changes between draws";
}

TEST_F(ContentTest, ChoosingAgainReleasesTheOldOfferFirst) {
    RecordingLoader loader;
    // The golden sticker starts unlocked, so it is offered next to the ten regular ones and its
    // picture has to survive a new choice.
    StickerData::Install(Stickers(25, 1, false));
    StickerData::InitQueries();
    StickerData& data = *StickerData::Instance();
    auto cocktails = LoadedCocktails();
    eng::RandomStream random(3);

    data.FilterByCocktail(*cocktails->units[0], random);
    EXPECT_EQ(loader.live, 11);  // ten regular and the golden one
    std::set<const StickerData::Unit*> first(data.QueryRegular()->begin(), data.QueryRegular()->end());
    // From here on only the calls of the second choice are counted.
    loader.calls.clear();

    data.FilterByCocktail(*cocktails->units[0], random);
    std::set<const StickerData::Unit*> second(data.QueryRegular()->begin(), data.QueryRegular()->end());
    size_t kept = 0;
    // Stickers offered both times keep their picture, so kept is subtracted from the expected
    // work. With 4 kept there are 6 releases and 6 loads, 12 calls in all, and live goes from 11
    // to 5 and back to 11.
    for (const auto* u : first) kept += second.count(u);
    EXPECT_EQ(loader.live, 11) << "pictures of stickers no longer offered are still loaded";
    // Every release comes before every load, and only the new stickers are loaded.
    size_t releases = size_t(std::count(loader.calls.begin(), loader.calls.end(), "release"));
    EXPECT_EQ(releases, 10 - kept);
    ASSERT_EQ(loader.calls.size(), 2 * releases);
    // Releases in the whole first half mean loads in the second, given the size checked above. In
    // this order there are never more than 11 pictures held at once.
    for (size_t i = 0; i < releases; ++i) EXPECT_EQ(loader.calls[i], "release");
    for (const auto* u : *data.QueryRegular()) EXPECT_TRUE(u->MainSprite()) << u->alias;
    for (const auto* u : first)
        if (!second.count(u)) {
            EXPECT_FALSE(u->MainSprite()) << u->alias;
        }
    EXPECT_TRUE(data.FindByAlias("g0")->MainSprite());

    // This also drops the golden picture, which the choices above left loaded.
    data.FreeResources();
    EXPECT_EQ(loader.live, 0);
    data.FreeResources();  // releasing absent pictures does nothing
    EXPECT_EQ(loader.live, 0);
}

TEST_F(ContentTest, UnlockGolden) {
    StickerData::Install(Stickers(3, 2));
    StickerData::InitQueries();
    StickerData& data = *StickerData::Instance();
    data.UnlockGolden();
    EXPECT_EQ(Aliases(data.QueryGolden()), (Names{"g0", "g1"}));
    EXPECT_EQ(store().GetInt("g0", -1), 0);
    EXPECT_EQ(store().GetInt("g1", -1), 0);
    StickerData::UnitList after = data.QueryGolden();
    data.UnlockGolden();  // nothing left to unlock: the list is left as it was
    // As with the rainbow ice, the list itself is compared and not only its names.
    EXPECT_EQ(data.QueryGolden(), after);
    // Regular stickers are locked too, but their keys must stay unwritten.
    EXPECT_FALSE(store().HasKey("r0"));
}
