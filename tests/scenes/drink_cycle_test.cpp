// One drink replayed through the real program: the scripted tilt and shake go through the event
// path, the play screen's liquid fills, drains, waits for a shake and fills again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/render/MeshRenderer.h"
#include "game/drink/LiquidManager.h"
#include "game/screens/PopupAnimation.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/liquid/RippleSurface.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/Scenes.h"
#include "tests/render/GlContext.h"

namespace {

struct Sample {
    float level = 0;
    bool filling = false, pending = false, shaking = false, hintShown = false, tiltAllowed = false;
    bool normalTexture = false, shakenTexture = false;
    int coins = -1;
};

// Samples the drink's state once per frame, after everything else has run.
class DrinkProbe : public eng::Component {
public:
    static std::map<int, Sample>* samples;  // by tenth of a second
    static int* fills;
    int ExecutionOrder() const override { return 1000; }

protected:
    void Start() override {
        if (LiquidManager* lm = LiquidManager::Instance()) lm->OnFillCompleted.Connect(this, [] { ++*fills; });
    }
    void LateUpdate() override {
        LiquidManager* lm = LiquidManager::Instance();
        if (!lm) return;
        Sample s;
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
std::map<int, Sample>* DrinkProbe::samples = nullptr;
int* DrinkProbe::fills = nullptr;

}  // namespace

TEST(DrinkCycleReplay, FullGlassPouredOutShakenAndFilledAgain) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bar-drink-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();
    std::string script = std::string(BAR_SOURCE_ROOT) + "/tests/drink/fixtures/drink_cycle.script";
    const char* argv[] = {"game",     "--headless",        "--fixed-dt", "0.0166667",     "--frames",
                          "1080",     "--seed",            "7",          "--script",      script.c_str(),
                          "--assets", BAR_TEST_ASSET_ROOT, "--save-dir", saveDir.c_str(), "--size",
                          "270x480",  "--scene",           "play"};
    std::map<int, Sample> samples;
    DrinkProbe::samples = &samples;
    int fills = 0;
    DrinkProbe::fills = &fills;
    eng::GameDef def = GameScenes::Definition();
    auto setup = def.setup;
    def.setup = [setup](eng::App& app) {
        testgl::PinDriverLibraries();
        int first = setup(app);
        eng::Node* probe = app.GetEngine().CreateNode("Probe");
        app.GetEngine().KeepAcrossLoads(probe);
        probe->AddComponent<DrinkProbe>();
        return first;
    };
    eng::App app;
    ASSERT_EQ(app.Run(int(std::size(argv)), const_cast<char**>(argv), def), 0);
    DrinkProbe::samples = nullptr;
    DrinkProbe::fills = nullptr;
    ASSERT_TRUE(samples.count(175)) << "the run reached 17.5 s";

    struct Row {
        int tenth;
        const char* what;
        float minLevel, maxLevel;
        bool filling, shaking, hint, tiltAllowed;
    };
    const Row rows[] = {
        {10, "filling, tilt blocked", 0.3f, 0.78f, true, false, false, false},
        {35, "full, tilt free", 0.80f, 0.83f, false, false, false, true},
        {55, "pouring below 90 degrees", 0.4f, 0.8f, false, false, false, true},
        {80, "pouring past 90 degrees", 0.1f, 0.6f, false, false, false, true},
        {122, "empty, waiting for a shake", -0.9f, 0.021f, false, true, true, true},
        {132, "shaken: filling again", 0.001f, 0.5f, true, false, false, false},
        {175, "full again", 0.80f, 0.83f, false, false, false, true},
    };
    for (const Row& r : rows) {
        const Sample& s = samples.at(r.tenth);
        SCOPED_TRACE(r.what);
        EXPECT_GE(s.level, r.minLevel);
        EXPECT_LE(s.level, r.maxLevel);
        EXPECT_EQ(s.filling, r.filling);
        EXPECT_EQ(s.shaking, r.shaking);
        EXPECT_EQ(s.hintShown, r.hint);
        EXPECT_EQ(s.tiltAllowed, r.tiltAllowed);
        EXPECT_FALSE(s.pending);
        EXPECT_TRUE(s.normalTexture) << "a refilled drink is never shaken";
        EXPECT_EQ(s.coins, 0) << "nothing pays for a drink yet";
    }
    // The level falls by 0.1 a second below 90 degrees and by 0.2 past it.
    EXPECT_NEAR(samples.at(50).level - samples.at(60).level, 0.1f, 0.02f);
    EXPECT_NEAR(samples.at(75).level - samples.at(85).level, 0.2f, 0.03f);
    EXPECT_EQ(fills, 2) << "each finished fill counts once";
    fs::remove_all(dir);
}
