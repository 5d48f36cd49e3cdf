/*
 * Parses ad settings from JSON text and checks the three ways a parse can end. Sound input gives a
 * settings value, malformed or wrongly typed input gives an error result whose message names the
 * key, and repeated or out-of-range values are accepted but leave a warning in the log. The tests
 * read the result through its error message, its fields and a log capture, which has to be alive
 * before the parse starts.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/ads/AdsSdk.h"
#include "game/ads/AdsSettings.h"
#include "tests/platform/TempDir.h"

TEST(AdsSettingsTest, TheShippedFileReadsWithEveryIdSet) {
    std::string text = testutil::ReadAll(std::string(BAR_SOURCE_ROOT) + "/assets/Settings/ads.json");
    // The third argument of Parse decides whether test devices survive: the same text yields ten
    // entries with true and an empty list with false.
    for (bool allowed : {true, false}) {
        auto s = AdsSettings::Parse(text, "ads.json", allowed);
        // The checks below dereference s, so a failed parse has to stop the test here.
        ASSERT_TRUE(s) << s.ErrorMessage();
        for (const AdUnitIds* ids : {&s->android, &s->ios}) {
            EXPECT_FALSE(ids->appId.empty());
            EXPECT_FALSE(ids->bannerId.empty());
            EXPECT_FALSE(ids->interId.empty());
            EXPECT_FALSE(ids->rewardId.empty());
        }
        if (allowed) {
            ASSERT_EQ(s->testDevices.size(), 10u);
            EXPECT_EQ(s->testDevices[0], AdRequest::kSimulator);
            // Entry 0 is the simulator constant, so the check for 32 uppercase hexadecimal digits
            // starts at index 1.
            for (size_t i = 1; i < s->testDevices.size(); ++i) {
                EXPECT_EQ(s->testDevices[i].size(), 32u);
                EXPECT_EQ(s->testDevices[i].find_first_not_of("0123456789ABCDEF"), std::string::npos);
            }
        } else {
            EXPECT_TRUE(s->testDevices.empty()) << "a release build sends no test devices";
        }
        EXPECT_GT(s->house.interstitial.fillRate, 0.0);
    }
}

TEST(AdsSettingsTest, WrongTypesFailWithTheKeyNamed) {
    struct Row {
        const char* json;
        const char* message;
    };
    const Row rows[] = {
        {"[1, 2]", "ADS: settings \"t\" are not a JSON object."},
        {"{not json", "ADS: settings \"t\" are not valid JSON: parse error"},
        // Too large for a double: said as such, not as "not an object".
        {R"({"house": {"rewardedSeconds": 1e400}})",
         "ADS: settings \"t\" are not valid JSON: number overflow parsing '1e400'."},
        {R"({"android": "x"})", "ADS: settings \"t\": \"android\" must be an object."},
        {R"({"ios": {"rewardId": false}})", "ADS: settings \"t\": \"ios.rewardId\" must be a string."},
        {R"({"testDevices": "SIMULATOR"})",
         "ADS: settings \"t\": \"testDevices\" must be a list of strings."},
        {R"({"testDevices": ["A", 3]})", "ADS: settings \"t\": \"testDevices\" must be a list of strings."},
        {R"({"house": {"banner": {"fillRate": "high"}}})",
         "ADS: settings \"t\": \"house.banner.fillRate\" must be a number."},
        {R"({"house": {"seed": -1}})",
         "ADS: settings \"t\": \"house.seed\" must be a whole number of 0 or more."},
    };
    for (const Row& row : rows) {
        auto s = AdsSettings::Parse(row.json, "t", true);
        ASSERT_FALSE(s) << row.json;
        // A parse error goes on with the JSON reader's own words (line, column): the start is ours.
        EXPECT_EQ(s.ErrorMessage().substr(0, std::string_view(row.message).size()), row.message);
    }
}

TEST(AdsSettingsTest, AKeyGivenTwiceIsLoggedAndTheLastOneIsUsed) {
    // Created before Parse, because the warnings are logged during that call.
    eng::LogCapture log;
    auto s = AdsSettings::Parse(R"({"house": {"seed": 1, "banner": {"fillRate": 0.5}, "seed": 2},
                                    "android": {"appId": "a", "appId": "b"}})",
                                "t", true);
    ASSERT_TRUE(s) << s.ErrorMessage();
    EXPECT_EQ(s->house.seed, 2u);
    EXPECT_EQ(s->android.appId, "b");
    EXPECT_TRUE(
        log.Contains("ADS: settings \"t\": \"house.seed\" is given more than once; the last one is used."));
    EXPECT_TRUE(log.Contains("\"android.appId\" is given more than once"));
    // Two keys are repeated, house.seed and android.appId, so exactly two warnings are due. The
    // banner object standing between the two seeds must not hide the repeat.
    EXPECT_EQ(log.Count("more than once"), 2);
}

TEST(AdsSettingsTest, OutOfRangeNumbersAreClampedWithAWarning) {
    eng::LogCapture log;
    auto s = AdsSettings::Parse(R"({"house": {
        "bannerHeightPixels": 0,
        "interstitial": {"latencyMin": 2, "latencyMax": 0.5, "fillRate": 1.5, "failureRate": -0.2},
        "rewarded": {"latencyMin": -3}}})",
                                "t", true);
    ASSERT_TRUE(s) << s.ErrorMessage();
    // A minimum above its maximum is repaired by exchanging them: 2 and 0.5 become 0.5 and 2.
    EXPECT_EQ(s->house.interstitial.latencyMin, 0.5);
    EXPECT_EQ(s->house.interstitial.latencyMax, 2.0);
    EXPECT_EQ(s->house.interstitial.fillRate, 1.0);
    EXPECT_EQ(s->house.interstitial.failureRate, 0.0);
    EXPECT_EQ(s->house.rewarded.latencyMin, 0.0);
    // The lower bound for the banner height is 1 rather than 0, so a height of 0 is raised to 1.
    EXPECT_EQ(s->house.bannerHeightPixels, 1.0f);
    EXPECT_TRUE(log.Contains("\"house.interstitial.fillRate\" = 1.5 is out of [0, 1], 1 is used."));
    EXPECT_TRUE(log.Contains("they are swapped"));
    // Keys left out keep their defaults.
    EXPECT_EQ(s->house.banner.fillRate, HouseAdUnitSettings{}.fillRate);
    EXPECT_TRUE(s->android.appId.empty());
}
