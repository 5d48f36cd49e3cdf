// The coin balance on a screen: the label counts frame by frame, the changes reach analytics, and
// the instance follows the live component.
#include <gtest/gtest.h>

#include <memory>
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
