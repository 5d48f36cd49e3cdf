// The coin balance: loading, changes with saturation, the counting label, the reports.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/store/Store.h"
#include "game/analytics/AnalyticsManager.h"
#include "tests/analytics/FakeAnalyticsClient.h"
#include "game/content/BalanceData.h"
#include "game/progress/MoneyManager.h"

namespace {

// The manager reads the current store when it is made, so a test sets "Scores" before it calls
// Make. Members are destroyed in reverse order: the engine with its components goes first, then
// the store stops being current, and the store itself goes last.
class Money : public ::testing::Test {
  protected:
    // The balance table is static and outlives the test, so it is cleared here; otherwise the
    // coins installed by one test would be there for the next.
    void TearDown() override { BalanceData::Reset(); }
    MoneyManager* Make() { return engine.CreateNode("money")->AddComponent<MoneyManager>(); }
    // Runs frames and returns the shown value after each.
    std::vector<int> Frames(int n) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            // One frame moves the shown value by one step. The value is read through Instance(),
            // which is null while no manager lives, so Make has to come first.
            engine.Frame(0.016f);
            shown.push_back(MoneyManager::Instance()->visualCurrency);
        }
        return shown;
    }
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    eng::Engine engine;
};

}  // namespace

// The steps are sums of powers of seven: 8 is 1 + 7, 57 is 8 + 49 and 400 is 57 + 343. A gap of
// 342 still moves by 8 and 343 moves by 57. Negative gaps mirror the positive ones.
TEST(MoneyRules, VisualStepTable) {
    // (gap, step): the step grows by a power of seven each time the gap reaches the next one.
    const std::pair<long long, long long> rows[] = {
        {0, 0},   {1, 1},    {6, 1},     {7, 1},      {30, 1},  {48, 1},   {49, 8},   {100, 8},
        {342, 8}, {343, 57}, {2400, 57}, {2401, 400}, {-1, -1}, {-48, -1}, {-49, -8}, {-343, -57},
    };
    for (auto [gap, step] : rows) {
        int visual = 1000;
        EXPECT_EQ(MoneyManager::VisualStep(int(visual + gap), visual) - visual, step) << "gap " << gap;
    }
    // Across the whole range the gap does not fit 32 bits; the step still heads the right way and
    // never passes the real value.
    for (auto [real, visual] :
         {std::pair{INT_MAX, INT_MIN}, std::pair{INT_MIN, INT_MAX}, std::pair{INT_MAX, -5}}) {
        // The gap from INT_MIN to INT_MAX is 4294967295, and from -5 to INT_MAX it is 2147483652,
        // so the difference has to be taken in a wider type than int.
        int next = MoneyManager::VisualStep(real, visual);
        EXPECT_EQ(next > visual, real > visual);
        EXPECT_TRUE(real > visual ? next <= real : next >= real);
    }
}

TEST(MoneyRules, SaturatingAddition) {
    struct Row {
        int balance, amount, expected;
    };
    // The sum stops at the limit it would pass: INT_MAX - 5 plus 10 gives INT_MAX. Opposite limits
    // do not overflow, and INT_MIN + INT_MAX is simply -1.
    const Row rows[] = {
        {100, -30, 70},
        {0, -30, -30},  // spending below zero stays allowed
        {INT_MAX - 5, 10, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN + 5, -10, INT_MIN},
        {INT_MIN, INT_MIN, INT_MIN},
        {INT_MIN, INT_MAX, -1},
        {INT_MAX, INT_MIN, -1},
    };
    for (const Row& r : rows) EXPECT_EQ(MoneyManager::AddSaturated(r.balance, r.amount), r.expected);
}

TEST_F(Money, ANewPlayerHasNothing) {
    MoneyManager* money = Make();
    EXPECT_EQ(money->Currency(), 0);
    EXPECT_EQ(Frames(1), std::vector<int>{0});
    EXPECT_EQ(MoneyManager::Instance(), money);
}

TEST_F(Money, LoadsTheStoredBalance) {
    store->SetInt("Scores", 1234);
    MoneyManager* money = Make();
    EXPECT_EQ(money->Currency(), 1234);
    // The shown value starts at the loaded balance, so a returning player does not see the label
    // count up from 0.
    EXPECT_EQ(money->visualCurrency, 1234);
}

TEST_F(Money, CountsDownOneCoinPerFrame) {
    store->SetInt("Scores", 100);
    MoneyManager* money = Make();
    std::vector<int> changes;
    auto link = money->OnRegisteredChange.Connect([&](int amount) { changes.push_back(amount); });
    money->RegisterChange(-30);
    // The store already holds the new balance before a frame has run; the counting that follows
    // touches just the shown value.
    EXPECT_EQ(store->GetInt("Scores"), 70);
    EXPECT_EQ(changes, std::vector<int>{-30});
    // The gap of 30 is below 49, so the label loses one coin a frame: 99 after the first, 70 after
    // the thirtieth. The extra frame shows that it stops there.
    std::vector<int> shown = Frames(31);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(shown[size_t(i)], 99 - i);
    EXPECT_EQ(shown[30], 70);
}

