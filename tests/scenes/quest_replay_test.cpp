// A quest finished by playing, replayed through the real program: a fill quest two glasses short
// is finished by one drink (the glass fills, is poured out, shaken and fills again), the quest
// button opens the window, the quest is paid and replaced; a restart reads the same coins and
// quests back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/store/Store.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/progress/view/QuestView.h"
#include "game/scenes/Scenes.h"
#include "game/screens/PopupView.h"
#include "tests/scenes/GameRun.h"

namespace {

struct QuestSample {
    double time = 0;
    bool badge = false;
    std::string badgeText;
    bool windowOpen = false;
    std::vector<QuestBook::QuestInfo> quests;
    int coins = 0;
};

struct QuestTrace {
    std::vector<QuestSample> samples;
    std::vector<std::pair<double, int>> coinChanges;  // (time, amount)
};

// Samples the quests, the badge and the coins once per frame, after everything else has run.
class QuestProbe : public eng::Component {
public:
    static QuestTrace* trace;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        eng::Engine* e = eng::Engine::Current();
        double t = e->GetClock().UnscaledTimeExact();
        MoneyManager* money = MoneyManager::Instance();
        if (money && !linked_.Get()) {
            linked_ = money;
            money->OnRegisteredChange.Connect(this, [t = &trace->coinChanges](int amount) {
                t->push_back({eng::Engine::Current()->GetClock().UnscaledTimeExact(), amount});
            });
        }
        QuestManager* quests = QuestManager::Instance();
        QuestView* view = QuestView::Instance();
        if (!quests || !view || !money) return;
        QuestSample s;
        s.time = t;
        s.badge = view->notificationGroup.Get() && view->notificationGroup.Get()->ActiveSelf();
        s.badgeText = view->notificationText.Get() ? view->notificationText.Get()->GetText() : "";
        s.windowOpen = view->IsPanelOpen();
        s.quests = quests->currentQuests;
        s.coins = money->Currency();
        trace->samples.push_back(std::move(s));
    }

private:
    eng::Ref<MoneyManager> linked_;
};
QuestTrace* QuestProbe::trace = nullptr;

// Runs the program on the play screen with a save folder, `frames` frames at 60 a second.
QuestTrace RunGame(const std::string& saveDir, const std::string& script, int frames) {
    QuestTrace trace;
    QuestProbe::trace = &trace;
    std::vector<std::string> args = {
        "--headless", "--fixed-dt", "0.016666668", "--frames",          std::to_string(frames),
        "--seed",     "7",          "--assets",    BAR_TEST_ASSET_ROOT, "--save-dir",
        saveDir,      "--size",     "540x960",     "--scene",           "play"};
    if (!script.empty()) args.insert(args.end(), {"--script", script});
    EXPECT_EQ(gamerun::Run(args, [](eng::App& app) { gamerun::AddProbe<QuestProbe>(app); }), 0);
    QuestProbe::trace = nullptr;
    return trace;
}

}  // namespace

TEST(QuestReplay, AFillQuestFinishedByDrinkingIsPaidWhenTheWindowOpensAndKeptOverARestart) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bar-quest-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();
    {
        // A player three glasses into a quest of five, with two other quests open.
        auto store = eng::Store::OpenFolder(saveDir);
        store->SetString("Quest_0", "1||1||0||5||3||False");
        store->SetString("Quest_1", "2||2||0||3||0||False");
        store->SetString("Quest_2", "3||4||0||4||0||False");
        store->SetInt("QuestOccurance_1", 1);
        store->SetInt("QuestOccurance_2", 1);
        store->SetInt("QuestOccurance_4", 1);
    }
    std::string script = std::string(BAR_SOURCE_ROOT) + "/tests/scenes/fixtures/quest_fill_paid.script";
    QuestTrace first = RunGame(saveDir, script, 22 * 60);
    ASSERT_FALSE(first.samples.empty());
    auto at = [&](double t) -> const QuestSample& {
        for (const QuestSample& s : first.samples)
            if (s.time >= t) return s;
        return first.samples.back();
    };

    // Before the window opens: both fills counted, the quest done and the badge saying so.
    const QuestSample& before = at(17.9);
    EXPECT_EQ(before.quests[0].progress, 5);
    EXPECT_TRUE(before.badge);
    EXPECT_EQ(before.badgeText, "1");
    EXPECT_FALSE(before.windowOpen);
    EXPECT_EQ(before.quests[1].progress, 1) << "the drink counted towards the drink quest";

    // The tap opens the window; once it has opened the quest pays 20 coins (the only change after
    // the drink's own pay), and a new quest of the next order takes its slot.
    std::vector<std::pair<double, int>> paid;
    for (auto change : first.coinChanges)
        if (change.first > 18.0) paid.push_back(change);
    ASSERT_EQ(paid.size(), 1u) << "the fill quest paid its reward once";
    EXPECT_EQ(paid[0].second, 20);
    EXPECT_LT(paid[0].first, 20.0);
    EXPECT_EQ(first.samples.back().coins, before.coins + 20);
    const QuestSample& after = first.samples.back();
    EXPECT_TRUE(after.windowOpen);
    EXPECT_FALSE(after.badge);
    EXPECT_EQ(after.quests[0].order, 4);
    EXPECT_EQ(after.quests[0].progress, 0);
    EXPECT_FALSE(after.quests[0].wasRewarded);
    EXPECT_NE(after.quests[0].type, QuestType::None);
    EXPECT_EQ(after.quests[1], at(17.9).quests[1]);
    EXPECT_EQ(after.quests[2], at(17.9).quests[2]);

    // A restart: the same coins and the same quests, stored as records.
    QuestTrace second = RunGame(saveDir, "", 30);
    ASSERT_FALSE(second.samples.empty());
    EXPECT_EQ(second.samples.back().coins, after.coins);
    EXPECT_EQ(second.samples.back().quests, after.quests);
    {
        auto store = eng::Store::OpenFolder(saveDir);
        EXPECT_EQ(store->GetInt("Scores", -1), after.coins);
        for (size_t i = 0; i < after.quests.size(); ++i)
            EXPECT_EQ(store->GetString("Quest_" + std::to_string(i)), after.quests[i].ToRecord());
    }
    fs::remove_all(dir);
}
