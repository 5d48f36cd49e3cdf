// Quest descriptions in the game's four languages: the plural rule, the words each number takes,
// the buy and video quests, and the snapshot's tag stripping on broken tags.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/content/BalanceData.h"
#include "game/localization/LoomTextSource.h"
#include "game/progress/view/QuestView.h"

namespace {

using Provider = QuestView::QuestDescriptionProvider;
using QuestInfo = QuestBook::QuestInfo;

// Builds a quest with only order, type and requirement set; the other fields keep what QuestInfo
// gives them. The order is 1 for all, so no expected text here can depend on it.
QuestInfo Quest(QuestType type, int requirement) {
    QuestInfo q;
    q.order = 1;
    q.type = type;
    q.requirement = requirement;
    return q;
}

// Shared by the tests that need real texts: the game's resources, a known balance and a text
// source for each language asked for.
class QuestTexts : public ::testing::Test {
protected:
    // Runs before each test body, so the asset root is in place before Texts loads the
    // "Localization" resource. The balance pays 3 coins for a video, the number the video quest
    // rows expect.
    void SetUp() override {
        eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
        auto balance = std::make_unique<BalanceData>();
        balance->coinsForRewardedVideo = 3;
        BalanceData::Install(std::move(balance));
    }
    // The balance is installed globally, so it is taken out again here and one test's 3 coins
    // don't reach the next test.
    void TearDown() override { BalanceData::Reset(); }
    // The game's text resource in one language.
    LoomTools::LoomTextSource* Texts(const char* code) {
        // The fields are set before Init, which works from them. The check after it fails if Init
        // ended on another language, since every text compared later would then be in the wrong
        // one.
        auto* s = engine.CreateNode(code)->AddComponent<LoomTools::LoomTextSource>();
        s->resource = "Localization";
        s->runtimeLanguageDefinition = false;
        s->language = code;
        s->Init();
        EXPECT_EQ(s->language, code);
        return s;
    }
    // Holds the nodes of all sources made by Texts, so the returned pointers last for the whole
    // test. It is destroyed with the fixture, after TearDown has reset the balance.
    eng::Engine engine;
};

// Covers each ending and its exceptions: 1, 21 and 101 take "_1", 2 and 4 take "_234", and 0, 5,
// 11 to 14 and 111 take "_regular".
const int kNumbers[] = {0, 1, 2, 4, 5, 11, 12, 13, 14, 21, 101, 111};

}  // namespace

TEST(QuestPlural, TheEndingOfEachNumber) {
    // The last two digits decide first: 11 to 14 are regular, so 112 is too. Otherwise a last
    // digit of 1 gives "_1", 2 to 4 give "_234", and the rest are regular. The sign doesn't count:
    // -22 reads as 22. INT_MIN has no positive counterpart in an int, so it checks that the sign
    // is dropped without overflow.
    const std::map<int, std::string_view> rows = {
        {0, "_regular"},
        {1, "_1"},
        {2, "_234"},
        {3, "_234"},
        {4, "_234"},
        {5, "_regular"},
        {10, "_regular"},
        {11, "_regular"},
        {12, "_regular"},
        {13, "_regular"},
        {14, "_regular"},
        {19, "_regular"},
        {21, "_1"},
        {22, "_234"},
        {104, "_234"},
        {101, "_1"},
        {111, "_regular"},
        {112, "_regular"},
        {-1, "_1"},
        {-12, "_regular"},
        {-22, "_234"},
        {INT_MIN, "_regular"},
        {INT_MAX, "_regular"},  // ...3647 and ...3648
    };
    for (auto [n, ending] : rows) EXPECT_EQ(Provider::PluralEnding(n), ending) << n;
}

