// The quest rules without a screen, on a store in memory and small catalogs: the first start, the
// records and what a damaged save gives, the rising requirements, progress, payment and the types
// that run out.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/content/BalanceData.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/progress/QuestBook.h"

namespace {

using QuestInfo = QuestBook::QuestInfo;
using Info = QuestBook::QuestTypeInfo;

// With orderMin left at 0 the type may be drawn from the first quest on. The parameter fields keep
// their defaults, so a test that needs a parameter sets them itself.
Info Type(QuestType type, int min, int max, int step, int orderMin = 0) {
    Info i;
    i.type = type;
    i.requirementMin = min;
    i.requirementMax = max;
    i.requirementStep = step;
    i.orderMin = orderMin;
    return i;
}

// Builds both input and expected quests. The parameter stays at its default of 0, so a whole-quest
// comparison also checks that no parameter was given.
QuestInfo Quest(int order, QuestType type, int requirement, int progress = 0, bool paid = false) {
    QuestInfo q;
    q.order = order;
    q.type = type;
    q.requirement = requirement;
    q.progress = progress;
    q.wasRewarded = paid;
    return q;
}

// A glass or an ingredient unit of a fixture catalog.
std::string UnitJson(const std::string& alias, bool locked, const std::string& extra) {
    return R"({"alias": ")" + alias + R"(", "initialLock": )" + (locked ? "true" : "false") + ", " + extra +
           "}";
}
// The alias serves as the resource name too, so a fixture glass needs one distinct word.
std::string GlassJson(const std::string& alias, bool locked) {
    return UnitJson(alias, locked,
                    R"("resourceName": ")" + alias + R"(", "shopSpritePath": "Art/Glasses/x.png")");
}
std::string StrawJson(const std::string& alias, bool locked) {
    return UnitJson(
        alias, locked,
        R"("class": "Straw", "shopSpritePath": "Art/Ingredients/x.png", "floaters": [{"sprite": "x.png", "width": 48, "height": 320, "pixelsPerUnit": 160, "collider": [[0.1, 0.1], [0.9, 0.1], [0.9, 0.9], [0.1, 0.9]], "mass": 0.2}])");
}

// Balance table, glasses, ingredients and stickers are static data that QuestBook reads by itself,
// so SetUp installs small versions and TearDown clears all four. The store is declared before the
// object that makes it current, and so outlives it.
class Quests : public ::testing::Test {
protected:
    void SetUp() override {
        auto balance = std::make_unique<BalanceData>();
        // The two brackets of a type get different amounts so that a test can tell from the coins
        // which one was paid.
        balance->questFillRewards_1_10 = 20;
        balance->questFillRewards_10_20 = 40;
        balance->questDrinkRewards_1_10 = 25;
        balance->questDrinkRewards_10_20 = 50;
        balance->questAddIceReward = 30;
        balance->questMixRewards_1_10 = 35;
        balance->questBuyGlassReward = 80;
        BalanceData::Install(std::move(balance));
        // There is just one locked glass, at index 1, and one locked straw: unlocking the glass is
        // enough to end the glass quests.
        Glasses({GlassJson("tall", false), GlassJson("wide", true)});
        Straws({StrawJson("straw_red", true)});
        auto stickers = StickerData::Parse(
            "stickers.json",
            R"({"units": [{"class": "Regular", "alias": "r0", "initialLock": true, "resourceName": "r0"}]})");
        ASSERT_TRUE(stickers) << stickers.ErrorMessage();
        StickerData::Install(std::move(stickers).Value());
        // A fixed seed repeats the same draws in every run, so a failure can be reproduced.
        random.Seed(11);
    }
    void TearDown() override {
        BalanceData::Reset();
        GlassData::Reset();
        IngredientData::Reset();
        StickerData::Reset();
    }
    // The helpers return void because ASSERT_TRUE leaves the function with a plain return.
    static void Glasses(const std::vector<std::string>& units) {
        std::string json;
        for (const auto& u : units) json += (json.empty() ? "" : ",") + u;
        auto r = GlassData::Parse("glasses.json", R"({"units": [)" + json + "]}");
        ASSERT_TRUE(r) << r.ErrorMessage();
        GlassData::Install(std::move(r).Value());
    }
    static void Straws(const std::vector<std::string>& units) {
        std::string json;
        for (const auto& u : units) json += (json.empty() ? "" : ",") + u;
        auto r = IngredientData::Parse("ingredients.json", R"({"units": [)" + json + "]}");
        ASSERT_TRUE(r) << r.ErrorMessage();
        IngredientData::Install(std::move(r).Value());
        // The queries are set up after Install, so that they are built with the test's catalog in
        // place.
        IngredientData::InitQueries();
    }
    // A book over the test's store with the given settings and slots, loaded.
    std::unique_ptr<QuestBook> Book(std::vector<Info> settings, int slots = 3) {
        // Load already draws quests for slots without a good record, so the slot count, the
        // settings and the random stream have to be set before it. The book keeps a pointer to the
        // fixture's stream and must not outlive the fixture.
        auto book = std::make_unique<QuestBook>();
        book->maxQuests = slots;
        book->typeSettings = std::move(settings);
        book->random = &random;
        book->Load();
        return book;
    }
    // Four types for at most three slots, none held back by its order, so there is always a type
    // left that no open quest has.
    static std::vector<Info> FourTypes() {
        return {Type(QuestType::Fill, 5, 50, 5), Type(QuestType::Drink, 3, 43, 5),
                Type(QuestType::AddIceCubes, 4, 44, 4), Type(QuestType::Mix, 2, 42, 5)};
    }
    // Coins are read from the store and not from the book, which shows that a payment was saved.
    int Coins() const { return store->GetInt("Scores", 0); }

    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    eng::RandomStream random;
};

}  // namespace

