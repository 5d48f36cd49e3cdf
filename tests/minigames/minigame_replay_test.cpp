// The minigames replayed through the real program: a drink on the play screen, the offer taken,
// and memo or find-three won or lost by taps on the cards; checked against the coins, the
// unlocked prize and the stored wins, and the glass waiting for a shake after the episode.
//
// A won game needs to know where the pictures lie: a first run with the same seed and input up
// to the deal notes the layout, and the replay appends the taps to the same script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/store/Store.h"
#include "game/content/IDataUnit.h"
#include "game/drink/LiquidManager.h"
#include "game/minigames/MinigameFindThree.h"
#include "game/minigames/MinigameMemo.h"
#include "game/minigames/MinigamesManager.h"
#include "game/progress/view/MoneyManager.h"
#include "tests/scenes/GameRun.h"

namespace {

namespace fs = std::filesystem;
using Phase = MinigamesManager::Phase;

struct Seen {
    int coinsAtOffer = -1;
    int coins = -1;
    int exits = 0;
    bool won = false, lost = false;
    bool shakingAfter = false;
    std::string prize;                            // the alias of the item the game paid, if any
    std::vector<std::vector<std::string>> pairs;  // memo: the cards of each pair
    std::vector<std::string> targets, others;     // find-three: the first attempt's cards
    int attemptsLeft = -1;
};

bool Showing(const eng::Ref<PopupView>& view) {
    PopupView* v = view.Get();
    return v && v->animation.Get() && v->animation.Get()->IsShowing();
}

// Watches the episode every frame, after everything else has run.
class MinigameProbe : public eng::Component {
public:
    static Seen* seen;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        MinigamesManager* manager = MinigamesManager::Instance();
        MoneyManager* money = MoneyManager::Instance();
        if (!manager || !money) return;
        if (!connected_) {
            connected_ = true;
            manager->OnMinigameExit.Connect(this, [] { ++seen->exits; });
        }
        seen->coins = money->Currency();
        if (manager->CurrentPhase() == Phase::Offer && seen->coinsAtOffer < 0)
            seen->coinsAtOffer = seen->coins;
        if (manager->CurrentPhase() == Phase::Result) {
            seen->won = seen->won || Showing(manager->victoryPopupView);
            seen->lost = seen->lost || Showing(manager->defeatPopupView);
            if (LockableDataUnit* unit = manager->VictoryReward()) seen->prize = unit->alias;
        }
        if (seen->exits > 0)
            if (LiquidManager* liquid = LiquidManager::Instance()) seen->shakingAfter = liquid->IsShaking();
        const MinigameInfo* info = manager->CurrentMinigame();
        MinigameController* game = info ? info->controller.Get() : nullptr;
        if (!game || !game->RunGameTimer()) return;
        if (auto* memo = dynamic_cast<MinigameMemo*>(game); memo && seen->pairs.empty()) {
            seen->pairs.resize(MinigameMemo::PAIR_COUNT);
            for (const auto& card : memo->cardItems)
                seen->pairs.at(size_t(memo->PairId(card.Get()))).push_back(card.Get()->node().Name());
        }
        auto* three = dynamic_cast<MinigameFindThree*>(game);
        if (three) seen->attemptsLeft = three->Attempts();
        if (three && seen->targets.empty())
            for (const auto& card : three->cardItems)
                (three->CardId(card.Get()) == three->TargetId() ? seen->targets : seen->others)
                    .push_back(card.Get()->node().Name());
    }

private:
    bool connected_ = false;
};
Seen* MinigameProbe::seen = nullptr;

class MinigameReplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bar-minigames-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        saveDir = (dir / "save").string();
        FreshSave();
    }
    // A save with 100 coins and `wins` minigames won; every run starts from one, so a replay
    // meets the same deal as the run that noted it.
    void FreshSave(int wins = 0) {
        fs::remove_all(saveDir);
        auto store = eng::Store::OpenFolder(saveDir);
        ASSERT_TRUE(store);
        store->SetInt("Scores", 100);
        if (wins > 0) store->SetInt("MinigamesWon", wins);
    }
    void TearDown() override {
        unsetenv("BAR_DEV_MINIGAME");
        fs::remove_all(dir);
    }

    // The offer fixture followed by `more` lines, as a script file.
    std::string Script(const std::string& name, const std::string& more) {
        std::ifstream in(std::string(BAR_SOURCE_ROOT) + "/tests/minigames/fixtures/minigame_offer.script");
        std::stringstream text;
        text << in.rdbuf() << more;
        const std::string path = (dir / (name + ".script")).string();
        std::ofstream(path) << text.str();
        return path;
    }

    Seen Run(const char* game, const std::string& script) {
        setenv("BAR_DEV_MINIGAME", game, 1);
        Seen seen;
        MinigameProbe::seen = &seen;
        EXPECT_EQ(gamerun::Run(
                      {"--headless", "--fixed-dt", "0.0333333", "--assets", BAR_TEST_ASSET_ROOT, "--save-dir",
                       saveDir, "--size", "270x480", "--seed", "7", "--scene", "play", "--script", script},
                      [](eng::App& app) { gamerun::AddProbe<MinigameProbe>(app, "Minigame Probe"); }),
                  0);
        MinigameProbe::seen = nullptr;
        return seen;
    }

    int Stored(const char* key, int fallback) {
        auto store = eng::Store::OpenFolder(saveDir);
        return store ? store->GetInt(key, fallback) : fallback;
    }

    fs::path dir;
    std::string saveDir;
};

}  // namespace

