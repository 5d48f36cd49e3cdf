// Which document address a language gets, and what the policy settings accept.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "game/policy/PolicySettings.h"

namespace {

using PolicyPopup::AccountData;
using PolicyPopup::ChooseDocumentUrl;
using PolicyPopup::PolicySettings;

// ChooseDocumentUrl finds the language in the account's list and takes the address at the same
// index, provided its flag is true and the address is not empty. Otherwise it falls back to the
// first address, and if that is empty or absent it returns nullopt.
TEST(PolicyAddress, EachLanguageGetsItsOwnDocumentOnlyWhenListedNeededAndAddressed) {
    // The three lists are joined by index. JP is at index 2, where the flag is false, so
    // "asset:jp" is passed over and the first address, "asset:en", comes back.
    const AccountData full{.policyLanguages = {"EN", "RU", "JP", "CN"},
                           .neededLanguages = {true, true, false, true},
                           .localUrls = {"asset:en", "asset:ru", "asset:jp", "asset:cn"}};
    // Lists of unequal length: RU has no flag, CN no address.
    const AccountData ragged{.policyLanguages = {"EN", "RU", "CN"},
                             .neededLanguages = {true},
                             .localUrls = {"asset:en", "asset:ru"}};
    // RU still finds its own address at index 1. EN falls back to index 0, which is its own empty
    // entry, so nothing is left to show.
    const AccountData firstMissing{
        .policyLanguages = {"EN", "RU"}, .neededLanguages = {true, true}, .localUrls = {"", "asset:ru"}};
    struct Case {
        const AccountData* account;
        const char* language;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {&full, "EN", "asset:en"},
        {&full, "RU", "asset:ru"},
        {&full, "JP", "asset:en"},  // not needed
        {&full, "CN", "asset:cn"},
        {&full, "DE", "asset:en"},  // not listed
        {&ragged, "RU", "asset:en"},
        {&ragged, "CN", "asset:en"},
        {&firstMissing, "RU", "asset:ru"},
        {&firstMissing, "EN", std::nullopt},  // no address at all: the error window
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseDocumentUrl(*c.account, c.language), c.url) << c.language;
    // Empty lists leave no first address to fall back on, and the lookup must not index into them.
    EXPECT_EQ(ChooseDocumentUrl(AccountData{}, "EN"), std::nullopt);
}

TEST(PolicySettingsRead, AddressesMustBeHttpsOrShippedAndIndexesAreChecked) {
    // The "json" delimiter is needed: the text holds a closing parenthesis followed by a quote,
    // after alert(1, which would end a plain raw string there.
    auto s = PolicySettings::Parse(R"json({
        "accountIndex": 5, "viewOrientation": "Landscape", "transferTimeoutSeconds": 4, "caFile": "/tmp/ca.pem",
        "accountDatas": [ { "viewStyleIndex": 1, "policyLanguages": ["EN", "RU", "JP"],
                            "neededLanguages": [true, true, true],
                            "localUrls": ["asset:Policy/en.html", "http://plain.example/ru", "javascript:alert(1)"] } ] })json");
    ASSERT_TRUE(s) << s.ErrorMessage();
    EXPECT_EQ(s->accountIndex, 0) << "an index past the list reads the first account";
    EXPECT_EQ(s->viewOrientation, PolicyPopup::PolicyViewOrientation::Landscape);
    EXPECT_DOUBLE_EQ(s->transfer.timeoutSeconds, PolicySettings::kMinTransferSeconds)
        << "a transfer never gives up before the window's 10 s";
    EXPECT_EQ(s->transfer.caFile, "/tmp/ca.pem");
    ASSERT_NE(s->Account(), nullptr);
    // A refused address becomes an empty string and is not removed, so the later addresses stay at
    // the index of their language.
    EXPECT_EQ(s->Account()->localUrls, (std::vector<std::string>{"asset:Policy/en.html", "", ""}));
    EXPECT_EQ(ChooseDocumentUrl(*s->Account(), "RU"), "asset:Policy/en.html")
        << "a refused address reads the first";

    // A wrong kind of value, an unknown orientation name or broken JSON fails the whole parse,
    // unlike an index of 5 or a timeout of 4, which are corrected.
    for (const char* bad : {R"({"accountDatas": {}})", R"({"accountDatas": [{"localUrls": [1]}]})",
                            R"({"viewOrientation": "Sideways"})", R"({"accountIndex": "0"})", "[]", "{"}) {
        EXPECT_FALSE(PolicySettings::Parse(bad)) << bad;
    }
    auto none = PolicySettings::Parse("{}");
    ASSERT_TRUE(none);
    // Settings without accounts parse well, so a caller has to test Account() for null before
    // choosing an address.
    EXPECT_EQ(none->Account(), nullptr);
}

TEST(PolicySettingsRead, TheShippedSettingsPointEveryLanguageAtItsShippedCopy) {
    std::ifstream in(std::string(BAR_SOURCE_ROOT) + "/assets/Settings/policy.json");
    // The parentheses round the first iterator keep this line from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto s = PolicySettings::Parse(text);
    ASSERT_TRUE(s) << s.ErrorMessage();
    ASSERT_NE(s->Account(), nullptr);
    for (const char* language : {"EN", "RU", "JP", "CN"}) {
        std::optional<std::string> url = ChooseDocumentUrl(*s->Account(), language);
        ASSERT_TRUE(url) << language;
        EXPECT_TRUE(url->starts_with("asset:Policy/")) << *url;
        // substr(6) drops the six characters of "asset:", so "asset:Policy/en.html" is looked for
        // as Policy/en.html under assets.
        std::ifstream doc(std::string(BAR_SOURCE_ROOT) + "/assets/" + url->substr(6));
        EXPECT_TRUE(doc.good()) << *url;
    }
}

}  // namespace
