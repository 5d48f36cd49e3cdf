#pragma once
// The cocktail in the glass: its fill level, where the liquid body stands, its texture, the
// pouring sounds and the refill after a drink. The drink cycle as this component runs it:
//   Filling (the level tweens up while the pour-in sound plays)
//   -> Ready (tilting the glass over the liquid drains it)
//   -> Empty (level at or below 0.021; AskForMinigame)
//   -> Pending (a minigame may be offered; AskForShaking when it is over)
//   -> Waiting for a shake (a shake refills: back to Filling).
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace eng {
class Node;
class ParticleSystem;
class Texture;
}  // namespace eng
namespace RippleSurfaceKit {
class RippleSurface;
}
class AudioComponent;
class GlassRect;
class PopupAnimation;
class RotateByAccelerometer;
class WaterPouringDetector;

class LiquidManager : public eng::Component {
public:
    static constexpr float LIQUID_H = 3.2f;
    static constexpr float LIQUID_EPS = 0.02f;
    static constexpr float LIQUID_ZERO = 0.001f;
    static constexpr float BASE_LIQUID_LEVEL = 0.82f;
    static constexpr float POURING_SPEED = 1.0f;
    static constexpr float SHAKING_REQUIRED = 4.0f;
    static constexpr float SWINGING_SHAKE_REQUIRED = 0.01f;
    static constexpr float SWINGING_SHAKE_FULL = 0.1f;
    static constexpr float FIX_ROTOR_FILL_PROGRESS = 0.75f;
    // At or below this level the glass is empty (LIQUID_EPS + LIQUID_ZERO).
    static constexpr float EMPTY_LEVEL = LIQUID_EPS + LIQUID_ZERO;

    // The play screen's LiquidManager, or null.
    static LiquidManager* Instance();

    // Set by the scene.
    eng::Ref<RippleSurfaceKit::RippleSurface> liquid;
    eng::Ref<RotateByAccelerometer> rotor;
    eng::Ref<GlassRect> glass;
    eng::Ref<WaterPouringDetector> pouringDetector;
    std::vector<std::shared_ptr<eng::Texture>> cocktailTextures;
    std::vector<std::shared_ptr<eng::Texture>> cocktailTexturesShaken;
    eng::Ref<eng::ParticleSystem> bubblesPs;
    // The hint asking for a shake: shown while the glass waits for one (may be absent).
    eng::Ref<PopupAnimation> hintShake;
    eng::Ref<AudioComponent> pourIn, pourOut, glassSwingingSound, bubblesSound;

    // Wired by the scene to what comes after an empty glass; until the minigame scheduler is
    // there, an unset offer goes straight to the shake hint, as a scheduler with nothing due does.
    std::function<void()> offerMinigame;
    // One finished fill, for the quests.
    eng::Signal<> OnFillCompleted;

    float LiquidLevel() const { return liquidLevel_; }
    void SetLiquidLevel(float level) { liquidLevel_ = level; }
    bool IsFilling() const { return isFilling_; }
    // true starts a fill from LIQUID_ZERO; false only clears the flag.
    void SetIsFilling(bool filling);
    bool IsPending() const { return isPending_; }
    void SetIsPending(bool v) { isPending_ = v; }
    bool IsShaking() const { return isShaking_; }
    void SetIsShaking(bool v) { isShaking_ = v; }
    bool IsWaterVisible() const { return liquidLevel_ > EMPTY_LEVEL; }
    // The cocktail index the textures were chosen by (the stored last selection, made safe).
    int CocktailIndex() const { return cocktailIndex_; }

    // The drink was paid: the minigame offer opens.
    void AskForMinigame();
    // The minigame offer is over: the glass waits for a shake.
    void AskForShaking();
    // The device was shaken hard enough while waiting: the glass fills again.
    void EnoughShaking();
    void ApplyNormalTexture();
    void ApplyShakeTexture();
    // The camera backdrop was switched on or off: the liquid refracts what is behind it.
    void OnCameraSwitched(bool on);

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void ApplyTexture(const std::vector<std::shared_ptr<eng::Texture>>& textures, float surfaceLevel);
    void SetRipplesFromLevel();
    // Ends the fill at 98 % and lets the glass turn from three quarters on.
    void FillProgress();
    float PourInLength() const;

    float liquidLevel_ = 0;
    bool isFilling_ = false;
    bool isPending_ = false;
    bool isShaking_ = false;
    int cocktailIndex_ = 0;
};