TEST_F(QuestTexts, EveryNumberReadsRightInEachLanguage) {
    // The plural table over a cocktail count and a minigame count, as a player reads them.
    struct Language {
        const char* code;
        // Either empty, when the language has one pattern in the counted table below, or holding
        // every number of kNumbers: a missing one would be looked up in counted, where at() throws
        // for EN and RU.
        std::map<int, std::string> cocktails;  // a fill quest
        // Walked by its own keys, so it may hold whatever numbers show a form.
        std::map<int, std::string> games;      // a minigame quest, where it differs in form
    };
    const Language languages[] = {
        {"EN",
         {{0, "Pour 0 cocktails"},
          {1, "Pour 1 cocktail"},
          {2, "Pour 2 cocktails"},
          {4, "Pour 4 cocktails"},
          {5, "Pour 5 cocktails"},
          {11, "Pour 11 cocktails"},
          {12, "Pour 12 cocktails"},
          {13, "Pour 13 cocktails"},
          {14, "Pour 14 cocktails"},
          {21, "Pour 21 cocktail"},  // the rule's form of one (the game asks for no such count)
          {101, "Pour 101 cocktail"},
          {111, "Pour 111 cocktails"}},
         {{1, "Win 1 minigame"}, {3, "Win 3 minigames"}, {12, "Win 12 minigames"}}},
        {"RU",
         {{0, "Налейте 0 коктейлей"},
          {1, "Налейте 1 коктейль"},
          {2, "Налейте 2 коктейля"},
          {4, "Налейте 4 коктейля"},
          {5, "Налейте 5 коктейлей"},
          {11, "Налейте 11 коктейлей"},
          {12, "Налейте 12 коктейлей"},
          {13, "Налейте 13 коктейлей"},
          {14, "Налейте 14 коктейлей"},
          {21, "Налейте 21 коктейль"},
          {101, "Налейте 101 коктейль"},
          {111, "Налейте 111 коктейлей"}},
         {{1, "Выиграйте 1 мини-игру"},
          {3, "Выиграйте 3 мини-игры"},
          {5, "Выиграйте 5 мини-игр"},
          {11, "Выиграйте 11 мини-игр"},
          {21, "Выиграйте 21 мини-игру"}}},
        {"JP", {}, {{1, "ミニゲームで勝つ： 1 回"}, {12, "ミニゲームで勝つ： 12 回"}}},
        {"CN", {}, {{1, "赢得 1 局小游戏"}, {12, "赢得 12 局小游戏"}}},
    };
    // Japanese and Chinese count cocktails by the glass whatever the number.
    const std::map<std::string, std::string> counted = {{"JP", "カクテルを注ぐ： {} 杯"},
                                                        {"CN", "倒满 {} 杯鸡尾酒"}};
    for (const Language& lang : languages) {
        SCOPED_TRACE(lang.code);
        LoomTools::LoomTextSource* texts = Texts(lang.code);
        for (int n : kNumbers) {
            // JP with 5 has no entry of its own, so 5 goes into the glass pattern and gives
            // "カクテルを注ぐ： 5 杯". The pattern is known only at run time, hence fmt::runtime.
            std::string expected = lang.cocktails.count(n)
                                       ? lang.cocktails.at(n)
                                       : fmt::format(fmt::runtime(counted.at(lang.code)), n);
            EXPECT_EQ(Provider::Get(Quest(QuestType::Fill, n), texts), expected) << n;
        }
        for (const auto& [n, expected] : lang.games)
            EXPECT_EQ(Provider::Get(Quest(QuestType::Minigames, n), texts), expected) << n;
    }
}

TEST_F(QuestTexts, EachPatternPiecesAndWordsFormsExistInEachLanguage) {
    // Starts before the first source is made, so a key missed at any point in the loops is
    // captured.
    eng::LogCapture log;
    for (const char* code : {"EN", "RU", "JP", "CN"}) {
        SCOPED_TRACE(code);
        LoomTools::LoomTextSource* texts = Texts(code);
        for (int t = 1; t < QuestBook::QUEST_TYPE_COUNT; ++t)
            for (int n : kNumbers) {
                std::string text = Provider::Get(Quest(QuestType(t), n), texts);
                // Pieces are joined by spaces, so an empty one between two others shows up as two
                // spaces in a row.
                EXPECT_EQ(text.find("  "), std::string::npos) << "an empty piece in " << text;
            }
        // Asks for all 24 word forms directly, because quests don't reach each one: with a reward
        // of 3, for example, a video quest needs only one form of "coins".
        for (const char* word :
             {"cocktails", "fruits", "ice", "straws", "glasses", "stickers", "games", "coins"})
            for (const char* ending : {"_1", "_234", "_regular"})
                EXPECT_FALSE(texts->GetLocalText(std::string(word) + ending).empty()) << word << ending;
    }
    // The message is evaluated only when the check fails, and then at least one line was captured,
    // so front() has something to return.
    EXPECT_EQ(log.Count("Не найден ключ локализации"), 0) << log.Lines().front();
    EXPECT_EQ(Provider::Get(Quest(QuestType::None, 0), Texts("EN")), "");
}

