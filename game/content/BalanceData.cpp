/*
 * Reads the economy table from JSON and answers what a finished drink or a completed quest pays.
 * The lists kInts and kFloats tie JSON keys to members and lower bounds, and Parse walks them both
 * to refuse unknown keys and to fill a fresh table. LoadFromResources only fetches the text and
 * hands it to Parse. Bracketed quest rewards go through BracketOf, whose result indexes kFill,
 * kDrink, kMix and kShake, so those lists and its return values must stay in step.
 */
#include "game/content/BalanceData.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "game/content/ContentReader.h"
#include "game/foundation/IComparableExtensions.h"

namespace {

// One whole-number field of the table. A new int32_t member needs an entry in kInts too: without
// one Parse refuses its key as unknown and the member keeps its default.
struct IntField {
    const char* name;
    int32_t BalanceData::*member;
    // Inclusive: a value equal to it passes, as Parse refuses only what is below.
    int32_t min;
};
struct FloatField {
    const char* name;
    float BalanceData::*member;
    float min;
};

using B = BalanceData;
// In authoring order. The lower bounds keep the rules sound: coins are never negative, the minigame
// clocks and counts are at least one, and the reward period is a divisor.
constexpr IntField kInts[] = {
    {"coinsForRewardedVideo", &B::coinsForRewardedVideo, 0},
    {"coinsForDailyReward", &B::coinsForDailyReward, 0},
    {"priceForCocktails", &B::priceForCocktails, 0},
    {"priceForFruits", &B::priceForFruits, 0},
    {"priceForDecorations", &B::priceForDecorations, 0},
    {"priceForGlasses", &B::priceForGlasses, 0},
    {"priceForStickers", &B::priceForStickers, 0},
    {"rewardForEmptyCocktail", &B::rewardForEmptyCocktail, 0},
    {"rewardForOneAddition", &B::rewardForOneAddition, 0},
    {"maxRewardForCocktail", &B::maxRewardForCocktail, 0},
    {"minMinigamePeriod", &B::minMinigamePeriod, 0},
    {"maxMinigamePeriod", &B::maxMinigamePeriod, 1},
    {"rewardCoinsForMinigame", &B::rewardCoinsForMinigame, 0},
    {"rewardCoinsForMinigamePeriod", &B::rewardCoinsForMinigamePeriod, 1},
    {"minigameFindThreePrepareTime", &B::minigameFindThreePrepareTime, 0},
    {"minigameFindThreeTime", &B::minigameFindThreeTime, 1},
    {"minigameFindThreeAttempts", &B::minigameFindThreeAttempts, 1},
    {"minigameMemoTime", &B::minigameMemoTime, 1},
    {"minigamePuzzleTime", &B::minigamePuzzleTime, 1},
    {"minigameSpinTime", &B::minigameSpinTime, 1},
    {"minigameSpinRequirement", &B::minigameSpinRequirement, 1},
    {"questFillRewards_1_10", &B::questFillRewards_1_10, 0},
    {"questFillRewards_10_20", &B::questFillRewards_10_20, 0},
    {"questFillRewards_20_30", &B::questFillRewards_20_30, 0},
    {"questFillRewards_30_40", &B::questFillRewards_30_40, 0},
    {"questFillRewards_40_50", &B::questFillRewards_40_50, 0},
    {"questDrinkRewards_1_10", &B::questDrinkRewards_1_10, 0},
    {"questDrinkRewards_10_20", &B::questDrinkRewards_10_20, 0},
    {"questDrinkRewards_20_30", &B::questDrinkRewards_20_30, 0},
    {"questDrinkRewards_30_40", &B::questDrinkRewards_30_40, 0},
    {"questDrinkRewards_40_50", &B::questDrinkRewards_40_50, 0},
    {"questAddFruitsReward", &B::questAddFruitsReward, 0},
    {"questAddIceReward", &B::questAddIceReward, 0},
    {"questBuyFruitReward", &B::questBuyFruitReward, 0},
    {"questBuyStrawReward", &B::questBuyStrawReward, 0},
    {"questBuyGlassReward", &B::questBuyGlassReward, 0},
    {"questBuyStickerReward", &B::questBuyStickerReward, 0},
    {"questVideoAdsReward", &B::questVideoAdsReward, 0},
    {"questMixRewards_1_10", &B::questMixRewards_1_10, 0},
    {"questMixRewards_10_20", &B::questMixRewards_10_20, 0},
    {"questMixRewards_20_30", &B::questMixRewards_20_30, 0},
    {"questMixRewards_30_40", &B::questMixRewards_30_40, 0},
    {"questMixRewards_40_50", &B::questMixRewards_40_50, 0},
    {"questShakeRewards_1_10", &B::questShakeRewards_1_10, 0},
    {"questShakeRewards_10_20", &B::questShakeRewards_10_20, 0},
    {"questShakeRewards_20_30", &B::questShakeRewards_20_30, 0},
    {"questShakeRewards_30_40", &B::questShakeRewards_30_40, 0},
    {"questShakeRewards_40_50", &B::questShakeRewards_40_50, 0},
    {"questMinigamesReward", &B::questMinigamesReward, 0},
};
constexpr FloatField kFloats[] = {
    {"finishDrinkingDelay", &B::finishDrinkingDelay, 0.0f},
    {"minigameSpinTorque", &B::minigameSpinTorque, 0.0f},
    {"minigameSpinDrag", &B::minigameSpinDrag, 0.0f},
};
// The one key whose value is a list; it fits neither table, so Parse names it separately both when
// it checks keys and when it reads.
constexpr const char* kPeriods = "predefinedMinigamePeriods";

// The bracketed families, one member per bracket in bracket order.
constexpr int32_t B::*kFill[] = {&B::questFillRewards_1_10, &B::questFillRewards_10_20,
                                 &B::questFillRewards_20_30, &B::questFillRewards_30_40,
                                 &B::questFillRewards_40_50};
// Indexed by BracketOf, so five entries are needed: a requirement of 25 gives bracket 2 and so
// questDrinkRewards_20_30 here.
constexpr int32_t B::*kDrink[] = {&B::questDrinkRewards_1_10, &B::questDrinkRewards_10_20,
                                  &B::questDrinkRewards_20_30, &B::questDrinkRewards_30_40,
                                  &B::questDrinkRewards_40_50};
constexpr int32_t B::*kMix[] = {&B::questMixRewards_1_10, &B::questMixRewards_10_20,
                                &B::questMixRewards_20_30, &B::questMixRewards_30_40,
                                &B::questMixRewards_40_50};
constexpr int32_t B::*kShake[] = {&B::questShakeRewards_1_10, &B::questShakeRewards_10_20,
                                  &B::questShakeRewards_20_30, &B::questShakeRewards_30_40,
                                  &B::questShakeRewards_40_50};

}  // namespace

