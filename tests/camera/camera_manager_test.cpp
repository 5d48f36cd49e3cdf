// The camera backdrop on the synthetic camera, on a hand-advanced clock and the null device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/SyntheticCamera.h"
#include "engine/render/Render.h"
#include "game/camera/AspectRatioFitter.h"
#include "game/camera/CameraSettings.h"
#include "game/camera/DeviceCameraManager.h"

namespace {

using eng::SyntheticCameraSettings;
using Permission = SyntheticCameraSettings::Permission;

// The log is declared before the engine and so outlives it. Tests put a synthetic camera in with
// Use, ask for it with SwitchBySettings, and read the results from the manager, the picture and
// the list of announced switches.
class CameraTest : public ::testing::Test {
protected:
    explicit CameraTest() {
        auto& r = engine.GetSystem<eng::Renderer>();
        device = std::make_shared<eng::NullDevice>();
        r.SetDevice(device);
        // Together with the orthographic size of 2.4, which is half the view's height, this gives
        // a view 4.8 high and 4.8 * 540 / 960 = 2.7 wide.
        r.SetDrawableSize(540, 960);
        auto* cam = engine.CreateNode("Main Camera")->AddComponent<eng::Camera>();
        cam->orthographicSize = 2.4f;
        backdrop = engine.CreateNode("Camera Backdrop");
        image = backdrop->AddComponent<eng::SpriteRenderer>();
        fitter = backdrop->AddComponent<AspectRatioFitter>();
        managerNode = engine.CreateNode("Device Camera");
        manager = managerNode->AddComponent<DeviceCameraManager>();
        manager->rawImage = image;
        manager->aspectRatioFilter = fitter;
        switches = std::make_shared<std::vector<bool>>();
        // The listener holds its own share of the list instead of the fixture's pointer, so the
        // list lives as long as either of them.
        auto list = switches;
        listening = manager->OnCameraSwitch.Connect([list](bool on) { list->push_back(on); });
        engine.Frame(kDt);
    }

    // Puts a new provider in place but does not stop a camera that is running; tests that loop
    // over cases call Stop first.
    void Use(SyntheticCameraSettings s) {
        synthetic = std::make_shared<eng::SyntheticCameraProvider>(std::move(s));
        manager->provider = synthetic;
    }
    // The number of frames is rounded, not cut off: 0.05f is slightly above 0.05, so 0.3 / kDt
    // comes out just under 6 and a plain cast would run only 5 frames.
    void Advance(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) engine.Frame(kDt);
    }

    static constexpr float kDt = 0.05f;
    eng::LogCapture log;
    eng::Engine engine;
    std::shared_ptr<eng::NullDevice> device;
    eng::Node* backdrop = nullptr;
    eng::Node* managerNode = nullptr;
    eng::SpriteRenderer* image = nullptr;
    AspectRatioFitter* fitter = nullptr;
    DeviceCameraManager* manager = nullptr;
    std::shared_ptr<eng::SyntheticCameraProvider> synthetic;
    std::shared_ptr<std::vector<bool>> switches;
    // Declared last, so the connection is cut before the list and the engine go.
    eng::ScopedConnection listening;
};

TEST_F(CameraTest, ARequestWithoutAUsableCameraFailsWithItsReason) {
    struct Case {
        std::vector<eng::CameraDevice> devices;
        const char* logged;
    };
    // The flag beside each name means front-facing, so the second case has cameras but none that
    // looks away from the player.
    const Case cases[] = {
        {{}, "CAMERA: no cameras detected."},
        {{{"Selfie", true}, {"Selfie 2", true}}, "CAMERA: no back cameras detected."},
    };
    for (const Case& c : cases) {
        log.Clear();
        SyntheticCameraSettings s;
        s.devices = c.devices;
        Use(s);
        manager->SwitchBySettings();
        Advance(1);
        EXPECT_TRUE(manager->SwitchRequestFailed()) << c.logged;
        EXPECT_FALSE(manager->IsPlaying());
        EXPECT_FALSE(manager->ImageShown());
        // Exactly one line after 20 frames: the failed request is not tried again every frame.
        EXPECT_EQ(log.Count(c.logged), 1);
    }
    // A request that finds no camera announces nothing, unlike one that opens a camera and then
    // gives up, which reports false.
    EXPECT_TRUE(switches->empty());  // nothing was switched
}