TEST_F(Quests, TheFirstStartMakesThreeDifferentQuestsAndStoresThemAndASecondStartReadsThemBack) {
    auto book = Book(FourTypes());
    ASSERT_EQ(book->currentQuests.size(), 3u);
    std::set<QuestType> types;
    for (size_t i = 0; i < 3; ++i) {
        const QuestInfo& q = book->currentQuests[i];
        EXPECT_EQ(q.order, int(i) + 1);
        // No quest of the type had been made before, so the requirement is the minimum with no
        // step added.
        EXPECT_EQ(q.requirement, book->SettingsOf(q.type)->requirementMin)
            << "each with its first requirement";
        EXPECT_EQ(q.progress, 0);
        EXPECT_FALSE(q.wasRewarded);
        types.insert(q.type);
        // The default of -1 tells a counter that was never stored from one stored as 0.
        EXPECT_EQ(store->GetInt(QuestBook::OccuranceKey(q.type), -1), 1);
        EXPECT_EQ(store->GetString(QuestBook::QuestKey(int(i))), q.ToRecord());
    }
    EXPECT_EQ(types.size(), 3u) << "two open quests never share a type";
    EXPECT_EQ(types.count(QuestType::None), 0u);
    int counted = 0;
    // A missing counter would add -1 and spoil the sum, so a total of 3 also proves that the zero
    // counters were written.
    for (int t = 0; t < QuestBook::QUEST_TYPE_COUNT; ++t)
        counted += store->GetInt(QuestBook::OccuranceKey(QuestType(t)), -1);
    EXPECT_EQ(counted, 3) << "every counter is stored, and only the three types were counted";

    // The random stream has moved on since the first book, so equal quests mean that they were
    // read from the store and not drawn again.
    auto again = Book(FourTypes());
    EXPECT_EQ(again->currentQuests, book->currentQuests);
    EXPECT_EQ(again->occurances, book->occurances);
}

TEST(QuestRecords, RoundTripAndTheExampleOfTheFormat) {
    // The fields are order, type, parameter, requirement, progress and paid. Saves depend on this
    // exact text, including the capital in "False"; a change in the order of fields would misread
    // stored quests.
    EXPECT_EQ(Quest(3, QuestType::Drink, 10, 4).ToRecord(), "3||2||0||10||4||False");
    // The limits of int in both directions check that no field is cut or changes sign on the way
    // through the text.
    QuestInfo withParam = Quest(INT_MAX, QuestType::Minigames, INT_MAX, INT_MAX, true);
    withParam.typeParam = INT_MIN;
    for (const QuestInfo& q : {Quest(3, QuestType::Drink, 10, 4), Quest(0, QuestType::None, 0), withParam,
                               Quest(12, QuestType::Shake, 0, 0, true)}) {
        std::optional<QuestInfo> back = QuestInfo::FromRecord(q.ToRecord());
        ASSERT_TRUE(back) << q.ToRecord();
        EXPECT_EQ(*back, q) << q.ToRecord();
    }
}

