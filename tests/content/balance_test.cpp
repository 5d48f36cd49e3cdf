// The two reward formulas of the balance table.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ContentTestUtil.h"
#include "engine/core/Log.h"
#include "game/content/BalanceData.h"

using contenttest::ContentTest;

namespace {

// A table whose every quest reward is distinct, so a wrong bracket or field shows.
BalanceData BalanceTable() {
    BalanceData b;
    b.rewardForEmptyCocktail = 10;
    b.rewardForOneAddition = 5;
    b.maxRewardForCocktail = 40;
    // The hundreds digit of a bracketed reward gives the quest type and the last digit the
    // bracket: 302 is Mix in its second bracket. If Drink read the Mix fields, the count 15 would
    // pay 302 instead of 202.
    b.questFillRewards_1_10 = 101, b.questFillRewards_10_20 = 102, b.questFillRewards_20_30 = 103;
    b.questFillRewards_30_40 = 104, b.questFillRewards_40_50 = 105;
    b.questDrinkRewards_1_10 = 201, b.questDrinkRewards_10_20 = 202, b.questDrinkRewards_20_30 = 203;
    b.questDrinkRewards_30_40 = 204, b.questDrinkRewards_40_50 = 205;
    b.questMixRewards_1_10 = 301, b.questMixRewards_10_20 = 302, b.questMixRewards_20_30 = 303;
    b.questMixRewards_30_40 = 304, b.questMixRewards_40_50 = 305;
    b.questShakeRewards_1_10 = 401, b.questShakeRewards_10_20 = 402, b.questShakeRewards_20_30 = 403;
    b.questShakeRewards_30_40 = 404, b.questShakeRewards_40_50 = 405;
    // These quests pay one amount whatever the count, so a single row each is enough below; the
    // ice row uses 45 to show that no bracket is applied.
    b.questAddFruitsReward = 3, b.questAddIceReward = 4, b.questBuyFruitReward = 5, b.questBuyStrawReward = 6;
    b.questBuyGlassReward = 7, b.questBuyStickerReward = 8, b.questVideoAdsReward = 9,
    b.questMinigamesReward = 12;
    return b;
}

}  // namespace

TEST(BalanceData, DrinkRewardTable) {
    // The rows for 1, 2 and 6 additions follow 5 * additions + 9, so 2 gives 19 and 6 gives 39.
    // Seven would give 44, so the cap of 40 takes over. Zero and negative counts pay the empty
    // cocktail's 10.
    BalanceData b = BalanceTable();
    const std::pair<int, int> rows[] = {{-3, 10}, {0, 10},   {1, 14},       {2, 19},      {6, 39},
                                        {7, 40},  {100, 40}, {INT_MAX, 40}, {INT_MIN, 10}};
    for (auto [additions, coins] : rows)
        EXPECT_EQ(b.GetRewardCoinsForCocktail(additions), coins) << additions;

    // The cap applies to the sum, however large the per-addition reward is.
    b.rewardForOneAddition = INT_MAX;
    // Three additions at INT_MAX each do not fit an int, so the sum has to be widened or saturated
    // before the cap is applied; plain int arithmetic would overflow first.
    b.maxRewardForCocktail = INT_MAX;
    EXPECT_EQ(b.GetRewardCoinsForCocktail(3), INT_MAX);
}

TEST(BalanceData, QuestRewardTable) {
    BalanceData b = BalanceTable();
    struct Row {
        QuestType type;
        int n;
        int coins;
    };
    // A bracket includes its upper end: 10 pays 101 and 11 pays 102. Counts of zero or less land
    // in the last bracket, 105, together with 41 and up.
    const Row rows[] = {
        {QuestType::Fill, 1, 101},       {QuestType::Fill, 10, 101},    {QuestType::Fill, 11, 102},
        {QuestType::Fill, 20, 102},      {QuestType::Fill, 21, 103},    {QuestType::Fill, 30, 103},
        {QuestType::Fill, 31, 104},      {QuestType::Fill, 40, 104},    {QuestType::Fill, 41, 105},
        {QuestType::Fill, 0, 105},       {QuestType::Fill, -7, 105},    {QuestType::Fill, INT_MAX, 105},
        {QuestType::Drink, 10, 201},     {QuestType::Drink, 15, 202},   {QuestType::Mix, 25, 303},
        {QuestType::Shake, 35, 404},     {QuestType::Shake, 50, 405},   {QuestType::AddFruits, 5, 3},
        {QuestType::AddIceCubes, 45, 4}, {QuestType::BuyFruit, 1, 5},   {QuestType::BuyStraw, 1, 6},
        {QuestType::BuyGlass, 25, 7},    {QuestType::BuySticker, 1, 8}, {QuestType::VideoAds, 1, 9},
        {QuestType::Minigames, 3, 12},
    };
    for (const Row& r : rows)
        EXPECT_EQ(b.GetRewardCoinsForQuest(r.type, r.n), r.coins) << QuestTypeName(r.type) << " " << r.n;
}

TEST(BalanceData, UnknownQuestTypePaysNothingAndSaysWhich) {
    BalanceData b = BalanceTable();
    eng::LogCapture log;
    EXPECT_EQ(b.GetRewardCoinsForQuest(QuestType::None, 5), 0);
    // A value without a name is logged as its number.
    EXPECT_EQ(b.GetRewardCoinsForQuest(QuestType(13), 5), 0);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "Unknown quest type: None. Reward = 0.");
    EXPECT_EQ(log.Lines()[1], "Unknown quest type: 13. Reward = 0.");
}
