/*
 * Turns the argument vector into one Options value, or into a failure that carries a message for
 * the user. Parse walks the words once from left to right, starting from the defaults in the
 * struct, and checks each value's range as it reads it; numbers go through two strict helpers that
 * refuse trailing text. Rules that tie options together are checked after the loop, so the order
 * on the command line does not matter to them. The first error ends the parse, and nothing here
 * acts on an option: even the help request only sets a flag.
 */
#include "engine/app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace eng {
namespace {
// The whole string must be one number: "1.5s" leaves text at end and "" moves end nowhere, and
// both are refused. On failure out keeps its old value, so callers that pass an unset variable
// must test the result before they read it.
bool ParseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    // The library sets errno on a range error but does not clear it on success, so a value left by
    // an earlier call would refuse a good number.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // A double beyond float's range would turn into infinity (and is undefined to convert).
    if (errno || end == s.c_str() || *end || !std::isfinite(v) ||
        std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    // A tiny value can still round to zero here: 1e-60 fits a double but becomes 0 as a float.
    // Callers that need more than zero therefore test the float, not the text.
    out = float(v);
    return true;
}
bool ParseInt(const std::string& s, long long& out) {
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed, so "010" is ten and "0x10" stops at the x and is refused. A number too
    // large for long long sets errno and is refused as well; limits narrower than that are up to
    // the caller.
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || end == s.c_str() || *end) return false;
    out = v;
    return true;
}
}  // namespace

// One string literal with static lifetime, so the caller must not free it. It is not built from
// Parse, so an option added, renamed or given other limits there has to be changed here by hand.
const char* Options::Usage() {
    return "usage: cocktailbar [options]\n"
           "  --headless            no window and no sound device (offscreen drawing)\n"
           "  --fixed-dt S          every frame advances S seconds of game time\n"
           "  --frames N            quit after N frames\n"
           "  --seed N              seed of the gameplay random stream\n"
           "  --save-dir DIR        where the save file lives\n"
           "  --script FILE         replay timed input (see docs/SCRIPT.md)\n"
           "  --screenshot T:FILE   write a PNG of the screen at time T (repeatable)\n"
           "  --lang CODE           the device language (en, ru, ja, zh-CN, ...)\n"
           "  --scene NAME          open one sandbox scene on its own (or start, play: that screen)\n"
           "  --assets DIR|FILE     the asset root, or the asset tree packed in one zip archive\n"
           "  --size WxH            window size in pixels\n"
           "  --fps N               frames per second when vsync does not pace the loop (default 60,\n"
           "                        or what the game asks for; 0: no limit). Headless runs with\n"
           "                        --fixed-dt run as fast as they can\n"
           "  --no-vsync            pace by sleeping to --fps even where the display's vsync works\n"
           "  --frame-stats S       log frame times (p50, p99, max, frames over 16.7 and 50 ms)\n"
           "                        every S seconds and at exit (on stderr even where the game\n"
           "                        keeps its log quiet); without it they are logged at exit\n"
           "  --heap-stats S        log the live heap every S seconds of real time, a few frames\n"
           "                        after each scene load and at exit (on stderr too), for the\n"
           "                        soak's leak check\n"
           "  --fake-time T         the calendar clock starts at T (UTC, 2026-12-24T20:00:00Z) and runs\n"
           "                        on from there, for replays of what waits for days\n"
           "  --draw-every N        with --headless and --fixed-dt: draw one frame in N, and every\n"
           "                        frame a screenshot is taken (the game itself runs every frame);\n"
           "                        long replays in tests spend most of their time drawing\n"
           "  --wait-jobs           with --headless and --fixed-dt: each frame first waits for the\n"
           "                        background jobs handed in before it (loads, decodes), and the\n"
           "                        game's stand-in services answer on its clock, so a replay\n"
           "                        reaches the same frames on a fast or a busy machine\n";
}

