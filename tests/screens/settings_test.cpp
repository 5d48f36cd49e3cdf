// The settings window's three switches, with the synthetic camera, on a hand-advanced clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/SyntheticCamera.h"
#include "engine/render/Render.h"
#include "engine/store/Store.h"
#include "engine/ui/UI.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioManager.h"
#include "game/camera/DeviceCameraManager.h"
#include "game/screens/PopupView.h"
#include "game/screens/SettingsManager.h"
#include "tests/analytics/FakeAnalyticsClient.h"

namespace {

using eng::SyntheticCameraSettings;

// Presses the music, sound and camera switches of a settings window and checks three things after
// each press: the state held, the sprite shown and the analytics event sent. The fixture builds a
// small scene on a null device with an in-memory store, and time moves only when a test runs
// frames. Audio switches take effect within the call, while a camera switch stays open over many
// frames until the camera runs, fails or stops answering. A camera test therefore installs a
// synthetic provider first, opens the window, presses, and then advances the clock past the delay
// it set up.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        auto& r = engine.GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(540, 960);
        engine.CreateNode("Main Camera")->AddComponent<eng::Camera>();
        eng::Node* backdrop = engine.CreateNode("Backdrop");
        cameraNode = engine.CreateNode("Device Camera");
        camera = cameraNode->AddComponent<DeviceCameraManager>();
        camera->rawImage = backdrop->AddComponent<eng::SpriteRenderer>();
        eng::Node* services = engine.CreateNode("Services");
        client = std::make_shared<fakeanalytics::FakeAnalyticsClient>();
        client->answerAtOnce = true;
        services->AddComponent<AnalyticsManager>()->client = client;
        services->AddComponent<AudioManager>();

        eng::Node* canvas = engine.CreateNode("Canvas");
        canvas->AddComponent<eng::Canvas>();
        eng::Node* window = canvas->CreateChild("Settings Window");
        window->AddComponent<eng::RectTransform>()->SetSizeDelta({400, 400});
        auto* anim = window->AddComponent<PopupWow>();
        auto* view = window->AddComponent<PopupDelayedButtons>();
        view->animation = anim;
        window->SetActive(false);
        settings = engine.CreateNode("Settings")->AddComponent<SettingsManager>();
        settings->popupView = view;
        // The loop goes over pointers so that it fills the manager's own button structs and not
        // copies. Each switch gets an image with its own on and off sprites for Shows to compare.
        for (SettingsManager::SettingsButton* b :
             {&settings->settingsMusic, &settings->settingsSound, &settings->settingsCamera}) {
            eng::Node* n = window->CreateChild("Switch");
            n->AddComponent<eng::RectTransform>();
            b->image = n->AddComponent<eng::Image>();
            b->spriteOn = Pixel();
            b->spriteOff = Pixel();
        }
        for (int i = 0; i < 3; ++i)
            engine.Frame(kDt);  // the analytics client's answer comes through the queue
        EXPECT_TRUE(AnalyticsManager::Instance()->IsReady());
    }

    static std::shared_ptr<eng::Sprite> Pixel() { return eng::Sprite::FromTexture(eng::Texture::White()); }

    // Replaces the camera's provider, so call it before the press that should use it. The test
    // keeps its own pointer to read the request count, which starts afresh with each new provider.
    void Use(SyntheticCameraSettings s) {
        synthetic = std::make_shared<eng::SyntheticCameraProvider>(std::move(s));
        camera->provider = synthetic;
    }
    // Rounds to the nearest frame instead of truncating. 0.05f is slightly more than 0.05, so 0.5
    // / kDt comes out just under 10, and a plain int cast would run 9 frames.
    void Advance(double seconds) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) engine.Frame(kDt);
    }
    // The texts of the analytics events sent under `name`, in order.
    std::vector<std::string> Sent(const std::string& name) const {
        // Collects string parameters only; other value types are skipped. An event with two string
        // parameters would add two entries, so the sizes compared in the tests rely on one text
        // per event.
        std::vector<std::string> out;
        for (auto& e : client->sent)
            if (e.name == name)
                for (auto& p : e.params)
                    if (auto* text = std::get_if<std::string>(&p.value)) out.push_back(*text);
        return out;
    }
    // Status is an optional, and an empty one equals neither true nor false. A switch that was
    // never shown therefore fails this check for both states.
    static bool Shows(const SettingsManager::SettingsButton& b, bool state) {
        return b.Status() == state && b.image->GetSprite() == (state ? b.spriteOn : b.spriteOff);
    }

    static constexpr float kDt = 0.05f;
    // Declaration order matters here: members are destroyed in reverse, so the engine and its
    // components go first, while the store is still open and current.
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    eng::LogCapture log;
    eng::Engine engine;
    // Kept so that a test can switch the whole camera node off in the middle of a switch.
    eng::Node* cameraNode = nullptr;
    DeviceCameraManager* camera = nullptr;
    SettingsManager* settings = nullptr;
    std::shared_ptr<fakeanalytics::FakeAnalyticsClient> client;
    std::shared_ptr<eng::SyntheticCameraProvider> synthetic;
};

