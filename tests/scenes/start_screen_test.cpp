// The start screen as the game builds it, on a hand-advanced clock: the pages and the back key,
// the cocktail carousel (its ends, the extra cocktail, unlocking for coins, quick double steps)
// and the daily rewards (the wait, collecting once, the order of the rewards that stay).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Accelerometer.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/store/Store.h"
#include "engine/ui/UI.h"
#include "game/bar/SelectScreenCocktails.h"
#include "game/content/ContentTables.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/foundation/GameStaticData.h"
#include "game/progress/DailyRewardRules.h"
#include "game/progress/daily/DailyRewardManager.h"
#include "game/progress/daily/PopupDailyReward.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/StartScene.h"
#include "game/screens/CustomToast.h"
#include "game/screens/EscapeBehaviour.h"
#include "game/screens/LabelFill.h"
#include "game/screens/UiStarBurst.h"
#include "game/screens/start/StartScreenManager.h"
#include "game/screens/start/StartScreenTweens.h"

namespace {

using std::chrono::hours;
using Reward = DailyRewardManager::RewardType;

// The tests place their launches in hours from this moment. As it is 20:00, 19 hours later is
// already the next calendar day, yet no reward may wait then: elapsed hours count, not the date.
const eng::WallClock::TimePoint kNow = *eng::WallClock::FromCivil(2026, 12, 24, 20, 0, 0);

// Builds the start screen on an in-memory store and a fake clock. Open stands for a launch and may
// be called again in a test: the store lives on, while the engine and the content tables are made
// anew. What a test puts in the store must be there before Open, as the screen reads it while it
// starts.
class StartScreenTest : public ::testing::Test {
protected:
    StartScreenTest() {
        eng::Input::Get().Reset();
        eng::Accelerometer::Get().Reset();
        eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
        store = eng::Store::OpenMemory();
        // The store that was current is kept, so the destructor can put it back.
        previous = eng::Store::SetCurrent(store.get());
        // The tables and the static cache belong to the process, so unlocks or rewards from
        // another test would show up here.
        ContentTables::ResetAll();
        GameStaticData::StaticCache().clear();
        eng::WallClock::SetFake(kNow);
    }
    ~StartScreenTest() override {
        // The engine goes first, while the tables, the clock and the store its components use are
        // still in place.
        engine.reset();
        ContentTables::ResetAll();
        GameStaticData::StaticCache().clear();
        eng::WallClock::Reset();
        // Put back before the member store is destroyed, so the current store is not left pointing
        // at freed memory.
        eng::Store::SetCurrent(previous);
        eng::Resources::SetRoot("");
    }

    // A launch: a new engine with the start screen built as the game builds it.
    void Open() {
        // The old screen goes before the tables it works on are reset. The static cache is not
        // cleared here, so a test that wants it empty, as in a new process, has to do that itself.
        engine.reset();
        ContentTables::ResetAll();  // the units read their locks from the store again
        engine = std::make_unique<eng::Engine>();
        auto& r = engine->GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(1080, 1920);
        // The tables were just reset, so their queries are set up again before the screen is built
        // on them.
        IngredientData::InitQueries();
        StickerData::InitQueries();
        engine->Scenes().Register(GameScenes::Start, StartScene::Definition());
        engine->Scenes().LoadScene(GameScenes::Start);
        manager = engine->FindObjectOfType<StartScreenManager>();
        tweens = engine->FindObjectOfType<StartScreenTweens>();
        list = engine->FindObjectOfType<SelectScreenCocktails>(true);
        rewards = engine->FindObjectOfType<DailyRewardManager>();
        ASSERT_TRUE(manager && tweens && list && rewards);
        // Takes the place of quitting, so that a test can count how often the back key would have
        // ended the game.
        manager->quitApplication = [this] { ++quits; };
        // Long enough for the intro to end, so tests start with a play button that can be pressed.
        Advance(1.2f);
    }

