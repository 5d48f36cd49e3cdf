// The frame pacer on a clock advanced by hand: what it sleeps, when it does not, how many frames
// it leaves to the GPU, when it gives up on vsync, and the frame-time figures it keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app/FramePacer.h"
#include "engine/app/FrameStats.h"

using namespace eng;

namespace {

constexpr double kMs = 0.001;
constexpr double kBudget = 1.0 / 60;

// A clock, a sleep that advances it (with a chosen overshoot) and a GPU that finishes a frame
// only when waited for: the worst a driver can do, so every frame it keeps is visible.
struct Rig {
    double t = 100;
    double overshoot = 0;
    std::vector<double> sleeps;
    uint64_t submitted = 0, finished = 0;
    std::vector<uint64_t> waits;
    int maxInFlight = 0;

    FramePacer Make(FramePacer::Mode mode, double targetHz = 60) {
        FramePacer::Hooks h;
        h.now = [this] { return t; };
        h.sleep = [this](double s) {
            sleeps.push_back(s);
            t += s + overshoot;
        };
        h.lastFrame = [this] { return submitted; };
        h.waitFrame = [this](uint64_t f) {
            waits.push_back(f);
            finished = std::max(finished, f);
        };
        FramePacer::Settings s;
        s.mode = mode;
        s.targetHz = targetHz;
        s.displayHz = 60;
        return FramePacer(std::move(h), s);
    }

    // One frame: `work` seconds of stepping and drawing, then a swap taking `swap` seconds (or
    // blocking until the next refresh of a 60 Hz display when `vsync`).
    void Frame(FramePacer& p, double work, double swap = 0, bool vsync = false) {
        p.BeginFrame();
        t += work;
        ++submitted;
        p.BeforePresent();
        if (vsync)
            t = (std::floor(t / kBudget + 1e-9) + 1) * kBudget;
        else
            t += swap;
        p.AfterPresent();
        maxInFlight = std::max(maxInFlight, int(submitted - finished));
    }
    double LastSleep() const { return sleeps.empty() ? 0 : sleeps.back(); }
};

TEST(FramePacerTest, SleepsTheRestOfEachBudgetAndNeverWhenBehind) {
    // A timeline: each row is one frame's work (and the sleep's overshoot), and the sleep asked for.
    struct Row {
        double workMs, overshootMs;
        double sleepMs;  // < 0: no sleep at all
    };
    const Row rows[] = {
        {5, 0, 11.667}, {10, 0, 6.667}, {16.0, 0, 0.667}, {16.7, 0, -1},  // just over the budget: no sleep
        {5, 0, 11.667},                                                   // and no shorter sleep to catch up
        {30, 0, -1},    {40, 0, -1},                                      // behind twice in a row
        {5, 1, 11.667},                                                   // oversleeps by 1 ms ...
        {5, 0, 10.667},  // ... which the next sleep gives back, keeping the rate
        {2, 0, 14.667},
    };
    Rig rig;
    FramePacer pacer = rig.Make(FramePacer::Mode::Sleep);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        size_t before = rig.sleeps.size();
        rig.overshoot = r.overshootMs * kMs;
        rig.Frame(pacer, r.workMs * kMs);
        if (r.sleepMs < 0) {
            EXPECT_EQ(rig.sleeps.size(), before) << "row " << i;
        } else {
            ASSERT_EQ(rig.sleeps.size(), before + 1) << "row " << i;
            EXPECT_NEAR(rig.LastSleep() / kMs, r.sleepMs, 0.01) << "row " << i;
        }
        EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::Sleep);
    }
    // Frame times are the work, not the sleep.
    EXPECT_NEAR(pacer.Stats().Max(), 40 * kMs, 0.05 * kMs);
    EXPECT_EQ(pacer.Stats().Over16(), 3);
    EXPECT_EQ(pacer.Stats().Count(), long(std::size(rows)));
}

TEST(FramePacerTest, NeverMoreThanTwoFramesInFlightInAnyMode) {
    for (auto mode : {FramePacer::Mode::Free, FramePacer::Mode::Sleep, FramePacer::Mode::Vsync}) {
        Rig rig;
        FramePacer pacer = rig.Make(mode);
        for (int i = 0; i < 50; ++i) rig.Frame(pacer, 2 * kMs, 0, mode == FramePacer::Mode::Vsync);
        EXPECT_EQ(rig.maxInFlight, 2) << int(mode);
        EXPECT_EQ(pacer.FramesInFlight(), 2);
        // Frame N waited for frame N - 2, once each and in order.
        ASSERT_EQ(rig.waits.size(), 48u);
        for (size_t i = 0; i < rig.waits.size(); ++i) EXPECT_EQ(rig.waits[i], i + 1);
        if (mode != FramePacer::Mode::Sleep) {
            EXPECT_TRUE(rig.sleeps.empty()) << int(mode);
        }
    }
}

