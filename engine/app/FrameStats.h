#pragma once
// Frame times of a run: percentiles, the worst frame and how many went over the budgets a player
// notices (16.7 ms, one frame at 60 Hz; 50 ms, a visible hitch). Kept as a histogram of 0.02 ms
// bins up to 200 ms, so a run of any length costs the same memory; longer frames count in the
// totals and the maximum exactly.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class FrameStats {
public:
    static constexpr double kBin = 0.00002;  // seconds
    static constexpr int kBins = 10000;      // up to 200 ms

    void Add(double seconds);
    void Clear();
    long long Count() const { return count_; }
    // Nearest rank: the smallest time at least a share q (0..1] of the frames do not exceed, to
    // the bin's resolution (never above the maximum). 0 without frames.
    double Percentile(double q) const;
    double Max() const { return max_; }
    double Mean() const { return count_ ? sum_ / double(count_) : 0; }
    // Frames longer than 1/60 s and than 50 ms, counted exactly.
    long long Over16() const { return over16_; }
    long long Over50() const { return over50_; }
    // "2000 frames: p50 4.10 ms, p99 9.72 ms, max 38.05 ms, 3 over 16.7 ms, 0 over 50 ms"
    std::string Summary() const;

private:
    std::vector<uint32_t> bins_;
    long long count_ = 0, over16_ = 0, over50_ = 0;
    double max_ = 0, sum_ = 0;
};

}  // namespace eng
