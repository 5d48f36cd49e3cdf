// When a finished drink earns a minigame offer and what a win pays, on a store in memory; a
// restart is a new schedule on the same store.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/store/Store.h"
#include "game/content/IDataUnit.h"
#include "game/foundation/StoredPrefsUtility.h"
#include "game/minigames/MinigameRules.h"

namespace {

class Rules : public ::testing::Test {
protected:
    // Drinks finished until the next offer, with a new schedule each time `restartAfter` of them
    // have been drunk within one wait (0: never).
    std::vector<int> OfferDrinks(const MinigameSchedule::Periods& periods, int offers, int restartAfter = 0) {
        std::vector<int> drinks;
        auto schedule = std::make_unique<MinigameSchedule>(periods, &random);
        for (int offer = 0; offer < offers; ++offer) {
            int n = 0;
            for (;;) {
                ++n;
                if (schedule->RegisterRequest()) break;
                if (restartAfter > 0 && n == restartAfter)
                    schedule = std::make_unique<MinigameSchedule>(periods, &random);
            }
            drinks.push_back(n);
        }
        return drinks;
    }

    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    eng::RandomStream random{7};
};

class Unit : public LockableDataUnit {
public:
    explicit Unit(std::string name, bool locked) {
        alias = std::move(name);
        initialLock = locked;
    }
    UnitSprite MainSprite() const override { return nullptr; }
};

}  // namespace

TEST_F(Rules, PredefinedWaitsComeFirstThenRandomOnesInTheRange) {
    const std::vector<int> drinks = OfferDrinks({{2, 3}, 4, 6}, 12);
    EXPECT_EQ(drinks[0], 2);
    EXPECT_EQ(drinks[1], 3);
    std::set<int> random;
    for (size_t i = 2; i < drinks.size(); ++i) {
        EXPECT_GE(drinks[i], 4) << i;
        EXPECT_LE(drinks[i], 5) << i;
        random.insert(drinks[i]);
    }
    EXPECT_EQ(random.size(), 2u) << "both random waits come up";
    EXPECT_EQ(StoredPrefsUtility::Get<int>(MinigameSchedule::PREFS_OFFERED, -1), 12);
    EXPECT_EQ(StoredPrefsUtility::Get<int>(MinigameSchedule::PREFS_REQUESTS, -1), 0);
}

TEST_F(Rules, ARestartMidWaitKeepsTheDrinksAlreadyDrunk) {
    // Two drinks of a wait of three, then a restart: the third drink still offers.
    EXPECT_EQ(OfferDrinks({{3, 3}, 4, 5}, 2, 2), (std::vector<int>{3, 3}));

    // During random waits each restart draws the wait again from the stored count on: with a
    // range of exactly one value the wait cannot change.
    store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent fresh{*store};
    EXPECT_EQ(OfferDrinks({{}, 4, 5}, 3, 2), (std::vector<int>{4, 4, 4}));
}

TEST_F(Rules, OddPeriodsAndStoredCounters) {
    // A period of 0 or 1 offers on the very next drink; an empty random range waits its minimum.
    EXPECT_EQ(OfferDrinks({{0, 1}, 3, 3}, 4), (std::vector<int>{1, 1, 3, 3}));

    // A damaged counter counts from 0 and is written back sound.
    StoredPrefsUtility::Set<int>(MinigameSchedule::PREFS_REQUESTS, -5);
    StoredPrefsUtility::Set<int>(MinigameSchedule::PREFS_WON, -2);
    MinigameSchedule schedule({{}, 2, 3}, &random);
    EXPECT_EQ(schedule.OffersRequestIndex(), 0);
    EXPECT_EQ(schedule.WinsAmount(), 0);
    EXPECT_FALSE(schedule.RegisterRequest());
    EXPECT_EQ(StoredPrefsUtility::Get<int>(MinigameSchedule::PREFS_REQUESTS, -1), 1);
    schedule.RegisterWin();
    EXPECT_EQ(StoredPrefsUtility::Get<int>(MinigameSchedule::PREFS_WON, -1), 1);
    // The stored counters are read once: a later write by someone else is not seen.
    StoredPrefsUtility::Set<int>(MinigameSchedule::PREFS_WON, 40);
    EXPECT_EQ(schedule.WinsAmount(), 1);
    EXPECT_EQ(MinigameSchedule({{}, 2, 3}, &random).WinsAmount(), 40);
}

TEST(MinigameReward, EveryPeriodthWinPaysCoins) {
    struct Row {
        int winsSoFar;
        int period;
        bool coins;
    };
    const Row rows[] = {{0, 3, false}, {1, 3, false}, {2, 3, true}, {5, 3, true},  {6, 3, false},
                        {8, 3, true},  {0, 1, true},  {4, 1, true}, {2, 0, false}, {2, -3, false}};
    for (const Row& r : rows)
        EXPECT_EQ(MinigameWinPaysCoins(r.winsSoFar, r.period), r.coins) << r.winsSoFar << " / " << r.period;
}

TEST_F(Rules, AWinsItemIsALockedCandidateAtRandom) {
    Unit open("open", false), lime("lime", true), mint("mint", true);
    const std::vector<LockableDataUnit*> candidates = {&open, &lime, nullptr, &mint, &lime};
    std::set<LockableDataUnit*> picked;
    for (int i = 0; i < 40; ++i) picked.insert(PickLockedReward(candidates, random));
    EXPECT_EQ(picked, (std::set<LockableDataUnit*>{&lime, &mint}));

    lime.SetIsLocked(false);
    mint.SetIsLocked(false);
    EXPECT_EQ(PickLockedReward(candidates, random), nullptr) << "nothing locked: the win pays coins";
    EXPECT_EQ(PickLockedReward({}, random), nullptr);
}