TEST(QuestRecords, OnlyWellFormedRecordsAreRead) {
    struct Row {
        const char* record;
        bool reads;
        int progress;  // when read
    };
    // Progress is the one field that is corrected: 12 of 10 becomes 10 and -3 becomes 0. Other bad
    // values make the whole record unreadable. Types run from 0 to 12, so 13 and -1 are refused.
    const Row rows[] = {
        {"3||2||0||10||4||False", true, 4},
        {"3||2||-7||10||4||TRUE", true, 4},  // booleans in any letter case; parameters may be negative
        {"3||2||0||10||4||false", true, 4},
        {"3||2||0||10||12||False", true, 10},  // progress clamped into 0 .. requirement
        {"3||2||0||10||-3||False", true, 0},
        {"3||12||0||0||0||False", true, 0},  // the last type, a requirement of 0
        {"", false, 0},
        {"3||2||0||10||4", false, 0},           // five fields
        {"3||2||0||10||4||False||", false, 0},  // seven (a trailing separator)
        {"3||2||0||10||4||False||1", false, 0},
        {"3||13||0||10||4||False", false, 0},  // no such type
        {"3||-1||0||10||4||False", false, 0},
        {"3||2||0||-1||0||False", false, 0},   // a requirement below 0
        {" 3||2||0||10||4||False", false, 0},  // blanks, signs and other number forms are not integers
        {"3||2||0||10 ||4||False", false, 0},
        {"+3||2||0||10||4||False", false, 0},
        {"3||2||0||1e1||4||False", false, 0},
        {"3||2||0||10.0||4||False", false, 0},
        {"3||2||0||0x10||4||False", false, 0},
        {"3||2||0||1,000||4||False", false, 0},
        {"3||2||0||99999999999||4||False", false, 0},  // beyond 32 bits
        {"3||2||0||||4||False", false, 0},
        {"3|2||0||10||4||False", false, 0},
        {"3||2||0||10||4||yes", false, 0},
        {"3||2||0||10||4||", false, 0},
        {"3||2||0||10||4||Fals", false, 0},
    };
    for (const Row& r : rows) {
        std::string why;
        std::optional<QuestInfo> q = QuestInfo::FromRecord(r.record, &why);
        EXPECT_EQ(q.has_value(), r.reads) << '"' << r.record << "\" " << why;
        if (q) {
            EXPECT_EQ(q->progress, r.progress) << r.record;
        } else {
            // The reason must be filled in on failure, because loading puts it in the log line
            // about the damaged slot.
            EXPECT_FALSE(why.empty()) << r.record;
        }
    }
}

// Good records are kept, and the remaining slots are filled with new quests whose orders follow
// the highest one read. Here slot 0 holds order 7, so slots 1 and 2 get 8 and 9.
TEST_F(Quests, DamagedSlotsGetNewQuestsAfterTheGoodOnesAndTheRecordsAreSavedAgain) {
    store->SetString("Quest_0", "7||2||0||10||4||False");  // Drink, good
    store->SetString("Quest_1", "7||2||0||ten||4||False");
    // Quest_2 missing; a slot beyond maxQuests is never read.
    store->SetString("Quest_3", "garbage");
    store->SetInt("QuestOccurance_1", -4);  // a counter below 0 reads as 0
    eng::LogCapture log;
    auto book = Book(FourTypes());
    ASSERT_EQ(book->currentQuests.size(), 3u);
    EXPECT_EQ(book->currentQuests[0], Quest(7, QuestType::Drink, 10, 4));
    std::set<QuestType> types{QuestType::Drink};
    for (size_t i : {1u, 2u}) {
        const QuestInfo& q = book->currentQuests[i];
        EXPECT_EQ(q.order, int(i) + 7) << "orders go on from the good record";
        // The set starts with Drink, so the insertion fails if a new quest repeats the surviving
        // one or the other new one.
        EXPECT_TRUE(types.insert(q.type).second) << "no type twice, the good record's held back";
        EXPECT_EQ(store->GetString(QuestBook::QuestKey(int(i))), q.ToRecord()) << "saved again";
    }
    // With three slots, Quest_3 is neither read nor overwritten, even though its text is no
    // record.
    EXPECT_EQ(store->GetString("Quest_3"), "garbage");
    EXPECT_TRUE(log.Contains(
        "QUESTS: the quest record \"Quest_1\" is unreadable (requirement \"ten\" is not an integer)"));
    EXPECT_TRUE(log.Contains("QUESTS: the quest record \"Quest_2\" is missing or not a text"));
    EXPECT_TRUE(log.Contains("QUESTS: the stored count of Fill quests is -4, read as 0"));
    // Two types are drawn from Fill, AddIceCubes and Mix, so Fill's counter ends at 0 or 1
    // depending on the draw; the negative value must be gone either way.
    EXPECT_GE(store->GetInt("QuestOccurance_1", -1), 0);
}

