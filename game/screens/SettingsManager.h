#pragma once
// The settings window: three switches (music, sound effects, the camera backdrop), each showing
// an on or an off picture. A press flips its switch and reports it to analytics. The window's
// buttons work only while it stands still (PopupDelayedButtons).
//
// The camera switch waits for the camera: the state is shown once the camera runs, stopped, or
// failed to start. While the permission question is open it keeps waiting (the player may think
// it over); otherwise it gives up after CAMERA_SWITCH_TIMEOUT_SECONDS and shows the real state.
// A second press while a switch is in progress is ignored.
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

class PopupDelayedButtons;

class SettingsManager : public eng::Component {
public:
    static constexpr double CAMERA_SWITCH_TIMEOUT_SECONDS = 10;

    struct SettingsButton {
        eng::Ref<eng::Image> image;
        std::shared_ptr<eng::Sprite> spriteOff, spriteOn;

        // Unset until first written.
        std::optional<bool> Status() const { return status_; }
        // Keeps the value and shows spriteOn for true, spriteOff for false.
        void SetStatus(bool on);

    private:
        std::optional<bool> status_;
    };

    eng::Ref<PopupDelayedButtons> popupView;
    SettingsButton settingsMusic, settingsSound, settingsCamera;

    // Bound to the buttons in the scene.
    void ShowPopup();
    void HidePopup();
    void SwitchMusic();
    void SwitchSound();
    void SwitchCamera();

    // A camera switch is in progress.
    bool IsSwitchingCamera() const { return switchingCameraRoutine_; }

private:
    void UpdateButtonStatuses();
    eng::Routine WaitForCameraToSwitch();

    bool switchingCameraRoutine_ = false;
};
