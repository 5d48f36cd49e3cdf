#pragma once
// The daily rewards' rules, apart from any screen: which day comes next, whether its reward is
// waiting, and how the time of the last collection is kept.
//
// The day to collect next is stored at "rewardDayFinal" (1 to 6; 6: all five collected) and the
// moment of the last collection at "LastRewardTime". That moment is written in ISO 8601, UTC
// ("2026-12-24T20:06:44Z"). Earlier releases wrote it in the device culture's general date and
// time form ("12/24/2026 8:06:44 PM", "24.12.2026 20:06:44", "2026/12/24 20:06:44"), read back in
// local time; those texts are still read. A text that cannot be read at all counts as absent, so
// the reward is offered rather than lost for good.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/WallClock.h"

class DailyRewardRules {
public:
    using TimePoint = eng::WallClock::TimePoint;

    static constexpr const char* PREFS_DAY_KEY = "rewardDayFinal";
    static constexpr const char* PREFS_TIME_KEY = "LastRewardTime";
    static constexpr int FIRST_DAY = 1;
    // The day after the fifth: everything is collected.
    static constexpr int FINISHED_DAY = 6;
    static constexpr double HOURS_BETWEEN_REWARDS = 20.0;

    // How a culture writes an all-number date whose year comes last.
    enum class DateOrder { DayFirst, MonthFirst };
    // Month first for English as the United States (and English with no country) write it; day
    // first everywhere else.
    static DateOrder DateOrderFor(std::string_view language, std::string_view country);

    // A stored day brought into 1..6 (logged when it was outside).
    static int ClampDay(int stored);

    // A stored time: ISO 8601 UTC, else a culture's form (see ParseCultureForm). Nothing when
    // neither reads.
    static std::optional<TimePoint> ParseStoredTime(std::string_view text, DateOrder order);
    // A culture's general date and time form, taken as local time: three numbers separated by
    // '/', '.' or '-' (year first when it has four digits; else day and month in `order`, or the
    // other way round when that is no date), a blank, H:MM or H:MM:SS and an optional AM or PM.
    static std::optional<TimePoint> ParseCultureForm(std::string_view text, DateOrder order);
    // The form written now.
    static std::string FormatStoredTime(TimePoint t);

    struct Status {
        // A reward can be collected now.
        bool waiting = false;
        // Hours since the last collection (negative when it lies ahead); nothing when no time counts.
        std::optional<double> hours;
        // The stored time must be replaced by this one (it lay too far ahead).
        std::optional<TimePoint> replaceStoredTime;
    };
    // Whether the reward of `day` is waiting at `now`, given the stored text of the last
    // collection: day 1 always waits, days past 5 never; days 2 to 5 wait once 20 hours have
    // passed. An absent or unreadable text waits. A time more than 20 hours ahead of now (a clock
    // that was set forward) is replaced by now: the player waits 20 hours from here, not for days.
    static Status Evaluate(int day, const std::optional<std::string>& storedTime, TimePoint now,
                           DateOrder order);
};
