// The bar replayed through the real program: a glass bought for coins and chosen, two
// ingredients dropped from the bar, the bar closed with the back key; then a restart shows the
// chosen glass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/store/Store.h"
#include "engine/ui/RectTransform.h"
#include "game/bar/view/BarManager.h"
#include "game/drink/Floater.h"
#include "game/drink/GlassRect.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/WaterPouringDetector.h"
#include "game/liquid/RippleSurface.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/Scenes.h"
#include "tests/scenes/GameRun.h"

namespace {

struct BarSeen {
    int coins = -1;
    bool barShown = false, barEverShown = false;
    std::string glassPicture;
    std::string tickedGlass;
    // The chosen glass's shape as the drink uses it, in the units of the node that turns with it:
    // the lower edge of the pouring detector, and the depth and floor of the fill area.
    float mouthBottom = 0, depth = 0, bottom = 0;
    // The drink's two layers are masked by the same cavity.
    bool masksAgree = false;
    // Additions outside the glass's walls (or well above its rim) at the last frame.
    int floatersOutside = 0;
};

// Watches the bar, the purse and the dropper every frame, after everything else has run.
class BarProbe : public eng::Component {
public:
    static BarSeen* seen;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        eng::Engine* e = eng::Engine::Current();
        if (MoneyManager* money = MoneyManager::Instance()) seen->coins = money->Currency();
        if (BarManager* bar = BarManager::Instance()) {
            seen->barShown = bar->IsPopupShown();
            seen->barEverShown = seen->barEverShown || seen->barShown;
            seen->tickedGlass.clear();
            for (const auto& card : bar->Cards(BarManager::TabGlasses))
                if (card.Get() && card.Get()->IsChecked()) seen->tickedGlass = card.Get()->node().Name();
        }
        LiquidManager* lm = LiquidManager::Instance();
        GlassRect* glass = lm ? lm->glass.Get() : nullptr;
        WaterPouringDetector* detector = lm ? lm->pouringDetector.Get() : nullptr;
        if (glass && detector && glass->node().Parent()) {
            eng::Node& body = *glass->node().Parent();
            auto mouth = detector->GetComponent<eng::RectTransform>()->GetWorldCorners();
            seen->mouthBottom = body.InverseTransformPoint(mouth[0]).y;
            seen->depth = glass->Rt()->Size().y;
            seen->bottom = body.InverseTransformPoint(glass->LowestPoint().xy()).y;
            // As the session ends: what was dropped has settled in the glass by then.
            seen->floatersOutside = 0;
            for (Floater* f : e->FindObjectsOfType<Floater>())
                if (!glass->Holds(f->node().Position().xy(), 0.1f)) ++seen->floatersOutside;
        }
        if (RippleSurfaceKit::RippleSurface* liquid = lm ? lm->liquid.Get() : nullptr) {
            eng::Node* backNode = liquid->node().Find("Liquid Back");
            auto* front = liquid->GetComponent<eng::MeshRenderer>();
            auto* back = backNode ? backNode->GetComponent<eng::MeshRenderer>() : nullptr;
            seen->masksAgree = front && back && front->SharedMaterial() && back->SharedMaterial() &&
                               front->SharedMaterial()->GetTexture("_GlassMask") ==
                                   back->SharedMaterial()->GetTexture("_GlassMask");
        }
        for (auto* r : e->FindObjectsOfType<eng::SpriteRenderer>())
            if (r->node().Name() == "Glass Picture" && r->GetSprite())
                seen->glassPicture = r->GetSprite()->Name();
    }
};
BarSeen* BarProbe::seen = nullptr;

BarSeen RunGame(const std::string& saveDir, std::vector<std::string> args) {
    std::vector<std::string> all = {"--headless",        "--fixed-dt", "0.0166667", "--assets",
                                    BAR_TEST_ASSET_ROOT, "--save-dir", saveDir,     "--size",
                                    "540x960",           "--scene",    "play"};
    all.insert(all.end(), args.begin(), args.end());
    BarSeen seen;
    BarProbe::seen = &seen;
    EXPECT_EQ(gamerun::Run(all, [](eng::App& app) { gamerun::AddProbe<BarProbe>(app, "Bar Probe"); }), 0);
    BarProbe::seen = nullptr;
    return seen;
}

}  // namespace

TEST(BarReplay, AGlassBoughtAndChosenInTheBarStaysAfterARestart) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bar-session-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string saveDir = (dir / "save").string();
    {
        auto store = eng::Store::OpenFolder(saveDir);
        ASSERT_TRUE(store);
        store->SetInt("Scores", 200);
    }
    std::string script = std::string(BAR_SOURCE_ROOT) + "/tests/scenes/fixtures/bar_session.script";
    eng::LogCapture log;
    BarSeen first = RunGame(saveDir, {"--script", script});
    EXPECT_TRUE(first.barEverShown);
    EXPECT_FALSE(first.barShown) << "the back key closed the bar";
    EXPECT_EQ(first.coins, 50) << "the martini glass cost 150 of the 200 coins";
    EXPECT_EQ(log.Count("DRINK: added "), 2) << "two additions from the bar";
    EXPECT_TRUE(log.Contains("DRINK: added ice_normal"));
    EXPECT_TRUE(log.Contains("DRINK: added lime"));
    EXPECT_EQ(first.tickedGlass, "martini");
    EXPECT_EQ(first.glassPicture, "Art/Glasses/martini");
    // The martini's bowl, drawn 0.8 units deep from 0.1 below the glass's centre up to its rim
    // 0.7 above it, is what holds the drink now, not the highball's walls.
    EXPECT_NEAR(first.depth, 0.8f, 0.01f);
    EXPECT_NEAR(first.bottom, -0.1f, 0.01f);
    EXPECT_NEAR(first.mouthBottom, 0.695f, 0.01f) << "the drink pours over the martini's rim";
    EXPECT_EQ(first.floatersOutside, 0);
    EXPECT_TRUE(first.masksAgree) << "the drink's back layer is cut to the martini too";

    BarSeen second = RunGame(saveDir, {"--frames", "40"});
    EXPECT_EQ(second.coins, 50);
    EXPECT_EQ(second.tickedGlass, "martini");
    EXPECT_EQ(second.glassPicture, "Art/Glasses/martini") << "the chosen glass is drawn after a restart";
    {
        auto store = eng::Store::OpenFolder(saveDir);
        EXPECT_EQ(store->GetString(BarManager::PREFS_LAST_GLASS).value_or(""), "martini");
        EXPECT_FALSE(store->GetInt("martini", 1) == 1) << "the glass is unlocked for good";
    }
    fs::remove_all(dir);
}