// Both languages are live in one engine, so each text must come from the source passed in. The
// last check gives Format a pattern of its own: split at "%", its four pieces become "Drink",
// "22", "cocktails" and "coins".
TEST_F(QuestTexts, BuyAndVideoQuestsReadTheirOwnWay) {
    LoomTools::LoomTextSource* en = Texts("EN");
    LoomTools::LoomTextSource* ru = Texts("RU");
    struct Row {
        QuestType type;
        int requirement;
        std::string english, russian;
    };
    // A buy quest uses its requirement only to choose between one and several. In a video quest
    // the word follows the coins paid, so a requirement of 5 still reads "3 монеты", not the form
    // for 5.
    const Row rows[] = {
        {QuestType::BuyGlass, 1, "Buy a new glass", "Купите новый бокал"},  // no number
        {QuestType::BuyGlass, 2, "Buy new glasses", "Купите новые бокалы"},
        {QuestType::BuyFruit, 1, "Buy a new fruit", "Купите новый фрукт"},
        {QuestType::BuyStraw, 1, "Buy a new straw", "Купите новую трубочку"},
        {QuestType::BuySticker, 3, "Buy new stickers", "Купите новые наклейки"},
        // A video pays coinsForRewardedVideo (3 here) whatever the quest asks for.
        {QuestType::VideoAds, 1, "Watch videos for 3 coins", "Посмотрите видео за 3 монеты"},
        {QuestType::VideoAds, 5, "Watch videos for 3 coins", "Посмотрите видео за 3 монеты"},
        {QuestType::AddIceCubes, 4, "Add 4 ice cubes", "Добавьте 4 кубика льда"},
        {QuestType::AddFruits, 8, "Add 8 fruits", "Добавьте 8 фруктов"},
        {QuestType::Shake, 2, "Shake 2 cocktails", "Взбейте в шейкере 2 коктейля"},
        {QuestType::Mix, 7, "Blend 7 cocktails", "Перемешайте 7 коктейлей"},
        {QuestType::Drink, 3, "Drink 3 cocktails", "Выпейте 3 коктейля"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Provider::Get(Quest(r.type, r.requirement), en), r.english);
        EXPECT_EQ(Provider::Get(Quest(r.type, r.requirement), ru), r.russian);
    }
    // A pattern of one's own: numbers, words and keys, with the same separator.
    EXPECT_EQ(Provider::Format(Quest(QuestType::Fill, 22), "quest_drink%N%COCKTAILS%G", en),
              "Drink 22 cocktails coins");
}

TEST(QuestPoorText, StripsCompleteTagsOnlyAndEndsOnBrokenOnes) {
    // Cutting once from the first "<" to the next ">" would leave a ">" of "<<>>", which must come
    // out empty. The rows with an unclosed "<" also check that the search ends there and keeps the
    // rest of the text.
    const std::pair<const char*, const char*> rows[] = {
        {"a <b>x</b> y", "a x y"},
        {"<color=#d9822b>4</color> / 10", "4 / 10"},
        {"no tags", "no tags"},
        {"", ""},
        {"<b>", ""},
        {"<<>>", ""},
        {"5 < 6", "5 < 6"},  // a "<" that no ">" follows is text
        {"<", "<"},
        {"a <b>x</b> < y", "a x < y"},
        {"broken <b", "broken <b"},
        {"x > y <b>z</b>", "x > y z"},  // a ">" before any "<" stays
        {"<b>bold</b> <i", "bold <i"},
    };
    for (auto [text, expected] : rows)
        EXPECT_EQ(QuestView::SingleQuestView::PoorText(text), expected) << text;
}
