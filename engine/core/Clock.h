#pragma once
// The one clock of the game. The frame loop (or a test) advances it with the real time that
// passed; it caps that time after a stall or a resume, scales it, and counts the fixed steps
// that physics and the liquid springs take, with a capped catch-up.

namespace eng {

class Clock {
public:
    // Seconds of real time a single frame may account for; longer gaps (a resume from the
    // background, a breakpoint) are cut to this so timers do not jump.
    float maximumDeltaTime = 1.0f / 3.0f;
    float fixedDeltaTime = 0.02f;
    // Fixed steps one frame may take at most; the rest of the backlog is dropped.
    int maxFixedStepsPerFrame = 8;

    // Starts a frame with `realSeconds` since the previous one; returns the fixed steps to run.
    int BeginFrame(float realSeconds);
    // Called by the loop around each fixed step, so FixedDeltaTime-based code sees fixed time.
    void BeginFixedStep() {
        inFixedStep_ = true;
        fixedTime_ += fixedDeltaTime;
    }
    void EndFixedStep() { inFixedStep_ = false; }

    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float Time() const { return float(time_); }
    float UnscaledTime() const { return float(unscaledTime_); }
    float FixedTime() const { return float(fixedTime_); }
    // How far the frame has come from the last fixed step towards the next, 0 .. 1: what drawing
    // blends the last two physics poses by.
    float FixedStepFraction() const;
    // The same readings without float rounding, for timers that compare against them.
    double TimeExact() const { return time_; }
    double UnscaledTimeExact() const { return unscaledTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    long long FrameCount() const { return frameCount_; }
    bool InFixedStep() const { return inFixedStep_; }

    void Reset() { *this = Clock(); }

private:
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
    float timeScale_ = 1;
    double accumulator_ = 0;
    long long frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace eng
