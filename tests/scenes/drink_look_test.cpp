// The drink as the player sees it, drawn by the GL device on llvmpipe through the real program:
// additions float in the drink, the part of each under the surface seen through the liquid and
// the part above it not covered by it.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/drink/Floater.h"
#include "game/drink/LiquidManager.h"
#include "game/liquid/RippleSurface.h"
#include "game/scenes/Scenes.h"
#include "tests/render/Golden.h"
#include "tests/scenes/GameRun.h"

namespace {

struct LookSeen {
    int liquidOrder = 0;
    std::vector<int> floaterOrders;
    int straddling = 0;  // floaters the surface line runs through
    bool sampled = false;
};

// Looks at the floaters and the liquid once, at the moment of the screenshot.
class LookProbe : public eng::Component {
public:
    static LookSeen* seen;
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
LookSeen* LookProbe::seen = nullptr;
double LookProbe::at = 0;

// How deep each addition floats, at one moment: the share of its outline under the liquid's
// surface, and for a straw how steeply it stands and whether its foot is in the drink.
struct Depth {
    std::string name;
    float under = 0;
    float tilt = 0;  // degrees from lying flat
    bool footIn = false;
};

class DepthProbe : public eng::Component {
public:
    static std::vector<Depth>* seen;
    // Seconds the last of the three has floated when they are looked at.
    static float settled;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        if (!seen->empty()) return;
        LiquidManager* lm = LiquidManager::Instance();
        RippleSurfaceKit::RippleSurface* body = lm ? lm->liquid.Get() : nullptr;
        auto floaters = eng::Engine::Current()->FindObjectsOfType<Floater>();
        if (!body || floaters.size() < 3) return;
        for (Floater* f : floaters)
            if (f->LifeTime() < settled) return;
        float surface = body->node().Position().y + body->WaterSize().y * 0.5f;
        for (Floater* f : floaters) {
            auto* c = f->GetComponent<eng::PolygonCollider2D>();
            if (!c) continue;
            std::vector<eng::Vec2> p;
            for (eng::Vec2 v : c->Points()) p.push_back(f->node().TransformPoint(v));
            Depth d{f->node().Name()};
            d.under = AreaBelow(p, surface) / AreaBelow(p, 1e9f);
            // The long axis of the outline, and its lower end.
            eng::Vec2 axis = f->node().TransformPoint({0, 1}) - f->node().TransformPoint({0, 0});
            d.tilt = std::fabs(std::atan2(axis.y, axis.x) * eng::kRad2Deg);
            if (d.tilt > 90) d.tilt = 180 - d.tilt;
            float lowest = p[0].y;
            for (eng::Vec2 v : p) lowest = std::min(lowest, v.y);
            d.footIn = lowest < surface;
            seen->push_back(d);
        }
    }

private:
    // The area of a polygon's part below the line y = level (clipped by the half-plane).
    static float AreaBelow(const std::vector<eng::Vec2>& poly, float level) {
        std::vector<eng::Vec2> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            eng::Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            bool ina = a.y <= level, inb = b.y <= level;
            if (ina) out.push_back(a);
            if (ina != inb) out.push_back(a + (b - a) * ((level - a.y) / (b.y - a.y)));
        }
        float area = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            eng::Vec2 a = out[i], b = out[(i + 1) % out.size()];
            area += a.x * b.y - b.x * a.y;
        }
        return std::fabs(area) * 0.5f;
    }
};
std::vector<Depth>* DepthProbe::seen = nullptr;
float DepthProbe::settled = 0;

}  // namespace

TEST(DrinkLook, EachKindFloatsAsDeepAsItShould) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bar-depth-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();
    std::string script = std::string(BAR_SOURCE_ROOT) + "/tests/scenes/fixtures/floating_depths.script";
    std::vector<Depth> seen;
    DepthProbe::seen = &seen;
    DepthProbe::settled = 3.5f;
    const int exit = gamerun::Run(
        {"--headless", "--fixed-dt", "0.0166667", "--frames", "960", "--seed", "7", "--script", script,
         "--assets", BAR_TEST_ASSET_ROOT, "--save-dir", saveDir, "--size", "540x960", "--scene", "play"},
        [](eng::App& app) { gamerun::AddProbe<DepthProbe>(app); });
    ASSERT_EQ(exit, 0);
    DepthProbe::seen = nullptr;
    fs::remove_all(dir);

    ASSERT_EQ(seen.size(), 3u) << "the ice, the lime and the straw are in the drink";
    for (const Depth& d : seen) {
        SCOPED_TRACE(d.name);
        if (d.name == "ice_normal") {
            EXPECT_GT(d.under, 0.6f) << "ice floats mostly under";
            EXPECT_LT(d.under, 0.95f) << "with a top above the surface";
        } else if (d.name == "lime") {
            EXPECT_GT(d.under, 0.3f) << "a slice of fruit floats about half under";
            EXPECT_LT(d.under, 0.7f);
        } else {
            EXPECT_EQ(d.name, "straw_red");
            EXPECT_GT(d.tilt, 30) << "a straw leans in the glass rather than lying on the drink";
            EXPECT_TRUE(d.footIn) << "with its lower end in the drink";
            EXPECT_LT(d.under, 0.8f) << "and its top out of it";
        }
    }
}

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
    LookSeen seen;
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
    // The corner buttons stand above the banner once it is up and at the bottom before, so their
    // squares low on the screen are blanked: the drink is what this picture checks.
    for (int y = image->height * 300 / 480; y < rows; ++y)
        for (int x = 0; x < image->width; ++x)
            if (x < image->width * 60 / 270 || x >= image->width * 210 / 270)
                std::fill_n(rgba.begin() + (std::ptrdiff_t(y) * image->width + x) * 4, 4, 0);
    EXPECT_TRUE(
        testgl::MatchesGolden(rgba, image->width, rows,
                              std::string(BAR_SOURCE_ROOT) + "/tests/scenes/golden/floaters_in_drink.png"));
    fs::remove_all(dir);
}
