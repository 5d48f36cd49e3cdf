#pragma once
// The spinning wheel: the player swipes across a panel to spin a wheel and wins by getting its
// spin up to the required speed before the clock runs out. The wheel is a body of the physics
// world on a hinge, with angular drag, so it slows down unless the player keeps swiping; its
// picture on the screen turns with it. The spin sound's pitch follows the shown speed.
//
// Swipes are measured in the board's own units (the panel's parent's), so a swipe across the
// same part of the screen spins the wheel alike on every screen size. One finger swipes at a
// time: while a swipe lasts, another finger's drag is ignored, so the jump between two fingers
// never kicks the wheel.
//
// The wheel is read every frame, also after the game has ended, so the speed text keeps
// following it; the win, the hint and the sound stop with the clock. A won wheel loses its drag
// and turns on freely.
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/minigames/MinigameController.h"
#include "game/minigames/SpinWheelRules.h"

class AudioComponent;

class MinigameSpin : public MinigameController {
public:
    // Wheel pictures to choose from, and the image that shows the wheel (turned with the body).
    std::vector<std::shared_ptr<eng::Sprite>> spinerSprites;
    eng::Ref<eng::Image> spinerRenderer;
    // The wheel's body, held on a hinge, and the node that marks its centre on the screen.
    eng::Ref<eng::Rigidbody2D> spinerBody;
    eng::Ref<eng::Node> spinerCenter;
    eng::Ref<eng::Text> infoVelocity;
    // Shown while the clock runs and the wheel stands still.
    eng::Ref<eng::Node> hintMessage;
    // A looping music-kind sound: executing it again only re-pitches it.
    eng::Ref<AudioComponent> spinSound;

    // The wheel standing, its picture chosen, the clock and the speed shown, the hint hidden.
    void PrepareMinigame() override;
    // The clock runs; the hint shows while the wheel stands.
    void StartMinigame() override;
    // Also stops the spin sound and forgets the swipe.
    void ExitMinigame() override;

    // The panel's drag and drag-end events (positions in game-area pixels).
    void OnPanelDrag(const eng::PointerEventData& e);
    void OnPanelDragEnd(const eng::PointerEventData& e);

    // The wheel's absolute spin (degrees per second) and its shown whole number.
    float SpinVelocity() const { return rules_.SpinVelocity(); }
    int VelocityIntValue() const { return rules_.VelocityIntValue(); }
    const SpinWheelRules& Rules() const { return rules_; }

protected:
    // The clock, then the speed from the wheel.
    void Update() override;
    // The wheel's picture takes the body's turn as it is drawn this frame.
    void LateUpdate() override;
    void OnTimeUp() override;

private:
    void SetSpinVelocity(float degreesPerSecond);
    void ShowHint(bool shown);
    // A point of the screen in the board's units.
    eng::Vec2 BoardPoint(eng::Vec2 screen) const;

    SpinWheelRules rules_{1, 0};
    int swipePointer_ = -1;
    bool refusedReported_ = false;
};
