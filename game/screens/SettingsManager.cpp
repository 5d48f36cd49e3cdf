/*
 * Flips music, sound and camera through their managers and then redraws the switches from what
 * those managers report. The pictures are thus a copy, refreshed when the window opens and after a
 * switch, and the managers hold the real state. Music and sound change within the call, while the
 * camera is followed by a routine over several frames, guarded by a flag against a second start.
 */
#include "game/screens/SettingsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioManager.h"
#include "game/camera/DeviceCameraManager.h"
#include "game/screens/PopupView.h"

void SettingsManager::SettingsButton::SetStatus(bool on) {
    status_ = on;
    if (eng::Image* i = image.Get()) i->SetSprite(on ? spriteOn : spriteOff);
}

void SettingsManager::UpdateButtonStatuses() {
    AudioManager* audio = AudioManager::Instance();
    DeviceCameraManager* camera = DeviceCameraManager::Instance();
    // The managers store muting, the switches show the opposite: muted gives the off picture.
    // Without an audio manager both show on; without a camera manager the camera shows off.
    settingsMusic.SetStatus(audio ? !audio->MuteMusic() : true);
    settingsSound.SetStatus(audio ? !audio->MuteSounds() : true);
    settingsCamera.SetStatus(camera && camera->IsPlaying());
}

void SettingsManager::ShowPopup() {
    UpdateButtonStatuses();
    if (PopupDelayedButtons* view = popupView.Get()) view->Show();
}

void SettingsManager::HidePopup() {
    if (PopupDelayedButtons* view = popupView.Get()) view->Hide();
}

void SettingsManager::SwitchMusic() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->SetMuteMusic(!audio->MuteMusic());
        // Read after the flip, so the report names the new state: music that was playing is now
        // muted and sends "OFF".
        AnalyticsManager::Send(AnalyticsManager::Event::ClickMusic, audio->MuteMusic() ? "OFF" : "ON");
    }
    UpdateButtonStatuses();
}

void SettingsManager::SwitchSound() {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->SetMuteSounds(!audio->MuteSounds());
        AnalyticsManager::Send(AnalyticsManager::Event::ClickSounds, audio->MuteSounds() ? "OFF" : "ON");
    }
    UpdateButtonStatuses();
}

void SettingsManager::SwitchCamera() {
    if (switchingCameraRoutine_) return;
    // Set before the routine starts: if that ran to its end at once, a flag set afterwards would
    // stay true and block later presses.
    switchingCameraRoutine_ = true;
    StartRoutine(WaitForCameraToSwitch());
}

eng::Routine SettingsManager::WaitForCameraToSwitch() {
    DeviceCameraManager* camera = DeviceCameraManager::Instance();
    eng::Ref<DeviceCameraManager> cameraRef(camera);
    // Taken before the request, so a camera that changes at once is noticed by the first test in
    // the loop.
    const bool initial = camera && camera->IsPlaying();
    if (camera) camera->SwitchBySettings();
    // Counted only while no permission question is open: a player thinking it over is no fault.
    double waited = 0;
    double last = eng::Engine::Current() ? eng::Engine::Current()->GetClock().UnscaledTimeExact() : 0;
    while (DeviceCameraManager* cam = cameraRef.Get()) {
        if (cam->IsPlaying() != initial || cam->SwitchRequestFailed()) break;
        eng::Engine* e = eng::Engine::Current();
        double now = e ? e->GetClock().UnscaledTimeExact() : last;
        // If the question opens after 3 seconds and closes at 20, waited is still about 3 and some
        // 7 seconds remain.
        if (!cam->PermissionRequestPending()) waited += now - last;
        // Moves on even while the question is open; otherwise its whole duration would be added in
        // one step once it closes.
        last = now;
        if (waited >= CAMERA_SWITCH_TIMEOUT_SECONDS) {
            eng::Log::Warning(
                "SETTINGS: the camera did not answer in {} seconds; the switch shows its state.",
                CAMERA_SWITCH_TIMEOUT_SECONDS);
            break;
        }
        eng::WaitResult r = co_await eng::WaitFrame();
        // Leaves the loop, not the routine, so the flag below is still cleared.
        if (r == eng::WaitResult::Cancelled) break;
    }
    DeviceCameraManager* cam = cameraRef.Get();
    AnalyticsManager::Send(AnalyticsManager::Event::ClickCamera, cam && cam->IsPlaying() ? "ON" : "OFF");
    UpdateButtonStatuses();
    switchingCameraRoutine_ = false;
}
