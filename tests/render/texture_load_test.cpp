// Textures from the asset tree: at once and in the background, and what a bad file gives.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "tests/platform/TempDir.h"

using namespace eng;

namespace {

class TextureLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "Art");
        const unsigned char px[2 * 3 * 4] = {255, 0,   0,   255, 0, 255, 0, 255, 0, 0, 255, 255,
                                             255, 255, 255, 255, 0, 0,   0, 255, 9, 9, 9,   128};
        ASSERT_TRUE(App::WritePng(dir / "Art/pic.png", px, 3, 2));
        testutil::WriteAll(dir / "Art/broken.png", "\x89PNG but not really");
        Resources::SetRoot(dir.Path());
        engine.GetSystem<Renderer>().SetDevice(std::make_shared<NullDevice>());
    }
    void TearDown() override { Resources::SetRoot(""); }

    testutil::TempDir dir;
    Engine engine;
};

TEST_F(TextureLoadTest, LoadsAtOnceOrFailsWithALogLine) {
    auto t = LoadTexture("Art/pic");
    ASSERT_TRUE(t.Ok());
    EXPECT_EQ(t.Value()->Width(), 3);
    EXPECT_EQ(t.Value()->Height(), 2);
    // Rows come top first unless the upload order is asked for.
    std::string bytes = testutil::ReadAll(dir / "Art/pic.png");
    auto top = DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    auto bottom = DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
    ASSERT_TRUE(top.Ok() && bottom.Ok());
    EXPECT_EQ(top->rgba[0], 255);  // red first
    EXPECT_EQ(top->rgba[1], 0);
    EXPECT_EQ(bottom->rgba[1], 255);  // white first
    EXPECT_EQ(bottom->rgba[8], 9);    // the half-transparent grey ends the first row
    EXPECT_EQ(bottom->rgba[11], 128);
    EXPECT_EQ(bottom->rgba[12], 255);  // red starts the second
    EXPECT_EQ(bottom->rgba[13], 0);
    auto s = LoadSprite("Art/pic.png", 50);
    ASSERT_TRUE(s.Ok());
    EXPECT_FLOAT_EQ(s.Value()->Size().x, 3.0f / 50);

    struct Case {
        const char* path;
        const char* logged;
    };
    const Case cases[] = {
        {"Art/missing", "RES: "},
        {"../outside.png", "RES: "},
        {"Art/broken.png", "could not be decoded"},
    };
    for (auto& c : cases) {
        LogCapture log;
        EXPECT_FALSE(LoadTexture(c.path).Ok()) << c.path;
        EXPECT_TRUE(log.Contains(c.logged)) << c.path;
    }
}

