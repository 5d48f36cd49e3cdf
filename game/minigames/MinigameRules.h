#pragma once
// The rules of the minigame offers as plain values: how many finished drinks each wait lasts,
// the three stored counters, and what a win pays. No scene is needed to use or test them.
//
// Stored counters (ints, default 0, read once and cached, written on every change; a negative
// stored value reads as 0):
//   "MinigamesRequests"  drinks finished since the last offer
//   "MinigamesOffered"   offers made so far
//   "MinigamesWon"       minigames won so far
//
// The wait before an offer: the predefined periods in turn for the first offers, then a random
// period from min (included) to max (excluded); a range with max <= min waits min. The wait is
// worked out on first use and dropped after each offer; it is not stored, so a restart draws a
// random wait again while the stored drink count stays.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Random.h"

namespace eng {
class Sprite;
}
class BalanceData;
class LockableDataUnit;

class MinigameSchedule {
public:
    static constexpr const char* PREFS_REQUESTS = "MinigamesRequests";
    static constexpr const char* PREFS_OFFERED = "MinigamesOffered";
    static constexpr const char* PREFS_WON = "MinigamesWon";

    struct Periods {
        std::vector<int32_t> predefined;
        int32_t min = 1;  // inclusive
        int32_t max = 2;  // exclusive
    };

    // Draws random waits from `stream`, or from the gameplay stream when null (not owned).
    explicit MinigameSchedule(Periods periods, eng::RandomStream* stream = nullptr);
    // The balance table's periods; without a table every drink offers (with a log line).
    static Periods PeriodsFrom(const BalanceData* balance);

    int OffersRequestIndex();
    int OffersAmount();
    int WinsAmount();
    // Drinks the current wait lasts (at least 1 in effect: 0 or 1 offers on the next drink).
    int NextValidRequestIndex();

    // Counts a finished drink; true when it earns an offer, which is then counted as made (the
    // drink count starts again and the wait is worked out afresh).
    bool RegisterRequest();
    // Counts a win.
    void RegisterWin();

private:
    static int ReadCounter(const char* key);
    static void WriteCounter(const char* key, int value);

    Periods periods_;
    eng::RandomStream* stream_;
    std::optional<int> requests_, offered_, won_, nextValid_;
};

// Whether the win that makes the count `winsSoFar + 1` pays coins: every `period`-th win does. A
// period of 0 or less is a broken table: logged, and no win pays coins for it.
bool MinigameWinPaysCoins(int winsSoFar, int32_t period);

// A win's item: one of the locked units among `candidates` (repeats and nulls ignored) at random,
// or null when none is locked.
LockableDataUnit* PickLockedReward(const std::vector<LockableDataUnit*>& candidates,
                                   eng::RandomStream& random);

// The picture that stands for a prize or a memo card: the unit's main picture, loaded now when no
// screen has loaded it yet (null when it cannot be had).
std::shared_ptr<eng::Sprite> LoadUnitPicture(LockableDataUnit& unit);

// What a win may pay and what the memo cards show, from the catalogs' current lists (they follow
// the chosen cocktail): the fruits, canapes, ices and straws, then the regular stickers, each once.
std::vector<LockableDataUnit*> RewardCandidates();
// The memo cards' pictures: the fruits and ices, then the regular stickers, each once.
std::vector<LockableDataUnit*> MemoPictureUnits();