// An option given twice keeps its last value, except for screenshots, which add up. Asking for
// help does not stop the loop, so a bad option after --help still makes the parse fail.
Result<Options> Options::Parse(int argc, const char* const* argv) {
    Options o;
    // Starts at 1 because argv[0] is by convention the program's name.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next word as the option's value and moves the loop's own i past it, so that
        // word is not read as an option afterwards. It is taken as it stands, leading dash
        // included, which is what lets "--seed -5" work.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        // Names are compared as whole words, so a value has to be a word of its own: "--fps 60" is
        // understood, "--fps=60" ends up as an unknown option.
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--fixed-dt") {
            float f;
            // The order of these tests matters: f is unset until ParseFloat has succeeded, and the
            // || chain stops before reading it otherwise. The other numeric options rely on the
            // same order.
            if (!value(v) || !ParseFloat(v, f) || f <= 0 || f > 1)
                return Result<Options>::Fail("--fixed-dt needs seconds in (0, 1]");
            o.fixedDt = f;
        } else if (a == "--frames") {
            long long n;
            if (!value(v) || !ParseInt(v, n) || n < 0) return Result<Options>::Fail("--frames needs a count");
            // Zero is accepted and differs from leaving the option out, since frames is an
            // optional.
            o.frames = n;
        } else if (a == "--seed") {
            long long n;
            if (!value(v) || !ParseInt(v, n)) return Result<Options>::Fail("--seed needs a number");
            // A negative seed wraps modulo 2^64, so -1 becomes the largest uint64_t. Seeds above
            // the long long maximum do not get this far, because ParseInt refuses them.
            o.seed = uint64_t(n);
            // Zero is also the default seed, so this flag is what tells a given "--seed 0" from no
            // seed at all.
            o.seedGiven = true;
        } else if (a == "--save-dir") {
            if (!value(o.saveDir)) return Result<Options>::Fail("--save-dir needs a folder");
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return Result<Options>::Fail("--script needs a file");
        } else if (a == "--screenshot") {
            if (!value(v)) return Result<Options>::Fail("--screenshot needs T:FILE");
            // The first colon splits the value, so the file name may hold more of them:
            // "2.5:C:/shot.png" gives time 2.5 and file "C:/shot.png".
            size_t colon = v.find(':');
            float t;
            if (colon == std::string::npos || !ParseFloat(v.substr(0, colon), t) || t < 0 ||
                colon + 1 == v.size())
                return Result<Options>::Fail("--screenshot needs T:FILE, for example 2.5:shot.png");
            // Requests stay in command line order; they are not sorted by time.
            o.screenshots.push_back({t, v.substr(colon + 1)});
        } else if (a == "--lang") {
            if (!value(o.lang)) return Result<Options>::Fail("--lang needs a code");
        } else if (a == "--scene") {
            if (!value(o.scene)) return Result<Options>::Fail("--scene needs a name");
        } else if (a == "--assets") {
            if (!value(o.assetRoot)) return Result<Options>::Fail("--assets needs a folder or an archive");
        } else if (a == "--size") {
            if (!value(v)) return Result<Options>::Fail("--size needs WxH");
            // For "540x960" x is 3, which leaves "540" and "960". Text after the height, as in
            // "540x960x2", fails in ParseInt.
            size_t x = v.find('x');
            long long w, h;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192)
                return Result<Options>::Fail("--size needs WxH, for example 540x960");
            // The limits of 64 to 8192 were checked first, so narrowing to int loses nothing.
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--fps") {
            long long n;
            if (!value(v) || !ParseInt(v, n) || n < 0 || n > 1000)
                return Result<Options>::Fail("--fps needs frames per second from 0 (no limit) to 1000");
            // Storing 0 (no limit) in the optional keeps it apart from an unset rate.
            o.fps = int(n);
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--frame-stats") {
            float f;
            if (!value(v) || !ParseFloat(v, f) || f <= 0 || f > 3600)
                return Result<Options>::Fail("--frame-stats needs seconds in (0, 3600]");
            // Only values above zero get here, so the default 0 can only mean that the option was
            // not given.
            o.frameStatsSeconds = f;
        } else if (a == "--heap-stats") {
            float f;
            if (!value(v) || !ParseFloat(v, f) || f <= 0 || f > 3600)
                return Result<Options>::Fail("--heap-stats needs seconds in (0, 3600]");
            o.heapStatsSeconds = f;
        } else if (a == "--draw-every") {
            long long n;
            // 1 equals the default, so it also passes the check after the loop without --headless;
            // from 2 on the other two options are needed.
            if (!value(v) || !ParseInt(v, n) || n < 1 || n > 60)
                return Result<Options>::Fail("--draw-every needs a number of frames from 1 to 60");
            o.drawEvery = int(n);
        } else if (a == "--wait-jobs") {
            o.waitJobs = true;
        } else if (a == "--fake-time") {
            std::optional<WallClock::TimePoint> t;
            // The assignment inside the condition is intended: an empty optional means the text
            // was not a valid time.
            if (!value(v) || !(t = WallClock::ParseIso8601(v)))
                return Result<Options>::Fail("--fake-time needs a UTC time such as 2026-12-24T20:00:00Z");
            o.fakeTime = t;
        } else {
            // Stray words end here too, since no option takes a word without its name before it.
            return Result<Options>::Fail("unknown option " + a);
        }
    }
    // A window shows every frame, and real time has no frames to leave out.
    if (o.drawEvery > 1 && (!o.headless || !o.fixedDt))
        return Result<Options>::Fail("--draw-every needs --headless and --fixed-dt");
    // fixedDt is tested for being present, not for its value. Checking after the loop lets
    // --wait-jobs stand before the options it needs.
    if (o.waitJobs && (!o.headless || !o.fixedDt))
        return Result<Options>::Fail("--wait-jobs needs --headless and --fixed-dt");
    return o;
}

}  // namespace eng
