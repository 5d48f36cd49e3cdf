/*
 * Runs the mixer and the shaker, one at a time, with busy_ as the lock between them. Each tool
 * builds a sequence of tweens and timed callbacks. The mixer ends by the clock, while Update
 * changes its frames, flow and collider; the shaker stays closed until LateUpdate has seen enough
 * shakes. Both end in Finished, which frees the lock and tells the listeners. Start has to run
 * first, because it records the rest positions the tools go back to.
 */
#include "game/drink/ToolsManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioComponent.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/foundation/GameStaticData.h"
#include "game/liquid/RippleSurface.h"
#include "game/progress/view/QuestManager.h"
#include "game/screens/PlayScreenTweens.h"
#include "game/screens/PopupAnimation.h"

namespace {
// The length of a sound's main clip; a missing one counts as nothing.
float ClipLength(const eng::Ref<AudioComponent>& sound, const char* what) {
    AudioComponent* s = sound.Get();
    if (!s || !s->clip) {
        eng::Log::Warning("TOOLS: the {} sound has no clip; it lasts 0 s", what);
        return 0;
    }
    // A length below zero would put later callbacks of the mixer's sequence before earlier ones.
    return std::max(s->clip->Length(), 0.0f);
}

void Play(const eng::Ref<AudioComponent>& sound) {
    if (AudioComponent* s = sound.Get()) s->Execute();
}

bool LiquidVisible() {
    LiquidManager* lm = LiquidManager::Instance();
    return lm && lm->IsWaterVisible();
}

// A move of a rectangle's anchored position, owned by the tools.
eng::Tween MoveAnchored(ToolsManager* owner, eng::RectTransform* rt, eng::Vec2 to, float duration) {
    // The tween holds a reference, not the bare pointer, so its getter and setter can tell when
    // the rectangle has gone.
    eng::Ref<eng::RectTransform> ref(rt);
    return eng::Tween::To(
               owner, [ref] { return ref ? ref.Get()->AnchoredPosition() : eng::Vec2{}; },
               [ref](eng::Vec2 p) {
                   if (eng::RectTransform* r = ref.Get()) r->SetAnchoredPosition(p);
               },
               to, duration)
        .SetLink(rt);
}

eng::Tween FadeBack(ToolsManager* owner, eng::Image* image, float alpha, float duration) {
    eng::Ref<eng::Image> ref(image);
    return eng::Tween::To(
               owner, [ref] { return ref ? ref.Get()->GetColor().a : 0.0f; },
               [ref](float a) {
                   if (eng::Image* i = ref.Get()) {
                       // The colour is read afresh at each step and only its alpha replaced, so a
                       // tint set during the fade is kept.
                       eng::Color c = i->GetColor();
                       c.a = a;
                       i->SetColor(c);
                   }
               },
               alpha, duration)
        .SetLink(image);
}
}  // namespace

ToolsManager* ToolsManager::Instance() {
    static eng::InstanceLookup<ToolsManager> lookup;
    return lookup.Get();
}

// Spreads the angle by up to 30 degrees either way and brings it back into 0 to 360. One
// correction is enough for an input in that range: 350 + 25 = 375 becomes 15.
float ToolsManager::RandomizeFlowAngle(float directAngle) {
    float angle = directAngle + eng::Random::Gameplay().Range(-30.0f, 30.0f);
    if (angle < 0) angle += 360;
    if (angle > 360) angle -= 360;
    return angle;
}