TEST_F(TextureLoadTest, ALoadStartedWhenAnotherLandsIsTrackedToo) {
    // The frame loop alone polls the loads: the first one's answer starts the next picture.
    auto first = LoadTextureAsync("Art/pic.png");
    std::shared_ptr<TextureRequest> second;
    bool landed = false;
    first->OnDone([&](TextureRequest&) {
        second = LoadTextureAsync("Art/pic.png");
        second->OnDone([&](TextureRequest&) { landed = true; });
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!landed && std::chrono::steady_clock::now() < until) {
        engine.Frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(second);
    EXPECT_TRUE(landed);
    EXPECT_TRUE(second->GetTexture());
}

TEST_F(TextureLoadTest, BackgroundLoadDecodesOnAWorkerAndUploadsOnTheMainThread) {
    int live = Texture::LiveCount();
    auto req = LoadTextureAsync("Art/pic.png");
    auto bad = LoadTextureAsync("Art/broken.png");
    int done = 0;
    std::thread::id where;
    req->OnDone([&](TextureRequest&) {
        ++done;
        where = std::this_thread::get_id();
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    LogCapture log;
    while ((!req->IsDone() || !bad->IsDone()) && std::chrono::steady_clock::now() < until) {
        engine.Frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(req->IsDone());
    engine.Frame(1.0f / 60);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    ASSERT_TRUE(req->GetTexture());
    EXPECT_EQ(req->GetTexture()->Width(), 3);
    EXPECT_FLOAT_EQ(req->Progress(), 1);
    auto sprite = req->GetSprite(100);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite, req->GetSprite(100));
    EXPECT_EQ(Texture::LiveCount(), live + 1);

    EXPECT_TRUE(bad->IsDone());
    EXPECT_EQ(bad->GetTexture(), nullptr);
    EXPECT_EQ(bad->GetSprite(), nullptr);
    EXPECT_TRUE(log.Contains("Art/broken.png could not be loaded"));

    // Releasing the loaded picture frees it at once; the sprite stays, drawing nothing.
    req->GetTexture()->Release();
    EXPECT_EQ(Texture::LiveCount(), live);
    EXPECT_FALSE(sprite->Drawable());
}

}  // namespace

TEST_F(TextureLoadTest, APictureDecodedAheadIsOnlyUploadedByItsLoad) {
    DecodeAhead("Art/pic.png");
    DecodeAhead("Art/pic.png");
    for (const char* bad : {"Art/missing.png", "../outside.png", "Art/broken.png"}) DecodeAhead(bad);
    EXPECT_EQ(DecodedAheadCount(), 1u) << "failures are left for their load to report";
    // The file changes after the preload: the load takes the pixels decoded before, once.
    testutil::WriteAll(dir / "Art/pic.png", "no longer a picture");
    auto t = LoadTexture("Art/pic.png");
    ASSERT_TRUE(t.Ok());
    EXPECT_EQ(t.Value()->Width(), 3);
    EXPECT_EQ(DecodedAheadCount(), 0u);
    t.Value()->Release();  // its only user: the next load reads the file again
    LogCapture log;
    EXPECT_FALSE(LoadTexture("Art/pic.png").Ok());
    EXPECT_FALSE(LoadTexture("Art/broken.png").Ok());
    EXPECT_TRUE(log.Contains("could not be decoded"));
}

TEST_F(TextureLoadTest, APathIsDecodedOnceAndSharedUntilItsLastUserLetsGo) {
    auto& renderer = engine.GetSystem<Renderer>();
    renderer.SetDrawableSize(100, 200);
    engine.CreateNode("Main Camera")->AddComponent<Camera>()->orthographicSize = 5;
    int live = Texture::LiveCount();
    auto first = LoadTexture("Art/pic.png");
    ASSERT_TRUE(first.Ok());
    // The file breaks: while the picture is held, no load of the path reads it.
    std::string good = testutil::ReadAll(dir / "Art/pic.png");
    testutil::WriteAll(dir / "Art/pic.png", "no longer a picture");
    auto second = LoadTexture("Art/pic.png");
    auto many = LoadTextures({"Art/pic.png", "Art/missing.png", "Art/pic.png"});
    auto request = LoadTextureAsync("Art/pic.png");
    EXPECT_TRUE(request->IsDone()) << "nothing to wait for";
    ASSERT_TRUE(second.Ok() && many[0].Ok() && many[2].Ok() && request->GetTexture());
    EXPECT_FALSE(many[1].Ok());
    std::vector<std::shared_ptr<Texture>> users{first.Value(), second.Value(), many[0].Value(),
                                                many[2].Value(), request->GetTexture()};
    for (auto& u : users) {
        EXPECT_EQ(u->Handle(), users[0]->Handle());
        EXPECT_EQ(u->Width(), 3);
    }
    EXPECT_EQ(Texture::LiveCount(), live + 1) << "one picture on the device";

    // One user lets go: it draws nothing, the others still draw.
    Node* a = engine.CreateNode("a");
    a->AddComponent<SpriteRenderer>(Sprite::FromTexture(users[0], 100));
    Node* b = engine.CreateNode("b");
    b->AddComponent<SpriteRenderer>(Sprite::FromTexture(users[1], 100));
    users[0]->Release();
    EXPECT_TRUE(users[0]->IsReleased());
    EXPECT_FALSE(users[1]->IsReleased());
    EXPECT_EQ(Texture::LiveCount(), live + 1);
    engine.Frame(1.0f / 60);
    ASSERT_EQ(renderer.GetNullDevice()->Draws().size(), 1u);
    EXPECT_EQ(renderer.GetNullDevice()->Draws()[0].label, std::string("b"));

    // The last user goes: the picture is freed, and the next load decodes the file again.
    for (auto& u : users) u->Release();
    EXPECT_EQ(Texture::LiveCount(), live);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(renderer.GetNullDevice()->Draws().empty()) << "released users draw nothing";
    {
        LogCapture log;
        EXPECT_FALSE(LoadTexture("Art/pic.png").Ok());
        EXPECT_TRUE(log.Contains("could not be decoded"));
    }
    testutil::WriteAll(dir / "Art/pic.png", good);
    auto again = LoadTexture("Art/pic.png");
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(Texture::LiveCount(), live + 1);
    EXPECT_NE(again.Value()->Handle(), 0u);
}

TEST_F(TextureLoadTest, ABackgroundLoadLandingAfterALoadOfTheSamePathSharesIt) {
    int live = Texture::LiveCount();
    auto request = LoadTextureAsync("Art/pic.png");
    auto now = LoadTexture("Art/pic.png");
    ASSERT_TRUE(now.Ok());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->IsDone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(request->GetTexture());
    EXPECT_EQ(request->GetTexture()->Handle(), now.Value()->Handle());
    EXPECT_EQ(Texture::LiveCount(), live + 1);
}

// An image is checked against its header before any pixel memory is taken: a header may claim a
// size beyond the device, beyond the budget, or beyond what the file's data could hold (the 69-byte
// fixture says 16000x16000 and would have cost 1 GiB before its first row failed).
TEST_F(TextureLoadTest, AnImageBeyondTheLimitsOrItsDataIsRefusedFromItsHeader) {
    std::string lying =
        testutil::ReadAll(std::string(BAR_SOURCE_ROOT) + "/tests/render/fixtures/lying_16000x16000.png");
    ASSERT_EQ(lying.size(), 69u);
    std::string pic = testutil::ReadAll(dir / "Art/pic.png");  // 3x2
    std::string jpeg =
        testutil::ReadAll(std::string(BAR_SOURCE_ROOT) + "/tests/render/fixtures/tiny_8x8.jpg");
    // Huffman tables that count more than 256 codes: the JPEG reader once wrote past its tables.
    std::string overflow =
        testutil::ReadAll(std::string(BAR_SOURCE_ROOT) + "/tests/render/fixtures/huffman_overflow.jpg");
    const int64_t unlimited = int64_t(1) << 40;
    struct Row {
        const std::string* file;
        ImageLimits limits;
        const char* refusal;  // null: decodes
    } rows[] = {
        {&pic, {}, nullptr},
        {&pic, {2, unlimited}, "beyond the device's limit of 2"},
        {&pic, {16, 5}, "beyond the budget of 5 pixels"},
        {&pic, {3, 6}, nullptr},
        {&lying, {}, "beyond the budget"},
        {&lying, {16384, unlimited}, "holds only"},
        {&jpeg, {}, nullptr},
        {&jpeg, {4, unlimited}, "JPEG refused: the image is 8x8, beyond the device's limit of 4"},
        {&overflow, {}, "JPEG"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.file->size() << " bytes, limits " << r.limits.maxSide
                                        << " a side, " << r.limits.maxPixels << " pixels");
        auto image =
            DecodeImage(reinterpret_cast<const uint8_t*>(r.file->data()), r.file->size(), false, r.limits);
        if (!r.refusal) {
            EXPECT_TRUE(image.Ok()) << image.ErrorMessage();
            continue;
        }
        ASSERT_FALSE(image.Ok());
        EXPECT_NE(image.ErrorMessage().find(r.refusal), std::string::npos) << image.ErrorMessage();
    }

    // The running device's own limit holds for loads: a device that takes 2 pixels a side refuses
    // the 3x2 picture with a log line naming it.
    struct TinyDevice : NullDevice {
        int MaxTextureSize() const override { return 2; }
    };
    engine.GetSystem<Renderer>().SetDevice(std::make_shared<TinyDevice>());
    LogCapture log;
    EXPECT_FALSE(LoadTexture("Art/pic").Ok());
    EXPECT_TRUE(log.Contains("Art/pic"));
    engine.GetSystem<Renderer>().SetDevice(std::make_shared<NullDevice>());
    EXPECT_TRUE(LoadTexture("Art/pic").Ok());
}