TEST_F(CameraTest, TheFirstBackCameraShowsOnceItDeliversRealPictures) {
    SyntheticCameraSettings s;
    // A front camera leads the list, so simply taking the first device would pick the wrong one.
    s.devices = {{"Selfie", true}, {"Back Wide", false}, {"Back Tele", false}};
    // Real pictures start at 0.5 s, between the checks at 0.3 s and 0.8 s.
    s.startSeconds = 0.5;
    s.width = 640;
    s.height = 360;
    Use(s);
    manager->SwitchBySettings();
    Advance(0.3);
    EXPECT_FALSE(manager->IsPlaying());  // still 16 x 16 pictures
    EXPECT_FALSE(manager->ImageShown());
    Advance(0.5);
    ASSERT_TRUE(manager->IsPlaying());
    EXPECT_TRUE(manager->ImageShown());
    EXPECT_FALSE(manager->SwitchRequestFailed());
    EXPECT_EQ(*switches, std::vector<bool>{true});
    EXPECT_FLOAT_EQ(fitter->AspectRatio(), 640.0f / 360.0f);
    // The picture covers the whole view (4.8 high, 2.7 wide) at its own aspect: 4.8 x 8.53.
    eng::Rect bounds = image->WorldBounds();
    // The height decides. Matching the 2.7 width instead would make the picture only 2.7 * 360 /
    // 640 = 1.52 high and leave bars above and below.
    EXPECT_NEAR(bounds.height, 4.8f, 1e-3f);
    EXPECT_NEAR(bounds.width, 4.8f * 640 / 360, 1e-3f);
    ASSERT_NE(image->GetSprite(), nullptr);
    EXPECT_EQ(image->GetSprite()->GetTexture()->Width(), 640);

    // Off again: hidden, without its texture, announced.
    int live = eng::Texture::LiveCount();
    // The same call switches off a camera that is on. It works at once, with no frame needed
    // before the checks.
    manager->SwitchBySettings();
    EXPECT_FALSE(manager->IsPlaying());
    EXPECT_FALSE(manager->ImageShown());
    EXPECT_EQ(image->GetSprite(), nullptr);
    EXPECT_LT(eng::Texture::LiveCount(), live);
    EXPECT_EQ(*switches, (std::vector<bool>{true, false}));
    // Every stop says so, also when the camera is off already.
    manager->Stop();
    EXPECT_EQ(*switches, (std::vector<bool>{true, false, false}));
}