void ToolsManager::Start() {
    if (eng::Node* m = mixerRect.Get()) mixerInitialAnchorPos_ = m->LocalPosition().xy();
    // The collider stays off until mixing starts, so CheckForMixerHit refuses contacts before
    // then.
    if (eng::Collider2D* c = mixerCollider.Get()) c->SetEnabled(false);
    if (eng::Image* back = shakerBack.Get()) {
        eng::Color c = back->GetColor();
        c.a = 0;
        back->SetColor(c);
    }
    if (eng::RectTransform* t = shakerTop.Get()) shakerTopInitialAnchorPos_ = t->AnchoredPosition();
    if (eng::RectTransform* b = shakerBottom.Get()) shakerBottomInitialAnchorPos_ = b->AnchoredPosition();
    // Read once here, so a change to the golden tools shows only after the next Start.
    bool golden = GameStaticData::Get<bool>(GOLDEN_TOOLS, false);
    if (golden) {
        auto dress = [](const eng::Ref<eng::RectTransform>& half,
                        const std::shared_ptr<eng::Sprite>& sprite) {
            eng::RectTransform* rt = half.Get();
            auto* image = rt ? rt->node().GetComponentInChildren<eng::Image>() : nullptr;
            if (image && sprite) image->SetSprite(sprite);
        };
        dress(shakerTop, spriteGoldenShakerTop);
        dress(shakerBottom, spriteGoldenShakerBottom);
    }
    mixerFrames_ = golden ? &mixerAnimationGolden : &mixerAnimation;
    // With no frames the picker stays null and ShowNextMixerFrame leaves the sprite alone. A
    // picker therefore also means the list has a first frame for it to show.
    if (!mixerFrames_->empty())
        mixerSpriteProvider_ =
            std::make_unique<PseudoRandom<SpriteList>>(*mixerFrames_, &eng::Random::Looks());
}

void ToolsManager::ShowNextMixerFrame() {
    eng::SpriteRenderer* image = mixerImage.Get();
    if (!image || !mixerSpriteProvider_) return;
    // Two frames or more: the picker never shows the same frame twice in a row.
    if (mixerSpriteProvider_->Count() > 1)
        image->SetSprite(mixerSpriteProvider_->NextElement());
    else
        image->SetSprite(mixerFrames_->front());
}

// An empty optional leaves that setting as it was, so the force can be cut without turning the
// flow, and the other way round.
void ToolsManager::SetFlow(std::optional<float> force, std::optional<float> angle) {
    eng::BuoyancyEffector2D* area = buoyancy.Get();
    if (!area) return;
    if (force) area->SetFlowMagnitude(*force);
    if (angle) area->SetFlowAngle(*angle);
}

// The null test comes first because a null collider would equal a missing mixer, which would then
// be dereferenced.
bool ToolsManager::CheckForMixerHit(const eng::Collider2D* collider) const {
    eng::Collider2D* mixer = mixerCollider.Get();
    return collider && collider == mixer && mixer->Enabled();
}

// Slides the mixer in for 1 s, runs it for the length of the start and progress clips, then takes
// 0.3 s to slide it back. With clips of 0.5 s and 2 s, mixing starts at 1.0, the progress sound at
// 1.5, the flow stops at 3.5 and the tool finishes at 3.8.
void ToolsManager::LaunchMixer() {
    // The request is dropped, not queued, so the caller has to ask again.
    if (busy_) {
        eng::Log::Info("TOOLS: a tool is at work; the mixer waits its turn");
        return;
    }
    busy_ = true;
    if (PlayScreenTweens* frame = PlayScreenTweens::Instance()) frame->HideRoots(this);
    isMixing_ = false;
    ShowNextMixerFrame();
    float s = ClipLength(mixerStartAudio, "mixer start");
    float p = ClipLength(mixerProgressAudio, "mixer progress");
    // Looked up once and kept. If there is still no area, SetFlow does nothing and the rest of the
    // sequence runs as usual.
    if (!buoyancy) {
        LiquidManager* lm = LiquidManager::Instance();
        RippleSurfaceKit::RippleSurface* liquid = lm ? lm->liquid.Get() : nullptr;
        if (liquid) buoyancy = liquid->GetComponent<eng::BuoyancyEffector2D>();
    }
    eng::Node* mixer = mixerRect.Get();
    eng::Node* out = mixerRectOut.Get();
    eng::Sequence seq = eng::Sequence::Create(this);
    // Without these nodes there is no slide, but the callbacks keep their times, so the tool still
    // reaches Finished.
    if (mixer && out)
        seq.Insert(0,
                   eng::Tween::LocalMove(mixer, out->LocalPosition().xy(), 1.0f).SetEase(eng::Ease::OutQuad));
    seq.InsertCallback(1.0f, [this] {
        mixingTime = 0;
        isMixing_ = true;
        SetFlow(mixingForce, 0.0f);
        Play(mixerStartAudio);
    });
    seq.InsertCallback(1.0f + s, [this] { Play(mixerProgressAudio); });
    seq.InsertCallback(1.0f + s + p, [this] {
        // Only the force goes to zero here. isMixing_ holds until the mixer is back, so frames,
        // flow angle and collider keep changing during the 0.3 s return.
        SetFlow(0.0f, std::nullopt);
        Play(mixerEndAudio);
    });
    if (mixer)
        seq.Insert(1.0f + s + p,
                   eng::Tween::LocalMove(mixer, mixerInitialAnchorPos_, 0.3f).SetEase(eng::Ease::Linear));
    seq.InsertCallback(1.0f + s + p + 0.3f, [this] {
        if (PlayScreenTweens* frame = PlayScreenTweens::Instance()) frame->ResetRoots(this);
        isMixing_ = false;
        // Update may have left the collider in either state, so it is switched off outright.
        if (eng::Collider2D* c = mixerCollider.Get()) c->SetEnabled(false);
        SetFlow(std::nullopt, 90.0f);
        if (LiquidVisible()) QuestManager::Count(QuestType::Mix);
        Finished();
    });
}

