/*
 * Carries the drink through filling, draining and refilling, with liquidLevel_ as the value the
 * steps share. Start and EnoughShaking begin a fill whose tween writes the level; LateUpdate then
 * closes the fill, places the body in the glass and, once no fill is on, drains the level while
 * the detector reports pouring. Running empty sets no flag here: AskForMinigame has to be called,
 * and it goes on to AskForShaking itself when offerMinigame is unset. From then on LateUpdate
 * watches for a strong enough shake and calls EnoughShaking.
 */
#include "game/drink/LiquidManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/store/Store.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioComponent.h"
#include "game/content/CocktailData.h"
#include "game/drink/GlassRect.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/WaterPouringDetector.h"
#include "game/liquid/RippleSurface.h"
#include "game/progress/view/QuestManager.h"
#include "game/screens/PlayScreenTweens.h"
#include "game/screens/PopupAnimation.h"

namespace {
// The fill tween is tagged with the pour-in sound, so the drain can ask whether it still runs.
eng::TweenId FillTweenId(const AudioComponent* pourIn) {
    return eng::TweenId(static_cast<const eng::Object*>(pourIn));
}

int StoredIndex(size_t normalCount, size_t shakenCount) {
    CocktailData* data = CocktailData::Instance();
    if (data) return data->StoredCocktailIndex({normalCount, shakenCount}).value_or(0);
    // Without the catalog only the texture arrays bound the stored index.
    int stored = eng::Store::Current().GetInt(CocktailData::LAST_SELECTED_COCKTAIL, 0);
    // The same index picks the normal and the shaken texture, so it must fit both arrays. With 5
    // and 6 textures a stored 7 becomes 4.
    int limit = int(std::min(normalCount, shakenCount));
    // Without this return the clamp would get an upper bound of -1 under a lower bound of 0, which
    // std::clamp does not allow.
    if (limit == 0) return 0;
    int clamped = std::clamp(stored, 0, limit - 1);
    if (clamped != stored)
        eng::Log::Warning("LIQUID: stored cocktail {} is out of range, using {}", stored, clamped);
    return clamped;
}
}  // namespace

LiquidManager* LiquidManager::Instance() {
    static eng::InstanceLookup<LiquidManager> lookup;
    return lookup.Get();
}

void LiquidManager::Start() {
    // Read before ApplyNormalTexture, which uses it. It is not read again for a refill, so the
    // glass keeps this cocktail.
    cocktailIndex_ = StoredIndex(cocktailTextures.size(), cocktailTexturesShaken.size());
    liquidLevel_ = LIQUID_ZERO / LIQUID_H;
    RippleSurfaceKit::RippleSurface* body = liquid.Get();
    GlassRect* glassRect = glass.Get();
    if (body) {
        body->SetWaterSize({LIQUID_H, LIQUID_H});
        if (glassRect) {
            eng::Vec3 lowest = glassRect->LowestPoint();
            eng::Node& n = body->node();
            // The centre goes half a height below the lowest point, so the body's top edge only
            // touches the bottom of the glass.
            n.SetPosition({lowest.x, lowest.y - LIQUID_H * 0.5f, n.Position().z});
        }
    }
    ApplyNormalTexture();
    SetIsFilling(true);
    if (RotateByAccelerometer* r = rotor.Get()) {
        r->OnRotationIntensityChanged.Connect(this, [this] {
            RotateByAccelerometer* tilt = rotor.Get();
            PlayScreenTweens* frame = PlayScreenTweens::Instance();
            if (!tilt || !frame) return;
            // The screen's buttons slide away while the glass is past 90° and come back after.
            if (tilt->IsOver90())
                frame->HideRoots(this);
            else
                frame->ResetRoots(this);
        });
        r->AllowRotation(false, this);
    }
}

void LiquidManager::ApplyTexture(const std::vector<std::shared_ptr<eng::Texture>>& textures,
                                 float surfaceLevel) {
    RippleSurfaceKit::RippleSurface* body = liquid.Get();
    if (!body) return;
    auto* renderer = body->GetComponent<eng::MeshRenderer>();
    if (!renderer) return;
    eng::MaterialPropertyBlock block;
    // The block is read back first so that the opacity OnCameraSwitched wrote survives.
    renderer->GetPropertyBlock(block);
    // An index outside the array leaves the texture as it was, while the surface level is still
    // set.
    if (size_t(cocktailIndex_) < textures.size())
        block.SetTexture("_WaterTexture", textures[size_t(cocktailIndex_)]);
    block.SetFloat("_SurfaceLevel", surfaceLevel);
    renderer->SetPropertyBlock(block);
}

