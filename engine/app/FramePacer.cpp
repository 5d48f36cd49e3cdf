#include "engine/app/FramePacer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace eng {

FramePacer::FramePacer(Hooks hooks, Settings settings) : hooks_(std::move(hooks)), settings_(settings) {
    settings_.maxFramesInFlight = std::max(settings_.maxFramesInFlight, 1);
    if (!(settings_.displayHz > 0) || !std::isfinite(settings_.displayHz)) settings_.displayHz = 60;
    settings_.swapInterval = std::max(settings_.swapInterval, 1);
    if (!std::isfinite(settings_.targetHz)) settings_.targetHz = 60;
}

void FramePacer::BeginFrame() {
    frameStart_ = hooks_.now();
    if (scheduled_ < 0) scheduled_ = frameStart_;
}

void FramePacer::BeforePresent() {
    presentStart_ = hooks_.now();
}

void FramePacer::AfterPresent() {
    change_.clear();
    double presented = hooks_.now();
    double swap = presented - presentStart_;

    // At most maxFramesInFlight frames left to the GPU: wait for the one that many frames back.
    if (hooks_.lastFrame) {
        uint64_t frame = hooks_.lastFrame();
        if (inFlight_.empty() || frame > inFlight_.back()) inFlight_.push_back(frame);
        while (int(inFlight_.size()) > settings_.maxFramesInFlight) {
            if (hooks_.waitFrame) hooks_.waitFrame(inFlight_.front());
            inFlight_.pop_front();
        }
    }
    double done = hooks_.now();

    // The frame's own time, before any waiting the pacer asks for.
    double busy = done - frameStart_;
    if (settings_.mode == Mode::Vsync) busy -= swap;
    stats_.Add(std::max(busy, 0.0));
    window_.Add(std::max(busy, 0.0));

    ++presents_;
    if (settings_.mode == Mode::Vsync) {
        if (lastPresentEnd_ >= 0 && presents_ > kProbeSkip) CheckVsync(presented - lastPresentEnd_);
        lastPresentEnd_ = presented;
    }

    if (settings_.mode == Mode::Sleep && settings_.targetHz > 0) {
        double budget = 1.0 / settings_.targetHz;
        double wake = scheduled_ + budget;
        if (done < wake) {
            hooks_.sleep(wake - done);
            scheduled_ = wake;
        } else {
            scheduled_ = done;  // behind: the next frame starts now, and the schedule from it
        }
    } else {
        scheduled_ = done;
    }
}

void FramePacer::CheckVsync(double interval) {
    probe_.push_back(interval);
    if (int(probe_.size()) < kProbeFrames) return;
    std::vector<double> sorted = probe_;
    probe_.clear();
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    double median = sorted[sorted.size() / 2];
    double period = double(settings_.swapInterval) / settings_.displayHz;
    // A display shows at most one frame per period: presents coming faster than that were not
    // held back by the swap. A quarter of a period is left for timer noise and early swaps.
    if (median < 0.75 * period) {
        settings_.mode = Mode::Sleep;
        scheduled_ = hooks_.now();
        change_ = fmt::format(
            "vsync does not hold (presents every {:.1f} ms on a {:.0f} Hz display); sleeping to {:.0f} "
            "frames "
            "per second",
            median * 1e3, settings_.displayHz, settings_.targetHz);
    }
}

void FramePacer::Resync() {
    scheduled_ = -1;
    lastPresentEnd_ = -1;
    probe_.clear();
}

FrameStats FramePacer::TakeWindow() {
    FrameStats w = window_;
    window_.Clear();
    return w;
}

}  // namespace eng
