// Broken tables stop the game with a message naming the file and the field; these cases are the
// shapes a hand-edited table gets wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "../platform/TempDir.h"
#include "ContentTestUtil.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/content/BalanceData.h"
#include "game/content/CocktailData.h"
#include "game/content/ContentTables.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"

using contenttest::ContentTest;
using nlohmann::json;

namespace {

// Feeds damaged content tables to the parsers and checks that the message names the file, the path
// to the field and what is wrong with it. Small builder functions return valid documents; a
// BrokenTable row picks one, changes it and states the message, and ReadError sends the text to
// the parser of that table. BaseFixturesRead shows that the untouched documents parse, so an error
// can be put down to the change. Further tests cover text that JSON itself rejects or that repeats
// a key, and loading from files through ContentTables::LoadAll, where references between tables
// are checked too.
json Glasses() {
    return json::parse(R"({"units": [
        {"alias": "tall", "initialLock": false, "resourceName": "tall", "shopSpritePath": "Art/Glasses/tall_card.png",
         "cavity": [[0.2, 0.9], [0.25, 0.1], [0.75, 0.1], [0.8, 0.9]]},
        {"alias": "short", "aliasLegacy": "GlassShort", "initialLock": true, "resourceName": "short",
         "shopSpritePath": "Art/Glasses/short_card.png"}]})");
}

// The override carries a second "zombie". That is no duplicate, because the check for repeated
// names must not count an override's newUnit against the units.
json Cocktails() {
    return json::parse(R"({"units": [)" + contenttest::CocktailJson("mojito", "Free", R"("lime")") + "," +
                       contenttest::CocktailJson("zombie", "BuyLock") +
                       R"(], "overrides": [{"overrideFromDate":
                       "_23_Jan_2019", "newUnit": )" +
                       contenttest::CocktailJson("zombie", "Free") + "}]}");
}

// The floater and collider cases below edit units[0].floaters[0], so the helper has to give this
// unit at least one floater.
json Ingredients() {
    return json::parse(R"({"units": [)" + contenttest::IngredientJson("lime", "Regular") + "]}");
}

json Stickers() {
    return json::parse(R"({"units": [{"class": "Regular", "alias": "sticker_cat", "initialLock": true,
                          "resourceName": "sticker_cat"}]})");
}

// This reads the game's own balance table, so renaming or removing a field there can change the
// balance cases below.
json Balance() {
    return json::parse(testutil::ReadAll(std::string(BAR_SOURCE_ROOT) + "/assets/Data/BalanceData.json"));
}

struct BrokenTable {
    const char* table;
    // A function instead of a document, so every case starts from a fresh copy and no damage
    // carries over to the next.
    std::function<json()> base;
    std::function<void(json&)> breakIt;
    const char* message;  // the reader's message after "fixture.json: "
};

std::string ReadError(const char* table, const std::string& text) {
    // Copied into a string because == on two const char pointers would compare addresses, not
    // text.
    std::string t(table);
    // The lambda is generic because each Parse returns its own result type. A table that parses
    // gives "(read fine)", so a fault that goes unnoticed shows up as a wrong message.
    auto fail = [](const auto& r) { return r ? std::string("(read fine)") : r.ErrorMessage(); };
    if (t == "glass") return fail(GlassData::Parse("fixture.json", text));
    if (t == "cocktail") return fail(CocktailData::Parse("fixture.json", text));
    if (t == "ingredient") return fail(IngredientData::Parse("fixture.json", text));
    if (t == "sticker") return fail(StickerData::Parse("fixture.json", text));
    // Any name not matched above ends up here, so a misspelt table name in a case would be read as
    // balance.
    return fail(BalanceData::Parse("fixture.json", text));
}

// Returns a reference so that a case can edit the document in place. On a non-const json,
// operator[] adds what it does not find, so this fits only documents that have a floater.
json& Collider(json& j) {
    return j["units"][0]["floaters"][0]["collider"];
}

}  // namespace

