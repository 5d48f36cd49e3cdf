// The quest window as the play screen builds it, on a hand-advanced clock: paying only while it is
// open, the refilled row's switch as a timeline, the badge, rows of empty slots, and the row that
// animates being the one that showed the paid quest.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/store/Store.h"
#include "engine/ui/UI.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/content/BalanceData.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/progress/view/QuestView.h"
#include "game/scenes/PlayFrame.h"
#include "game/scenes/WindowKit.h"
#include "game/screens/PopupView.h"
#include "tests/analytics/FakeAnalyticsClient.h"

namespace {

// A quest's description as the rows write it (in the texts' language on this machine).
std::string Says(QuestType type, int requirement) {
    // Only the type and the requirement are set, the other fields keep their defaults. The text
    // comes from the provider the view itself uses, so a comparison shows which quest a row
    // describes, not whether its wording is right.
    QuestBook::QuestInfo q;
    q.type = type;
    q.requirement = requirement;
    return QuestView::QuestDescriptionProvider::Get(q);
}

// Runs the quest window on an in-memory store, with no sound and a null render device. Build must
// come first in a test: it writes the records, loads the scene and fills the pointers the helpers
// read. After that time moves only through Frame and Advance.
class QuestWindowTest : public ::testing::Test {
protected:
    QuestWindowTest() {
        // The input state is shared by the whole process, so keys left by an earlier test are
        // dropped first.
        eng::Input::Get().Reset();
        eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
        eng::AudioSystem::SetDefaultKind(eng::AudioDevice::Kind::None);
        auto balance = std::make_unique<BalanceData>();
        // The three rewards differ, and so do their sums, so one amount tells which quests were
        // paid: 45 is Fill and Drink, 50 is Fill and AddIceCubes.
        balance->questFillRewards_1_10 = 20;
        balance->questDrinkRewards_1_10 = 25;
        balance->questAddIceReward = 30;
        BalanceData::Install(std::move(balance));
        engine = std::make_unique<eng::Engine>();
        auto& r = engine->GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(1080, 1920);
    }
    ~QuestWindowTest() override {
        // The engine goes first, while the balance data and the store its components work with
        // still exist.
        engine.reset();
        BalanceData::Reset();
        eng::AudioSystem::SetDefaultKind(eng::AudioDevice::Kind::Real);
    }