void ToolsManager::Update() {
    if (!isMixing_) return;
    ShowNextMixerFrame();
    float dt = eng::Engine::Current()->GetClock().DeltaTime();
    float before = std::fmod(mixingTime, deltaMixerTime);
    mixingTime += dt;
    float after = std::fmod(mixingTime, deltaMixerTime);
    // The remainder drops when mixingTime passes a multiple of deltaMixerTime, and only then does
    // the flow turn. With an interval of 0.5, going from 0.48 to 0.52 takes the remainder from
    // 0.48 to 0.02; 0.52 is in the second half of the double interval, so the base is 190. The
    // next crossing, near 1.0, gives 350, so the two directions alternate.
    if (after < before) {
        float base = std::fmod(mixingTime, 2 * deltaMixerTime) > deltaMixerTime ? 190.0f : 350.0f;
        SetFlow(std::nullopt, RandomizeFlowAngle(base));
    }
    // Flipped every frame, so CheckForMixerHit can accept a contact in only about half of them.
    if (eng::Collider2D* c = mixerCollider.Get()) c->SetEnabled(!c->Enabled());
}

// The backdrop fades in until 0.25 s, then the bottom half moves from 0.25 and the top from 0.35;
// both arrive at 0.5, when shaking is asked for.
void ToolsManager::ShowShaker() {
    if (busy_) {
        eng::Log::Info("TOOLS: a tool is at work; the shaker waits its turn");
        return;
    }
    busy_ = true;
    // This holds the glass still but leaves the rotor's Update measuring ShakeRate, which
    // LateUpdate depends on.
    if (RotateByAccelerometer* r = rotor.Get()) r->AllowRotation(false, this);
    if (PlayScreenTweens* frame = PlayScreenTweens::Instance()) frame->HideRoots(this);
    eng::Sequence seq = eng::Sequence::Create(this);
    if (eng::Image* back = shakerBack.Get()) seq.Insert(0, FadeBack(this, back, 1, 0.25f));
    if (eng::RectTransform* b = shakerBottom.Get(); b && shakerBottomClosed)
        seq.Insert(
            0.25f,
            MoveAnchored(this, b, shakerBottomClosed->AnchoredPosition(), 0.25f).SetEase(eng::Ease::OutQuad));
    seq.InsertCallback(0.25f, [this] { Play(showShakerAudio); });
    if (eng::RectTransform* t = shakerTop.Get(); t && shakerTopClosed)
        seq.Insert(
            0.35f,
            MoveAnchored(this, t, shakerTopClosed->AnchoredPosition(), 0.15f).SetEase(eng::Ease::OutQuad));
    seq.InsertCallback(0.5f, [this] { AskForShaking(); });
}

