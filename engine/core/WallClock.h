#pragma once
// The calendar time the game sees: the system's clock, or (for replays and tests) a fake one that
// starts at a chosen moment and runs on at the real pace from there. Game clocks (frame time,
// tweens) never read it; it is for what lasts beyond a run, such as "20 hours since the last
// reward".
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class WallClock {
public:
    using TimePoint = std::chrono::sys_seconds;

    // Now, to the second.
    static TimePoint Now();
    // From here on Now() starts at `start` and advances with the real clock.
    static void SetFake(TimePoint start);
    // Back to the system's clock.
    static void Reset();
    static bool IsFake();

    // "2026-12-24T20:06:44Z" (UTC, seconds, the form the game stores).
    static std::string FormatIso8601(TimePoint t);
    // Reads "YYYY-MM-DDTHH:MM:SSZ" (also with a blank instead of "T", "+00:00" for "Z", or a
    // fraction of a second, which is dropped). Nothing for any other text or an impossible date.
    static std::optional<TimePoint> ParseIso8601(std::string_view text);
    // The UTC moment of a civil date and time; nothing when the fields are out of range.
    static std::optional<TimePoint> FromCivil(int year, int month, int day, int hour, int minute, int second);
};

}  // namespace eng
