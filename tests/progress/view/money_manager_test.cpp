// The coin balance on a screen: the label counts frame by frame, the changes reach analytics, and
// the instance follows the live component.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/store/Store.h"
#include "engine/ui/Text.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/progress/view/MoneyManager.h"
#include "tests/analytics/FakeAnalyticsClient.h"

namespace {

class MoneyView : public ::testing::Test {
protected:
    MoneyManager* Make() { return engine.CreateNode("money")->AddComponent<MoneyManager>(); }
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    eng::Engine engine;
};

}  // namespace

TEST_F(MoneyView, TheLabelCountsOneStepPerFrame) {
    store->SetInt("Scores", 3);
    MoneyManager* money = Make();
    auto* label = engine.CreateNode("label")->AddComponent<eng::Text>();
    money->currencyText = label;
    engine.Frame(0.016f);
    EXPECT_EQ(label->GetText(), "3");
    money->RegisterChange(-2);
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        engine.Frame(0.016f);
        shown.push_back(label->GetText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "1"}));
}

TEST_F(MoneyView, TheLabelCountsAtTheSameSpeedAtEveryFrameRate) {
    // A gain of 40 counts by one a step, 60 steps a second: half a second shows 30 of it, however
    // the half second is cut into frames; a stall is worth what the clock lets a frame be (1/3 s).
    struct Row {
        float frame;  // seconds
        int frames, shown;
    };
    const Row rows[] = {
        {1.0f / 60, 30, 130},  {1.0f / 30, 15, 130}, {1.0f / 120, 60, 130},
        {1.0f / 144, 72, 130}, {0.016f, 31, 130},    {2.0f, 1, 120},  // a stall
        {0.0f, 5, 100},                                               // frames of no time
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.frames << " frames of " << row.frame << " s");
        store->SetInt("Scores", 100);
        MoneyManager* money = Make();
        auto* label = engine.CreateNode("label")->AddComponent<eng::Text>();
        money->currencyText = label;
        money->RegisterChange(40);
        for (int i = 0; i < row.frames; ++i) engine.Frame(row.frame);
        EXPECT_EQ(money->visualCurrency, row.shown);
        EXPECT_EQ(label->GetText(), std::to_string(row.shown));
        engine.DestroyImmediate(money->GetNode());
        engine.DestroyImmediate(label->GetNode());
    }
}

TEST_F(MoneyView, EveryChangeIsSentToAnalytics) {
    auto client = std::make_shared<fakeanalytics::FakeAnalyticsClient>();
    client->answerAtOnce = true;
    auto* analytics = engine.CreateNode("analytics")->AddComponent<AnalyticsManager>();
    analytics->client = client;
    engine.Frame(0.016f);
    engine.Frame(0.016f);
    ASSERT_TRUE(analytics->IsReady());
    store->SetInt("Scores", 115);
    MoneyManager* money = Make();
    money->RegisterChange(25);
    money->RegisterChange(-40);
    ASSERT_EQ(client->sent.size(), 2u);
    using P = AnalyticsParameter;
    EXPECT_EQ(client->sent[0].name, "Earn_Coins");
    EXPECT_EQ(client->sent[0].params, (std::vector<P>{P("Total", int64_t(140)), P("Change", int64_t(25))}));
    EXPECT_EQ(client->sent[1].params, (std::vector<P>{P("Total", int64_t(100)), P("Change", int64_t(-40))}));
}

TEST_F(MoneyView, TheInstanceFollowsTheLiveComponent) {
    MoneyManager* first = Make();
    EXPECT_EQ(MoneyManager::Instance(), first);
    first->RegisterChange(5);
    engine.DestroyImmediate(first->GetNode());
    EXPECT_EQ(MoneyManager::Instance(), nullptr);
    MoneyManager* second = Make();
    EXPECT_EQ(MoneyManager::Instance(), second);
    EXPECT_EQ(second->Currency(), 5);
}
