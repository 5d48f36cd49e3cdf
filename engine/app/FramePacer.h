#pragma once
// Frame pacing: how long the loop waits after each present, and for what.
//
// - Vsync: the swap blocks until the display takes the frame, so the loop never sleeps. Whether
//   the swap really blocks is measured: if a window of presents comes faster than the display's
//   period, vsync is not holding (a driver or compositor ignoring the swap interval) and the pacer
//   falls back to sleeping.
// - Sleep: after each present the loop sleeps what is left of the frame's budget (1 / target
//   rate). A frame that ran over its budget is followed at once, with no sleep and no catch-up
//   burst: the schedule restarts from that moment.
// - Free: no sleeping at all (headless runs with a fixed step run as fast as they can).
//
// In every mode the GPU may hold at most two frames: after presenting frame N the pacer waits for
// frame N - 2 to be finished, so the driver never queues frames without bound.
//
// The clock, the sleep and the GPU's frames come in as functions, so the logic runs on a clock
// advanced by hand in tests.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/FrameStats.h"

namespace eng {

class FramePacer {
public:
    enum class Mode { Free, Vsync, Sleep };

    struct Hooks {
        std::function<double()> now;              // seconds, monotonic
        std::function<void(double)> sleep;        // sleeps about that many seconds
        std::function<uint64_t()> lastFrame;      // the GPU frame just presented (grows by one or more)
        std::function<void(uint64_t)> waitFrame;  // blocks until the GPU finished that frame
    };

    struct Settings {
        Mode mode = Mode::Sleep;
        double targetHz = 60;   // Sleep: frames per second (0 or less: no limit)
        double displayHz = 60;  // Vsync: the display's refresh rate
        int swapInterval = 1;   // Vsync: presents every this many refreshes
        int maxFramesInFlight = 2;
    };

    // Frames of each vsync check, after the first few (the start is slow and proves nothing).
    static constexpr int kProbeFrames = 30;
    static constexpr int kProbeSkip = 5;

    FramePacer(Hooks hooks, Settings settings);

    // Call when a frame starts (before the engine steps).
    void BeginFrame();
    // Call right before and right after the swap.
    void BeforePresent();
    void AfterPresent();
    // Forgets the schedule and the vsync check's window (after a pause: the gap is no frame).
    void Resync();

    Mode CurrentMode() const { return settings_.mode; }
    double TargetHz() const { return settings_.targetHz; }
    // A new target rate for Sleep mode (a setting changed); used from the next frame.
    void SetTargetHz(double hz) { settings_.targetHz = hz; }
    // Frames the GPU may still be working on right now (presented, not waited for).
    int FramesInFlight() const { return int(inFlight_.size()); }
    // Time each frame took: from its start to the end of its present, without the pacer's sleep
    // and, when vsync paces, without the swap (which then is mostly waiting for the display).
    const FrameStats& Stats() const { return stats_; }
    // The same since the last TakeWindow (for a report every few seconds); resets it.
    FrameStats TakeWindow();
    // Set when the mode changed at the last AfterPresent; says why (for the log).
    const std::string& LastChange() const { return change_; }

private:
    void CheckVsync(double interval);

    Hooks hooks_;
    Settings settings_;
    FrameStats stats_, window_;
    std::deque<uint64_t> inFlight_;
    std::vector<double> probe_;
    double frameStart_ = 0, presentStart_ = 0, lastPresentEnd_ = -1;
    double scheduled_ = -1;  // the planned start of the current frame (Sleep mode)
    long long presents_ = 0;
    std::string change_;
};

}  // namespace eng
