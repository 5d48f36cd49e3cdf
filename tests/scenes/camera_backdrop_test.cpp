// The real program on the software GL driver with the synthetic camera: a replayed press of the
// settings window's camera switch puts the moving bars behind the bar, and the liquid refracts
// them. Above the liquid every bar edge runs straight down; behind the liquid the edges are bent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Texture.h"
#include "game/scenes/Scenes.h"
#include "tests/TestNeeds.h"
#include "tests/render/GlContext.h"
#include "tests/render/Golden.h"
#include "tests/scenes/GameRun.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    int Luma(int x, int y) const {
        const unsigned char* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    }
    // The x of the strongest change of brightness within [from, to] on row y.
    int EdgeNear(int y, int from, int to) const {
        int best = from, strongest = -1;
        for (int x = std::max(from, 1); x <= std::min(to, w - 1); ++x) {
            int d = std::abs(Luma(x, y) - Luma(x - 1, y));
            if (d > strongest) strongest = d, best = x;
        }
        return best;
    }
};

Picture ReadPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto image = eng::DecodeImage(bytes.data(), bytes.size());
    Picture p;
    if (!image) return p;
    p.w = image->width;
    p.h = image->height;
    p.rgba.assign(image->rgba.begin(), image->rgba.end());
    return p;
}

// How far the edge found near `x` moves over the rows [y0, y1].
int EdgeSpread(const Picture& p, int x, int y0, int y1) {
    int lo = p.w, hi = -1;
    for (int y = y0; y <= y1; y += 2) {
        int e = p.EdgeNear(y, x - 12, x + 12);
        lo = std::min(lo, e);
        hi = std::max(hi, e);
    }
    return hi - lo;
}

TEST(CameraBackdrop, TheLiquidBendsTheCameraPictureBehindIt) {
    testgl::Context probe(16, 16);
    BAR_NEED(probe.Ok()) << "no GLES 3 context: " << SDL_GetError();
    fs::path dir = fs::temp_directory_path() / ("bar-camera-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    std::ofstream(dir / "save" / "camera.json")
        << R"({"provider": "synthetic", "synthetic": {"permission": "granted", "startSeconds": 0.2}})";
    std::ofstream(dir / "camera_on.script") << "1.0 tap Settings Button\n"
                                               "1.2 tap Camera Switch\n"
                                               "2.5 tap Close Settings Button\n";
    std::string save = (dir / "save").string(), script = (dir / "camera_on.script").string();
    std::string shot = "4.5:" + (dir / "camera_on.png").string();
    // Every frame drawn: the camera's pictures come in real time, and a frame that takes as long as
    // drawing one keeps the stripes where the reference picture has them.
    ASSERT_EQ(gamerun::Run({"--headless", "--fixed-dt", "0.0166667", "--draw-every", "1", "--frames", "290",
                            "--assets", BAR_TEST_ASSET_ROOT, "--save-dir", save, "--script", script,
                            "--scene", "play", "--seed", "7", "--screenshot", shot}),
              0);
    Picture p = ReadPng(dir / "camera_on.png");
    ASSERT_EQ(p.w, 540) << "no screenshot";
    ASSERT_EQ(p.h, 960);

    // The bars' edges on a row above the glass, in the glass's width.
    std::vector<int> edges;
    for (int x = 200; x < 340; ++x)
        if (std::abs(p.Luma(x, 200) - p.Luma(x - 1, 200)) > 40) edges.push_back(x), x += 8;
    ASSERT_FALSE(edges.empty()) << "no camera bars behind the glass";
    int bentMost = 0;
    for (int e : edges) {
        EXPECT_LE(EdgeSpread(p, e, 130, 300), 1) << "the edge at x " << e << " is straight above the liquid";
        bentMost = std::max(bentMost, EdgeSpread(p, e, 470, 620));
    }
    EXPECT_GE(bentMost, 5) << "an edge behind the liquid is bent";

    // And the picture as a whole, above the advertising banner (which comes and goes in real time).
    const int top = 0, rows = 840;
    std::vector<unsigned char> crop(p.rgba.begin() + std::ptrdiff_t(top) * p.w * 4,
                                    p.rgba.begin() + std::ptrdiff_t(top + rows) * p.w * 4);
    EXPECT_TRUE(testgl::MatchesGolden(
        crop, p.w, rows, std::string(BAR_SOURCE_ROOT) + "/tests/scenes/golden/camera_backdrop.png"));
    fs::remove_all(dir);
}

}  // namespace