TEST_F(SettingsTest, OpeningShowsTheStatesAsTheyAreNowAndTheAudioSwitchesFlip) {
    EXPECT_FALSE(settings->settingsMusic.Status().has_value());  // unset until first shown
    // The switch shows the opposite of the mute flag: muted music must appear as off once the
    // window opens.
    AudioManager::Instance()->SetMuteMusic(true);                // changed elsewhere
    settings->ShowPopup();
    EXPECT_TRUE(Shows(settings->settingsMusic, false));
    EXPECT_TRUE(Shows(settings->settingsSound, true));
    EXPECT_TRUE(Shows(settings->settingsCamera, false));

    // Music starts muted, so one press turns it on. Sound starts on, so two presses send OFF and
    // then ON and end where they began.
    settings->SwitchMusic();
    settings->SwitchSound();
    settings->SwitchSound();
    EXPECT_FALSE(AudioManager::Instance()->MuteMusic());
    EXPECT_FALSE(AudioManager::Instance()->MuteSounds());
    EXPECT_TRUE(Shows(settings->settingsMusic, true));
    EXPECT_TRUE(Shows(settings->settingsSound, true));
    EXPECT_EQ(Sent("Click_Music"), std::vector<std::string>{"ON"});
    EXPECT_EQ(Sent("Click_Sounds"), (std::vector<std::string>{"OFF", "ON"}));
    // The fallback of -1 tells a stored 0 (not muted) from a key that was never written.
    EXPECT_EQ(eng::Store::Current().GetInt(AudioManager::MUTE_MUSIC_KEY, -1), 0);
}

TEST_F(SettingsTest, ADoublePressStartsOneSwitchAndTheStateShowsWhenTheCameraRuns) {
    SyntheticCameraSettings s;
    // The answer takes 1 s and the start another 0.5 s, so the camera can run about 1.5 s after
    // the first press. The third press at 0.5 s still falls inside the permission wait.
    s.permission = SyntheticCameraSettings::Permission::AskGrant;
    s.permissionSeconds = 1;
    s.startSeconds = 0.5;
    Use(s);
    settings->ShowPopup();
    settings->SwitchCamera();
    settings->SwitchCamera();
    Advance(0.5);
    settings->SwitchCamera();
    EXPECT_TRUE(settings->IsSwitchingCamera());
    EXPECT_EQ(synthetic->PermissionRequests(), 1);
    // The switch keeps showing the old state while the request is under way; it does not run ahead
    // of the camera.
    EXPECT_TRUE(Shows(settings->settingsCamera, false));
    Advance(2);
    EXPECT_TRUE(camera->IsPlaying());
    EXPECT_FALSE(settings->IsSwitchingCamera());
    EXPECT_TRUE(Shows(settings->settingsCamera, true));
    // Three presses but one event: the ignored ones leave no trace in the analytics either.
    EXPECT_EQ(Sent("Click_Camera"), std::vector<std::string>{"ON"});
    // And off again, at once.
    settings->SwitchCamera();
    Advance(0.1);
    EXPECT_FALSE(camera->IsPlaying());
    EXPECT_TRUE(Shows(settings->settingsCamera, false));
    EXPECT_EQ(Sent("Click_Camera"), (std::vector<std::string>{"ON", "OFF"}));
}

