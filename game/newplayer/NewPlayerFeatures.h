#pragma once
// Content that only players who started on or after a given day get. The day of the first launch is
// recorded while the privacy policy has not been accepted yet (the state of a fresh install), stored
// as "dd/MM/yyyy" under "First_Launch", and read back once per run. A player without a recorded day
// (one who accepted the policy before this existed) counts as having started on the earliest date.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class NewPlayerFeatures {
public:
    static constexpr const char* DATE_FORMAT = "dd/MM/yyyy";
    // The day is written and parsed the French way (day first, slashes) whatever the device's culture.
    static constexpr const char* CULTURE = "fr-FR";
    static constexpr const char* FIRST_LAUNCH_KEY = "First_Launch";
    static constexpr const char* POLICY_ACCEPTED_KEY = "PrivacyPolicyAccepted";
    // 1 January of year 1: the earliest day there is.
    static constexpr std::chrono::year_month_day EARLIEST_DATE{std::chrono::year{1}, std::chrono::January,
                                                               std::chrono::day{1}};

    enum class FeatureDate : int32_t {
        _Release_Day = 0,  // NOLINT(bugprone-reserved-identifier): the design's name; the earliest date
        _23_Jan_2019 = 1,
    };

    // The first-launch day (read from the store on first use, then cached for the run).
    static std::chrono::year_month_day FirstLaunchDay();
    // Stores the day as "dd/MM/yyyy" and caches it.
    static void SetFirstLaunchDay(std::chrono::year_month_day day);
    // At start-up: while the policy is not accepted, today becomes the first-launch day.
    static void Check();
    // True when the first launch was on or after the feature's date.
    static bool WasPlayerFirstLaunchLaterThan(FeatureDate date);
    // The date of a feature (the earliest date for a value without one).
    static std::chrono::year_month_day DateOf(FeatureDate date);

    // Exactly ten characters "dd/MM/yyyy" naming a real day (year 1 or later); anything else is nothing.
    static std::optional<std::chrono::year_month_day> ParseDate(std::string_view text);
    // "dd/MM/yyyy", the year with four digits.
    static std::string FormatDate(std::chrono::year_month_day day);

    // Today's local date. Tests replace the clock; null puts the real one back.
    static std::chrono::year_month_day Today();
    static void SetTodayProvider(std::function<std::chrono::year_month_day()> provider);
    // Forgets the cached day, so the next read goes to the store again (tests, a swapped store).
    static void ResetCache();
};