void LiquidManager::ApplyNormalTexture() {
    ApplyTexture(cocktailTextures, 0.998f);
    if (auto* ps = bubblesPs.Get()) ps->Stop(true, eng::ParticleSystem::StopBehavior::StopEmittingAndClear);
    if (auto* s = bubblesSound.Get()) s->Stop();
}

void LiquidManager::ApplyShakeTexture() {
    ApplyTexture(cocktailTexturesShaken, 0.985f);
    if (auto* ps = bubblesPs.Get()) {
        ps->Stop(true, eng::ParticleSystem::StopBehavior::StopEmittingAndClear);
        ps->Play();
    }
    if (auto* s = bubblesSound.Get()) s->Execute();
}

float LiquidManager::PourInLength() const {
    AudioComponent* s = pourIn.Get();
    if (!s || !s->clip) {
        eng::Log::Error("LIQUID: the pour-in sound has no clip; a fill takes 3 s");
        return 3.0f;
    }
    return std::max(s->clip->Length(), 0.1f);
}

// The ease-out curve, 1 - (1 - t)^2, runs from 0.001 to 0.82, so the level passes three quarters
// at about half the sound's length and 98 % at about 86 % of it. Passing false stops neither the
// tween nor the sound.
void LiquidManager::SetIsFilling(bool filling) {
    isFilling_ = filling;
    if (!filling) return;
    if (auto* s = pourIn.Get()) s->Execute();
    liquidLevel_ = LIQUID_ZERO;
    // The tween only raises the level; the fill ends at 98 % (FillProgress), before the tween does.
    eng::Tween::FromTo(this, liquidLevel_, BASE_LIQUID_LEVEL, PourInLength(),
                       [this](float v) { liquidLevel_ = v; })
        .SetEase(eng::Ease::OutQuad)
        .SetId(FillTweenId(pourIn.Get()));
}

void LiquidManager::SetRipplesFromLevel() {
    // At the full level of 0.82 the disturbance is 0.016; it falls to zero at LIQUID_EPS, and the
    // max keeps it from going negative below that.
    if (auto* body = liquid.Get())
        body->SetConstantRipplesDisturbance(std::max(0.0f, (liquidLevel_ - LIQUID_EPS) * 0.02f));
}

void LiquidManager::Update() {
    if (isFilling_) SetRipplesFromLevel();
}

void LiquidManager::FillProgress() {
    if (!isFilling_) return;
    float progress = liquidLevel_ / BASE_LIQUID_LEVEL;
    if (progress >= 1.0f - LIQUID_EPS) {
        // Cleared before the listeners run, so the fill counts once and a listener that starts a
        // new fill keeps its flag.
        isFilling_ = false;
        // Allowed here too, because one long frame can carry the level past both thresholds.
        if (auto* r = rotor.Get()) r->AllowRotation(true, this);
        eng::Log::Info("LIQUID: the glass is full");
        if (QuestManager* quests = QuestManager::Instance()) quests->RegisterProgress(QuestType::Fill, 1);
        OnFillCompleted.Emit();
    } else if (progress > FIX_ROTOR_FILL_PROGRESS) {
        if (auto* r = rotor.Get()) r->AllowRotation(true, this);
    }
}

