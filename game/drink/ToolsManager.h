#pragma once
// The bar's two tools.
//
// The mixer slides down into the glass, stirs the liquid for as long as its start and progress
// sounds last (the liquid's buoyancy flow swings down-left and down-right, five swaps a second,
// each ±30° at random), blends the fruit and ice it touches (the drink controller asks
// CheckForMixerHit; the mixer's trigger is live every other frame so a resting item enters it
// again and again) and slides back. The shaker closes its two halves over the glass with the
// tilt blocked, waits for three shakes of the device (the tilt sensor is off for a third of a
// second after each, so one jerk counts once), opens again and gives the drink its shaken look.
//
// Both hide the play screen's buttons while they work and count a quest step when they finish
// on a glass with liquid in it. One tool at a time: a start while either works is ignored. Every
// step is a tween of this component, so a tool dies with the screen.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "game/foundation/PseudoRandom.h"

namespace eng {
class BuoyancyEffector2D;
class Collider2D;
class Image;
class Node;
class RectTransform;
class Sprite;
class SpriteRenderer;
}  // namespace eng
class AudioComponent;
class PopupAnimation;
class RotateByAccelerometer;

class ToolsManager : public eng::Component {
public:
    using SpriteList = std::vector<std::shared_ptr<eng::Sprite>>;

    static constexpr float SHAKING_FORCE_REQUIRED = 4.0f;
    static constexpr int SHAKES_REQUIRED = 3;
    // Seconds the tilt sensor stays off after a counted shake.
    static constexpr float SHAKE_PAUSE = 0.33f;
    // The in-memory flag of the golden tools.
    static constexpr const char* GOLDEN_TOOLS = "GoldenTools";

    // The play screen's tools, or null.
    static ToolsManager* Instance();

    // Set by the scene.
    eng::Ref<RotateByAccelerometer> rotor;
    eng::Ref<eng::Collider2D> mixerCollider;
    // The mixer's node and the marker of its working position (siblings: moved in local space).
    eng::Ref<eng::Node> mixerRect, mixerRectOut;
    eng::Ref<eng::SpriteRenderer> mixerImage;
    SpriteList mixerAnimation, mixerAnimationGolden;
    eng::Ref<eng::Image> shakerBack;
    // The shaker halves and the markers of their closed positions (anchored positions).
    eng::Ref<eng::RectTransform> shakerTop, shakerBottom, shakerTopClosed, shakerBottomClosed;
    std::shared_ptr<eng::Sprite> spriteGoldenShakerTop, spriteGoldenShakerBottom;
    eng::Ref<PopupAnimation> hintShake;
    eng::Ref<AudioComponent> mixerStartAudio, mixerProgressAudio, mixerEndAudio, showShakerAudio,
        hideShakerAudio, shakeAudio;
    // The liquid's buoyancy area; unset, the liquid's (LiquidManager) when the mixer launches.
    eng::Ref<eng::BuoyancyEffector2D> buoyancy;

    float deltaMixerTime = 0.2f;
    float mixingForce = 250;
    float mixingTime = 0;
    int shakesCounter = 0;

    // The tools tab's two buttons.
    void LaunchMixer();
    void ShowShaker();
    // The collider is the mixer's and it is live now.
    bool CheckForMixerHit(const eng::Collider2D* collider) const;
    bool IsMixing() const { return isMixing_; }
    bool IsShaking() const { return isShaking_; }
    // A tool is at work (from its start until it is back at rest).
    bool IsBusy() const { return busy_; }

    // The shaker's steps.
    void AskForShaking();
    void ShakeTheShaker();
    void EnoughShaking();
    void HideShaker();

    // directAngle ± 30° at random, kept within 0..360.
    static float RandomizeFlowAngle(float directAngle);

    // A tool has finished (the mixer back at rest, the shaker open again).
    eng::Signal<> OnToolFinished;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    // A tool cut short with its owner lets go of the tilt and the screen's buttons.
    void OnDestroy() override;

private:
    void ShowNextMixerFrame();
    void SetFlow(std::optional<float> force, std::optional<float> angle);
    void Finished();

    eng::Vec2 mixerInitialAnchorPos_, shakerTopInitialAnchorPos_, shakerBottomInitialAnchorPos_;
    const SpriteList* mixerFrames_ = &mixerAnimation;
    std::unique_ptr<PseudoRandom<SpriteList>> mixerSpriteProvider_;
    bool isMixing_ = false;
    bool isShaking_ = false;
    bool busy_ = false;
};