    void Advance(float seconds, float dt = 0.02f) {
        // Whole frames only: 1.2 s at 0.02 is 60 of them. The margin absorbs the rounding of the
        // sum, which could otherwise add one more.
        for (float t = 0; t < seconds - 1e-5f; t += dt) engine->Frame(dt);
    }
    void Back() {
        // Press and release both arrive before the one frame that handles them, so the key is not
        // left held down.
        eng::Input::Get().PushBack(true);
        eng::Input::Get().PushBack(false);
        engine->Frame(0.02f);
    }
    void ToSelect() {
        tweens->playButton.Get()->Press();
        // Covers the start page fading out and the selection page coming in after it.
        Advance(1.2f);
    }
    static float Alpha(eng::CanvasGroup* g) { return g->Alpha(); }
    // The stored time of the last collection lies within a minute of `t` (the fake clock runs on
    // at the real pace while the test runs).
    bool StoredTimeNear(eng::WallClock::TimePoint t) {
        // With nothing stored the text is empty and does not parse, so a missing time gives false.
        auto stored = DailyRewardRules::ParseStoredTime(store->GetString("LastRewardTime").value_or(""),
                                                        DailyRewardRules::DateOrder::DayFirst);
        return stored && std::chrono::abs(*stored - t) < std::chrono::minutes(1);
    }
    std::string CounterText() { return list->counterText.Get()->GetText(); }
    // One of the three main buttons, for drinking, for unlocking with coins or for unlocking with
    // an ad, whichever suits the shown cocktail.
    eng::Button* Shown() { return list->currentMainButton.Get(); }
    void Press(eng::Button* b) {
        // Reports a null button and returns from this helper before the pointer is used.
        ASSERT_TRUE(b);
        b->Press();
    }