TEST_F(SettingsTest, AFailedSwitchShowsTheUnchangedState) {
    struct Case {
        const char* what;
        SyntheticCameraSettings settings;
        double seconds;
    };
    // Three ways to fail, each given just enough time: no wait is needed for a missing back
    // camera, 3.5 s covers a refusal after 3 s, and unusable frames must outlast the camera's own
    // start timeout.
    SyntheticCameraSettings frontOnly;
    frontOnly.devices = {{"Selfie", true}};
    SyntheticCameraSettings denied;
    denied.permission = SyntheticCameraSettings::Permission::AskDeny;
    denied.permissionSeconds = 3;
    SyntheticCameraSettings silent;
    silent.tooSmallFrames = true;
    const Case cases[] = {{"front camera only", frontOnly, 0.2},
                          {"permission denied", denied, 3.5},
                          {"no usable picture", silent, DeviceCameraManager::START_TIMEOUT_SECONDS + 0.5}};
    size_t events = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.settings);
        settings->ShowPopup();
        settings->SwitchCamera();
        Advance(c.seconds);
        EXPECT_FALSE(settings->IsSwitchingCamera());
        EXPECT_FALSE(camera->IsPlaying());
        EXPECT_TRUE(Shows(settings->settingsCamera, false));
        // Events pile up across the cases because they share one client, so the expected size goes
        // 1, 2, 3. The assertion stops the test before back() could be called on an empty list.
        ASSERT_EQ(Sent("Click_Camera").size(), ++events);
        // The event reports the state that resulted, not the one the player asked for.
        EXPECT_EQ(Sent("Click_Camera").back(), "OFF");
    }
}

TEST_F(SettingsTest, AnOpenPermissionQuestionKeepsTheWaitButACameraThatStopsAnsweringDoesNot) {
    SyntheticCameraSettings s;
    s.permission = SyntheticCameraSettings::Permission::AskNever;
    Use(s);
    settings->ShowPopup();
    settings->SwitchCamera();
    Advance(60);  // the player thinks it over
    EXPECT_TRUE(camera->PermissionRequestPending());
    EXPECT_TRUE(settings->IsSwitchingCamera());
    EXPECT_TRUE(Sent("Click_Camera").empty());
    // The camera goes away mid-switch (its node is switched off): nothing will ever answer.
    cameraNode->SetActive(false);
    // The two advances bracket the deadline: 1 s before it the switch still waits, 0.5 s after it
    // the switch has given up. Still waiting at the first check also shows that the 60 s spent on
    // the question are not charged to this timeout.
    Advance(SettingsManager::CAMERA_SWITCH_TIMEOUT_SECONDS - 1);
    EXPECT_TRUE(settings->IsSwitchingCamera());
    Advance(1.5);
    EXPECT_FALSE(settings->IsSwitchingCamera());
    EXPECT_TRUE(Shows(settings->settingsCamera, false));
    EXPECT_EQ(Sent("Click_Camera"), std::vector<std::string>{"OFF"});
    EXPECT_EQ(log.Count("SETTINGS: the camera did not answer"), 1);
    // Ready again: the next press starts a new switch.
    cameraNode->SetActive(true);
    settings->SwitchCamera();
    EXPECT_TRUE(settings->IsSwitchingCamera());
}

}  // namespace