void ToolsManager::AskForShaking() {
    if (PopupAnimation* hint = hintShake.Get()) hint->Show();
    shakesCounter = 0;
    // The rotor has to be enabled, or LateUpdate ignores its shake rate.
    if (RotateByAccelerometer* r = rotor.Get()) r->SetEnabled(true);
    isShaking_ = true;
}

void ToolsManager::LateUpdate() {
    RotateByAccelerometer* r = rotor.Get();
    if (!isShaking_ || !r || !r->Enabled() || r->ShakeRate() <= SHAKING_FORCE_REQUIRED) return;
    // Clears the rate that has just been counted, so the same jolt is not taken for a second
    // shake.
    r->ResetShakeData();
    ShakeTheShaker();
}

void ToolsManager::ShakeTheShaker() {
    Play(shakeAudio);
    ++shakesCounter;
    if (RotateByAccelerometer* r = rotor.Get()) {
        // Disabling the rotor makes LateUpdate skip shakes for SHAKE_PAUSE. The delayed call also
        // follows the last shake, so the rotor comes back on while the shaker is closing.
        r->SetEnabled(false);
        eng::Ref<RotateByAccelerometer> ref(r);
        eng::Tween::DelayedCall(this, SHAKE_PAUSE, [ref] {
            if (RotateByAccelerometer* again = ref.Get()) again->SetEnabled(true);
        });
    }
    if (shakesCounter >= SHAKES_REQUIRED) EnoughShaking();
}

void ToolsManager::EnoughShaking() {
    if (PopupAnimation* hint = hintShake.Get()) hint->Hide();
    HideShaker();
    isShaking_ = false;
    if (LiquidManager* lm = LiquidManager::Instance()) lm->ApplyShakeTexture();
}

// Opens in the reverse order: the top moves from 0 and the bottom from 0.1, both done at 0.25 s.
// The glass may turn again from then, while the backdrop fades, but busy_ holds until 0.5 s.
void ToolsManager::HideShaker() {
    if (RotateByAccelerometer* r = rotor.Get()) r->ResetShakeData();
    if (PlayScreenTweens* frame = PlayScreenTweens::Instance()) frame->ResetRoots(this);
    eng::Sequence seq = eng::Sequence::Create(this);
    if (eng::RectTransform* t = shakerTop.Get())
        seq.Insert(0, MoveAnchored(this, t, shakerTopInitialAnchorPos_, 0.25f).SetEase(eng::Ease::Linear));
    if (eng::RectTransform* b = shakerBottom.Get())
        seq.Insert(0.1f,
                   MoveAnchored(this, b, shakerBottomInitialAnchorPos_, 0.15f).SetEase(eng::Ease::Linear));
    if (eng::Image* back = shakerBack.Get()) seq.Insert(0.25f, FadeBack(this, back, 0, 0.25f));
    seq.InsertCallback(0.25f, [this] {
        if (RotateByAccelerometer* r = rotor.Get()) r->AllowRotation(true, this);
    });
    seq.InsertCallback(0.5f, [this] { Finished(); });
    Play(hideShakerAudio);
    // Counted as the shaker starts to open, whereas the mixer's quest counts at the very end; both
    // need visible liquid.
    if (LiquidVisible()) QuestManager::Count(QuestType::Shake);
}

// Undoes what a tool cut short still holds on other components: the rotor's pause, the rotation
// block and the hidden frame. Those already being destroyed are left alone. After a mixer run
// there is no block to remove, so that call leaves the blockers of other callers in place.
void ToolsManager::OnDestroy() {
    if (!busy_) return;
    if (RotateByAccelerometer* r = rotor.Get(); r && !r->IsDestroyRequested()) {
        r->SetEnabled(true);  // it may be in its pause after a shake
        r->AllowRotation(true, this);
    }
    if (PlayScreenTweens* frame = PlayScreenTweens::Instance(); frame && !frame->IsDestroyRequested())
        frame->ResetRoots(this);
}

void ToolsManager::Finished() {
    // Freed before the signal, so a listener can launch the next tool straight from its handler.
    busy_ = false;
    OnToolFinished.Emit();
}
