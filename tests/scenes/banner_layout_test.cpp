// The play screen's bottom row on the banner ad: the corner buttons and the open bar stand above
// the banner at every window size, the same distance above it, though on a small window the
// banner takes a larger share of the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsController.h"
#include "tests/scenes/GameRun.h"

namespace {

struct BannerSeen {
    float banner = 0;                     // the banner's height in pixels, once loaded
    float screen = 0;                     // the drawable's height in pixels
    std::map<std::string, float> lowest;  // the lowest edge of each element in pixels from the bottom
};

// Once the banner is up: the lowest edge the buttons take at rest (not while the bar button
// wiggles), and the open bar's a moment after it was opened.
class BannerProbe : public eng::Component {
public:
    BannerSeen* seen = nullptr;

protected:
    void LateUpdate() override {
        auto* ads = AdsController::Instance();
        eng::Renderer* renderer = eng::Renderer::Current();
        eng::Engine* e = eng::Engine::Current();
        if (!seen || !ads || !renderer || !e || ads->AdBannerHeight() <= 0) return;
        seen->banner = ads->AdBannerHeight();
        seen->screen = float(renderer->DrawableHeight());
        const double now = e->GetClock().UnscaledTime();
        for (eng::RectTransform* rt : e->FindObjectsOfType<eng::RectTransform>()) {
            const std::string& name = rt->node().Name();
            const bool button = name == "Root Open Bar" || name == "Root Open Quests";
            const bool bar = name == "Bar Popup" && now > 6.0 && now < 6.2;
            if (!rt->node().ActiveInHierarchy() || (!button && !bar)) continue;
            if (button && rt->node().LocalRotation() != 0) continue;
            if (auto* canvas = rt->node().GetComponentInParent<eng::Canvas>()) canvas->UpdateLayout();
            float low = std::numeric_limits<float>::max();
            for (eng::Vec2 c : rt->GetWorldCorners()) low = std::min(low, c.y + renderer->GameArea().y);
            auto [it, added] = seen->lowest.emplace(name, low);
            if (!added) it->second = std::min(it->second, low);
        }
    }
};

BannerSeen RunAt(const char* size) {
    namespace fs = std::filesystem;
    fs::path dir =
        fs::temp_directory_path() / ("bar-banner-" + std::string(size) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string script = (dir / "open_bar.script").string();
    std::ofstream(script) << "4.5 tap Open Bar Button\n";
    BannerSeen seen;
    EXPECT_EQ(gamerun::Run({"--headless", "--fixed-dt", "0.0166667", "--frames", "400", "--seed", "7",
                            "--assets", BAR_TEST_ASSET_ROOT, "--save-dir", (dir / "save").string(), "--size",
                            size, "--scene", "play", "--script", script},
                           [&seen](eng::App& app) { gamerun::AddProbe<BannerProbe>(app)->seen = &seen; }),
              0);
    fs::remove_all(dir);
    return seen;
}

}  // namespace

TEST(BannerLayout, TheBottomRowStandsTheSameDistanceAboveTheBannerAtEverySize) {
    const char* const elements[] = {"Root Open Bar", "Root Open Quests", "Bar Popup"};
    std::map<std::string, float> gapInCanvasUnits;  // of the first size, which the others must keep
    for (const char* size : {"540x960", "270x480"}) {
        SCOPED_TRACE(size);
        BannerSeen seen = RunAt(size);
        ASSERT_GT(seen.banner, 0) << "the banner loaded";
        for (const char* name : elements) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(seen.lowest.count(name)) << "seen at rest";
            EXPECT_GE(seen.lowest[name], seen.banner) << "clear of the banner";
            // The canvas is 1920 units tall at every size.
            const float gap = (seen.lowest[name] - seen.banner) * 1920 / seen.screen;
            if (auto [it, first] = gapInCanvasUnits.emplace(name, gap); !first) {
                EXPECT_NEAR(gap, it->second, 2.0f) << "as far above the banner as at the first size";
            }
        }
    }
}