    std::unique_ptr<eng::Store> store;
    eng::Store* previous = nullptr;
    std::unique_ptr<eng::Engine> engine;
    // These four point into the current engine's scene. Open sets them again, and pointers taken
    // from them earlier are not valid after that.
    StartScreenManager* manager = nullptr;
    StartScreenTweens* tweens = nullptr;
    SelectScreenCocktails* list = nullptr;
    DailyRewardManager* rewards = nullptr;
    int quits = 0;
};

TEST_F(StartScreenTest, TheBackKeyGoesBackFromTheSelectionPageAndThenQuits) {
    Open();
    EXPECT_EQ(tweens->StartIntros(), 1) << "the intro runs once at start";
    EXPECT_TRUE(tweens->playButton.Get()->IsInteractable());
    // One entry on the back-key stack: the manager alone, with no window open.
    EXPECT_EQ(EscapeBehaviour::Escape::Depth(), 1u);

    ToSelect();
    EXPECT_EQ(Alpha(tweens->groupSelect.Get()), 1);
    EXPECT_EQ(Alpha(tweens->groupStart.Get()), 0);
    EXPECT_EQ(tweens->SelectIntros(), 1);

    Back();
    Advance(1.2f);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(Alpha(tweens->groupStart.Get()), 1) << "the start page is back";
    EXPECT_EQ(Alpha(tweens->groupSelect.Get()), 0);
    EXPECT_EQ(tweens->StartIntros(), 2) << "and its intro ran once more, not twice";
    EXPECT_EQ(EscapeBehaviour::Escape::Depth(), 1u) << "the manager is on the back-key stack again";

    Back();
    // The single frame inside Back is enough here, as no fade comes before quitting.
    EXPECT_EQ(quits, 1) << "the back key on the start page quits";
}

TEST_F(StartScreenTest, ComingBackBeforeTheStartPageHasFadedNeverOpensTheSelectionPage) {
    Open();
    tweens->playButton.Get()->Press();
    Advance(0.1f);  // the start page is still fading out
    // Called directly and not through the back key, to hit the moment when the selection page is
    // due but not yet open.
    manager->ClickBackFromSelect();
    EXPECT_EQ(tweens->StartIntros(), 2) << "the intro starts again at once";
    // Longer than the 1.2 s the selection page takes to appear, so an opening that was only
    // delayed would be caught.
    Advance(1.5f);
    EXPECT_EQ(tweens->SelectIntros(), 0);
    EXPECT_EQ(Alpha(tweens->groupSelect.Get()), 0);
    EXPECT_EQ(Alpha(tweens->groupStart.Get()), 1);
    EXPECT_EQ(tweens->StartIntros(), 2);
}

TEST_F(StartScreenTest, TheUmbrellaIgnoresTouchesInTheIntrosFirstSecond) {
    Open();
    tweens->playButton.Get()->Press();
    Advance(0.3f);
    manager->ClickBackFromSelect();  // the intro starts again
    Advance(0.5f);
    eng::Node& umbrella = tweens->umbrella.Get()->node();
    // 0.5 s into the restarted intro. The check after another 0.3 s is still within the first
    // second, so the hold must have no effect.
    tweens->HoldUmbrella();
    Advance(0.3f);
    EXPECT_FALSE(tweens->readyToPunchUmbrella);
    // Brings the intro to about 1.8 s, past the second in which touches are ignored.
    Advance(1.0f);
    ASSERT_TRUE(tweens->readyToPunchUmbrella);
    tweens->HoldUmbrella();
    Advance(0.3f);
    // Holding squashes the umbrella, more in width than in height; the release brings it back to
    // 1.
    EXPECT_NEAR(umbrella.LocalScale().x, 0.75f, 1e-3);
    EXPECT_NEAR(umbrella.LocalScale().y, 0.85f, 1e-3);
    tweens->ReleaseUmbrella();
    Advance(0.3f);
    EXPECT_NEAR(umbrella.LocalScale().x, 1, 1e-3);
}

TEST_F(StartScreenTest, TheCarouselOpensOnTheStoredCocktailWithinTheOfferedRange) {
    struct Row {
        const char* what;
        int rewardDay;  // 5: the extra cocktail is in force
        // The stored index counts from 0 and the counter from 1, so a stored 7 reads "8/24".
        int stored;
        const char* counter;
        bool prev, next;
    };
    // Index 24 is the 25th cocktail, offered only once day 4's reward is collected. Without it 24
    // falls back to 23, as 999 does, and -3 goes up to 0.
    const Row rows[] = {
        {"the first cocktail", 1, 0, "1/24", false, true},
        {"one in the middle", 1, 7, "8/24", true, true},
        {"the last offered", 1, 23, "24/24", true, false},
        {"the extra one without the reward", 1, 24, "24/24", true, false},
        {"far past the catalog", 1, 999, "24/24", true, false},
        {"below the first", 1, -3, "1/24", false, true},
        {"the extra cocktail, with the reward", 5, 24, "25/25", true, false},
        {"the first, with the reward", 5, 0, "1/25", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        (void)store->SetInt("rewardDayFinal", r.rewardDay);
        (void)store->SetString("LastRewardTime", DailyRewardRules::FormatStoredTime(kNow - hours(1)));
        (void)store->SetInt("LastSelectedCocktail", r.stored);
        // A relaunch for each row, since the stored cocktail is picked when the screen opens. The
        // last collection is an hour old, so no reward waits.
        Open();
        ToSelect();
        EXPECT_EQ(CounterText(), r.counter);
        EXPECT_EQ(list->prevButton.Get()->Interactable(), r.prev);
        EXPECT_EQ(list->nextButton.Get()->Interactable(), r.next);
        EXPECT_EQ(list->CounterMax(), r.rewardDay == 5 ? 25 : 24);
    }
}

TEST_F(StartScreenTest, TheArrowsStopAtBothEnds) {
    Open();
    ToSelect();
    Press(list->prevButton.Get());  // disabled: nothing happens
    Advance(0.5f);
    EXPECT_EQ(list->Counter(), 0);
    // From index 0 it takes 23 steps to reach the last offered cocktail; the remaining seven
    // presses must change nothing.
    for (int i = 0; i < 30; ++i) {
        list->nextButton.Get()->Press();
        Advance(0.4f);
    }
    EXPECT_EQ(list->Counter(), 23) << "the 25th cocktail waits for its daily reward";
    EXPECT_EQ(CounterText(), "24/24");
    EXPECT_FALSE(list->nextButton.Get()->Interactable());
    EXPECT_TRUE(list->prevButton.Get()->Interactable());
}

TEST_F(StartScreenTest, TwoQuickArrowPressesEndWithEverythingAtRest) {
    Open();
    ToSelect();
    eng::Button* buttons[] = {list->mainButtonDrink.Get(), list->mainButtonUnlockForCoins.Get(),
                              list->mainButtonUnlockForADS.Get()};
    // Taken before the first step, so that the positions after the animations can be compared with
    // the untouched layout.
    std::vector<eng::Vec2> rests;
    for (eng::Button* b : buttons) rests.push_back(b->GetComponent<eng::RectTransform>()->AnchoredPosition());
    // 2 (free), 3 (for coins), 4 (free): each press lands inside the previous one's pause.
    for (int i = 0; i < 4; ++i) {
        // Called 0.04 s apart, two frames each, so the animations overlap. Four steps from index 0
        // end at 4.
        list->NextCocktail();
        Advance(0.04f);
    }
    Advance(1.0f);
    EXPECT_EQ(list->Counter(), 4);
    EXPECT_EQ(Shown(), list->mainButtonDrink.Get());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* rt = buttons[i]->GetComponent<eng::RectTransform>();
        // A slide that took its start from a button already in motion would end beside this
        // position.
        EXPECT_NEAR(rt->AnchoredPosition().x, rests[i].x, 1e-3) << "no drift";
        const float alpha = buttons[i]->GetComponent<eng::Graphic>()->GetColor().a;
        // Of the three buttons only the shown one may be visible and usable; the others have to
        // end fully faded and disabled.
        EXPECT_NEAR(alpha, buttons[i] == Shown() ? 1 : 0, 1e-3);
        EXPECT_EQ(buttons[i]->Interactable(), buttons[i] == Shown());
    }
    EXPECT_NEAR(list->root.Get()->AnchoredPosition().x, 0, 1e-3);
    eng::Image* current = list->currentCocktail.Get();
    EXPECT_EQ(current->GetSprite(), CocktailData::Instance()->At(4)->sprite);
    std::vector<LabelFill*> labels = current->node().GetComponentsInChildren<LabelFill>(true);
    // The carousel went past several cocktails, and a label left by one of them would make the
    // count larger.
    ASSERT_EQ(labels.size(), 1u) << "one label, the shown cocktail's";
    EXPECT_EQ(labels[0]->FillValue(), 1);
}

TEST_F(StartScreenTest, ALabelIndexPastThePresetsShowsNoLabel) {
    (void)store->SetInt("LastSelectedCocktail", 1);
    Open();
    ToSelect();
    eng::Image* current = list->currentCocktail.Get();
    // The starting point: cocktail 1 has a label, so the empty result below comes from the changed
    // index.
    ASSERT_EQ(current->node().GetComponentsInChildren<LabelFill>(true).size(), 1u);
    // Changes the shared table itself; the fixture resets the tables afterwards, so other tests do
    // not see it.
    CocktailData::Instance()->At(0)->labelIndex = 999;
    list->PreviousCocktail();
    Advance(0.6f);
    EXPECT_TRUE(current->node().GetComponentsInChildren<LabelFill>(true).empty())
        << "the previous label is gone and none stands for the unknown one";
    // The other end of the range: a negative index must give no label either.
    CocktailData::Instance()->At(1)->labelIndex = -1;
    list->NextCocktail();
    Advance(0.6f);
    EXPECT_TRUE(current->node().GetComponentsInChildren<LabelFill>(true).empty());
}

TEST_F(StartScreenTest, UnlockingForCoins) {
    (void)store->SetInt("LastSelectedCocktail", 3);  // sold for coins
    (void)store->SetInt("Scores", 100);
    Open();
    ToSelect();
    // Cocktail 3 costs 300 and the player has 100, so 200 are missing.
    ASSERT_EQ(Shown(), list->mainButtonUnlockForCoins.Get());
    EXPECT_EQ(list->coinsPriceText.Get()->GetText(), "300");

    // Too few coins: the offer names what is missing, and nothing is paid or unlocked.
    std::vector<std::string> offered;
    // Stands in for the video offer and keeps the values it is called with. It writes to a local
    // by reference, so it must not be called after this test ends.
    list->offerRewardedVideo = [&](SelectScreenCocktails::VideoOffer offer,
                                   const std::vector<std::string>& values, const std::function<void()>&) {
        EXPECT_EQ(offer, SelectScreenCocktails::VideoOffer::NotEnoughCoins);
        offered = values;
    };
    Press(Shown());
    EXPECT_EQ(offered, std::vector<std::string>{"200"});
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 100);
    EXPECT_EQ(list->CurrentCocktailData()->GetClass(), CocktailData::Class::BuyLock);
    // Without the offer in the game, a toast says it.
    list->offerRewardedVideo = nullptr;
    Press(Shown());
    Advance(0.3f);
    auto* toast = engine->FindObjectOfType<CustomToast>();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text.Get()->GetText(), "You need 200 more coins");
    // Gives the toast time to go before the next press.
    Advance(2.0f);

    // 100 + 900 makes 1000, enough for the price of 300 with 700 left over.
    MoneyManager::Instance()->RegisterChange(900);
    Press(Shown());
    Advance(0.6f);
    eng::Node* window = nullptr;
    // The confirmation window is found by its node's name among the objects that answer the back
    // key.
    for (auto* a : engine->FindObjectsOfType<EscapeBehaviour>())
        if (a->node().Name() == "Unlock Cocktail Window") window = &a->node();
    ASSERT_TRUE(window) << "the unlock confirmation is open";
    eng::Button* yes = window->Find("Yes Button")->GetComponent<eng::Button>();
    yes->Press();
    // If the second press paid again, the balance would be 400 and not 700.
    yes->Press();  // one answer per question
    Advance(0.6f);
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 700);
    EXPECT_EQ(list->CurrentCocktailData()->GetClass(), CocktailData::Class::Free);
    // 0 means unlocked. The default of 1 makes a missing key fail the check.
    EXPECT_EQ(store->GetInt("ItemLock_3", 1), 0);
    EXPECT_EQ(store->GetInt("Scores", -1), 700);
    EXPECT_EQ(Shown(), list->mainButtonDrink.Get()) << "the unlocked cocktail can be drunk at once";
    EXPECT_TRUE(Shown()->Interactable());

    // On a free cocktail the button is the one for drinking, and pressing it stores the choice.
    Press(Shown());
    EXPECT_EQ(store->GetInt("LastSelectedCocktail", -1), 3);
}

