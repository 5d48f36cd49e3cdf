/*
 * Decides when a finished drink earns a minigame offer and what a win pays, and gathers the
 * catalog units used as prizes and memo pictures. RegisterRequest drives the schedule: it raises
 * the drink count, compares it with the current wait and, on an offer, clears both. The counters
 * are read from the stored preferences on first use and written through on each change, while the
 * wait lives in memory only. The reward functions keep no state of their own and work on the
 * catalogs' lists.
 */
#include "game/minigames/MinigameRules.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "game/content/ArtworkLoader.h"
#include "game/content/BalanceData.h"
#include "game/content/IDataUnit.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/foundation/StoredPrefsUtility.h"

MinigameSchedule::MinigameSchedule(Periods periods, eng::RandomStream* stream)
    : periods_(std::move(periods)), stream_(stream) {}

MinigameSchedule::Periods MinigameSchedule::PeriodsFrom(const BalanceData* balance) {
    if (!balance) {
        eng::Log::Error("MINIGAMES: no balance table; every drink offers a minigame");
        // No predefined waits and a range from 1 to 2 with 2 excluded, so each wait comes out as
        // 1.
        return Periods{{}, 1, 2};
    }
    return Periods{balance->predefinedMinigamePeriods, balance->minMinigamePeriod,
                   balance->maxMinigamePeriod};
}

int MinigameSchedule::ReadCounter(const char* key) {
    const int value = StoredPrefsUtility::Get<int>(key, 0);
    if (value < 0) {
        eng::Log::Warning("MINIGAMES: the stored \"{}\" is {}; it counts from 0", key, value);
        return 0;
    }
    return value;
}

void MinigameSchedule::WriteCounter(const char* key, int value) {
    StoredPrefsUtility::Set<int>(key, value);
}

namespace {

// Stops at the largest int: going past it would be undefined, and a negative stored count would be
// read back as 0.
int Increment(int value) {
    return value == std::numeric_limits<int>::max() ? value : value + 1;
}

}  // namespace

int MinigameSchedule::OffersRequestIndex() {
    if (!requests_) requests_ = ReadCounter(PREFS_REQUESTS);
    return *requests_;
}

int MinigameSchedule::OffersAmount() {
    if (!offered_) offered_ = ReadCounter(PREFS_OFFERED);
    return *offered_;
}

int MinigameSchedule::WinsAmount() {
    if (!won_) won_ = ReadCounter(PREFS_WON);
    return *won_;
}

// With predefined waits 2 and 3, the first offer waits 2 drinks, the second 3, and from the third
// on the wait is random. The result is cached so that all drinks of one wait are compared with the
// same number instead of a new draw each time.
int MinigameSchedule::NextValidRequestIndex() {
    if (nextValid_) return *nextValid_;
    const int offered = OffersAmount();
    if (size_t(offered) < periods_.predefined.size()) {
        nextValid_ = periods_.predefined[size_t(offered)];
    } else if (periods_.max <= periods_.min) {
        eng::Log::Warning("MINIGAMES: the random wait {}..{} is empty; it waits {}", periods_.min,
                          periods_.max, periods_.min);
        nextValid_ = periods_.min;
    } else {
        eng::RandomStream& random = stream_ ? *stream_ : eng::Random::Gameplay();
        nextValid_ = random.RangeInt(periods_.min, periods_.max);
    }
    return *nextValid_;
}

// With a wait of 2, the first drink raises the count to 1 and returns false; the second reaches 2,
// counts an offer and sets the count back to 0. The count is stored before the comparison, so a
// drink that earns nothing still survives a restart. Dropping the cached wait makes the next
// lookup use the raised number of offers.
bool MinigameSchedule::RegisterRequest() {
    const int r = Increment(OffersRequestIndex());
    requests_ = r;
    WriteCounter(PREFS_REQUESTS, r);
    if (r < NextValidRequestIndex()) return false;
    offered_ = Increment(OffersAmount());
    WriteCounter(PREFS_OFFERED, *offered_);
    requests_ = 0;
    WriteCounter(PREFS_REQUESTS, 0);
    nextValid_.reset();
    return true;
}