TEST_F(Money, ALargeGainCountsInBigSteps) {
    MoneyManager* money = Make();
    std::vector<bool> income;
    money->OnVisualIncome = [&](bool below) { income.push_back(below); };
    money->RegisterChange(100);
    // 8 a frame while the gap is 49 or more (100, 92, ..., 52), then 1 a frame.
    std::vector<int> expected = {8, 16, 24, 32, 40, 48, 56};
    // From 56 the gap is 44, so the rest goes by ones: 44 frames from 57 to 100. With the 7 big
    // steps and one idle frame that makes 52.
    for (int v = 57; v <= 100; ++v) expected.push_back(v);
    expected.push_back(100);
    EXPECT_EQ(Frames(int(expected.size())), expected);
    // The callback runs once a frame, the idle last one included, where the shown value has caught
    // up and the flag is false.
    ASSERT_EQ(income.size(), expected.size());
    EXPECT_TRUE(income.front());
    EXPECT_FALSE(income.back());
}

TEST_F(Money, ASmallGainTicksByOne) {
    MoneyManager* money = Make();
    money->RegisterChange(7);
    EXPECT_EQ(Frames(8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 7}));
}

TEST_F(Money, ChangesSaturateAndReportWhatWasApplied) {
    store->SetInt("Scores", INT_MAX - 10);
    MoneyManager* money = Make();
    std::vector<int> changes;
    auto link = money->OnRegisteredChange.Connect([&](int amount) { changes.push_back(amount); });
    money->RegisterChange(100);
    money->RegisterChange(100);
    EXPECT_EQ(money->Currency(), INT_MAX);
    EXPECT_EQ(store->GetInt("Scores"), INT_MAX);
    // The listener hears what was really added: 10 fitted below INT_MAX, then nothing. A change of
    // 0 is still reported.
    EXPECT_EQ(changes, (std::vector<int>{10, 0}));
    money->RegisterChange(INT_MIN);
    EXPECT_EQ(money->Currency(), -1);
}

TEST_F(Money, EveryChangeIsSentToAnalytics) {
    auto client = std::make_shared<fakeanalytics::FakeAnalyticsClient>();
    client->answerAtOnce = true;
    auto* analytics = engine.CreateNode("analytics")->AddComponent<AnalyticsManager>();
    analytics->client = client;
    engine.Frame(0.016f);
    engine.Frame(0.016f);
    // The analytics must be ready before the first change is made, since the test counts on
    // exactly two sent events.
    ASSERT_TRUE(analytics->IsReady());
    store->SetInt("Scores", 115);
    MoneyManager* money = Make();
    money->RegisterChange(25);
    money->RegisterChange(-40);
    ASSERT_EQ(client->sent.size(), 2u);
    using P = AnalyticsParameter;
    EXPECT_EQ(client->sent[0].name, "Earn_Coins");
    // "Total" is the balance after the change: 115 + 25 is 140, and then 140 - 40 is 100. Spending
    // goes out with a negative "Change".
    EXPECT_EQ(client->sent[0].params, (std::vector<P>{P("Total", int64_t(140)), P("Change", int64_t(25))}));
    EXPECT_EQ(client->sent[1].params,
              (std::vector<P>{P("Total", int64_t(100)), P("Change", int64_t(-40))}));
}

TEST_F(Money, RewardedVideoPaysTheBalanceTablesCoins) {
    auto balance = std::make_unique<BalanceData>();
    balance->coinsForRewardedVideo = 50;
    // Install takes over the table, so the coins are set before this line and the local pointer is
    // not used after it.
    BalanceData::Install(std::move(balance));
    MoneyManager* money = Make();
    money->RegisterRewardForAds();
    EXPECT_EQ(money->Currency(), 50);
    EXPECT_EQ(store->GetInt("Scores"), 50);
}

TEST_F(Money, TheInstanceFollowsTheLiveComponent) {
    MoneyManager* first = Make();
    EXPECT_EQ(MoneyManager::Instance(), first);
    first->RegisterChange(5);
    engine.DestroyImmediate(first->GetNode());
    // The instance is cleared as soon as the node is destroyed, without waiting for a frame. The
    // next manager gets its 5 coins from the store, not from the first one.
    EXPECT_EQ(MoneyManager::Instance(), nullptr);
    MoneyManager* second = Make();
    EXPECT_EQ(MoneyManager::Instance(), second);
    EXPECT_EQ(second->Currency(), 5);
}
