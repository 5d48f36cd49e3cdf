/*
 * Turns finger swipes into torque on a physics wheel and reads the wheel's speed back each frame
 * to judge the game. The rules object works out torque, shown speed, sound pitch and the win,
 * while this class passes its answers to the body, text, hint and sound. SetSpinVelocity is where
 * they meet: preparation and every Update go through it, and a win is found there. Preparation has
 * to undo what a won round left behind, such as the missing drag.
 */
#include "game/minigames/MinigameSpin.h"

#include "engine/core/Log.h"
#include "game/audio/AudioComponent.h"
#include "game/content/BalanceData.h"

void MinigameSpin::PrepareMinigame() {
    MinigameController::PrepareMinigame();
    const BalanceData* balance = BalanceData::Instance();
    SetGameTimer(float(balance ? balance->minigameSpinTime : 0) + 0.99f);
    rules_ = SpinWheelRules(balance ? balance->minigameSpinRequirement : 1,
                            balance ? balance->minigameSpinTorque : 0.0f);
    swipePointer_ = -1;
    if (eng::Image* wheel = spinerRenderer.Get(); wheel && !spinerSprites.empty())
        wheel->SetSprite(
            spinerSprites[size_t(eng::Random::Gameplay().RangeInt(0, int(spinerSprites.size())))]);
    if (eng::Rigidbody2D* body = spinerBody.Get()) {
        body->SetAngularVelocity(0);
        // Set again for each round, because a win takes the drag down to 0.
        body->SetAngularDrag(balance ? balance->minigameSpinDrag : 0.0f);
    }
    // Brings the shown speed back after the body was stopped. This call can switch the hint, so
    // the hint is hidden after it.
    SetSpinVelocity(spinerBody ? spinerBody->AngularVelocity() : 0.0f);
    ShowHint(false);
}

void MinigameSpin::StartMinigame() {
    MinigameController::StartMinigame();
    SetRunGameTimer(true);
    ShowHint(VelocityIntValue() == 0);
}

void MinigameSpin::ExitMinigame() {
    MinigameController::ExitMinigame();
    // A sound that loops must not hum on over the bar once the game is left.
    if (AudioComponent* sound = spinSound.Get()) sound->Stop();
    // Without this a finger still recorded as the swiper could block the next one.
    rules_.EndDrag();
    swipePointer_ = -1;
}

void MinigameSpin::OnTimeUp() {
    if (AudioComponent* sound = spinSound.Get()) sound->Stop();
    ShowHint(false);
    MinigameController::OnTimeUp();
}

// Converts into the space of the centre's parent; with no centre or parent the point comes back
// unchanged.
eng::Vec2 MinigameSpin::BoardPoint(eng::Vec2 screen) const {
    eng::Node* centre = spinerCenter.Get();
    eng::Node* board = centre ? centre->Parent() : nullptr;
    return board ? board->InverseTransformPoint(screen) : screen;
}

// The first finger to drag claims the swipe and keeps it until its drag ends or the game is
// prepared or left. Finger and centre are both converted to board units before the rules compare
// them.
void MinigameSpin::OnPanelDrag(const eng::PointerEventData& e) {
    if (swipePointer_ == -1) swipePointer_ = e.pointerId;
    if (e.pointerId != swipePointer_) return;
    eng::Node* centreNode = spinerCenter.Get();
    if (!centreNode) return;
    eng::Vec2 centre = BoardPoint(centreNode->Position().xy());
    float torque = rules_.Drag(BoardPoint(e.position), centre);
    if (torque != 0)
        if (eng::Rigidbody2D* body = spinerBody.Get()) body->AddTorque(torque);
}

void MinigameSpin::OnPanelDragEnd(const eng::PointerEventData& e) {
    // Another finger's end is ignored while a swipe lasts; with no swipe claimed the reset changes
    // nothing of importance.
    if (e.pointerId != swipePointer_ && swipePointer_ != -1) return;
    rules_.EndDrag();
    swipePointer_ = -1;
}

void MinigameSpin::Update() {
    MinigameController::Update();
    if (eng::Rigidbody2D* body = spinerBody.Get()) SetSpinVelocity(body->AngularVelocity());
}

// The body's interpolated rotation is used so the picture turns smoothly between physics steps.
void MinigameSpin::LateUpdate() {
    eng::Rigidbody2D* body = spinerBody.Get();
    eng::Image* wheel = spinerRenderer.Get();
    if (body && wheel) wheel->GetNode()->SetLocalRotation(body->InterpolatedRotation());
}

void MinigameSpin::SetSpinVelocity(float degreesPerSecond) {
    bool accepted = true;
    SpinWheelRules::SpeedUpdate update = rules_.SetSpinVelocity(degreesPerSecond, RunGameTimer(), &accepted);
    // The speed arrives every frame, so a refused value is logged once per object and not once per
    // frame.
    if (!accepted && !refusedReported_) {
        eng::Log::Warning("SPIN: the wheel's speed is not a number; it is ignored");
        refusedReported_ = true;
    }
    // An unchanged speed ends here, which keeps the text and the sound from being set again each
    // frame.
    if (!update.changed) return;
    if (eng::Text* text = infoVelocity.Get()) text->SetText(rules_.SpeedText());
    ShowHint(update.showHint);
    AudioComponent* sound = spinSound.Get();
    // Sound, drag and clock are settled before the win is reported, so whoever hears of the win
    // finds the game already stopped.
    if (update.won) {
        if (sound) sound->Stop();
        if (eng::Rigidbody2D* body = spinerBody.Get()) body->SetAngularDrag(0);
        SetRunGameTimer(false);
        WinCurrentMinigame();
    } else if (update.pitch && sound) {
        sound->pitch = *update.pitch;
        sound->Execute();
    }
}

void MinigameSpin::ShowHint(bool shown) {
    if (eng::Node* hint = hintMessage.Get()) hint->SetActive(shown);
}