TEST_F(ContentTest, BaseFixturesRead) {
    for (const char* t : {"glass", "cocktail", "ingredient", "sticker", "balance"}) {
        json base = std::string(t) == "glass"        ? Glasses()
                    : std::string(t) == "cocktail"   ? Cocktails()
                    : std::string(t) == "ingredient" ? Ingredients()
                    : std::string(t) == "sticker"    ? Stickers()
                                                     : Balance();
        EXPECT_EQ(ReadError(t, base.dump()), "(read fine)") << t;
    }
}

TEST_F(ContentTest, BrokenTablesNameTheFileAndTheField) {
    // Each row makes one mistake, because the parser reports a single message. Paths use
    // zero-based indexes, and "(root)" stands for the document itself.
    const BrokenTable cases[] = {
        {"glass", Glasses, [](json& j) { j["units"][0].erase("alias"); }, "units[0].alias: missing field"},
        {"glass", Glasses, [](json& j) { j["units"][1]["initialLock"] = "yes"; },
         "units[1].initialLock: expected true or false, got a string"},
        {"glass", Glasses, [](json& j) { j["units"][0]["initalLock"] = true; },
         "units[0].initalLock: unknown field"},
        {"glass", Glasses, [](json& j) { j["units"][1]["alias"] = "tall"; },
         "units[1].alias: alias \"tall\" is used twice"},
        {"glass", Glasses, [](json& j) { j["units"][1]["aliasLegacy"] = "short"; },
         "units[1].aliasLegacy: must differ from alias"},
        {"glass", Glasses, [](json& j) { j["units"][0]["alias"] = ""; }, "units[0].alias: must not be empty"},
        {"glass", Glasses, [](json& j) { j["units"] = json::array(); },
         "units: must hold at least one entry"},
        {"glass", Glasses, [](json& j) { j = json::array(); }, "(root): expected an object, got an array"},
        {"glass", Glasses, [](json& j) { j["units"][0]["resourceName"] = nullptr; },
         "units[0].resourceName: expected a string, got null"},
        // The walls follow a cavity down one side and up the other.
        {"glass", Glasses, [](json& j) { j["units"][0]["cavity"] = json::parse("[[0.2, 0.9], [0.8, 0.9]]"); },
         "units[0].cavity: needs 3 to 32 points, has 2"},
        {"glass", Glasses, [](json& j) { j["units"][0]["cavity"][1] = json::parse("[0.25, -0.1]"); },
         "units[0].cavity[1]: outside the picture (0..1)"},
        {"glass", Glasses,
         [](json& j) {
             // The heights run 0.9, 0.1, 0.5, 0.05, 0.9. The bottom is the 0.05 at index 3, and on
             // the way down to it index 2 climbs from 0.1 to 0.5, so index 2 is the point named.
             j["units"][0]["cavity"] =
                 json::parse("[[0.2, 0.9], [0.3, 0.1], [0.5, 0.5], [0.8, 0.05], [0.8, 0.9]]");
         },
         "units[0].cavity[2]: must run down from the left rim to the bottom and up to the right rim"},
        {"glass", Glasses,
         [](json& j) { j["units"][0]["cavity"] = json::parse("[[0.8, 0.9], [0.5, 0.1], [0.2, 0.9]]"); },
         "units[0].cavity: the left rim must lie left of the right rim"},
        {"cocktail", Cocktails, [](json& j) { j["units"][0]["initialClass"] = "Undefined"; },
         "units[0].initialClass: expected one of Free, AdLock, BuyLock, Hidden, got \"Undefined\""},
        {"cocktail", Cocktails, [](json& j) { j["units"][1]["labelIndex"] = 1.5; },
         "units[1].labelIndex: expected a whole number, got 1.5"},
        {"cocktail", Cocktails, [](json& j) { j["units"][1]["labelIndex"] = 3000000000u; },
         "units[1].labelIndex: number out of the 32-bit range"},
        {"cocktail", Cocktails, [](json& j) { j["units"][0]["labelIndex"] = -2147483649LL; },
         "units[0].labelIndex: number out of the 32-bit range"},
        {"cocktail", Cocktails, [](json& j) { j["units"][0]["freeIngredients"] = "lime"; },
         "units[0].freeIngredients: expected an array, got a string"},
        {"cocktail", Cocktails, [](json& j) { j["units"][0]["freeIngredients"] = json::array({1}); },
         "units[0].freeIngredients[0]: expected a string, got a number"},
        {"cocktail", Cocktails, [](json& j) { j["units"][1]["resourceName"] = "mojito"; },
         "units[1].resourceName: \"mojito\" is used twice"},
        {"cocktail", Cocktails, [](json& j) { j["overrides"][0]["overrideFromDate"] = "_24_Jan_2019"; },
         "overrides[0].overrideFromDate: expected one of _Release_Day, _23_Jan_2019, got \"_24_Jan_2019\""},
        {"cocktail", Cocktails, [](json& j) { j["overrides"][0]["newUnit"].erase("liquidTextureShaken"); },
         "overrides[0].newUnit.liquidTextureShaken: missing field"},
        {"cocktail", Cocktails, [](json& j) { j.erase("overrides"); }, "overrides: missing field"},
        {"ingredient", Ingredients, [](json& j) { j["units"][0]["class"] = "Fruit"; },
         "units[0].class: expected one of Regular, Ice, Straw, Canape, got \"Fruit\""},
        {"ingredient", Ingredients,
         [](json& j) { Collider(j) = json::parse("[[0.1, 0.1], [0.1, 0.9], [0.9, 0.9], [0.9, 0.1]]"); },
         "units[0].floaters[0].collider: not convex and counter-clockwise at vertex 1"},
        {"ingredient", Ingredients,
         [](json& j) {
             // The point (0.5, 0.4) dents the outline. The edges (-0.4, 0.3) and (0.4, 0.5) that
             // meet there have the cross product -0.2 - 0.12 = -0.32, a right turn, while vertex 1
             // still turns left with 0.24.
             Collider(j) = json::parse("[[0.1, 0.1], [0.9, 0.1], [0.5, 0.4], [0.9, 0.9], [0.1, 0.9]]");
         },
         "units[0].floaters[0].collider: not convex and counter-clockwise at vertex 2"},
        {"ingredient", Ingredients, [](json& j) { Collider(j) = json::parse("[[0.1, 0.1], [0.9, 0.1]]"); },
         "units[0].floaters[0].collider: needs 3 to 8 vertices, has 2"},
        {"ingredient", Ingredients,
         [](json& j) {
             json c = json::array();
             for (int k = 0; k < 9; ++k) {
                 // Nine points 40 degrees apart on a circle of radius 0.4 around the middle. They
                 // are convex, counter-clockwise and within 0.1 to 0.9, so their number is the
                 // only thing wrong.
                 double a = 6.283185307 * k / 9;
                 c.push_back({0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)});
             }
             Collider(j) = c;
         },
         "units[0].floaters[0].collider: needs 3 to 8 vertices, has 9"},
        {"ingredient", Ingredients,
         [](json& j) {
             // Only x leaves the range; one bad coordinate is enough to refuse the vertex.
             Collider(j)[2] = {1.2, 0.9};
         },
         "units[0].floaters[0].collider[2]: outside the sprite (0..1)"},
        {"ingredient", Ingredients, [](json& j) { Collider(j)[1] = json::array({0.9}); },
         "units[0].floaters[0].collider[1]: expected [x, y]"},
        {"ingredient", Ingredients, [](json& j) { j["units"][0]["floaters"][0]["mass"] = 0; },
         "units[0].floaters[0].mass: must be positive"},
        {"ingredient", Ingredients, [](json& j) { j["units"][0]["floaters"][0]["pixelsPerUnit"] = -100; },
         "units[0].floaters[0].pixelsPerUnit: must be positive"},
        {"ingredient", Ingredients, [](json& j) { j["units"][0]["floaters"][0].erase("sprite"); },
         "units[0].floaters[0].sprite: missing field"},
        {"sticker", Stickers, [](json& j) { j["units"][0]["class"] = "Silver"; },
         "units[0].class: expected one of Regular, Golden, got \"Silver\""},
        {"balance", Balance, [](json& j) { j.erase("priceForFruits"); }, "priceForFruits: missing field"},
        {"balance", Balance, [](json& j) { j["priceForFruit"] = 60; }, "priceForFruit: unknown field"},
        {"balance", Balance,
         [](json& j) {
             // Equal bounds are refused, so the maximum must be strictly greater. Both are set
             // here because the message quotes the minimum, and the check must not depend on the
             // value in the file.
             j["minMinigamePeriod"] = 4;
             j["maxMinigamePeriod"] = 4;
         },
         "maxMinigamePeriod: must be above minMinigamePeriod (4)"},
        {"balance", Balance, [](json& j) { j["rewardCoinsForMinigamePeriod"] = 0; },
         "rewardCoinsForMinigamePeriod: must be at least 1, is 0"},
        {"balance", Balance, [](json& j) { j["priceForGlasses"] = -5; },
         "priceForGlasses: must be at least 0, is -5"},
        {"balance", Balance, [](json& j) { j["finishDrinkingDelay"] = "1.5"; },
         "finishDrinkingDelay: expected a number, got a string"},
        {"balance", Balance, [](json& j) { j["minigameSpinTorque"] = 1e300; },
         "minigameSpinTorque: number out of the float range"},
        {"balance", Balance,
         [](json& j) {
             // The 3 is accepted and the -1 is not, which shows that the index in the message
             // belongs to the entry at fault.
             j["predefinedMinigamePeriods"] = {3, -1};
         },
         "predefinedMinigamePeriods[1]: must not be negative"},
    };
    for (const BrokenTable& c : cases) {
        json doc = c.base();
        c.breakIt(doc);
        // The whole message is compared, so a change of wording in a reader has to be repeated in
        // the table above.
        EXPECT_EQ(ReadError(c.table, doc.dump()), std::string("fixture.json: ") + c.message) << c.table;
    }
}

