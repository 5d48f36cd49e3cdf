// The drink as the player sees it, drawn by the GL device on llvmpipe through the real program:
// additions float in the drink, the part of each under the surface seen through the liquid and
// the part above it not covered by it.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "game/drink/Floater.h"
#include "game/drink/LiquidManager.h"
#include "game/liquid/RippleSurface.h"
#include "game/scenes/Scenes.h"
#include "tests/render/Golden.h"
#include "tests/scenes/GameRun.h"

namespace {

struct Seen {
    int liquidOrder = 0;
    std::vector<int> floaterOrders;
    int straddling = 0;  // floaters the surface line runs through
    bool sampled = false;
};

// Looks at the floaters and the liquid once, at the moment of the screenshot.
class LookProbe : public eng::Component {
public:
    static Seen* seen;
    static double at;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        if (seen->sampled || eng::Engine::Current()->GetClock().UnscaledTimeExact() < at) return;
        LiquidManager* lm = LiquidManager::Instance();
        RippleSurfaceKit::RippleSurface* body = lm ? lm->liquid.Get() : nullptr;
        if (!body) return;
        seen->sampled = true;
        seen->liquidOrder = body->GetComponent<eng::MeshRenderer>()->SortingOrder();
        float surface = body->node().Position().y + body->WaterSize().y * 0.5f;
        for (Floater* f : eng::Engine::Current()->FindObjectsOfType<Floater>()) {
            auto* r = f->GetComponent<eng::SpriteRenderer>();
            if (!r) continue;
            seen->floaterOrders.push_back(r->SortingOrder());
            eng::Rect b = r->WorldBounds();
            if (b.y < surface && b.y + b.height > surface) ++seen->straddling;
        }
    }
};
Seen* LookProbe::seen = nullptr;
double LookProbe::at = 0;

}  // namespace

TEST(DrinkLook, FloatersHalfUnderTheSurfaceAreSeenThroughTheDrink) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bar-look-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string saveDir = (dir / "save").string();
    std::string shot = (dir / "floaters.png").string();
    std::string shotArg = "6.5:" + shot;
    std::string script = std::string(BAR_SOURCE_ROOT) + "/tests/scenes/fixtures/floaters_in_drink.script";
    const std::vector<std::string> args = {
        "--headless", "--fixed-dt", "0.0166667", "--frames",          "400",        "--seed", "7",
        "--script",   script,       "--assets",  BAR_TEST_ASSET_ROOT, "--save-dir", saveDir,  "--size",
        "270x480",    "--scene",    "play",      "--screenshot",      shotArg};
    Seen seen;
    LookProbe::seen = &seen;
    LookProbe::at = 6.5;
    // The developers' tap drop puts three seeded additions in the glass without the bar in the way.
    ::setenv("BAR_DEV_TAP_DROP", "1", 1);
    const int exit = gamerun::Run(args, [](eng::App& app) { gamerun::AddProbe<LookProbe>(app); });
    ::unsetenv("BAR_DEV_TAP_DROP");
    ASSERT_EQ(exit, 0);
    LookProbe::seen = nullptr;

    ASSERT_TRUE(seen.sampled);
    ASSERT_EQ(seen.floaterOrders.size(), 3u) << "the three additions are in the drink";
    for (int order : seen.floaterOrders) EXPECT_LT(order, seen.liquidOrder) << "drawn before the liquid";
    EXPECT_GE(seen.straddling, 1) << "at least one floats with the surface through it";

    std::ifstream in(shot, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto image = eng::DecodeImage(bytes.data(), bytes.size());
    ASSERT_TRUE(image) << image.ErrorMessage();
    // Compared down to the counter: the house banner below it comes from another thread, in real
    // time, so a run may or may not show it yet.
    const int rows = image->height * 372 / 480;
    std::vector<unsigned char> rgba(image->rgba.begin(),
                                    image->rgba.begin() + std::ptrdiff_t(rows) * image->width * 4);
    EXPECT_TRUE(
        testgl::MatchesGolden(rgba, image->width, rows,
                              std::string(BAR_SOURCE_ROOT) + "/tests/scenes/golden/floaters_in_drink.png"));
    fs::remove_all(dir);
}