    // The play screen's quests on a scene of their own, with the given slot records (absent
    // ones left out) and a coin balance.
    void Build(const std::vector<const char*>& records, int coins = 100) {
        // The index in the vector is the slot number, so a null second entry leaves Quest_1 unset
        // rather than moving the third record up.
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i]) store->SetString("Quest_" + std::to_string(i), records[i]);
        // The balance has to be stored before the scene is built, because the money manager is
        // created there.
        store->SetInt("Scores", coins);
        // The builder captures this and fills in button, money, quests and view, so they are null
        // until Build has loaded the scene.
        engine->Scenes().Register(3, {"quests", [this](eng::Scene& scene) {
                                          eng::Node* canvas = scene.CreateNode("Canvas");
                                          canvas->AddComponent<eng::Canvas>();
                                          canvas->AddComponent<eng::CanvasScaler>();
                                          eng::Node* popups = WindowKit::PopupLayer(canvas);
                                          eng::Node* b = canvas->CreateChild("Open Quests Button");
                                          b->AddComponent<eng::RectTransform>()->SetSizeDelta({160, 160});
                                          b->AddComponent<eng::Image>();
                                          button = b->AddComponent<eng::Button>();
                                          money = scene.CreateNode("Money")->AddComponent<MoneyManager>();
                                          // Gets one entry for one registered change, holding its
                                          // amount. That is how the tests tell one payment of 45
                                          // from two of 20 and 25.
                                          money->OnRegisteredChange.Connect(
                                              money, [this](int c) { changes.push_back(c); });
                                          PlayFrame::Quests q = PlayFrame::BuildQuests(scene, popups, button);
                                          quests = q.manager;
                                          view = q.view;
                                      }});
        engine->Scenes().LoadScene(3);
        Frame();
    }

    void Frame(float dt = 0.01f) { engine->Frame(dt); }
    void Advance(float seconds, float dt = 0.01f) {
        // Runs whole frames, so 0.05 s at 0.02 takes three. The small margin keeps the rounding of
        // the summed steps from adding a frame when the time divides evenly.
        for (float t = 0; t < seconds - 1e-5f; t += dt) Frame(dt);
    }
    // Opens the window and runs until it has paid (at most 3 s); false when it never did.
    bool OpenAndWaitForPayment() {
        button->Press();
        // Counted after the press, so only a payment made in a later frame ends the wait. The loop
        // stops on the paying frame, which makes the return the zero point for the times the tests
        // measure.
        size_t before = changes.size();
        for (int i = 0; i < 300 && changes.size() == before; ++i) Frame();
        return changes.size() > before;
    }

    // Counts the view's rows, not the stored slots: when slot 0 is empty, row 0 shows the quest of
    // slot 1.
    eng::Node* Row(size_t i) const { return view->singleViews[i].parent.Get(); }
    std::string Description(size_t i) const { return view->singleViews[i].descriptionText.Get()->GetText(); }
    eng::Node* Snapshot() const {
        // The snapshot is looked for by name among the rows' siblings. One already asked to be
        // destroyed counts as gone, even if it is still in the list.
        eng::Node* list = Row(0)->Parent();
        for (size_t i = 0; i < list->ChildCount(); ++i)
            if (list->Child(i)->Name() == "Quest Row Snapshot" && !list->Child(i)->IsDestroyRequested())
                return list->Child(i);
        return nullptr;
    }
    bool BadgeShows(const char* count) const {
        // Both parts are needed: a hidden badge may still hold an old count in its text.
        return view->notificationGroup.Get()->ActiveSelf() &&
               view->notificationText.Get()->GetText() == count;
    }

    // Declared before current and engine: members are destroyed in reverse order, so the store
    // outlives both.
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    std::unique_ptr<eng::Engine> engine;
    // These four point into the scene and own nothing; they are not valid once the engine is
    // reset.
    eng::Button* button = nullptr;
    MoneyManager* money = nullptr;
    QuestManager* quests = nullptr;
    QuestView* view = nullptr;
    std::vector<int> changes;
};

}  // namespace

