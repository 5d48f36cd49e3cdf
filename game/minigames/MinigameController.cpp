/*
 * Keeps the state every minigame shares: whether it is active, whether its result was reported,
 * its countdown and its running sequences. Update feeds frame time to TickClock, which goes
 * through SetGameTimer; that redraws on a new whole second and calls OnTimeUp below zero.
 * PrepareMinigame must come first, since it resets the flags that let a result through.
 */
#include "game/minigames/MinigameController.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "game/audio/AudioComponent.h"
#include "game/audio/AudioManager.h"

void MinigameController::PrepareMinigame() {
    if (AudioComponent* loop = minigameLoop.Get()) {
        if (AudioManager* audio = AudioManager::Instance()) audio->StopAllMusic(loop->AllClips());
        loop->Execute();
    }
    KillSequences();
    isActive_ = true;
    resultReported_ = false;
    m_runGameTimer = false;
    // Whatever the last game left on the clock, the next setting is shown.
    timerIntValue = INT_MIN;
}

void MinigameController::StartMinigame() {}

void MinigameController::ExitMinigame() {
    isActive_ = false;
    m_runGameTimer = false;
    KillSequences();
}

void MinigameController::WinCurrentMinigame() {
    if (!isActive_ || resultReported_) return;
    // Set before the callback, so a handler that calls back into the game cannot cause a second
    // report.
    resultReported_ = true;
    if (OnResult) OnResult(true);
}

void MinigameController::LoseCurrentMinigame() {
    if (!isActive_ || resultReported_) return;
    resultReported_ = true;
    if (OnResult) OnResult(false);
}

void MinigameController::SetGameTimer(float seconds) {
    if (!std::isfinite(seconds)) return;
    m_gameTimer = seconds;
    // The floor delays the end until the time is truly negative: 0.4 still shows 00:00, while
    // -0.01 becomes -1 and ends a running game.
    const float whole = std::floor(seconds);
    // Clamped before the conversion: a float out of int's range is never converted.
    const int shown = int(std::clamp(whole, -1.0f, 1.0e6f));
    if (shown == timerIntValue) return;
    if (shown < 0) {
        if (m_runGameTimer) {
            // Stopped before the call, so an override of OnTimeUp may set the clock running again.
            m_runGameTimer = false;
            OnTimeUp();
        }
        return;
    }
    timerIntValue = shown;
    ShowTime();
}

void MinigameController::TickClock(float dt) {
    // Written as !(dt > 0) so that NaN is refused along with zero and negative steps.
    if (!m_runGameTimer || !(dt > 0)) return;
    SetGameTimer(m_gameTimer - std::min(dt, MAX_CLOCK_STEP));
}

void MinigameController::Update() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine) TickClock(engine->GetClock().DeltaTime());
}

void MinigameController::OnTimeUp() {
    LoseCurrentMinigame();
}

std::string MinigameController::FormatTime(int seconds) {
    seconds = std::max(seconds, 0);
    // 75 gives 01:15; from 6000 seconds the minutes take a third digit, 100:00.
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

void MinigameController::ShowTime() {
    if (eng::Text* text = infoTime.Get()) text->SetText(FormatTime(timerIntValue));
}

eng::Sequence& MinigameController::OwnSequence() {
    // Finished sequences are dropped here. The reference returned points into the vector, so it
    // holds only until the next OwnSequence or KillSequences.
    std::erase_if(sequences_, [](const eng::Sequence& s) { return !s.IsActive(); });
    sequences_.push_back(eng::Sequence::Create(this));
    return sequences_.back();
}

void MinigameController::KillSequences() {
    for (eng::Sequence& s : sequences_) s.Kill();
    sequences_.clear();
}
