/*
 * Drives the analytics manager by hand-run frames against a client that only records. The manager
 * asks the client for a dependency check, the test answers from another thread, and the next frame
 * brings that answer to the main thread; events are dropped until then. Once ready, counted events
 * raise totals kept in an in-memory store, and those totals are sent as parameters. Tests
 * therefore seed the store first, then start the manager, answer, run a frame and log.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "engine/core/Core.h"
#include "engine/store/Store.h"
#include "game/analytics/AnalyticsManager.h"
#include "tests/analytics/FakeAnalyticsClient.h"

using Event = AnalyticsManager::Event;
using fakeanalytics::FakeAnalyticsClient;
using fakeanalytics::SentEvent;
using P = AnalyticsParameter;

namespace {

// The store is declared before the engine, so it is current before any manager exists and outlives
// them all. The client is shared with the manager, which lets a test answer even after the manager
// is gone.
class AnalyticsManagerTest : public ::testing::Test {
protected:
    // The queue belongs to the process, and an answer left in it by an earlier test would run in
    // this test's first frame.
    void SetUp() override { eng::MainThreadQueue::Get().Clear(); }

    // A manager on the fake client, started; ready when `ready`.
    AnalyticsManager* Make(bool ready = true) {
        auto* m = engine.CreateNode("Analytics")->AddComponent<AnalyticsManager>();
        m->client = client;
        // This frame makes the manager ask for its check. It has to come before the answer,
        // because the client holds no callback until it has been asked, and calling an empty
        // std::function throws.
        engine.Frame(0.01f);
        if (ready) {
            client->AnswerFromAnotherThread(DependencyStatus::Available);
            // The answer was only queued by the other thread; this frame delivers it.
            engine.Frame(0.01f);
        }
        return m;
    }
    // Reads -1 for a missing counter, which no real count can be.
    int Stored(const char* key) { return store->GetInt(key, -1); }

    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent useStore{*store};
    eng::Engine engine;
    std::shared_ptr<FakeAnalyticsClient> client = std::make_shared<FakeAnalyticsClient>();
    eng::LogCapture log;
};

}  // namespace

TEST_F(AnalyticsManagerTest, ReadyOnlyOnceTheAnswerReachesTheMainThread) {
    auto* m = Make(false);
    EXPECT_EQ(client->checks, 1);
    EXPECT_FALSE(m->IsReady());
    client->AnswerFromAnotherThread(DependencyStatus::Available);
    EXPECT_FALSE(m->IsReady()) << "the answer waits for the main thread";
    engine.Frame(0.01f);
    EXPECT_TRUE(m->IsReady());
}

TEST_F(AnalyticsManagerTest, AFailedDependencyCheckLeavesItNotReady) {
    auto* m = Make(false);
    // The fake creates its application only for Available, so here the manager gets a refusal and
    // no application.
    client->AnswerFromAnotherThread(DependencyStatus::UnavailableMissing);
    engine.Frame(0.01f);
    EXPECT_FALSE(m->IsReady());
    EXPECT_TRUE(
        log.Contains("ANALYTICS: Could not resolve all analytics client dependencies: UnavailableMissing"));
    m->LogEvent(Event::Drink);
    EXPECT_TRUE(client->sent.empty());
}

TEST_F(AnalyticsManagerTest, NothingIsSentOrCountedBeforeReady) {
    auto* m = Make(false);
    m->LogEvent(Event::Drink);
    m->LogEvent(Event::AddIngredient, "Ice");
    EXPECT_TRUE(client->sent.empty());
    // One line for each of the two dropped events.
    EXPECT_EQ(log.Count("Cannot Log Event: "), 2);
    EXPECT_TRUE(log.Contains("\"Drink\" is dropped"));
    EXPECT_FALSE(store->HasKey("Event_Drink_Total"));
    EXPECT_FALSE(store->HasKey("Event_Ingredient_Total_Ice"));

    client->AnswerFromAnotherThread(DependencyStatus::Available);
    engine.Frame(0.01f);
    // The drink dropped earlier was not counted, so this one is sent with a total of 1 and not 2.
    m->LogEvent(Event::Drink);
    ASSERT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(client->sent[0].params, std::vector<P>{P("Total", int64_t(1))});
}

// Each row logs one event; the parameters sent follow from the counters so far.
TEST_F(AnalyticsManagerTest, EventsCarryTheirCountersAndParameters) {
    store->SetInt("Event_Drink_Total", 2);  // two drinks sent in earlier runs
    auto* m = Make();
    // Earn_Coins takes its total from this callback and not from a stored counter, so both coin
    // rows below report 140 whatever their change is.
    m->coinBalance = [] { return int64_t(140); };
    struct Row {
        Event event;
        std::optional<std::string> text;
        std::optional<int64_t> number;
        const char* name;
        std::vector<P> params;
    };
    // The order of the rows matters, as each one builds on the counters left by those above.
    // Ingredients share one total and also count by type: after Ice twice, Fruit is number 3
    // overall but the first of its type.
    const Row rows[] = {
        {Event::Drink, {}, {}, "Drink", {P("Total", int64_t(3))}},
        {Event::AddIngredient,
         "Ice",
         {},
         "Add_Ingredient",
         {P("Total", int64_t(1)), P("Type", "Ice"), P("Total_Of_Type", int64_t(1))}},
        {Event::AddIngredient,
         "Ice",
         {},
         "Add_Ingredient",
         {P("Total", int64_t(2)), P("Type", "Ice"), P("Total_Of_Type", int64_t(2))}},
        {Event::AddIngredient,
         "Fruit",
         {},
         "Add_Ingredient",
         {P("Total", int64_t(3)), P("Type", "Fruit"), P("Total_Of_Type", int64_t(1))}},
        // A text without its own counter sends the total and the text only.
        {Event::AddIngredient, "Syrup", {}, "Add_Ingredient", {P("Total", int64_t(4)), P("Type", "Syrup")}},
        {Event::EarnCoins, {}, 25, "Earn_Coins", {P("Total", int64_t(140)), P("Change", int64_t(25))}},
        {Event::EarnCoins, {}, -30, "Earn_Coins", {P("Total", int64_t(140)), P("Change", int64_t(-30))}},
        {Event::ClickCamera, "ON", {}, "Click_Camera", {P("New_Status", "ON")}},
        {Event::ClickAdsAgree, "MoreCoins", {}, "Click_AdsPopup_Agree", {P("Context", "MoreCoins")}},
        {Event::UnlockCocktail, "Ads", {}, "Unlock_Cocktail", {P("Total", int64_t(1)), P("Context", "Ads")}},
        {Event::UnlockIngredient,
         "Straw",
         {},
         "Unlock_Ingredient",
         {P("Total", int64_t(1)), P("Type", "Straw"), P("Total_Of_Type", int64_t(1))}},
        {Event::ClickRateNow, {}, {}, "Click_Rate_Now", {}},
        {Event::AcceptPolicy, {}, {}, "Accept_Policy", {}},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        // The optional fields choose the overload, so every combination of text and number is
        // called as the game would call it.
        if (row.text && row.number)
            m->LogEvent(row.event, *row.text, *row.number);
        else if (row.text)
            m->LogEvent(row.event, *row.text);
        else if (row.number)
            m->LogEvent(row.event, *row.number);
        else
            m->LogEvent(row.event);
        // Stops the test when a row sent nothing or sent twice; the last entry would then belong
        // to the wrong row.
        ASSERT_EQ(client->sent.size(), i + 1) << "row " << i;
        const SentEvent& sent = client->sent.back();
        EXPECT_EQ(sent.name, row.name) << "row " << i;
        EXPECT_EQ(sent.params, row.params) << "row " << i;
        // An event without parameters must go through the client's overload that takes a name
        // alone, not through the other with an empty list.
        EXPECT_EQ(sent.byNameAlone, row.params.empty()) << "row " << i;
    }
    // Two seeded drinks and one logged make 3. The ingredient total of 4 is Ice twice, Fruit and
    // Syrup, although Syrup has no counter of its own.
    EXPECT_EQ(Stored("Event_Drink_Total"), 3);
    EXPECT_EQ(Stored("Event_Ingredient_Total"), 4);
    EXPECT_EQ(Stored("Event_Ingredient_Total_Ice"), 2);
    // The stored key is plural while the text sent is "Fruit"; the same holds for "Straw" below.
    // These keys carry counts over from earlier runs, so renaming one would restart its count.
    EXPECT_EQ(Stored("Event_Ingredient_Total_Fruits"), 1);
    EXPECT_EQ(Stored("Event_Unlock_Total_Straws"), 1);
    EXPECT_FALSE(store->HasKey("Event_Ingredient_Total_Straws")) << "a counter moves only with its own event";
    EXPECT_FALSE(store->HasKey("Earn_Coins"));
}

TEST_F(AnalyticsManagerTest, TheLogLinesNameEveryParameter) {
    auto* m = Make();
    // The whole log is compared below, so the lines written during start-up have to go first.
    log.Clear();
    m->LogEvent(Event::AddIngredient, "Ice");
    // One line per parameter in the order sent, then the summary with their number.
    const std::vector<std::string> expected = {
        "Add Param To Event \"Add_Ingredient\": [Total = 1].",
        "Add Param To Event \"Add_Ingredient\": [Type = Ice].",
        "Add Param To Event \"Add_Ingredient\": [Total_Of_Type = 1].",
        "Log Event \"Add_Ingredient\" with 3 params.",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(AnalyticsManagerTest, AnUnknownEventIsRefused) {
    auto* m = Make();
    m->LogEvent(Event::Undefined);
    // A value outside the enum has no name, so the log shows its number instead.
    m->LogEvent(static_cast<Event>(99), "x");
    EXPECT_TRUE(client->sent.empty());
    EXPECT_TRUE(log.Contains("Cannot Log Event: Unknown Event \"Undefined\"."));
    EXPECT_TRUE(log.Contains("Cannot Log Event: Unknown Event \"99\"."));
}

TEST_F(AnalyticsManagerTest, CountersSaturateAtTheLargestStoredInt) {
    // One more would overflow a signed int, which is undefined. The event is still sent, with the
    // total held at the limit, even though the parameter itself is 64 bits wide.
    store->SetInt("Event_Drink_Total", INT_MAX);
    auto* m = Make();
    m->LogEvent(Event::Drink);
    ASSERT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(client->sent[0].params, std::vector<P>{P("Total", int64_t(INT_MAX))});
    EXPECT_EQ(Stored("Event_Drink_Total"), INT_MAX);
}

TEST_F(AnalyticsManagerTest, EarnCoinsWithoutABalanceIsSentWithTheChangeOnly) {
    auto* m = Make();
    m->LogEvent(Event::EarnCoins, 10);
    ASSERT_EQ(client->sent.size(), 1u);
    // With no balance callback the total is left out rather than sent as zero, which would read as
    // a real balance.
    EXPECT_EQ(client->sent[0].params, std::vector<P>{P("Change", int64_t(10))});
    EXPECT_TRUE(log.Contains("\"Earn_Coins\" has no value for its total"));
}

TEST_F(AnalyticsManagerTest, SendWithoutAManagerDropsTheEventWithALogLine) {
    AnalyticsManager::Send(Event::AcceptPolicy);
    AnalyticsManager::Send(Event::EarnCoins, "x", 5);
    // The log uses the enum's name, "AcceptPolicy", while the client is sent "Accept_Policy".
    EXPECT_TRUE(log.Contains("ANALYTICS: No AnalyticsManager; the event \"AcceptPolicy\" is dropped."));
    EXPECT_TRUE(log.Contains("ANALYTICS: No AnalyticsManager; the event \"EarnCoins\" is dropped."));

    Make();
    AnalyticsManager::Send(Event::AcceptPolicy);
    AnalyticsManager::Send(Event::ClickMusic, "OFF");
    ASSERT_EQ(client->sent.size(), 2u);
    EXPECT_EQ(client->sent[0].name, "Accept_Policy");
    EXPECT_EQ(client->sent[1].params, std::vector<P>{P("New_Status", "OFF")});
}

TEST_F(AnalyticsManagerTest, OneManagerLivesForTheWholeRun) {
    // Both scenes create their own manager on the same client, so a second dependency check would
    // show up in the client's count.
    for (int i = 0; i < 2; ++i)
        engine.Scenes().Register(
            i, eng::SceneDef{"scene" + std::to_string(i),
                             [this](eng::Scene& s) {
                                 s.CreateNode("Analytics")->AddComponent<AnalyticsManager>()->client = client;
                             },
                             {}});
    engine.Scenes().LoadScene(0);
    engine.Frame(0.01f);
    client->AnswerFromAnotherThread(DependencyStatus::Available);
    engine.Frame(0.01f);
    AnalyticsManager* first = AnalyticsManager::Instance();
    ASSERT_NE(first, nullptr);
    // Unlike the raw pointer, this reference turns false once the manager is destroyed, so it can
    // prove that the first one survived the scene change.
    eng::Ref<AnalyticsManager> firstRef(first);

    engine.Scenes().LoadScene(1);  // brings a copy of its own
    engine.Frame(0.01f);
    // By the end of the second frame the copy must be gone, leaving a single manager to be found.
    engine.Frame(0.01f);
    EXPECT_TRUE(firstRef);
    EXPECT_EQ(AnalyticsManager::Instance(), first);
    EXPECT_EQ(engine.FindObjectsOfType<AnalyticsManager>().size(), 1u);
    EXPECT_EQ(client->checks, 1) << "the copy asked nothing";
    AnalyticsManager::Send(Event::Drink);
    EXPECT_EQ(client->sent.size(), 1u);
}

TEST_F(AnalyticsManagerTest, AnAnswerForAManagerThatDiedIsDropped) {
    auto* m = Make(false);
    // Destroyed while its check is still open: the client keeps the callback, and the frame lets
    // the destruction take effect before the answer arrives.
    engine.Destroy(m->GetNode());
    engine.Frame(0.01f);
    client->AnswerFromAnotherThread(DependencyStatus::Available);
    engine.Frame(0.01f);  // must not touch the dead manager
    EXPECT_EQ(AnalyticsManager::Instance(), nullptr);
}