// The picture is turned and flipped so that a sensor's rotation and mirroring are undone: seen
// through the manager's turn and flip, the delivered picture is the upright test picture again.
TEST_F(CameraTest, RotationAndMirroringAreUndone) {
    struct Case {
        int rotation;
        bool mirrored;
        float angle;
        bool flipped;
    };
    // A plain picture turns by minus the sensor's rotation. A mirrored one is flipped and turned
    // by 180 minus the rotation, so 90 gives 90. The angle is not wrapped: 270 stays -270.
    const Case cases[] = {
        {0, false, 0, false},      {90, false, -90, false}, {180, false, -180, false},
        {270, false, -270, false}, {0, true, 180, true},    {90, true, 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << (c.mirrored ? " mirrored" : ""));
        // The camera of the previous case is still playing, and SwitchBySettings would turn it off
        // instead of starting the new one.
        manager->Stop();
        SyntheticCameraSettings s;
        s.rotation = c.rotation;
        s.mirrored = c.mirrored;
        s.startSeconds = 0;
        // Twice as wide as high, so a picture turned the wrong way cannot match by symmetry.
        s.width = 400;
        s.height = 200;
        Use(s);
        manager->SwitchBySettings();
        Advance(0.2);
        ASSERT_TRUE(manager->IsPlaying());
        EXPECT_FLOAT_EQ(manager->ImageAngle(), c.angle);
        EXPECT_EQ(manager->ImageMirrored(), c.flipped);
        EXPECT_EQ(image->FlipX(), c.flipped);
        EXPECT_FLOAT_EQ(backdrop->LocalRotation(), c.angle);

        // A picture of this camera, one second in.
        auto capture = synthetic->Open(s.devices.front().name);
        // A second capture from the same provider is read directly, so the test knows the time of
        // its picture; the expected colours below are asked for at the same 1.0 s.
        capture->Play();
        eng::CameraImage picture;
        capture->Poll(0, picture);
        ASSERT_TRUE(capture->Poll(1.0, picture));
        const float aspect = float(picture.width) / float(picture.height);  // the sprite is 1 high
        // A quarter turn swaps the sides: with an aspect of 2 the upright picture is 1 wide and 2
        // high.
        const bool turned = c.rotation % 180 != 0;
        const float uprightW = turned ? 1 : aspect, uprightH = turned ? aspect : 1;
        const float rad = c.angle * 3.14159265f / 180;
        int compared = 0;
        // Steps through 0.05, 0.15 up to 0.95 in both directions, ten points each, which keeps the
        // samples off the picture's edges.
        for (float u = 0.05f; u < 1; u += 0.1f)
            for (float v = 0.05f; v < 1; v += 0.1f) {
                // A point of the upright view, back into the sprite's frame, then its texture.
                float px = (u - 0.5f) * uprightW, py = (0.5f - v) * uprightH;
                // Turns the point by the opposite angle, from the view back into the sprite. At
                // -90 the cosine is 0 and the sine -1, so lx = -py and ly = px.
                float lx = std::cos(rad) * px + std::sin(rad) * py,
                      ly = -std::sin(rad) * px + std::cos(rad) * py;
                // The sprite is centred on 0, aspect wide and 1 high. Its y grows upwards while
                // picture rows count down, hence the minus.
                float sx = lx / aspect + 0.5f, sy = 0.5f - ly;
                // The flip is undone after the turn because the sprite is flipped first and turned
                // second; the other order would sample the wrong point at a quarter turn.
                if (c.flipped) sx = 1 - sx;
                // A coordinate of exactly 1 would land one pixel past the row, so it is held at
                // the last one.
                int x = std::clamp(int(sx * float(picture.width)), 0, picture.width - 1);
                int y = std::clamp(int(sy * float(picture.height)), 0, picture.height - 1);
                uint32_t got;
                // Copies the four bytes of one pixel into an integer, which avoids reading the
                // byte buffer through a pointer of another type.
                std::memcpy(&got, picture.rgba.data() + (size_t(y) * size_t(picture.width) + size_t(x)) * 4,
                            4);
                EXPECT_EQ(got, eng::SyntheticPictureColor(u, v, 1.0)) << "at " << u << ", " << v;
                ++compared;
            }
        // Makes sure that the loops really visited the full 10 x 10 grid.
        EXPECT_EQ(compared, 100);
    }
}

TEST_F(CameraTest, APermissionQuestionWaitsForTheAnswerHoweverLongItTakes) {
    struct Case {
        Permission answer;
        double thinkSeconds;
        bool plays;
    };
    // The grant comes after 40 s of thinking, so time spent on the question must not count towards
    // the start timeout.
    const Case cases[] = {{Permission::AskDeny, 2, false}, {Permission::AskGrant, 40, true}};
    for (const Case& c : cases) {
        manager->Stop();
        log.Clear();
        SyntheticCameraSettings s;
        s.permission = c.answer;
        s.permissionSeconds = c.thinkSeconds;
        s.startSeconds = 0;
        Use(s);
        manager->SwitchBySettings();
        EXPECT_TRUE(manager->PermissionRequestPending());
        // Stops half a second before the answer, at 1.5 s and 39.5 s; the next step ends half a
        // second after it.
        Advance(c.thinkSeconds - 0.5);  // well past the start timeout for the slow thinker
        EXPECT_TRUE(manager->PermissionRequestPending());
        EXPECT_FALSE(manager->SwitchRequestFailed());
        Advance(1);
        EXPECT_FALSE(manager->PermissionRequestPending());
        EXPECT_EQ(manager->IsPlaying(), c.plays);
        EXPECT_EQ(manager->SwitchRequestFailed(), !c.plays);
        EXPECT_FALSE(log.Contains("CAMERA: "));  // a refusal is the player's answer, not a fault
        // The provider is new in each round, so one request means that the many frames of waiting
        // did not ask again.
        EXPECT_EQ(synthetic->PermissionRequests(), 1);
    }
}