TEST_F(StartScreenTest, ALockedCocktailCannotBeChosen) {
    (void)store->SetInt("LastSelectedCocktail", 0);
    Open();
    ToSelect();
    // Three steps with no frame between them still add up to index 3.
    list->NextCocktail();
    list->NextCocktail();
    list->NextCocktail();  // 3: for coins
    Advance(1.0f);
    EXPECT_FALSE(list->Select());
    // The refused choice must leave the stored cocktail as it was.
    EXPECT_EQ(store->GetInt("LastSelectedCocktail", -1), 0);
}

TEST_F(StartScreenTest, TheBackgroundFollowsTheAverageOfTheLastFiveSensorSamples) {
    Open();
    eng::Accelerometer& acc = eng::Accelerometer::Get();
    eng::RectTransform* bg = tweens->background.Get();
    const eng::Vec2 rest{0, 0};
    auto settled = [&] {
        // Five seconds let the background catch up with its target, so the checks see the end
        // point and not the way there.
        Advance(5.0f);
        return bg->AnchoredPosition() - rest;
    };
    // Five samples between two frames: all of them count.
    for (int i = 0; i < 5; ++i) acc.Feed({0.2f, -1, 0});
    eng::Vec2 at = settled();
    // The background moves against the tilt by 100 times the average: 0.2 gives -20 across and -1
    // gives 100 up.
    EXPECT_NEAR(at.x, -20, 0.05f);
    EXPECT_NEAR(at.y, 100, 0.05f);
    // One new sample moves the average by a fifth of its change, however many frames pass.
    acc.Feed({1.2f, -1, 0});
    // (4 × 0.2 + 1.2) / 5 = 0.4, so the target is -40.
    EXPECT_NEAR(settled().x, -40, 0.05f);
    // Ten samples in one frame: the window holds the last five of them, not five frames.
    for (int i = 0; i < 10; ++i) acc.Feed({i < 5 ? 3.0f : -0.5f, -1, 0});
    // The last five samples are -0.5, which gives 50. An average over all ten would be 1.25 and
    // give -125.
    EXPECT_NEAR(settled().x, 50, 0.05f);
    // A frame far longer than the follow takes lands on the target, never past it.
    acc.Feed({0, 0, -1});
    acc.Feed({0, 0, -1});
    // Called directly with a 3 s step, so the whole move happens in one call with no engine frame
    // in between.
    tweens->FollowTilt(3.0f);
    // The window now holds three samples of {-0.5, -1} and two of {0, 0}. The averages are -0.3
    // and -0.6, so the target is 30 across and 60 up.
    const eng::Vec2 target{-(3 * -0.5f + 2 * 0.0f) / 5 * 100, 0.6f * 100};
    EXPECT_NEAR(bg->AnchoredPosition().x, target.x, 1e-3);
    EXPECT_NEAR(bg->AnchoredPosition().y, target.y, 1e-3);
}

