#pragma once
// Every tunable number of the economy and the minigames, and the two reward formulas. Coin amounts are
// whole coins, times are seconds. The table is checked when it is read: besides shapes and types, the
// values that would break a rule (a reversed random range, a zero period used as a divisor, a negative
// price) stop the game with a message naming the field.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "game/content/ContentSingleton.h"
#include "game/content/QuestType.h"

class BalanceData : public ContentSingleton<BalanceData> {
public:
    static constexpr const char* RESOURCE_PATH = "Data/BalanceData";

    // Basic Coin Values
    int32_t coinsForRewardedVideo = 0;
    int32_t coinsForDailyReward = 0;
    // Price Values
    int32_t priceForCocktails = 0;
    int32_t priceForFruits = 0;
    int32_t priceForDecorations = 0;
    int32_t priceForGlasses = 0;
    int32_t priceForStickers = 0;
    // Drink Values
    int32_t rewardForEmptyCocktail = 0;
    int32_t rewardForOneAddition = 0;
    int32_t maxRewardForCocktail = 0;
    float finishDrinkingDelay = 0;
    // Minigame Basic Values
    std::vector<int32_t> predefinedMinigamePeriods;
    int32_t minMinigamePeriod = 1;  // inclusive
    int32_t maxMinigamePeriod = 2;  // exclusive, always above minMinigamePeriod
    int32_t rewardCoinsForMinigame = 0;
    int32_t rewardCoinsForMinigamePeriod = 1;  // at least 1
    // Minigame Find-Three
    int32_t minigameFindThreePrepareTime = 0;
    int32_t minigameFindThreeTime = 0;
    int32_t minigameFindThreeAttempts = 0;
    // Minigame Memo
    int32_t minigameMemoTime = 0;
    // Minigame Puzzle
    int32_t minigamePuzzleTime = 0;
    // Minigame Spin
    int32_t minigameSpinTime = 0;
    int32_t minigameSpinRequirement = 0;
    float minigameSpinTorque = 0;
    float minigameSpinDrag = 0;
    // Quest Rewards
    int32_t questFillRewards_1_10 = 0, questFillRewards_10_20 = 0, questFillRewards_20_30 = 0,
            questFillRewards_30_40 = 0, questFillRewards_40_50 = 0;
    int32_t questDrinkRewards_1_10 = 0, questDrinkRewards_10_20 = 0, questDrinkRewards_20_30 = 0,
            questDrinkRewards_30_40 = 0, questDrinkRewards_40_50 = 0;
    int32_t questAddFruitsReward = 0;
    int32_t questAddIceReward = 0;
    int32_t questBuyFruitReward = 0;
    int32_t questBuyStrawReward = 0;
    int32_t questBuyGlassReward = 0;
    int32_t questBuyStickerReward = 0;
    int32_t questVideoAdsReward = 0;
    int32_t questMixRewards_1_10 = 0, questMixRewards_10_20 = 0, questMixRewards_20_30 = 0,
            questMixRewards_30_40 = 0, questMixRewards_40_50 = 0;
    int32_t questShakeRewards_1_10 = 0, questShakeRewards_10_20 = 0, questShakeRewards_20_30 = 0,
            questShakeRewards_30_40 = 0, questShakeRewards_40_50 = 0;
    int32_t questMinigamesReward = 0;

    // Coins for a finished drink with `additions` poured or blended additions: the empty-drink reward
    // for none, else empty + additions x per-addition - 1, at most maxRewardForCocktail.
    int32_t GetRewardCoinsForCocktail(int32_t additions) const;
    // Coins for a completed quest of `type` whose requirement is `n`; an unknown type logs an error
    // and pays 0.
    int32_t GetRewardCoinsForQuest(QuestType type, int32_t n) const;
    // The requirement bracket of `n`: 0 for 1..10, 1 for 11..20, 2 for 21..30, 3 for 31..40, 4 otherwise.
    static int BracketOf(int32_t n);

    // Reads a table from JSON text; `file` names it in messages.
    static eng::Result<std::unique_ptr<BalanceData>> Parse(std::string_view file, std::string_view text);
    // Reads RESOURCE_PATH.
    static eng::Result<std::unique_ptr<BalanceData>> LoadFromResources();
};