TEST_F(ContentTest, TextThatIsNotJsonNamesTheFile) {
    // An empty text, a cut-off object, a wrong bracket and bytes that are not UTF-8. Only the
    // start of the message is compared, as the rest may differ from text to text.
    for (const char* text : {"", "{", "{\"units\": [}", "\xff\xfe"})
        EXPECT_TRUE(ReadError("glass", text).starts_with("fixture.json: not valid JSON")) << text;
}

// A table with a key twice (two "alias" in one unit after a careless merge) says so and reads as it
// always did, the last one winning.
TEST_F(ContentTest, AKeyGivenTwiceIsLoggedAndTheLastOneIsUsed) {
    // A json object cannot hold a key twice, so the repeat is made in the text. dump() writes no
    // spaces, which is why the search text below matches.
    std::string text = Glasses().dump();
    // The 14 is the length of the text replaced: 7 for the quoted key, 1 for the colon and 6 for
    // the quoted value. The new text puts "first" before "tall", so the last one is the original
    // alias.
    text.replace(text.find("\"alias\":\"tall\""), 14, "\"alias\":\"first\",\"alias\":\"tall\"");
    eng::LogCapture log;
    auto glasses = GlassData::Parse("fixture.json", text);
    ASSERT_TRUE(glasses) << glasses.ErrorMessage();
    EXPECT_EQ(glasses.Value()->units[0]->alias, "tall");
    EXPECT_TRUE(log.Contains(
        "CONTENT: fixture.json: \"units.alias\" is given more than once; the last one is used."));
    // One repeated key gives one log line, not one for each time it occurs.
    EXPECT_EQ(log.Count("more than once"), 1);
}