// ---- the daily rewards ----

TEST_F(StartScreenTest, TheFirstRewardIsCollectedOnceAndTheNextWaitsTwentyHours) {
    Open();
    EXPECT_TRUE(DailyRewardManager::REWARD_STATUS());
    EXPECT_TRUE(rewards->rewardButtonAnimator.Get()->GetBool("Shake")) << "the button shakes";
    int stars = 0;
    // Three seconds of frames. The highest number alive is kept, because stars also disappear
    // during that time.
    for (int i = 0; i < 150; ++i) {
        engine->Frame(0.02f);
        stars = std::max(stars, rewards->starParticleSystem.Get()->Alive());
    }
    EXPECT_GE(stars, 3) << "passing upright in its wobble, it throws stars";
    PopupDailyReward* popup = rewards->popupView.Get();
    EXPECT_EQ(popup->CurrentDayItem()->day, 1);
    rewards->rewardButton.Get()->Press();
    Advance(1.0f);
    ASSERT_TRUE(popup->btnYes.Get()->Interactable());
    // While the window is open, the button that opens it is disabled.
    EXPECT_FALSE(rewards->rewardButton.Get()->Interactable());
    popup->btnYes.Get()->Press();
    Advance(1.0f);
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 100);
    // The stored day is the next one to collect, so 2 means that day 1 is done.
    EXPECT_EQ(store->GetInt("rewardDayFinal", -1), 2);
    EXPECT_TRUE(StoredTimeNear(kNow));
    EXPECT_FALSE(rewards->rewardButtonAnimator.Get()->GetBool("Shake"));
    EXPECT_TRUE(rewards->rewardButton.Get()->Interactable()) << "the window closed";
    rewards->HidePopup();  // closing again collects nothing
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 100);

    // 19 hours later: nothing waits; the window shows the day collected, its yes button asleep.
    eng::WallClock::SetFake(kNow + hours(19));
    Open();
    EXPECT_FALSE(DailyRewardManager::REWARD_STATUS());
    // The stored day is already 2, but while nothing waits the window shows the day collected
    // last.
    EXPECT_EQ(rewards->popupView.Get()->CurrentDayItem()->day, 1);
    rewards->ShowPopup();
    Advance(1.0f);
    EXPECT_FALSE(rewards->popupView.Get()->btnYes.Get()->Interactable());
    rewards->popupView.Get()->btnNo.Get()->Press();
    Advance(1.0f);
    EXPECT_EQ(store->GetInt("rewardDayFinal", -1), 2);
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 100);

    // 21 hours later: the rainbow ice.
    eng::WallClock::SetFake(kNow + hours(21));
    Open();
    ASSERT_TRUE(DailyRewardManager::REWARD_STATUS());
    // Looked up after Open, as the tables were reset there and a unit from the earlier launch
    // would be out of date.
    IngredientData::Unit* rainbow = IngredientData::Instance()->FindByAlias(IngredientData::ICE_RAINBOW);
    ASSERT_TRUE(rainbow);
    EXPECT_TRUE(rainbow->IsLocked());
    rewards->ShowPopup();
    Advance(1.0f);
    rewards->popupView.Get()->btnNo.Get()->Press();  // either button collects
    Advance(1.0f);
    EXPECT_FALSE(rainbow->IsLocked());
    EXPECT_EQ(store->GetInt("rewardDayFinal", -1), 3);
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 100) << "the coins were day 1's alone";
}

