// One drink replayed through the real program: the scripted tilt and shake go through the event
// path, the play screen's liquid fills, drains, waits for a shake and fills again.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/render/MeshRenderer.h"
#include "engine/slicer/SpriteSlicer.h"
#include "engine/ui/RectTransform.h"
#include "game/content/BalanceData.h"
#include "game/drink/DrinkController.h"
#include "game/drink/GlassRect.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/WaterPouringDetector.h"
#include "game/liquid/RippleSurface.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/Scenes.h"
#include "game/screens/PopupAnimation.h"
#include "tests/scenes/GameRun.h"

namespace {

struct DrinkSample {
    float level = 0;
    bool filling = false, pending = false, shaking = false, hintShown = false, tiltAllowed = false;
    bool normalTexture = false, shakenTexture = false;
    int coins = -1;
};

// Samples the drink's state once per frame, after everything else has run.
class DrinkProbe : public eng::Component {
public:
    static std::map<int, DrinkSample>* samples;  // by tenth of a second
    static int* fills;
    int ExecutionOrder() const override { return 1000; }

protected:
    void Start() override {
        if (LiquidManager* lm = LiquidManager::Instance())
            lm->OnFillCompleted.Connect(this, [] { ++*fills; });
    }
    void LateUpdate() override {
        LiquidManager* lm = LiquidManager::Instance();
        if (!lm) return;
        DrinkSample s;
        s.level = lm->LiquidLevel();
        s.filling = lm->IsFilling();
        s.pending = lm->IsPending();
        s.shaking = lm->IsShaking();
        s.hintShown = lm->hintShake && lm->hintShake->IsShowing();
        s.tiltAllowed = lm->rotor && lm->rotor->IsRotationAllowed();
        if (auto* renderer = lm->liquid ? lm->liquid->GetComponent<eng::MeshRenderer>() : nullptr) {
            eng::MaterialPropertyBlock block;
            renderer->GetPropertyBlock(block);
            auto tex = block.GetTexture("_WaterTexture");
            size_t i = size_t(lm->CocktailIndex());
            s.normalTexture = tex && tex == lm->cocktailTextures.at(i);
            s.shakenTexture = tex && tex == lm->cocktailTexturesShaken.at(i);
        }
        if (MoneyManager* money = MoneyManager::Instance()) s.coins = money->Currency();
        int tenth = int(std::lround(eng::Engine::Current()->GetClock().UnscaledTime() * 10));
        (*samples)[tenth] = s;
    }
};
std::map<int, DrinkSample>* DrinkProbe::samples = nullptr;
int* DrinkProbe::fills = nullptr;

// Runs the real program on the play screen with a replay of the drink's fixtures (no input at all
// when `scriptName` is null), `frameTime` seconds a frame for `seconds` of game time, with a probe
// of type P kept across loads.
template <class P>
void Replay(const char* tag, double frameTime, double seconds, const char* scriptName = "drink_cycle.script",
            const char* size = "270x480") {
    namespace fs = std::filesystem;
    fs::path dir =
        fs::temp_directory_path() / (std::string("bar-drink-") + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();
    std::string script =
        scriptName ? std::string(BAR_SOURCE_ROOT) + "/tests/drink/fixtures/" + scriptName : std::string();
    // The clock counts in float frame times: the nearest float not below the period, so the
    // clock never runs behind the script's times by a rounding.
    float step = float(frameTime);
    if (double(step) < frameTime) step = std::nextafter(step, 1.0f);
    std::vector<std::string> args = {"--headless",
                                     "--fixed-dt",
                                     fmt::format("{:.9g}", step),
                                     "--frames",
                                     std::to_string(std::lround(seconds / frameTime)),
                                     "--seed",
                                     "7",
                                     "--assets",
                                     BAR_TEST_ASSET_ROOT,
                                     "--save-dir",
                                     saveDir,
                                     "--size",
                                     size,
                                     "--scene",
                                     "play"};
    if (scriptName) args.insert(args.end(), {"--script", script});
    ASSERT_EQ(gamerun::Run(args, [](eng::App& app) { gamerun::AddProbe<P>(app); }), 0);
    fs::remove_all(dir);
}

// The stages of one drink, in the order a drink goes through them.
enum Stage { Filling, Full, Pouring, Empty, Waiting, Refilling, Refilled, StageCount };
const char* const kStageNames[] = {"filling", "full", "pouring", "empty", "waiting", "refilling", "refilled"};

struct StageTrace {
    double stageTime[StageCount];                  // when each stage was first reached; -1 never
    std::vector<std::pair<double, float>> levels;  // (time, level) every frame
};

// Follows the drink from stage to stage, once per frame after everything else has run.
class StageProbe : public eng::Component {
public:
    static StageTrace* trace;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        LiquidManager* lm = LiquidManager::Instance();
        if (!lm) return;
        double t = eng::Engine::Current()->GetClock().UnscaledTimeExact();
        WaterPouringDetector* detector = lm->pouringDetector.Get();
        bool pouring = detector && detector->IsPouring();
        auto reached = [&](Stage s, bool now) {
            if (stage_ + 1 == s && now) {
                stage_ = s;
                trace->stageTime[s] = t;
            }
        };
        reached(Filling, lm->IsFilling());
        reached(Full, !lm->IsFilling());
        reached(Pouring, pouring);
        reached(Empty, !lm->IsWaterVisible());
        reached(Waiting, lm->IsShaking());
        reached(Refilling, lm->IsFilling());
        reached(Refilled, !lm->IsFilling());
        trace->levels.push_back({t, lm->LiquidLevel()});
    }

private:
    int stage_ = -1;
};
StageTrace* StageProbe::trace = nullptr;

// How far the surface inside the glass strays from rest, from the moment the glass is full.
struct Stillness {
    double fullAt = -1;
    float rippleStrength = -1;                     // the constant ripples' disturbance when it filled
    std::vector<std::pair<double, float>> strays;  // (seconds since full, largest stray in the glass)
};

class StillnessProbe : public eng::Component {
public:
    static Stillness* seen;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        LiquidManager* lm = LiquidManager::Instance();
        RippleSurfaceKit::RippleSurface* body = lm ? lm->liquid.Get() : nullptr;
        GlassRect* glass = lm ? lm->glass.Get() : nullptr;
        if (!body || !glass || lm->IsFilling()) return;
        double t = eng::Engine::Current()->GetClock().UnscaledTimeExact();
        if (seen->fullAt < 0) {
            seen->fullAt = t;
            seen->rippleStrength = body->ConstantRipplesDisturbance();
        }
        auto corners = glass->Rt()->GetWorldCorners();
        eng::Affine2 toWorld = body->node().LocalToWorld();
        float stray = 0;
        const auto& vertices = body->Vertices();
        for (int k = 0; k < body->SurfaceVerticesCount(); ++k) {
            float x = toWorld.Apply({vertices[2 * size_t(k)].x, 0}).x;
            if (x <= corners[0].x || x >= corners[3].x) continue;  // outside the glass: never seen
            stray = std::max(stray, std::fabs(body->Surface().Height(k) - body->WaterPositionOfRest()));
        }
        seen->strays.push_back({t - seen->fullAt, stray});
    }
};
Stillness* StillnessProbe::seen = nullptr;

}  // namespace

