// The play screen with its asset tree packed into one archive read through SDL_RWops, as a phone
// reads its package: nothing may open an asset by name from disk. The same run from the folder
// is the reference: the archive run must reach the same drink, frame by frame, and log no
// trouble the folder run does not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Font.h"
#include "game/ads/AdsController.h"
#include "game/drink/LiquidManager.h"
#include "game/liquid/RippleSurface.h"
#include "game/scenes/Scenes.h"
#include "tests/ads/FakeAdsSdk.h"
#include "tests/scenes/GameRun.h"

namespace {

struct PlayRun {
    std::vector<float> levels;  // every frame
    bool treeOnDisk = true;
    bool liquidTextured = false;       // the cocktail's picture is on the liquid
    int glyphTextures = 0;             // the atlas's pages: texts were drawn with the fonts
    std::vector<std::string> trouble;  // warnings and errors
};

class PlayProbe : public eng::Component {
public:
    static PlayRun* run;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        run->treeOnDisk = eng::Resources::IsOnDisk();
        LiquidManager* lm = LiquidManager::Instance();
        if (!lm) return;
        run->levels.push_back(lm->LiquidLevel());
        if (auto* renderer = lm->liquid ? lm->liquid->GetComponent<eng::MeshRenderer>() : nullptr) {
            eng::MaterialPropertyBlock block;
            renderer->GetPropertyBlock(block);
            auto tex = block.GetTexture("_WaterTexture");
            run->liquidTextured = tex && tex->Width() > 0;
        }
        run->glyphTextures = eng::GlyphAtlas::Get().TextureCount();
    }
};
PlayRun* PlayProbe::run = nullptr;

PlayRun PlayFrom(const std::string& assets, const char* tag) {
    namespace fs = std::filesystem;
    fs::path dir =
        fs::temp_directory_path() / (std::string("bar-archive-") + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();
    // 3.6 s: the glass has filled by then.
    const std::vector<std::string> args = {"--headless", "--fixed-dt", "0.0166667", "--frames", "216",
                                           "--seed",     "7",          "--assets",  assets,     "--size",
                                           "270x480",    "--save-dir", saveDir,     "--scene",  "play"};
    // The font library and the glyph atlas outlive a run: forget the last run's fonts, so these
    // come from this run's tree.
    eng::FontLibrary::Get().Reset();
    eng::GlyphAtlas::Get().Reset();
    PlayRun run;
    PlayProbe::run = &run;
    std::mutex mutex;
    int sink = eng::Log::AddSink([&](eng::LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex);
        if (level != eng::LogLevel::Info) run.trouble.emplace_back(line);
    });
    EXPECT_EQ(gamerun::Run(args,
                           [](eng::App& app) {
                               // The house ads fail now and then on purpose; the scripted SDK
                               // answers the same each run.
                               if (auto* ads = app.GetEngine().FindObjectOfType<AdsController>(true))
                                   ads->sdk = std::make_shared<fakeads::FakeAdsSdk>();
                               gamerun::AddProbe<PlayProbe>(app);
                           }),
              0)
        << tag;
    eng::Log::RemoveSink(sink);
    PlayProbe::run = nullptr;
    fs::remove_all(dir);
    return run;
}

}  // namespace

TEST(ArchivePlay, ThePlayScreenRunsFromThePackedTreeAsFromTheFolder) {
    ASSERT_TRUE(std::filesystem::is_regular_file(BAR_TEST_ASSET_ARCHIVE)) << BAR_TEST_ASSET_ARCHIVE;
    PlayRun folder = PlayFrom(BAR_TEST_ASSET_ROOT, "folder");
    PlayRun archive = PlayFrom(BAR_TEST_ASSET_ARCHIVE, "archive");

    EXPECT_TRUE(folder.treeOnDisk);
    EXPECT_FALSE(archive.treeOnDisk) << "the archive run never had a folder to read";
    ASSERT_FALSE(folder.levels.empty());
    EXPECT_GE(folder.levels.back(), 0.8f) << "the reference glass fills";
    EXPECT_EQ(archive.levels, folder.levels)
        << "the same fill, frame by frame (the pour sound sets its pace)";
    EXPECT_TRUE(archive.liquidTextured) << "the cocktail's picture came out of the archive";
    EXPECT_GT(archive.glyphTextures, 0) << "texts were drawn with fonts from the archive";
    EXPECT_EQ(archive.trouble, folder.trouble) << "nothing went missing or was opened by name";
    for (const std::string& line : archive.trouble) EXPECT_EQ(line.find("RES: "), std::string::npos) << line;
}