TEST_F(StartScreenTest, RewardsCollectedEarlierComeBackAtEveryLaunchInOrder) {
    (void)store->SetInt("rewardDayFinal", 5);
    (void)store->SetString("LastRewardTime",
                           "12/23/2026 10:00:00 AM");  // an older release's form, a day and more ago
    Open();
    EXPECT_TRUE(GameStaticData::Get<bool>(DailyRewardManager::GOLDEN_TOOLS_KEY, false) == false)
        << "the golden tools are day 5's, not yet collected";
    EXPECT_EQ(list->CounterMax(), 25) << "day 4's extra cocktail is in force";
    // With 5 stored, days 1 to 4 count as collected and their lasting rewards are applied while
    // the screen starts.
    EXPECT_FALSE(IngredientData::Instance()->FindByAlias(IngredientData::ICE_RAINBOW)->IsLocked());
    std::vector<Reward> order;
    for (auto& info : rewards->rewardInfos)
        if (info.isActionPerformed) order.push_back(info.rewardType);
    // Day 1's coins are missing although that day was collected: they were paid once and are not
    // repeated at a launch.
    EXPECT_EQ(order, (std::vector<Reward>{Reward::RainbowIce, Reward::GoldenStickers, Reward::ExtraDrink}));
    // From 10:00 on the 23rd to 20:00 on the 24th is 34 hours, more than the wait of twenty.
    ASSERT_TRUE(DailyRewardManager::REWARD_STATUS());

    rewards->ShowPopup();
    Advance(1.0f);
    rewards->popupView.Get()->btnYes.Get()->Press();
    Advance(1.0f);
    EXPECT_EQ(store->GetInt("rewardDayFinal", -1), 6) << "day 5 leads to 6";
    EXPECT_TRUE(GameStaticData::Get<bool>(DailyRewardManager::GOLDEN_TOOLS_KEY, false));

    // Every reward is in: nothing ever waits again, the window shows day 5, and the golden tools
    // are set as the screen starts, before any play screen could read them.
    eng::WallClock::SetFake(kNow + hours(500));
    // A new process starts with an empty cache. Without this the golden tools set by the launch
    // before would satisfy the check below.
    GameStaticData::StaticCache().clear();
    Open();
    EXPECT_FALSE(DailyRewardManager::REWARD_STATUS());
    EXPECT_EQ(rewards->popupView.Get()->CurrentDayItem()->day, 5);
    EXPECT_TRUE(GameStaticData::Get<bool>(DailyRewardManager::GOLDEN_TOOLS_KEY, false));
    EXPECT_EQ(MoneyManager::Instance()->Currency(), 0) << "the coins are never paid again";
}