TEST_F(Quests, ARecordOfAnotherKindIsADamagedSlot) {
    store->SetString("Quest_0", "1||2||0||10||4||False");
    // An integer under a key that should hold text is treated like a missing record, and the new
    // quest's text takes its place in the store.
    store->SetInt("Quest_1", 5);
    auto book = Book(FourTypes(), 2);
    EXPECT_EQ(book->currentQuests[0].type, QuestType::Drink);
    EXPECT_NE(book->currentQuests[1].type, QuestType::None);
    EXPECT_EQ(store->GetString("Quest_1"), book->currentQuests[1].ToRecord());
}

// The requirement is the minimum plus one step for each quest of the type made so far: 5, 10, 15.
// The next would be 20, past the maximum of 15, so the type is used up and the slot gets an empty
// quest.
TEST_F(Quests, RequirementsRiseByTheirStepAndTheTypeEndsPastItsMaximum) {
    auto book = Book({Type(QuestType::Drink, 5, 15, 5)}, 1);
    std::vector<int> asked;
    int paid = 0;
    for (int round = 0; round < 4; ++round) {
        // This refers to the slot itself, and CompleteQuests puts a new quest there. Read the
        // requirement and the reward before that call, and fetch the slot again in the next round.
        QuestInfo& q = book->currentQuests[0];
        // The fourth round stops here, because the third completion has left an empty quest in the
        // slot.
        if (q.type == QuestType::None) break;
        EXPECT_EQ(q.type, QuestType::Drink);
        asked.push_back(q.requirement);
        paid += QuestBook::RewardOf(q);
        for (int i = 0; i < q.requirement; ++i) EXPECT_TRUE(book->AddProgress(QuestType::Drink, 0, 1));
        std::vector<int> refilled;
        book->CompleteQuests(refilled);
        EXPECT_EQ(refilled, std::vector<int>{0});
    }
    EXPECT_EQ(asked, (std::vector<int>{5, 10, 15}));
    EXPECT_EQ(Coins(), 25 + 25 + 50);  // 5 and 10 are in the first bracket, 15 in the second
    EXPECT_EQ(paid, Coins());
    // The empty quest still takes the next order, 4, and is counted under None.
    EXPECT_EQ(book->currentQuests[0], Quest(4, QuestType::None, 0)) << "exhausted: an empty quest";
    EXPECT_EQ(book->occurances[QuestType::Drink], 3);
    EXPECT_EQ(book->occurances[QuestType::None], 1);
    EXPECT_EQ(store->GetInt("QuestOccurance_2", -1), 3);
    EXPECT_EQ(store->GetInt("QuestOccurance_0", -1), 1);
    // An empty quest is never finished, paid or replaced.
    EXPECT_FALSE(book->AddProgress(QuestType::Drink, 0, 1));
    // The list starts with a stray 7 to show that CompleteQuests clears it; a caller may pass the
    // same vector again and again.
    std::vector<int> refilled{7};
    book->CompleteQuests(refilled);
    EXPECT_TRUE(refilled.empty());
    // If the empty quest were replaced on each call, this counter would rise with it.
    EXPECT_EQ(book->occurances[QuestType::None], 1);
}

TEST_F(Quests, ProgressSaturatesAndIsClampedAndSavedAtOnce) {
    store->SetString("Quest_0", "1||2||0||10||9||False");
    store->SetString("Quest_1", "2||1||0||10||2||False");
    auto book = Book(FourTypes(), 2);
    struct Row {
        QuestType type;
        int delta;
        int expected;
    };
    // The rows act one after another on the same two quests. Drink goes from 9 to 10 and stays
    // there. Fill goes from 2 to 0, to 3, to 10 and back to 0. Adding INT_MAX to 3 would overflow
    // an int, so the sum has to be limited before it is stored.
    const Row rows[] = {
        {QuestType::Drink, 1, 10}, {QuestType::Drink, 1, 10},      {QuestType::Fill, -5, 0},
        {QuestType::Fill, 3, 3},   {QuestType::Fill, INT_MAX, 10}, {QuestType::Fill, INT_MIN, 0},
    };
    for (const Row& r : rows) {
        // The result says that a quest of this type was open, not that its progress moved: the
        // second Drink row returns true with the value still at 10.
        EXPECT_TRUE(book->AddProgress(r.type, 0, r.delta));
        size_t slot = r.type == QuestType::Drink ? 0 : 1;
        EXPECT_EQ(book->currentQuests[slot].progress, r.expected);
        // The record is compared after each change, since progress must survive even if the game
        // ends without another save.
        EXPECT_EQ(store->GetString(QuestBook::QuestKey(int(slot))), book->currentQuests[slot].ToRecord());
    }
    EXPECT_FALSE(book->AddProgress(QuestType::Shake, 0, 1)) << "no quest of the type: nothing counts";
}

