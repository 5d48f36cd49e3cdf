// The coin rules without a screen: loading, changes with saturation, the counting steps and the
// reports, on a store in memory.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/content/BalanceData.h"
#include "game/progress/CoinBalance.h"

namespace {

class Money : public ::testing::Test {
protected:
    void TearDown() override { BalanceData::Reset(); }
    // Takes display steps and returns the shown value after each.
    static std::vector<int> Steps(CoinBalance& money, int n) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            money.UpdateVisual();
            shown.push_back(money.visualCurrency);
        }
        return shown;
    }
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
};

}  // namespace

TEST(MoneyRules, VisualStepTable) {
    // (gap, step): the step grows by a power of seven each time the gap reaches the next one.
    const std::pair<long long, long long> rows[] = {
        {0, 0},   {1, 1},    {6, 1},     {7, 1},      {30, 1},  {48, 1},   {49, 8},   {100, 8},
        {342, 8}, {343, 57}, {2400, 57}, {2401, 400}, {-1, -1}, {-48, -1}, {-49, -8}, {-343, -57},
    };
    for (auto [gap, step] : rows) {
        int visual = 1000;
        EXPECT_EQ(CoinBalance::VisualStep(int(visual + gap), visual) - visual, step) << "gap " << gap;
    }
    // Across the whole range the gap does not fit 32 bits; the step still heads the right way and
    // never passes the real value.
    for (auto [real, visual] :
         {std::pair{INT_MAX, INT_MIN}, std::pair{INT_MIN, INT_MAX}, std::pair{INT_MAX, -5}}) {
        int next = CoinBalance::VisualStep(real, visual);
        EXPECT_EQ(next > visual, real > visual);
        EXPECT_TRUE(real > visual ? next <= real : next >= real);
    }
}

TEST(MoneyRules, SaturatingAddition) {
    struct Row {
        int balance, amount, expected;
    };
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
    for (const Row& r : rows) EXPECT_EQ(CoinBalance::AddSaturated(r.balance, r.amount), r.expected);
}

TEST_F(Money, ANewPlayerHasNothing) {
    CoinBalance money;
    EXPECT_EQ(money.Currency(), 0);
    EXPECT_EQ(Steps(money, 1), std::vector<int>{0});
}

TEST_F(Money, LoadsTheStoredBalance) {
    store->SetInt("Scores", 1234);
    CoinBalance money;
    EXPECT_EQ(money.Currency(), 1234);
    EXPECT_EQ(money.visualCurrency, 1234);
}

TEST_F(Money, ANegativeStoredBalanceIsKeptAndSaid) {
    store->SetInt("Scores", -50);
    eng::LogCapture log;
    CoinBalance money;
    EXPECT_EQ(money.Currency(), -50);
    EXPECT_TRUE(log.Contains("MONEY: the stored balance \"Scores\" is -50, below zero"));
}

TEST_F(Money, CountsDownOneCoinPerStep) {
    store->SetInt("Scores", 100);
    CoinBalance money;
    std::vector<int> changes;
    auto link = money.OnRegisteredChange.Connect([&](int amount) { changes.push_back(amount); });
    money.RegisterChange(-30);
    EXPECT_EQ(store->GetInt("Scores"), 70);
    EXPECT_EQ(changes, std::vector<int>{-30});
    std::vector<int> shown = Steps(money, 31);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(shown[size_t(i)], 99 - i);
    EXPECT_EQ(shown[30], 70);
}

TEST_F(Money, ALargeGainCountsInBigSteps) {
    CoinBalance money;
    std::vector<bool> income;
    money.OnVisualIncome = [&](bool below) { income.push_back(below); };
    money.RegisterChange(100);
    // 8 a step while the gap is 49 or more (100, 92, ..., 52), then 1 a step.
    std::vector<int> expected = {8, 16, 24, 32, 40, 48, 56};
    for (int v = 57; v <= 100; ++v) expected.push_back(v);
    expected.push_back(100);
    EXPECT_EQ(Steps(money, int(expected.size())), expected);
    ASSERT_EQ(income.size(), expected.size());
    EXPECT_TRUE(income.front());
    EXPECT_FALSE(income.back());
}

TEST_F(Money, ASmallGainTicksByOne) {
    CoinBalance money;
    money.RegisterChange(7);
    EXPECT_EQ(Steps(money, 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 7}));
}

TEST_F(Money, ShownTimeIsWorthSixtyStepsASecondAndNeverAFlood) {
    store->SetInt("Scores", 100);
    CoinBalance money;
    money.RegisterChange(40);  // a gap below 49: one coin a step
    struct Row {
        float seconds;
        int shown;
    };
    const Row timeline[] = {
        {1.0f / 60, 101},  // one step's time: one step
        {0.004f, 101},     // a quarter of a step is owed
        {0.004f, 101},     // just under half
        {0.004f, 102},     // past half: the step is taken, a little ahead of the time
        {std::numeric_limits<float>::quiet_NaN(), 102},
        {-1.0f, 102},
        {std::numeric_limits<float>::infinity(), 102},
        {1e9f, 132},  // thirty steps at the most
        {1.0f, 140},  // no step past the real balance
    };
    for (const Row& row : timeline) {
        money.AdvanceVisual(row.seconds);
        EXPECT_EQ(money.visualCurrency, row.shown) << "after " << row.seconds << " s more";
    }
}

TEST_F(Money, ChangesSaturateAndReportWhatWasAppliedToAnalyticsFirst) {
    store->SetInt("Scores", INT_MAX - 10);
    CoinBalance money;
    std::vector<std::string> heard;
    money.analyticsSink = [&](int applied) { heard.push_back("analytics " + std::to_string(applied)); };
    auto link = money.OnRegisteredChange.Connect(
        [&](int amount) { heard.push_back("listener " + std::to_string(amount)); });
    money.RegisterChange(100);
    money.RegisterChange(100);
    EXPECT_EQ(money.Currency(), INT_MAX);
    EXPECT_EQ(store->GetInt("Scores"), INT_MAX);
    EXPECT_EQ(heard, (std::vector<std::string>{"analytics 10", "listener 10", "analytics 0", "listener 0"}));
    money.RegisterChange(INT_MIN);
    EXPECT_EQ(money.Currency(), -1);
    EXPECT_EQ(store->GetInt("Scores"), -1);
}

TEST_F(Money, RewardedVideoPaysTheBalanceTablesCoins) {
    CoinBalance money;
    money.RegisterRewardForAds();  // no balance table: logged, nothing paid
    EXPECT_EQ(money.Currency(), 0);
    auto balance = std::make_unique<BalanceData>();
    balance->coinsForRewardedVideo = 50;
    BalanceData::Install(std::move(balance));
    money.RegisterRewardForAds();
    EXPECT_EQ(money.Currency(), 50);
    EXPECT_EQ(store->GetInt("Scores"), 50);
}