TEST_F(StartScreenTest, AnActionDefinedAfterTheStartRunsAtOnceAndOnlyOnce) {
    // A player past day 4, and a manager whose screen has no carousel yet.
    (void)store->SetInt("rewardDayFinal", 5);
    (void)store->SetString("LastRewardTime", DailyRewardRules::FormatStoredTime(kNow - hours(2)));
    // No start scene is loaded here, only the manager on a node of its own, so nothing else
    // defines reward actions.
    engine = std::make_unique<eng::Engine>();
    auto* lone = engine->CreateNode("Daily Rewards")->AddComponent<DailyRewardManager>();
    ASSERT_EQ(lone->rewardInfos.size(), 5u) << "the rewards are there from the start";
    engine->Frame(0.02f);
    // One frame is enough to confirm the rewards before the stored day 5, although no action is
    // defined for them yet.
    EXPECT_TRUE(lone->Info(Reward::ExtraDrink)->isConfirmed);
    int runs = 0;
    lone->DefineRewardAction(Reward::ExtraDrink, [&] { ++runs; });
    EXPECT_EQ(runs, 1) << "due since an earlier run: it runs as soon as it is defined";
    // Neither performing the actions again nor defining new ones may run the first action a second
    // time.
    lone->PerformAllRewardActions();
    lone->DefineRewardAction(Reward::RainbowIce, [] {});
    lone->DefineRewardAction(Reward::ExtraDrink, [&] { ++runs; });
    EXPECT_EQ(runs, 1) << "once per run";
    EXPECT_FALSE(lone->Info(Reward::GoldenShaker)->isConfirmed) << "day 5 is not collected yet";
}