TEST_F(CameraTest, ACameraThatNeverDeliversAUsablePictureTimesOut) {
    SyntheticCameraSettings s;
    // The camera opens and runs, but its pictures never grow to a usable size, so only the timeout
    // can end the request.
    s.tooSmallFrames = true;
    Use(s);
    manager->SwitchBySettings();
    // Half a second before the limit the request is still open and the camera is held; the next
    // step goes half a second beyond it.
    Advance(DeviceCameraManager::START_TIMEOUT_SECONDS - 0.5);
    EXPECT_FALSE(manager->SwitchRequestFailed());
    ASSERT_NE(manager->CamTex(), nullptr);
    Advance(1);
    EXPECT_TRUE(manager->SwitchRequestFailed());
    EXPECT_FALSE(manager->IsPlaying());
    EXPECT_EQ(manager->CamTex(), nullptr);  // the camera is let go
    EXPECT_EQ(log.Count("gave no usable picture"), 1);
    // Letting the camera go announces false although true was never sent, so listeners must cope
    // with an "off" that follows no "on".
    EXPECT_EQ(*switches, std::vector<bool>{false});
    // A new request starts afresh.
    manager->SwitchBySettings();
    // The old failure is cleared by the request itself, before any frame runs.
    EXPECT_FALSE(manager->SwitchRequestFailed());
}

TEST_F(CameraTest, PicturesNeverTouchATextureAFrameInFlightReads) {
    // Once with a device that finishes at once and once with one that runs two frames behind.
    for (int lag : {0, 2}) {
        SCOPED_TRACE(lag);
        manager->Stop();
        device->SetGpuLag(lag);
        SyntheticCameraSettings s;
        s.startSeconds = 0;
        // The test steps at 20 frames a second, so at 60 pictures a second each step finds a new
        // one to upload.
        s.framesPerSecond = 60;  // a new picture every frame
        Use(s);
        int live = eng::Texture::LiveCount();
        int inFlight = device->UpdatesInFlight();
        manager->SwitchBySettings();
        std::vector<const eng::Texture*> shown;  // the texture each frame drew
        for (int i = 0; i < 60; ++i) {
            engine.Frame(kDt);
            shown.push_back(image->GetSprite() ? image->GetSprite()->GetTexture().get() : nullptr);
            // The texture a frame still on the GPU drew with is neither written nor freed.
            for (int back = 1; back <= lag && back < int(shown.size()); ++back) {
                // The last entry is the current frame, so back = 1 is the frame before it. With a
                // lag of 2 the two previous frames are looked at, with 0 none.
                const eng::Texture* t = shown[shown.size() - 1 - size_t(back)];
                // Entries are null until the first picture shows, and a texture that is still the
                // current one is naturally still in use.
                if (t && t != shown.back()) {
                    EXPECT_FALSE(t->IsReleased()) << "frame " << i;
                }
            }
        }
        ASSERT_TRUE(manager->IsPlaying());
        // Fewer than the 60 frames run, which leaves room for the frames spent on starting.
        EXPECT_GT(manager->TextureUploads(), 40);
        EXPECT_EQ(manager->SkippedUploads(), 0);  // three slots are enough for two frames in flight
        // Compared with the count taken at the start of the round, because the device is shared by
        // both rounds.
        EXPECT_EQ(device->UpdatesInFlight(), inFlight);
        EXPECT_LE(eng::Texture::LiveCount(),
                  live + DeviceCameraManager::TEXTURE_RING_SIZE);  // no picture leaks
    }
}