// Left alone, a full glass's surface ripples by itself: within two seconds of the fill it strays
// from rest by at least a pixel (a 960-pixel screen shows 200 pixels a unit), at the strength
// the fill gave the ripples from the level.
TEST(DrinkCycleReplay, TheSurfaceOfAFullGlassMovesByItself) {
    Stillness seen;
    StillnessProbe::seen = &seen;
    Replay<StillnessProbe>("still", 1.0 / 60, 6.0, nullptr);
    StillnessProbe::seen = nullptr;
    ASSERT_GE(seen.fullAt, 0) << "the glass filled";
    EXPECT_NEAR(seen.rippleStrength, (0.98f * LiquidManager::BASE_LIQUID_LEVEL - 0.02f) * 0.02f, 0.001f);
    float within2 = 0;
    for (auto [since, stray] : seen.strays)
        if (since <= 2.0) within2 = std::max(within2, stray);
    EXPECT_GT(within2, 1.0f / 200) << "the surface stayed flat for two seconds";
    // And it keeps moving: the last second is not still either.
    float last = 0;
    for (auto [since, stray] : seen.strays)
        if (since >= seen.strays.back().first - 1.0) last = std::max(last, stray);
    EXPECT_GT(last, 0.5f / 200);
}

TEST(DrinkCycleReplay, FullGlassPouredOutShakenAndFilledAgain) {
    std::map<int, DrinkSample> samples;
    DrinkProbe::samples = &samples;
    int fills = 0;
    DrinkProbe::fills = &fills;
    Replay<DrinkProbe>("60", 1.0 / 60, 18.0);
    DrinkProbe::samples = nullptr;
    DrinkProbe::fills = nullptr;
    ASSERT_TRUE(samples.count(175)) << "the run reached 17.5 s";

    struct Row {
        int tenth;
        const char* what;
        float minLevel, maxLevel;
        bool filling, shaking, hint, tiltAllowed;
        int coins;
    };
    // A drink without additions pays the balance table's reward for an empty cocktail, 10.
    const Row rows[] = {
        {10, "filling, tilt blocked", 0.3f, 0.78f, true, false, false, false, 0},
        {35, "full, tilt free", 0.80f, 0.83f, false, false, false, true, 0},
        {55, "pouring below 90 degrees", 0.4f, 0.8f, false, false, false, true, 0},
        {80, "pouring past 90 degrees", 0.1f, 0.6f, false, false, false, true, 0},
        {122, "empty and paid, waiting for a shake", -0.9f, 0.021f, false, true, true, true, 10},
        {132, "shaken: filling again", 0.001f, 0.5f, true, false, false, false, 10},
        {175, "full again", 0.80f, 0.83f, false, false, false, true, 10},
    };
    for (const Row& r : rows) {
        const DrinkSample& s = samples.at(r.tenth);
        SCOPED_TRACE(r.what);
        EXPECT_GE(s.level, r.minLevel);
        EXPECT_LE(s.level, r.maxLevel);
        EXPECT_EQ(s.filling, r.filling);
        EXPECT_EQ(s.shaking, r.shaking);
        EXPECT_EQ(s.hintShown, r.hint);
        EXPECT_EQ(s.tiltAllowed, r.tiltAllowed);
        EXPECT_FALSE(s.pending);
        EXPECT_TRUE(s.normalTexture) << "a refilled drink is never shaken";
        EXPECT_EQ(s.coins, r.coins);
    }
    // The level falls by 0.1 a second below 90 degrees and by 0.2 past it.
    EXPECT_NEAR(samples.at(50).level - samples.at(60).level, 0.1f, 0.02f);
    EXPECT_NEAR(samples.at(75).level - samples.at(85).level, 0.2f, 0.03f);
    EXPECT_EQ(fills, 2) << "each finished fill counts once";
}