TEST_F(Quests, AParameterMustMatchAndATypeWithoutSettingsStillCounts) {
    // The third field is the parameter, so this quest counts Minigames events that carry 2 and
    // ignores those with 1.
    store->SetString("Quest_0", "1||12||2||3||0||False");  // Minigames with parameter 2
    store->SetString("Quest_1", "2||10||0||3||0||False");  // Mix, no longer in the settings
    Info games = Type(QuestType::Minigames, 1, 9, 2);
    // The parameter is compared because the settings say that the type has one; the range 0..3
    // includes the stored 2.
    games.hasTypeParam = true;
    games.typeParamMin = 0;
    games.typeParamMax = 3;
    auto book = Book({games, Type(QuestType::Fill, 5, 50, 5)}, 2);
    EXPECT_FALSE(book->AddProgress(QuestType::Minigames, 1, 1));
    EXPECT_TRUE(book->AddProgress(QuestType::Minigames, 2, 1));
    EXPECT_EQ(book->currentQuests[0].progress, 1);
    // The capture starts after Load, so the message checked below comes from AddProgress.
    eng::LogCapture log;
    // The parameter 5 differs from the stored 0, yet the progress counts: without settings the
    // book cannot tell that the type uses a parameter, and a player's open quest should not get
    // stuck.
    EXPECT_TRUE(book->AddProgress(QuestType::Mix, 5, 1));
    EXPECT_EQ(book->currentQuests[1].progress, 1);
    EXPECT_TRUE(log.Contains("QUESTS: no settings for Mix quests; the progress counts without a parameter"));
}

// All finished quests are paid together and their slots are refilled in slot order. New orders
// follow the highest order in the book, even when that belongs to an unfinished quest.
TEST_F(Quests, FinishedQuestsPayOnceAsOneChangeAndTheirSlotsGoOnFromTheHighestOrder) {
    store->SetString("Quest_0", "4||1||0||5||5||False");    // Fill, done: 20
    store->SetString("Quest_1", "9||2||0||13||12||False");  // Drink, not done
    store->SetString("Quest_2", "6||4||0||4||4||False");    // AddIceCubes, done: 30
    store->SetInt("Scores", 100);
    auto book = Book(FourTypes());
    std::vector<int> refilled;
    book->CompleteQuests(refilled);
    EXPECT_EQ(refilled, (std::vector<int>{0, 2}));
    // 100 + 20 for Fill + 30 for the ice cubes; the Drink quest at 12 of 13 brings nothing.
    EXPECT_EQ(Coins(), 150);
    // The highest order is 9, in the unfinished slot 1, so the refilled slots get 10 and 11 and
    // not 5 and 7.
    EXPECT_EQ(book->currentQuests[0].order, 10);
    EXPECT_EQ(book->currentQuests[2].order, 11);
    EXPECT_EQ(book->currentQuests[1], Quest(9, QuestType::Drink, 13, 12));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(store->GetString(QuestBook::QuestKey(int(i))), book->currentQuests[i].ToRecord());
    // The new quests start at progress 0, so a second call finds nothing to pay or replace and
    // empties the list.
    book->CompleteQuests(refilled);
    EXPECT_TRUE(refilled.empty());
    EXPECT_EQ(Coins(), 150) << "paid once";
}

TEST_F(Quests, AStoredPaidQuestIsReplacedWithoutPayingAgain) {
    // The last field says that the reward was already given. The slot is reported as refilled, but
    // the coins stay at 100 and the new quest starts unpaid with order 5.
    store->SetString("Quest_0", "4||1||0||5||5||True");
    store->SetInt("Scores", 100);
    auto book = Book(FourTypes(), 1);
    std::vector<int> refilled;
    book->CompleteQuests(refilled);
    EXPECT_EQ(refilled, std::vector<int>{0});
    EXPECT_EQ(Coins(), 100);
    EXPECT_FALSE(book->currentQuests[0].wasRewarded);
    EXPECT_EQ(book->currentQuests[0].order, 5);
}