TEST_F(CameraTest, DisablingTheManagerStopsTheCameraAndFreesItsTextures) {
    // Taken before the camera starts, so the exact match at the end means that every texture made
    // since then is gone.
    int live = eng::Texture::LiveCount();
    SyntheticCameraSettings s;
    s.startSeconds = 0;
    Use(s);
    manager->SwitchBySettings();
    Advance(0.5);
    ASSERT_TRUE(manager->IsPlaying());
    EXPECT_GT(eng::Texture::LiveCount(), live);
    // Only the node is switched off and Stop is not called; the manager has to clean up by itself,
    // within this call.
    managerNode->SetActive(false);
    EXPECT_FALSE(manager->IsPlaying());
    EXPECT_EQ(eng::Texture::LiveCount(), live);
    EXPECT_EQ(switches->back(), false);
}

// Needs no engine: it checks the parsed values and the provider built from them. A width out of
// range is pulled back to 4096, while the wrong values at the end make the whole parse fail.
TEST(CameraSettingsTest, TheFileChoosesTheProviderAndEveryBranch) {
    auto s = CameraSettings::Parse(R"({"provider": "synthetic",
        "synthetic": {"cameras": [{"name": "F", "frontFacing": true}, {"name": "B"}],
                      "rotation": 90, "mirrored": true, "permission": "ask-deny",
                      "permissionSeconds": 3, "startSeconds": 0.5, "tooSmallFrames": true,
                      "width": 99999}})");
    ASSERT_TRUE(s) << s.ErrorMessage();
    EXPECT_EQ(s->provider, CameraSettings::Provider::Synthetic);
    ASSERT_EQ(s->synthetic.devices.size(), 2u);
    EXPECT_TRUE(s->synthetic.devices[0].isFrontFacing);
    // The second camera does not say which way it faces and counts as a back camera.
    EXPECT_FALSE(s->synthetic.devices[1].isFrontFacing);
    EXPECT_EQ(s->synthetic.rotation, 90);
    EXPECT_TRUE(s->synthetic.mirrored);
    EXPECT_EQ(s->synthetic.permission, Permission::AskDeny);
    EXPECT_TRUE(s->synthetic.tooSmallFrames);
    EXPECT_EQ(s->synthetic.width, 4096);  // clamped
    EXPECT_STREQ(s->CreateProvider()->Name(), "synthetic");
    auto none = CameraSettings::Parse(R"({"provider": "none"})");
    ASSERT_TRUE(none);
    // "none" still gives a provider, one with an empty device list, so callers do not have to
    // handle a missing one.
    EXPECT_TRUE(none->CreateProvider()->Devices().empty());

    // Auto takes the webcam only where a capture device exists; a path that is none lists nothing.
    auto automatic = CameraSettings::Parse("{}");
    ASSERT_TRUE(automatic);
    // The expected name is worked out on the machine that runs the test, so it passes with or
    // without a webcam.
    EXPECT_STREQ(automatic->CreateProvider()->Name(),
                 eng::V4l2CameraProvider::AnyCaptureDevice() ? "v4l2" : "synthetic");
    eng::V4l2CameraSettings missing;
    missing.devicePath = "/dev/video-missing";
    EXPECT_TRUE(eng::V4l2CameraProvider(missing).Devices().empty());
    EXPECT_EQ(eng::V4l2CameraProvider(missing).Open("anything"), nullptr);

    // In turn: an unknown provider, a rotation that is no quarter turn, a number where true or
    // false belongs, a device path that is refused, an array at the top level and an unknown
    // permission.
    for (const char* bad : {R"({"provider": "phone"})", R"({"synthetic": {"rotation": 45}})",
                            R"({"synthetic": {"mirrored": 1}})", R"({"v4l2": {"device": "/etc/passwd"}})",
                            R"([1])", R"({"synthetic": {"permission": "maybe"}})"}) {
        EXPECT_FALSE(CameraSettings::Parse(bad)) << bad;
    }
}

}  // namespace