// The drink is the same at any frame rate: the same stages at the same moments within a frame,
// and the same levels within 1 % of a full glass, at 30 and 120 frames a second as at 60.
TEST(DrinkCycleReplay, TheSameDrinkAtThirtySixtyAndOneHundredTwentyFramesASecond) {
    struct Rate {
        const char* tag;
        double frameTime;
        StageTrace trace;
    };
    Rate rates[] = {{"60", 1.0 / 60, {}}, {"30", 1.0 / 30, {}}, {"120", 1.0 / 120, {}}};
    for (Rate& rate : rates) {
        std::fill(std::begin(rate.trace.stageTime), std::end(rate.trace.stageTime), -1.0);
        StageProbe::trace = &rate.trace;
        Replay<StageProbe>(rate.tag, rate.frameTime, 18.0);
        StageProbe::trace = nullptr;
    }
    for (const Rate& rate : rates) {
        std::string line = fmt::format("{:>3} Hz:", rate.tag);
        for (int s = 0; s < StageCount; ++s)
            line += fmt::format(" {} {:.3f}", kStageNames[s], rate.trace.stageTime[s]);
        std::printf("%s\n", line.c_str());
    }
    const StageTrace& ref = rates[0].trace;
    for (int s = 0; s < StageCount; ++s) {
        SCOPED_TRACE(kStageNames[s]);
        ASSERT_GE(ref.stageTime[s], 0.0) << "the drink at 60 frames a second goes through every stage";
    }
    const float tolerance = 0.01f * LiquidManager::BASE_LIQUID_LEVEL;
    for (const Rate& rate : {rates[1], rates[2]}) {
        SCOPED_TRACE(testing::Message() << rate.tag << " frames a second");
        const double frame = std::max(rate.frameTime, 1.0 / 60);
        for (int s = 0; s < StageCount; ++s)
            EXPECT_NEAR(rate.trace.stageTime[s], ref.stageTime[s], frame + 1e-6) << kStageNames[s];
        // Each level lies within 1 % of a level the reference had within a frame of that moment.
        int off = 0;
        double worstAt = -1;
        float worst = 0;
        for (auto [t, level] : rate.trace.levels) {
            float lo = 1e9f, hi = -1e9f;
            for (auto [rt, rl] : ref.levels)
                if (std::fabs(rt - t) <= frame + 1e-6) {
                    lo = std::min(lo, rl);
                    hi = std::max(hi, rl);
                }
            if (lo > hi) continue;  // past the reference's last frame
            float miss = std::max(lo - level, level - hi);
            if (miss > tolerance) {
                ++off;
                if (miss > worst) worst = miss, worstAt = t;
            }
        }
        EXPECT_EQ(off, 0) << "worst: " << worst << " at " << worstAt << " s";
    }
}