TEST_F(QuestWindowTest, AFinishedQuestPaysOnceTheWindowHasOpenedAndItsRowSwitchesToTheNewQuest) {
    store->SetInt("QuestOccurance_1", 1);  // a new Fill quest would ask for 10
    // As the checks below show, a record starts with the order and the type, and its fourth and
    // fifth fields are requirement and progress. The first quest has order 4, type Fill, and
    // stands at 5 of 5.
    Build({"4||1||0||5||5||False", "5||2||0||3||0||False", "6||4||0||4||1||False"});
    EXPECT_TRUE(BadgeShows("1")) << "closed: the badge counts the done quest";
    EXPECT_TRUE(view->singleViews[0].isDoneCheckmark.Get()->ActiveSelf());
    EXPECT_EQ(view->singleViews[0].progressText.Get()->GetText(), "5 / 5");
    EXPECT_EQ(view->singleViews[0].rewardText.Get()->GetText(), "20");
    Advance(1);
    EXPECT_TRUE(changes.empty()) << "nothing is paid while the window is closed";

    ASSERT_TRUE(OpenAndWaitForPayment());
    EXPECT_EQ(changes, std::vector<int>{20});
    EXPECT_FALSE(view->notificationGroup.Get()->ActiveSelf()) << "opening clears the badge";
    std::string old = Says(QuestType::Fill, 5);
    EXPECT_EQ(Description(0), old) << "the row is redrawn only once it is hidden";
    ASSERT_NE(Snapshot(), nullptr);
    EXPECT_EQ(Snapshot()->GetComponentInChildren<eng::Text>(true)->GetText(), old);
    // A copy, taken right after the payment, so the later checks compare the row and the store
    // with the quest as it was created.
    const QuestBook::QuestInfo fresh = quests->currentQuests[0];
    // The highest order in the records is 6, so the new quest gets 7.
    EXPECT_EQ(fresh.order, 7);

    // Seconds after paying: the snapshot shown and how far it slid, the row shown, its alpha and
    // whether it reads the new quest.
    struct Step {
        float at;
        bool snapshotShown;
        float slideMin, slideMax;
        bool rowShown;
        float alphaMin, alphaMax;
        bool newText;
    };
    // Must stay sorted by time, since the loop advances by the difference to the step before: 0.3,
    // 0.4, 0.2 and 0.3 s.
    const Step steps[] = {
        {0.3f, true, 0, 0, false, 0, 0, false},              // the snapshot stands in for the row
        {0.7f, true, -95, -5, false, 0, 0, true},            // redrawn while hidden; the snapshot slides
        {0.9f, false, -100, -100, true, 0.2f, 0.95f, true},  // the row fades in with its new quest
        {1.2f, false, -100, -100, true, 1, 1, true},
    };
    // Read before the slide begins, while the snapshot still lies exactly on its row; the slide is
    // measured from here and ends 100 to the left.
    float x0 = Snapshot()->LocalPosition().x;
    EXPECT_FLOAT_EQ(x0, Row(0)->LocalPosition().x);
    float elapsed = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        Advance(s.at - elapsed);
        elapsed = s.at;
        eng::Node* snap = Snapshot();
        EXPECT_EQ(snap && snap->ActiveSelf(), s.snapshotShown);
        if (snap) {
            EXPECT_GE(snap->LocalPosition().x - x0, s.slideMin - 0.01f);
            EXPECT_LE(snap->LocalPosition().x - x0, s.slideMax + 0.01f);
        } else {
            // Of the four steps only the one at 1.2 s may find no snapshot. At 0.9 s it must still
            // exist, inactive and fully slid out.
            EXPECT_GE(s.at, 1.0f) << "the snapshot is gone only after the switch";
        }
        EXPECT_EQ(Row(0)->ActiveSelf(), s.rowShown);
        float alpha = Row(0)->GetComponent<eng::Image>()->GetColor().a;
        EXPECT_GE(alpha, s.alphaMin - 1e-3f);
        EXPECT_LE(alpha, s.alphaMax + 1e-3f);
        EXPECT_EQ(Description(0) != old, s.newText);
    }
    EXPECT_EQ(Snapshot(), nullptr);
    EXPECT_EQ(Description(0), QuestView::QuestDescriptionProvider::Get(fresh));
    EXPECT_EQ(view->singleViews[0].progressText.Get()->GetText(), "0 / " + std::to_string(fresh.requirement));
    EXPECT_FALSE(view->singleViews[0].isDoneCheckmark.Get()->ActiveSelf());
    // The 100 coins Build stored plus the Fill reward of 20.
    EXPECT_EQ(money->Currency(), 120);
    // The new quest is in the store too, so a restart would not bring the paid one back.
    EXPECT_EQ(store->GetString("Quest_0"), fresh.ToRecord());
    Advance(2);
    EXPECT_EQ(changes.size(), 1u) << "paid once";

    // The back key closes the window.
    eng::Input::Get().PushBack(true);
    eng::Input::Get().PushBack(false);
    Advance(1);
    EXPECT_FALSE(view->IsPanelOpen());
    // The panel counts as closed and its node is off as well; the second before this leaves time
    // for a closing animation.
    EXPECT_FALSE(view->questsPopup.Get()->node().ActiveSelf());
}