void MinigameSchedule::RegisterWin() {
    won_ = Increment(WinsAmount());
    WriteCounter(PREFS_WON, *won_);
}

// With a period of 3, a player with 2 wins gets coins for the next one, since 3 % 3 is 0; with 0
// or 1 wins the remainder is 1 or 2 and an item is due.
bool MinigameWinPaysCoins(int winsSoFar, int32_t period) {
    if (period <= 0) {
        eng::Log::Error("MINIGAMES: rewardCoinsForMinigamePeriod is {}; no win pays coins for it", period);
        return false;
    }
    // Widened before adding, because the win count may stand at the largest int.
    const int64_t count = int64_t(winsSoFar) + 1;
    return count % period == 0;
}

// A unit listed twice enters the draw once, so repeats do not raise its chance. The result points
// to one of the caller's units and is not a copy.
LockableDataUnit* PickLockedReward(const std::vector<LockableDataUnit*>& candidates,
                                   eng::RandomStream& random) {
    std::vector<LockableDataUnit*> locked;
    for (LockableDataUnit* unit : candidates)
        if (unit && unit->IsLocked() && std::find(locked.begin(), locked.end(), unit) == locked.end())
            locked.push_back(unit);
    if (locked.empty()) return nullptr;
    std::shuffle(locked.begin(), locked.end(), random.Generator());
    return locked.front();
}

// Tries the main picture first, then what the kind of unit offers: a sticker loads its own, an
// ingredient its shop picture. The ingredient keeps the loaded sprite; without a loader or a path,
// whatever it already holds is returned, even null.
std::shared_ptr<eng::Sprite> LoadUnitPicture(LockableDataUnit& unit) {
    if (UnitSprite picture = unit.MainSprite()) return picture;
    if (auto* sticker = dynamic_cast<StickerData::Unit*>(&unit)) {
        sticker->LoadSprite();
        return sticker->MainSprite();
    }
    if (auto* ingredient = dynamic_cast<IngredientData::Unit*>(&unit)) {
        if (ArtworkLoader* loader = ArtworkLoader::Current(); loader && !ingredient->shopSpritePath.empty())
            ingredient->shopSprite = loader->LoadSprite(ingredient->shopSpritePath);
        return ingredient->shopSprite;
    }
    return nullptr;
}

namespace {

// Appends in list order and keeps the first occurrence, so calls for several lists build one list
// without repeats. A null list adds nothing.
template <class List>
void AddOnce(std::vector<LockableDataUnit*>& out, const List& list) {
    if (!list) return;
    for (auto* unit : *list)
        if (unit && std::find(out.begin(), out.end(), unit) == out.end()) out.push_back(unit);
}

}  // namespace

// A missing catalog simply adds nothing. An empty result makes PickLockedReward return null, which
// the manager pays as coins.
std::vector<LockableDataUnit*> RewardCandidates() {
    std::vector<LockableDataUnit*> out;
    if (IngredientData* ingredients = IngredientData::Instance()) {
        AddOnce(out, ingredients->QueryFruits());
        AddOnce(out, ingredients->QueryDecorations());
        AddOnce(out, ingredients->QueryIces());
        AddOnce(out, ingredients->QueryStraws());
    }
    if (StickerData* stickers = StickerData::Instance()) AddOnce(out, stickers->QueryRegular());
    return out;
}

// Locked units are included as well: a memo card only shows the picture and gives nothing away.
std::vector<LockableDataUnit*> MemoPictureUnits() {
    std::vector<LockableDataUnit*> out;
    if (IngredientData* ingredients = IngredientData::Instance()) {
        AddOnce(out, ingredients->QueryFruits());
        AddOnce(out, ingredients->QueryIces());
    }
    if (StickerData* stickers = StickerData::Instance()) AddOnce(out, stickers->QueryRegular());
    return out;
}