namespace {

struct PaidDrink {
    int coinsBefore = -1, coinsAfter = -1;
    int lastPoured = 0;  // pouredTotal on the last frame before the pay-out
    int maxInsideThirds = 0;
    std::vector<int> payouts;
    double paidAt = -1, emptyAt = -1;
    bool shakenSeen = false;
    double firstFragmentAt = -1;
};

// Follows the drink controller and the purse once per frame.
class PaidProbe : public eng::Component {
public:
    static PaidDrink* drink;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        DrinkController* dc = DrinkController::Instance();
        LiquidManager* lm = LiquidManager::Instance();
        MoneyManager* money = MoneyManager::Instance();
        if (!dc || !lm || !money) return;
        double t = eng::Engine::Current()->GetClock().UnscaledTimeExact();
        if (!linked_) {
            linked_ = true;
            drink->coinsBefore = money->Currency();
            dc->OnDrinkPaid.Connect(this, [](int coins) {
                drink->payouts.push_back(coins);
                drink->paidAt = eng::Engine::Current()->GetClock().UnscaledTimeExact();
            });
        }
        if (dc->isAcceptingPouredItems) drink->lastPoured = dc->pouredTotal;
        drink->maxInsideThirds = std::max(drink->maxInsideThirds, dc->InsideThirds());
        if (drink->emptyAt < 0 && !lm->IsWaterVisible() && !lm->IsFilling()) drink->emptyAt = t;
        if (drink->firstFragmentAt < 0 &&
            !eng::Engine::Current()->FindObjectsOfType<eng::SpriteFragment>().empty())
            drink->firstFragmentAt = t;
        if (auto* renderer = lm->liquid ? lm->liquid->GetComponent<eng::MeshRenderer>() : nullptr) {
            eng::MaterialPropertyBlock block;
            renderer->GetPropertyBlock(block);
            auto tex = block.GetTexture("_WaterTexture");
            size_t i = size_t(lm->CocktailIndex());
            if (tex && tex == lm->cocktailTexturesShaken.at(i)) drink->shakenSeen = true;
        }
        drink->coinsAfter = money->Currency();
    }

private:
    bool linked_ = false;
};
PaidDrink* PaidProbe::drink = nullptr;

}  // namespace

// Three items, the mixer, the shaker, then the glass tilted until it is empty: the drink pays the
// balance table's reward for what left it, once, after the finishing delay.
TEST(DrinkCycleReplay, AFullDrinkWithAdditionsMixedShakenAndDrunkPaysCoins) {
    PaidDrink paid;
    PaidProbe::drink = &paid;
    eng::LogCapture log;
    // At 540 x 960 the banner leaves the bar button free (at 270 x 480 it covers it).
    Replay<PaidProbe>("paid", 1.0 / 60, 27.0, "paid_drink.script", "540x960");
    PaidProbe::drink = nullptr;
    EXPECT_EQ(log.Count("DRINK: added "), 3) << "one addition a tap";
    EXPECT_GT(paid.firstFragmentAt, 6.5) << "the mixer blended something once it stirred";
    EXPECT_LT(paid.firstFragmentAt, 10.5);
    EXPECT_EQ(log.Count("QUESTS: progress Mix"), 1);
    EXPECT_EQ(log.Count("QUESTS: progress Shake"), 1);
    EXPECT_TRUE(paid.shakenSeen) << "the shaker gave the drink its shaken look";
    ASSERT_EQ(paid.payouts.size(), 1u) << "one drink, one pay-out";
    ASSERT_GT(paid.emptyAt, 15.0);
    EXPECT_NEAR(paid.paidAt - paid.emptyAt, 1.5, 0.05) << "the balance table's finishing delay";
    EXPECT_GE(paid.lastPoured, 1) << "a blended item left the drink";
    BalanceData* balance = BalanceData::Instance();
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(paid.payouts[0], balance->GetRewardCoinsForCocktail(paid.lastPoured));
    EXPECT_GT(paid.payouts[0], balance->rewardForEmptyCocktail);
    EXPECT_EQ(paid.coinsAfter - paid.coinsBefore, paid.payouts[0]) << "the coins rose by the reward";
    EXPECT_EQ(log.Count("QUESTS: progress Drink"), 1);
}