TEST(FramePacerTest, FreeModeAndNoTargetNeverSleep) {
    Rig free, unlimited;
    FramePacer a = free.Make(FramePacer::Mode::Free);
    FramePacer b = unlimited.Make(FramePacer::Mode::Sleep, 0);
    for (int i = 0; i < 20; ++i) {
        free.Frame(a, 1 * kMs);
        unlimited.Frame(b, 1 * kMs);
    }
    EXPECT_TRUE(free.sleeps.empty());
    EXPECT_TRUE(unlimited.sleeps.empty());
    // A new target applies from the next frame.
    b.SetTargetHz(50);
    unlimited.Frame(b, 1 * kMs);
    unlimited.Frame(b, 1 * kMs);
    EXPECT_NEAR(unlimited.LastSleep(), 0.019, 1e-6);
}

TEST(FramePacerTest, VsyncThatBlocksIsKeptAndOneThatDoesNotFallsBackToSleeping) {
    constexpr int kFrames = FramePacer::kProbeSkip + 3 * FramePacer::kProbeFrames;
    {
        Rig rig;
        FramePacer pacer = rig.Make(FramePacer::Mode::Vsync);
        for (int i = 0; i < kFrames; ++i) rig.Frame(pacer, 4 * kMs, 0, true);
        EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::Vsync);
        EXPECT_TRUE(rig.sleeps.empty());
        // Under vsync the swap is waiting for the display, not frame time.
        EXPECT_NEAR(pacer.Stats().Max(), 4 * kMs, 0.05 * kMs);
    }
    {
        // Slow frames prove nothing either way: vsync stays.
        Rig rig;
        FramePacer pacer = rig.Make(FramePacer::Mode::Vsync);
        for (int i = 0; i < kFrames; ++i) rig.Frame(pacer, 25 * kMs);
        EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::Vsync);
    }
    {
        // A swap that returns at once: 300 frames a second on a 60 Hz display.
        Rig rig;
        FramePacer pacer = rig.Make(FramePacer::Mode::Vsync);
        int changedAt = -1;
        for (int i = 0; i < kFrames; ++i) {
            rig.Frame(pacer, 3 * kMs, 0.3 * kMs);
            if (!pacer.LastChange().empty()) {
                EXPECT_EQ(changedAt, -1) << "the mode changes once";
                changedAt = i;
            }
        }
        EXPECT_EQ(changedAt + 1, FramePacer::kProbeSkip + FramePacer::kProbeFrames);  // the 35th present
        EXPECT_EQ(pacer.CurrentMode(), FramePacer::Mode::Sleep);
        ASSERT_FALSE(rig.sleeps.empty());
        EXPECT_NEAR(rig.LastSleep() / kMs, 16.667 - 3.3, 0.01);
    }
}

TEST(FramePacerTest, AResyncAfterAPauseStartsTheScheduleAgain) {
    Rig rig;
    FramePacer pacer = rig.Make(FramePacer::Mode::Sleep);
    rig.Frame(pacer, 5 * kMs);
    rig.t += 2.0;  // in the background
    pacer.Resync();
    rig.Frame(pacer, 5 * kMs);
    EXPECT_NEAR(rig.LastSleep() / kMs, 11.667, 0.01);
}

TEST(FrameStatsTest, PercentilesMaximumAndCountsOverTheBudgets) {
    struct Case {
        std::vector<std::pair<int, double>> frames;  // (count, ms)
        double p50, p99, max;                        // ms
        long long over16, over50;
    };
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0},
        {{{98, 5.0}, {1, 20.0}, {1, 60.0}}, 5.0, 20.0, 60.0, 2, 1},
        {{{50, 2.0}, {50, 16.6}}, 2.0, 16.6, 16.6, 0, 0},
        {{{1, 16.7}}, 16.7, 16.7, 16.7, 1, 0},
        // Past the histogram's end: still counted, and never reported above the maximum.
        {{{97, 1.0}, {3, 900.0}}, 1.0, 900.0, 900.0, 3, 3},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        FrameStats s;
        for (auto [n, ms] : cases[i].frames)
            for (int k = 0; k < n; ++k) s.Add(ms * kMs);
        const double tol = 1.05 * FrameStats::kBin / kMs;  // a bin, reported at its upper edge
        EXPECT_NEAR(s.Percentile(0.5) / kMs, cases[i].p50, tol) << "case " << i;
        EXPECT_NEAR(s.Percentile(0.99) / kMs, cases[i].p99, tol) << "case " << i;
        EXPECT_NEAR(s.Max() / kMs, cases[i].max, 1e-9) << "case " << i;
        EXPECT_LE(s.Percentile(0.99), s.Max());
        EXPECT_EQ(s.Over16(), cases[i].over16) << "case " << i;
        EXPECT_EQ(s.Over50(), cases[i].over50) << "case " << i;
    }
    FrameStats s;
    s.Add(0.00401);
    s.Add(0.060);
    EXPECT_EQ(s.Summary(), "2 frames: p50 4.02 ms, p99 60.00 ms, max 60.00 ms, 1 over 16.7 ms, 1 over 50 ms");
}

}  // namespace