TEST_F(StartScreenTest, AStoredDayOutOfRangeIsClamped) {
    (void)store->SetInt("rewardDayFinal", 42);
    Open();
    // 6 is one past the last reward day and means that everything is collected, so no reward waits
    // even with no collection time stored.
    EXPECT_EQ(DailyRewardManager::REWARD_DAY(), 6);
    EXPECT_FALSE(DailyRewardManager::REWARD_STATUS());
    EXPECT_EQ(list->CounterMax(), 25);
    (void)store->SetInt("rewardDayFinal", -4);
    Open();
    EXPECT_EQ(DailyRewardManager::REWARD_DAY(), 1);
    // Below the range the count starts at day 1, and as no collection time is stored, its reward
    // is offered at once.
    EXPECT_TRUE(DailyRewardManager::REWARD_STATUS());
}

TEST_F(StartScreenTest, AnUnreadableOrFarFutureTimeNeverLeavesTheRewardStuck) {
    (void)store->SetInt("rewardDayFinal", 3);
    (void)store->SetString("LastRewardTime", "mañana por la tarde");
    Open();
    EXPECT_TRUE(DailyRewardManager::REWARD_STATUS()) << "counted as absent: offered";

    (void)store->SetString("LastRewardTime", DailyRewardRules::FormatStoredTime(kNow + hours(24 * 40)));
    Open();
    // The stored time is 40 days ahead, so the reward is not offered. Opening the screen also
    // replaced that time with the present one, which keeps the wait at its usual length and not 40
    // days longer.
    EXPECT_FALSE(DailyRewardManager::REWARD_STATUS());
    EXPECT_TRUE(StoredTimeNear(kNow)) << "a clock set forward is forgotten: the wait counts from now";
}

}  // namespace