// Start-up goes through the resources: a table that is absent, or one that names an ingredient the
// ingredient table lacks, stops the start with the file in the message.
TEST_F(ContentTest, LoadAllReportsMissingTablesAndBrokenReferences) {
    testutil::TempDir root;
    std::filesystem::create_directories(root / "Data");
    // Copies of the real tables are used, so the first LoadAll also shows that they fit together,
    // and the steps below can damage them freely.
    for (const char* t : {"CocktailData", "GlassData", "IngredientData", "StickerData", "BalanceData"})
        std::filesystem::copy_file(std::string(BAR_SOURCE_ROOT) + "/assets/Data/" + t + ".json",
                                   root / (std::string("Data/") + t + ".json"));
    eng::Resources::SetRoot(root.Path());
    int reported = 0;
    ASSERT_TRUE(ContentTables::LoadAll({.UnlockIngredient = [&](const std::string&) { ++reported; }}).Ok());
    // AllFruits is empty until the queries are built, and front() on an empty list is undefined,
    // hence this call and the check below.
    IngredientData::InitQueries();
    IngredientData& ingredients = *IngredientData::Instance();
    ASSERT_FALSE(ingredients.AllFruits()->empty());
    ingredients.UnlockForAnalytics(ingredients.AllFruits()->front());
    EXPECT_EQ(reported, 1) << "the loaded catalog reports through the sink it was given";

    json cocktails = json::parse(testutil::ReadAll(root / "Data/CocktailData.json"));
    // Taken from the file, so the expected message stays right when the first cocktail in the
    // table changes.
    std::string first = cocktails["units"][0]["resourceName"];
    // Added at the end, so the entries before it stay valid and its index is the new size minus
    // one.
    cocktails["units"][0]["freeIngredients"].push_back("lmon");
    size_t k = cocktails["units"][0]["freeIngredients"].size() - 1;
    testutil::WriteAll(root / "Data/CocktailData.json", cocktails.dump());
    // Drops the tables loaded above, so the next LoadAll has to read the changed file.
    ContentTables::ResetAll();
    eng::Status refs = ContentTables::LoadAll();
    ASSERT_FALSE(refs.Ok());
    // The cocktail table is well formed by itself; the mistake shows only when its names are
    // looked up in the ingredient table.
    EXPECT_EQ(refs.ErrorMessage(), "Data/CocktailData.json: units[0] (\"" + first + "\").freeIngredients[" +
                                       std::to_string(k) + "]: no ingredient has the alias \"lmon\"");

    // The cocktail file still holds "lmon", yet the absent glass table is what gets reported: a
    // missing table stops the load before references are compared.
    std::filesystem::remove(root / "Data/GlassData.json");
    ContentTables::ResetAll();
    eng::LogCapture log;
    eng::Status missing = ContentTables::LoadAll();
    ASSERT_FALSE(missing.Ok());
    // A missing table is named by its resource path without ".json", while a fault inside a table
    // names the file with it.
    EXPECT_EQ(missing.ErrorMessage(), "Data/GlassData: table not found");
    EXPECT_TRUE(log.Contains("CONTENT: Data/GlassData: table not found"));
    // A failed load must not leave a glass table installed.
    EXPECT_EQ(GlassData::Instance(), nullptr);

    // The unit lacks several fields, and the message names just one of them, initialLock. It
    // reaches the caller of LoadAll unchanged, with the path under the root as the file name.
    testutil::WriteAll(root / "Data/GlassData.json", R"({"units": [{"alias": "tall"}]})");
    ContentTables::ResetAll();
    eng::Status broken = ContentTables::LoadAll();
    ASSERT_FALSE(broken.Ok());
    EXPECT_EQ(broken.ErrorMessage(), "Data/GlassData.json: units[0].initialLock: missing field");
}
