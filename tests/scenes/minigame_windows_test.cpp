// The minigame windows as the player sees them, drawn by the GL device on llvmpipe through the
// real program (the wheel's sandbox): the offer, the wheel in play after a few swipes, and the
// victory and defeat windows, each compared with its reference picture.
//
// A picture is taken when what it shows stands still, not at a set time: a window once its
// button takes touches and a few frames more, the wheel once it has turned past a set angle. So a
// slow start-up on a busy machine moves nothing in the pictures. The ads are switched off: the
// banner arrives from another thread in real time and lifts the windows when it does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/ScriptTargets.h"
#include "engine/core/Core.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Texture.h"
#include "game/ads/AdsController.h"
#include "game/minigames/MinigameSpin.h"
#include "tests/render/Golden.h"
#include "tests/scenes/GameRun.h"

namespace {

namespace fs = std::filesystem;

// A picture the probe takes: of a window once `button` has taken touches for a few frames, or
// (no button) of the wheel in play once it has turned `turned` degrees.
struct Shot {
    const char* name;
    const char* button = nullptr;
    float turned = 0;
};

class ShotProbe : public eng::Component {
public:
    static eng::App* app;
    static fs::path dir;
    static std::vector<Shot> shots;
    static std::vector<std::string>* taken;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        static constexpr int SETTLE_FRAMES = 12;
        eng::Engine& engine = *eng::Engine::Current();
        frames_.resize(shots.size(), 0);
        for (size_t i = 0; i < shots.size(); ++i) {
            const Shot& shot = shots[i];
            if (frames_[i] < 0) continue;  // taken
            bool ready = false;
            if (shot.button) {
                frames_[i] = eng::FindTouchableElement(engine, shot.button) ? frames_[i] + 1 : 0;
                ready = frames_[i] > SETTLE_FRAMES;
            } else if (auto* spin = engine.FindObjectOfType<MinigameSpin>(); spin && spin->RunGameTimer()) {
                eng::Rigidbody2D* body = spin->spinerBody.Get();
                ready = body && std::fabs(body->Rotation()) >= shot.turned;
            }
            if (!ready) continue;
            frames_[i] = -1;
            app->RequestScreenshot((dir / (std::string(shot.name) + ".png")).string());
            taken->push_back(shot.name);
        }
    }

private:
    std::vector<int> frames_;
};
eng::App* ShotProbe::app = nullptr;
fs::path ShotProbe::dir;
std::vector<Shot> ShotProbe::shots;
std::vector<std::string>* ShotProbe::taken = nullptr;

class MinigameWindows : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bar-minigame-look-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The wheel's sandbox replaying a fixture of the minigame tests; the pictures it took.
    std::vector<std::string> Run(const char* fixture, std::vector<Shot> shots) {
        const std::string saveDir = (dir / "save").string();
        fs::remove_all(saveDir);
        const std::string script = std::string(BAR_SOURCE_ROOT) + "/tests/minigames/fixtures/" + fixture;
        std::vector<std::string> taken;
        ShotProbe::dir = dir;
        ShotProbe::shots = std::move(shots);
        ShotProbe::taken = &taken;
        EXPECT_EQ(gamerun::Run({"--headless", "--fixed-dt", "0.0166667", "--seed", "7", "--assets",
                                BAR_TEST_ASSET_ROOT, "--save-dir", saveDir, "--size", "270x480", "--scene",
                                "spin", "--script", script},
                               [](eng::App& app) {
                                   ShotProbe::app = &app;
                                   if (auto* ads = app.GetEngine().FindObjectOfType<AdsController>())
                                       ads->isEnabled = false;
                                   else
                                       ADD_FAILURE() << "the game made no ads controller";
                                   gamerun::AddProbe<ShotProbe>(app, "Shot Probe");
                               }),
                  0);
        ShotProbe::taken = nullptr;
        ShotProbe::app = nullptr;
        return taken;
    }

    void ExpectLooksAsBefore(const std::string& name) {
        SCOPED_TRACE(name);
        std::ifstream in(dir / (name + ".png"), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto image = eng::DecodeImage(bytes.data(), bytes.size());
        ASSERT_TRUE(image) << image.ErrorMessage();
        std::vector<unsigned char> rgba(image->rgba.begin(), image->rgba.end());
        EXPECT_TRUE(
            testgl::MatchesGolden(rgba, image->width, image->height,
                                  std::string(BAR_SOURCE_ROOT) + "/tests/scenes/golden/" + name + ".png"));
    }

    fs::path dir;
};

}  // namespace

// The offer, the wheel turned by the player's swipes (its light and its hub stay put, only the
// wheel turns), and the victory window over the board once the wheel is fast enough.
TEST_F(MinigameWindows, OfferWheelInPlayAndVictory) {
    const std::vector<std::string> taken =
        Run("spin_swipes.script", {{"minigame_offer", "Play Button"},
                                   {"minigame_spin_turned", nullptr, 100},
                                   {"minigame_victory", "Victory Close Button"}});
    ASSERT_EQ(taken,
              (std::vector<std::string>{"minigame_offer", "minigame_spin_turned", "minigame_victory"}));
    for (const std::string& name : taken) ExpectLooksAsBefore(name);
}

TEST_F(MinigameWindows, Defeat) {
    const std::vector<std::string> taken =
        Run("spin_too_slow.script", {{"minigame_defeat", "Defeat Close Button"}});
    ASSERT_EQ(taken, std::vector<std::string>{"minigame_defeat"});
    ExpectLooksAsBefore("minigame_defeat");
}
