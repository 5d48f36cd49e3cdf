/*
 * Collects frame times into a fixed-size histogram plus exact totals; percentiles come from a walk
 * over the bins, while the maximum and the over-budget counts don't depend on them.
 */
#include "engine/app/FrameStats.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace eng {

void FrameStats::Add(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // The bins are allocated by the first frame, so Percentile must return early on a zero count
    // before it indexes them.
    if (bins_.empty()) bins_.assign(size_t(kBins), 0);
    auto bin = static_cast<long long>(seconds / kBin);
    if (bin < kBins) ++bins_[size_t(bin)];  // longer ones count in the totals and the maximum
    ++count_;
    sum_ += seconds;
    max_ = std::max(max_, seconds);
    if (seconds > 1.0 / 60.0) ++over16_;
    if (seconds > 0.050) ++over50_;
}

void FrameStats::Clear() {
    *this = FrameStats();
}

double FrameStats::Percentile(double q) const {
    if (count_ == 0) return 0;
    // With 5 frames and q = 0.5, ceil(2.5) asks for the 3rd shortest; q = 0 is raised to rank 1.
    auto rank = static_cast<long long>(std::ceil(std::clamp(q, 0.0, 1.0) * double(count_)));
    rank = std::clamp<long long>(rank, 1, count_);
    long long seen = 0;
    for (int i = 0; i < kBins; ++i) {
        seen += bins_[size_t(i)];
        if (seen >= rank) return std::min(double(i + 1) * kBin, max_);
    }
    return max_;  // in the frames beyond the histogram
}

std::string FrameStats::Summary() const {
    return fmt::format(
        "{} frames: p50 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms, {} over 16.7 ms, {} over 50 ms", count_,
        Percentile(0.5) * 1e3, Percentile(0.99) * 1e3, max_ * 1e3, over16_, over50_);
}

}  // namespace eng