TEST_F(QuestWindowTest, ARowReopenedWhileItSwitchesComesBackAtFullSize) {
    store->SetInt("QuestOccurance_1", 1);
    Build({"4||1||0||5||5||False", "5||2||0||3||0||False", "6||4||0||4||1||False"});
    ASSERT_TRUE(OpenAndWaitForPayment());
    // Closed and opened again at once: the window has grown its rows before this one is back.
    view->HideQuestPanel();
    // Five frames fall well inside the switch: the test above still finds the snapshot in place of
    // the row 0.3 s after paying.
    Advance(0.05f);
    view->ShowQuestPanel();
    Advance(2);
    EXPECT_TRUE(Row(0)->ActiveSelf());
    // The row was inactive when the window opened again, so this shows it was not left at a scale
    // from before the window's animation.
    EXPECT_FLOAT_EQ(Row(0)->LocalScale().x, 1);
    EXPECT_EQ(Snapshot(), nullptr);
}

TEST_F(QuestWindowTest, TwoFinishedQuestsAreOneCoinChangeAndTwoCompleteMissionEvents) {
    auto client = std::make_shared<fakeanalytics::FakeAnalyticsClient>();
    client->answerAtOnce = true;
    // Set up before Build, so that analytics is ready when the quests come into being.
    auto* analytics = engine->CreateNode("analytics")->AddComponent<AnalyticsManager>();
    analytics->client = client;
    Frame();
    Frame();
    ASSERT_TRUE(analytics->IsReady());
    // The highest order, 9, belongs to the unfinished quest in the middle. The two new quests
    // therefore continue from 9 in slot order, as 10 and 11.
    Build({"4||1||0||5||5||False", "9||2||0||3||0||False", "6||4||0||4||4||False"});
    // Drops the events of the start-up, so that the counts below cover the payment alone.
    client->sent.clear();
    ASSERT_TRUE(OpenAndWaitForPayment());
    // 20 for Fill and 30 for AddIceCubes, registered as one change.
    EXPECT_EQ(changes, std::vector<int>{50});
    int missions = 0, earned = 0;
    for (const auto& e : client->sent) {
        // The comparison adds 1 or 0.
        missions += e.name == "Complete_Mission";
        earned += e.name == "Earn_Coins";
    }
    EXPECT_EQ(missions, 2);
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(quests->currentQuests[0].order, 10);
    EXPECT_EQ(quests->currentQuests[2].order, 11);
    Advance(1.5f);
    EXPECT_EQ(Snapshot(), nullptr);
    EXPECT_TRUE(Row(0)->ActiveSelf());
    EXPECT_TRUE(Row(2)->ActiveSelf());
}

TEST_F(QuestWindowTest, ProgressWhileClosedOnlyCountsOnTheBadge) {
    // Fill stands at 4 of 5 and Drink at 2 of 3, so one step finishes either; AddIceCubes needs
    // its full 4.
    Build({"1||1||0||5||4||False", "2||2||0||3||2||False", "3||4||0||4||0||False"});
    EXPECT_FALSE(view->notificationGroup.Get()->ActiveSelf()) << "nothing done, nothing new";
    quests->RegisterProgress(QuestType::Fill, 1);
    EXPECT_TRUE(BadgeShows("1"));
    EXPECT_EQ(view->singleViews[0].progressText.Get()->GetText(), "5 / 5");
    quests->RegisterProgress(QuestType::Drink, 1);
    EXPECT_TRUE(BadgeShows("2"));
    quests->RegisterProgress(QuestType::Shake, 1);  // no such quest: nothing changes
    EXPECT_TRUE(BadgeShows("2"));
    Advance(1);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(store->GetString("Quest_0"), "1||1||0||5||5||False") << "progress is stored at once";

    // Open, a quest finishing while it is open pays at once.
    ASSERT_TRUE(OpenAndWaitForPayment());
    // Fill and Drink finished while the window was closed and are paid together, 20 + 25.
    EXPECT_EQ(changes, std::vector<int>{45});
    // Lets the two rows finish switching before the next quest is completed.
    Advance(1.5f);
    quests->RegisterProgress(QuestType::AddIceCubes, 4);
    // No frame runs between the progress and this check, so the payment happens inside
    // RegisterProgress.
    EXPECT_EQ(changes, (std::vector<int>{45, 30}));
    EXPECT_FALSE(view->notificationGroup.Get()->ActiveSelf());
}

