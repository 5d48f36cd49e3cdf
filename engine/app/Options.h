#pragma once
// The program's command line.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/WallClock.h"

namespace eng {

struct ScreenshotRequest {
    float time = 0;  // seconds of game time (unscaled) since start
    std::string file;
};

struct Options {
    bool headless = false;
    std::optional<float> fixedDt;     // --fixed-dt S: every frame advances S seconds
    std::optional<long long> frames;  // --frames N: quit after N frames
    uint64_t seed = 0;                // --seed N (0: from the clock)
    bool seedGiven = false;
    std::string saveDir;                         // --save-dir DIR
    std::string scriptFile;                      // --script FILE
    std::vector<ScreenshotRequest> screenshots;  // --screenshot T:FILE (repeatable)
    std::string lang;                            // --lang CODE
    std::string scene;                           // --scene NAME: a sandbox scene
    std::string assetRoot;                       // --assets DIR or FILE (an archive)
    int width = 540, height = 960;               // --size WxH: the window (or headless surface) in pixels
    // --fps N: the rate the loop sleeps to when vsync does not pace it (0: no limit); unset, the
    // rate the game asks for (Device::SetTargetFrameRate), else 60.
    std::optional<int> fps;
    bool vsync = true;            // --no-vsync: pace by sleeping even where the swap could
    float frameStatsSeconds = 0;  // --frame-stats S: log the frame times every S seconds
    float heapStatsSeconds = 0;   // --heap-stats S: log the live heap every S seconds (for the soak)
    int drawEvery = 1;            // --draw-every N: a headless fixed-step run draws one frame in N
    bool waitJobs = false;        // --wait-jobs: each frame of such a run waits for the jobs before it
    // --fake-time T: the calendar clock starts at T (ISO 8601 UTC) instead of the system time
    std::optional<WallClock::TimePoint> fakeTime;
    bool help = false;

    static Result<Options> Parse(int argc, const char* const* argv);
    static const char* Usage();
};

}  // namespace eng