void LiquidManager::LateUpdate() {
    // After the tweens: the level read here is this frame's, so a fill ends in the frame it
    // reaches 98 % at any frame rate, not a frame later.
    FillProgress();
    RotateByAccelerometer* tilt = rotor.Get();
    GlassRect* glassRect = glass.Get();
    float s = tilt ? tilt->Sin() : 0.0f;
    if (auto* body = liquid.Get(); body && glassRect) {
        eng::Node& n = body->node();
        // The body is placed before the drain below, so what pours out in this frame shows in the
        // next.
        eng::Vec2 p = glassRect->LiquidPosition(liquidLevel_, s, LIQUID_H);
        n.SetPosition({p.x, p.y, n.Position().z});
    }
    if (isFilling_) return;

    float dt = eng::Engine::Current()->GetClock().DeltaTime();
    WaterPouringDetector* detector = pouringDetector.Get();
    if (detector && detector->IsPouring()) {
        float step = tilt && tilt->IsOver90() ? 0.2f : 0.1f;
        // The level falls by 0.1 a second, or 0.2 past 90°: a full 0.82 reaches empty in about 8
        // or 4 seconds. The clamp limits one long frame to a single step.
        liquidLevel_ = eng::Lerp(liquidLevel_, liquidLevel_ - step, eng::Clamp01(dt * POURING_SPEED));
        SetRipplesFromLevel();
        auto* runner = eng::TweenRunner::Current();
        // The fill tween runs on after isFilling_ is cleared at 98 % and still writes the level,
        // so the pour-out sound waits for its end.
        bool fillRunning = runner && runner->IsTweening(FillTweenId(pourIn.Get()));
        if (!fillRunning && liquidLevel_ > LIQUID_EPS) {
            // The share already drunk, cubed below so the pitch climbs mostly near the end: level
            // 0.82 gives 0 and pitch 1, 0.42 gives 0.5 and 1.25, and close to 0.02 the pitch nears
            // 3.
            float b = 1.0f - (liquidLevel_ - LIQUID_EPS) / 0.8f;
            if (auto* out = pourOut.Get()) {
                out->pitch = 1.0f + 2.0f * b * b * b;
                out->Execute();
            }
            if (auto* swing = glassSwingingSound.Get()) swing->Stop();
        }
    } else if (liquidLevel_ > EMPTY_LEVEL && !isShaking_ && tilt &&
               tilt->ShakeRate() > SWINGING_SHAKE_REQUIRED) {
        if (auto* swing = glassSwingingSound.Get()) {
            // A shake rate of 0.055 lies halfway between the two limits and gives half volume; the
            // clamp keeps stronger shakes at 1.
            swing->volume = (std::clamp(tilt->ShakeRate(), SWINGING_SHAKE_REQUIRED, SWINGING_SHAKE_FULL) -
                             SWINGING_SHAKE_REQUIRED) /
                            (SWINGING_SHAKE_FULL - SWINGING_SHAKE_REQUIRED);
            swing->Execute();
        }
    }
    // The level is drawn towards a negative value, for which LiquidPosition puts the body's top
    // edge below the glass's lowest point.
    if (liquidLevel_ <= EMPTY_LEVEL) {
        // An empty glass's body keeps sinking out of it until the next fill: tuned as a share of
        // dt per frame at 60 frames a second, it follows that curve at any rate.
        liquidLevel_ =
            eng::Lerp(liquidLevel_, -BASE_LIQUID_LEVEL, eng::ShareOver(1.0f / 60.0f, 1.0f / 60.0f, dt));
    }
    if (isShaking_ && tilt && tilt->ShakeRate() > SHAKING_REQUIRED) EnoughShaking();
}

void LiquidManager::AskForMinigame() {
    if (auto* ps = bubblesPs.Get()) ps->Stop(true, eng::ParticleSystem::StopBehavior::StopEmittingAndClear);
    if (auto* s = bubblesSound.Get()) s->Stop();
    // Set before the offer, since the callback may call AskForShaking at once, which clears it.
    isPending_ = true;
    eng::Log::Info("LIQUID: the glass is empty");
    if (offerMinigame)
        offerMinigame();
    else
        AskForShaking();
}

void LiquidManager::AskForShaking() {
    isPending_ = false;
    isShaking_ = true;
    eng::Log::Info("LIQUID: waiting for a shake");
    if (PopupAnimation* hint = hintShake.Get()) hint->Show();
}

void LiquidManager::EnoughShaking() {
    if (PopupAnimation* hint = hintShake.Get()) hint->Hide();
    // Cleared so that the next LateUpdate, with the device still shaking, does not start the fill
    // over.
    isShaking_ = false;
    eng::Log::Info("LIQUID: shaken, filling again");
    ApplyNormalTexture();
    SetIsFilling(true);
    if (auto* r = rotor.Get()) {
        r->ResetShakeData();
        // Locked again until FillProgress sees the new fill pass three quarters.
        r->AllowRotation(false, this);
    }
}

void LiquidManager::OnCameraSwitched(bool on) {
    RippleSurfaceKit::RippleSurface* body = liquid.Get();
    auto* renderer = body ? body->GetComponent<eng::MeshRenderer>() : nullptr;
    if (!renderer) return;
    body->renderRefraction = on;
    if (on)
        renderer->GetMaterial().EnableKeyword("Water2D_Refraction");
    else
        renderer->GetMaterial().DisableKeyword("Water2D_Refraction");
    eng::MaterialPropertyBlock block;
    // Reading the block back keeps the texture and surface level that ApplyTexture stored in it.
    renderer->GetPropertyBlock(block);
    block.SetFloat("_WaterTextureOpacity", on ? 0.8f : 1.0f);
    renderer->SetPropertyBlock(block);
}
