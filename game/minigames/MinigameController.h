#pragma once
// The base of every minigame. The manager prepares a game (the board laid out, the clock shown
// and stopped), starts it (clock and input run) and leaves it; the game reports its end once
// through WinCurrentMinigame or LoseCurrentMinigame, which reach whoever set OnResult (the
// manager). A game that derives from this overrides the three steps and calls the base first.
//
// The clock: while RunGameTimer is set, GameTimer drops by the frame time (at most
// MAX_CLOCK_STEP a frame, so a resume after a long pause does not end the game at once). The
// shown whole seconds follow its floor; when the floor falls below 0 the time is up, which
// loses the game unless the game says otherwise (OnTimeUp).
//
// Timed steps of a game go into sequences made with OwnSequence: leaving the game kills them,
// so no turn-back or deal of an old game runs into the next one.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

class AudioComponent;

class MinigameController : public eng::Component {
public:
    // The longest step the clock takes in one frame.
    static constexpr float MAX_CLOCK_STEP = 0.25f;

    // The game's music, played when it is prepared (may be absent).
    eng::Ref<AudioComponent> minigameLoop;
    // Where the clock is shown (may be absent).
    eng::Ref<eng::Text> infoTime;
    // Hears the game's one result: true for a win. Set by the manager.
    std::function<void(bool won)> OnResult;

    bool IsActive() const { return isActive_; }

    // Plays minigameLoop and marks the game active; subclasses lay out the board.
    virtual void PrepareMinigame();
    // Nothing here; subclasses start the clock and input.
    virtual void StartMinigame();
    // Clears IsActive and RunGameTimer and kills the game's sequences.
    virtual void ExitMinigame();

    // Report the end of the game: only while active, and once per preparation.
    void WinCurrentMinigame();
    void LoseCurrentMinigame();

    float GameTimer() const { return m_gameTimer; }
    // Sets the clock; a new whole second is shown, below 0 the time is up (while running).
    void SetGameTimer(float seconds);
    bool RunGameTimer() const { return m_runGameTimer; }
    void SetRunGameTimer(bool run) { m_runGameTimer = run; }
    // The whole seconds now shown.
    int TimerIntValue() const { return timerIntValue; }
    // Advances the clock by one frame of `dt` seconds (capped), as each frame does.
    void TickClock(float dt);

    // Two-digit minutes ":" two-digit seconds; a negative count shows 00:00.
    static std::string FormatTime(int seconds);

protected:
    void Update() override;
    // The clock fell below 0 while running: by default the game is lost.
    virtual void OnTimeUp();
    // Writes timerIntValue into infoTime.
    void ShowTime();
    // A sequence bound to this game, killed when the game is left.
    eng::Sequence& OwnSequence();
    void KillSequences();

    int timerIntValue = 0;

private:
    bool isActive_ = false;
    bool resultReported_ = false;
    bool m_runGameTimer = false;
    float m_gameTimer = 0;
    std::vector<eng::Sequence> sequences_;
};