TEST_F(MinigameReplay, MemoWonByItsPairsUnlocksAPrize) {
    const Seen layout = Run("memo", Script("memo_layout", "12.0 wait Memo Card 1\n13.0 quit\n"));
    ASSERT_EQ(layout.pairs.size(), 8u);
    std::string taps = "12.0 wait Memo Card 1\n";
    float t = 12.4f;
    for (const auto& pair : layout.pairs) {
        ASSERT_EQ(pair.size(), 2u);
        taps += std::to_string(t) + " tap " + pair[0] + "\n" + std::to_string(t + 0.1f) + " tap " + pair[1] +
                "\n";
        t += 0.4f;
    }
    taps += std::to_string(t + 0.5f) + " tap Victory Close Button\n" + std::to_string(t + 1.5f) + " quit\n";

    FreshSave();
    const Seen seen = Run("memo", Script("memo_won", taps));
    EXPECT_TRUE(seen.won);
    EXPECT_FALSE(seen.lost);
    EXPECT_EQ(seen.pairs, layout.pairs) << "the same deal";
    EXPECT_EQ(seen.coinsAtOffer, 110) << "the drink paid 10";
    ASSERT_FALSE(seen.prize.empty()) << "the first win pays an item";
    EXPECT_EQ(seen.coins, 110);
    EXPECT_EQ(seen.exits, 1);
    EXPECT_TRUE(seen.shakingAfter) << "after the episode the glass waits for a shake";
    EXPECT_EQ(Stored("MinigamesWon", -1), 1);
    EXPECT_EQ(Stored("MinigamesRequests", -1), 1) << "the drink counts towards the next offer";
    EXPECT_EQ(Stored(seen.prize.c_str(), -1), 0) << seen.prize << " is unlocked for good";
}

TEST_F(MinigameReplay, MemoLostWhenTheClockRunsOutPaysNothing) {
    const Seen seen = Run("memo", Script("memo_lost",
                                         "12.0 wait Memo Card 1\n58.0 wait Defeat Close Button\n58.3 tap "
                                         "Defeat Close Button\n59.0 quit\n"));
    EXPECT_TRUE(seen.lost);
    EXPECT_FALSE(seen.won);
    EXPECT_EQ(seen.coins, 110);
    EXPECT_EQ(seen.exits, 1);
    EXPECT_TRUE(seen.shakingAfter);
    EXPECT_EQ(Stored("MinigamesWon", 0), 0);
}

TEST_F(MinigameReplay, FindThreeWonOnTheThirdWinPaysCoins) {
    FreshSave(2);
    const Seen layout = Run("findthree", Script("three_layout", "12.0 wait Find Three Card 1\n19.5 quit\n"));
    ASSERT_EQ(layout.targets.size(), 3u);
    std::string taps = "12.0 wait Find Three Card 1\n";
    float t = 19.0f;  // the search starts about 6.5 s after the cards are there
    for (const std::string& card : layout.targets) {
        taps += std::to_string(t) + " tap " + card + "\n";
        t += 0.1f;
    }
    taps += std::to_string(t + 0.8f) + " tap Victory Close Button\n" + std::to_string(t + 1.8f) + " quit\n";
    FreshSave(2);
    const Seen seen = Run("findthree", Script("three_won", taps));
    EXPECT_TRUE(seen.won);
    EXPECT_EQ(seen.targets, layout.targets);
    EXPECT_TRUE(seen.prize.empty()) << "every third win pays coins";
    EXPECT_EQ(seen.coinsAtOffer, 110) << "the drink paid 10";
    EXPECT_EQ(seen.coins, 170) << "the win paid 60";
    EXPECT_EQ(seen.exits, 1);
    EXPECT_TRUE(seen.shakingAfter);
    EXPECT_EQ(Stored("MinigamesWon", -1), 3);
    EXPECT_EQ(Stored("Scores", -1), 170);
}

TEST_F(MinigameReplay, FindThreeLostByAWrongCardAndThenTheClockPaysNothing) {
    const Seen layout = Run("findthree", Script("three_layout", "12.0 wait Find Three Card 1\n19.5 quit\n"));
    ASSERT_EQ(layout.others.size(), 6u);
    // A wrong card costs the first attempt; the second runs out of time, which loses the game
    // with an attempt left.
    const std::string taps = "12.0 wait Find Three Card 1\n19.0 tap " + layout.others[0] +
                             "\n38.0 wait Defeat Close Button\n38.3 tap Defeat Close Button\n39.0 quit\n";
    FreshSave();
    const Seen seen = Run("findthree", Script("three_lost", taps));
    EXPECT_TRUE(seen.lost);
    EXPECT_FALSE(seen.won);
    EXPECT_EQ(seen.attemptsLeft, 2) << "of three, one was lost";
    EXPECT_EQ(seen.coins, 110);
    EXPECT_EQ(seen.exits, 1);
    EXPECT_TRUE(seen.shakingAfter);
    EXPECT_EQ(Stored("MinigamesWon", 0), 0);
}