// With 5 for an empty drink, 3 per addition and a cap of 12, two additions pay 5 + 6 - 1 = 10,
// while four come to 16 and pay 12. Zero or fewer additions return early, before both the minus
// one and the cap.
int32_t BalanceData::GetRewardCoinsForCocktail(int32_t additions) const {
    if (additions <= 0) return rewardForEmptyCocktail;
    // In 64 bits: a long pour times the per-addition reward must not wrap before the cap applies.
    int64_t reward = int64_t(rewardForEmptyCocktail) + int64_t(additions) * int64_t(rewardForOneAddition) - 1;
    // The cap is itself an int32_t, so only the lower limit can still matter: it keeps the
    // narrowing cast in range if members hold large negative numbers.
    return int32_t(std::clamp<int64_t>(std::min<int64_t>(reward, maxRewardForCocktail),
                                       std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

int BalanceData::BracketOf(int32_t n) {
    using C = IComparableExtensions;
    constexpr auto both = C::CompareMode::IncludeBorders;
    // Tested in order, so the shared borders 10, 20, 30 and 40 fall into the lower bracket.
    if (C::InBetween(n, 1, 10, both)) return 0;
    if (C::InBetween(n, 10, 20, both)) return 1;
    if (C::InBetween(n, 20, 30, both)) return 2;
    if (C::InBetween(n, 30, 40, both)) return 3;
    // Takes 41 and up, but also 0 and negative numbers, so each input yields an index that is
    // valid in the five-entry reward lists.
    return 4;
}

// Fill, Drink, Mix and Shake pay by bracket, the other known types a flat amount that ignores n. A
// Mix quest with n = 20 falls in bracket 1 and pays questMixRewards_10_20.
int32_t BalanceData::GetRewardCoinsForQuest(QuestType type, int32_t n) const {
    int bracket = BracketOf(n);
    switch (type) {
        case QuestType::Fill:
            return this->*kFill[bracket];
        case QuestType::Drink:
            return this->*kDrink[bracket];
        case QuestType::AddFruits:
            return questAddFruitsReward;
        case QuestType::AddIceCubes:
            return questAddIceReward;
        case QuestType::BuyFruit:
            return questBuyFruitReward;
        case QuestType::BuyStraw:
            return questBuyStrawReward;
        case QuestType::BuyGlass:
            return questBuyGlassReward;
        case QuestType::BuySticker:
            return questBuyStickerReward;
        case QuestType::VideoAds:
            return questVideoAdsReward;
        case QuestType::Mix:
            return this->*kMix[bracket];
        case QuestType::Shake:
            return this->*kShake[bracket];
        case QuestType::Minigames:
            return questMinigamesReward;
        // None shares the error path below with values outside the enumeration. There is no
        // default label, so compilers that check switches can point out a newly added type.
        case QuestType::None:
            break;
    }
    // A null name is replaced by the type's number, because building a std::string from null is
    // undefined.
    const char* name = QuestTypeName(type);
    eng::Log::Error("Unknown quest type: {}. Reward = 0.",
                    name ? std::string(name) : std::to_string(int32_t(type)));
    return 0;
}

// Nothing after a Fail call deals with the bad value, so the checks rely on Fail leaving the
// lambda. The table is returned only after the last check, so callers do not see a half-filled
// one.
eng::Result<std::unique_ptr<BalanceData>> BalanceData::Parse(std::string_view file, std::string_view text) {
    return ContentReader::Read<std::unique_ptr<BalanceData>>(file, text, [](const JsonField& root) {
        auto table = std::make_unique<BalanceData>();
        // Every field is required and nothing else may appear, so a misspelt name cannot slip by.
        if (!root.Json().is_object()) root.Fail("expected an object");
        // Runs before the fields are read, so a misspelt key is reported under the name the file
        // contains, not as the correct name gone missing.
        for (auto it = root.Json().begin(); it != root.Json().end(); ++it) {
            bool known = it.key() == kPeriods;
            for (const IntField& f : kInts) known = known || it.key() == f.name;
            for (const FloatField& f : kFloats) known = known || it.key() == f.name;
            if (!known) root.At(it.key()).Fail("unknown field");
        }
        for (const IntField& f : kInts) {
            JsonField field = root.At(f.name);
            int32_t v = field.Int();
            if (v < f.min)
                field.Fail("must be at least " + std::to_string(f.min) + ", is " + std::to_string(v));
            table.get()->*f.member = v;
        }
        for (const FloatField& f : kFloats) {
            JsonField field = root.At(f.name);
            float v = field.Float();
            if (v < f.min) field.Fail("must not be negative");
            table.get()->*f.member = v;
        }
        // Zero is accepted as a period; only negative entries are refused, and the file's order is
        // kept.
        for (const JsonField& e : root.At(kPeriods).Elements()) {
            int32_t v = e.Int();
            if (v < 0) e.Fail("must not be negative");
            table->predefinedMinigamePeriods.push_back(v);
        }
        // The random wait is drawn from [min, max); an empty or reversed range has nothing to draw.
        if (table->maxMinigamePeriod <= table->minMinigamePeriod)
            root.At("maxMinigamePeriod")
                .Fail("must be above minMinigamePeriod (" + std::to_string(table->minMinigamePeriod) + ")");
        return table;
    });
}

// The two Result types differ, so a load error is wrapped anew with its message unchanged. The
// file name filled in by LoadTableText goes on to Parse for its messages.
eng::Result<std::unique_ptr<BalanceData>> BalanceData::LoadFromResources() {
    std::string file;
    eng::Result<std::string> text = ContentReader::LoadTableText(RESOURCE_PATH, &file);
    if (!text) return eng::Result<std::unique_ptr<BalanceData>>::Fail(text.ErrorMessage());
    return Parse(file, text.Value());
}