TEST_F(QuestWindowTest, EmptySlotsHideTheirRowsAndTheRowThatSwitchesIsTheOneThatShowedThePaidQuest) {
    // Slot 0 is empty, so the finished Fill quest of slot 1 shows in row 0.
    Build({"3||0||0||0||0||False", "4||1||0||5||5||False", "5||2||0||3||1||False"});
    EXPECT_EQ(Description(0), Says(QuestType::Fill, 5));
    EXPECT_EQ(Description(1), Says(QuestType::Drink, 3));
    EXPECT_FALSE(Row(2)->ActiveSelf());
    // Tells a row without a quest from one that is only inactive during a switch and has to come
    // back.
    EXPECT_TRUE(view->singleViews[2].IsPermanentlyHidden());
    EXPECT_FALSE(view->noMoreQuests.Get()->ActiveSelf());

    ASSERT_TRUE(OpenAndWaitForPayment());
    ASSERT_NE(Snapshot(), nullptr);
    EXPECT_EQ(Snapshot()->GetComponentInChildren<eng::Text>(true)->GetText(), Says(QuestType::Fill, 5));
    // Right behind its row in the list, so the snapshot belongs to row 0 and not to slot 1, where
    // the quest is stored.
    EXPECT_EQ(Snapshot()->SiblingIndex(), Row(0)->SiblingIndex() + 1);
    EXPECT_FALSE(Row(0)->ActiveSelf());
    EXPECT_TRUE(Row(1)->ActiveSelf()) << "the Drink row is left alone";
    Advance(1.5f);
    EXPECT_TRUE(Row(0)->ActiveSelf());
    EXPECT_EQ(Description(1), Says(QuestType::Drink, 3));
    EXPECT_FALSE(Row(2)->ActiveSelf()) << "a hidden row stays hidden";
}

TEST_F(QuestWindowTest, WithEveryQuestEmptyTheWindowSaysSoAndAMismatchLeavesTheRowsAlone) {
    Build({"1||0||0||0||0||False", "2||0||0||0||0||False", "3||0||0||0||0||False"});
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Row(i)->ActiveSelf());
    EXPECT_TRUE(view->noMoreQuests.Get()->ActiveSelf());

    // Has to exist before the refresh, whose message it catches.
    eng::LogCapture log;
    // Leaves two quests for three rows, the mismatch the refresh must report.
    quests->currentQuests.pop_back();
    view->RefreshSingleQuestViews();
    EXPECT_TRUE(log.Contains("SingleViews[] !~ ModelQuests[] : 3 != 2"));
}

TEST(QuestSettings, EveryCountTheGameAsksForReadsInTheRightForm) {
    // A counted word after a number takes its form of one only for 1 (in English 21 reads
    // "21 cocktail"), and a fruit to buy reads alone in that form: the settings keep to both.
    for (const QuestBook::QuestTypeInfo& info : PlayFrame::QuestTypeSettings()) {
        SCOPED_TRACE(QuestTypeName(info.type));
        // With a step of 0 or less the loop below would not end; the assertion leaves the test
        // before that.
        ASSERT_GT(info.requirementStep, 0);
        ASSERT_LE(info.requirementMin, info.requirementMax);
        const std::string& pattern = QuestView::QuestDescriptionProvider::defaultPatterns(info.type);
        bool counted = pattern.find("%N%") != std::string::npos;
        // Visits the counts the settings can ask for, from the minimum in whole steps; a maximum
        // off the step is not reached.
        for (int n = info.requirementMin; n <= info.requirementMax; n += info.requirementStep) {
            if (counted && n != 1) {
                EXPECT_NE(QuestView::QuestDescriptionProvider::PluralEnding(n), "_1") << n;
            }
            if (info.type == QuestType::BuyFruit) {
                EXPECT_EQ(n, 1);
            }
            // Unlike the check above, this one also covers a count of 1 and does not depend on the
            // pattern having a number.
            if (info.type == QuestType::AddFruits) {
                EXPECT_NE(QuestView::QuestDescriptionProvider::PluralEnding(n), "_1")
                    << "fruits_1 reads alone: " << n;
            }
        }
    }
}