TEST_F(Quests, ThePaidTotalSaturates) {
    auto balance = std::make_unique<BalanceData>();
    balance->questFillRewards_1_10 = INT_MAX;
    balance->questDrinkRewards_1_10 = INT_MAX;
    // This replaces the table from SetUp, so that two rewards of INT_MAX meet in one completion.
    BalanceData::Install(std::move(balance));
    store->SetString("Quest_0", "1||1||0||5||5||False");
    store->SetString("Quest_1", "2||2||0||3||3||False");
    store->SetInt("Scores", 7);
    auto book = Book(FourTypes(), 2);
    std::vector<int> refilled;
    book->CompleteQuests(refilled);
    // The rewards overflow when added together, and again with the 7 coins already there; both
    // sums must stop at the limit and not wrap to a negative balance.
    EXPECT_EQ(Coins(), INT_MAX);
}

TEST_F(Quests, BuyingTypesEndWhenEverythingOnTheBarIsUnlocked) {
    // The fixture's catalogs: one locked glass, one locked straw; no cocktail chosen, so no fruits
    // and no regular stickers are on the bar (an empty list counts as all unlocked).
    struct Row {
        QuestType type;
        bool nothingLeft;
    };
    // The answer comes from the catalogs alone, without a book. Fill is not a buying type, so it
    // does not end this way; its maximum requirement ends it.
    const Row rows[] = {{QuestType::BuyGlass, false},
                        {QuestType::BuyStraw, false},
                        {QuestType::BuyFruit, true},
                        {QuestType::BuySticker, true},
                        {QuestType::Fill, false}};
    for (const Row& r : rows)
        EXPECT_EQ(QuestBook::NothingLeftToBuy(r.type), r.nothingLeft) << QuestTypeName(r.type);

    auto book = Book({Type(QuestType::BuyGlass, 1, 3, 1), Type(QuestType::Fill, 5, 50, 5)}, 1);
    // The one slot may have drawn either type at Load, so the glass quest is put in by hand and
    // the test does not depend on the draw.
    book->currentQuests[0] = Quest(1, QuestType::BuyGlass, 1);
    // units[1] is "wide", the one locked glass. Changing it after Load shows that the book looks
    // at the locks when it draws and not just once at the start.
    GlassData::Instance()->units[1]->SetIsLocked(false);
    EXPECT_TRUE(QuestBook::NothingLeftToBuy(QuestType::BuyGlass));
    // Running out of glasses stops new quests but does not take an open one away: this step
    // finishes it, and the refill then has to choose Fill.
    EXPECT_TRUE(book->AddProgress(QuestType::BuyGlass, 0, 1)) << "an open quest stays";
    std::vector<int> refilled;
    book->CompleteQuests(refilled);
    EXPECT_EQ(book->currentQuests[0].type, QuestType::Fill) << "no new glass quest";
    // One draw could miss BuyGlass by chance, so twenty are taken.
    for (int i = 0; i < 20; ++i) {
        QuestInfo q = book->NewQuest();
        EXPECT_NE(q.type, QuestType::BuyGlass);
    }
}

TEST_F(Quests, OrderMinHoldsTypesBackAndWithNothingLeftTheQuestIsEmpty) {
    auto book = Book({Type(QuestType::Fill, 5, 50, 5), Type(QuestType::Shake, 2, 42, 5, 3)}, 2);
    EXPECT_EQ(book->currentQuests[0].type, QuestType::Fill);
    // The second quest finds no type: Fill is already open in slot 0 and Shake waits for order 3.
    // The slot gets an empty quest and the None counter goes to 1.
    EXPECT_EQ(book->currentQuests[1], Quest(2, QuestType::None, 0)) << "Shake only from the third quest on";
    EXPECT_EQ(book->occurances[QuestType::None], 1);
    // This quest has order 3, which reaches Shake's minimum. Fill is still open in slot 0, so
    // Shake is the one type that can be drawn.
    QuestInfo third = book->NewQuest();
    EXPECT_EQ(third.type, QuestType::Shake);
    EXPECT_EQ(third.order, 3);
}
