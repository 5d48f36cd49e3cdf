/*
 * Remembers the day of the player's first launch and tells whether it falls on or after a
 * feature's date. The day is stored as day/month/year text and cached after the first read. Check
 * keeps moving it to today while the policy flag is zero, so it settles once the flag is set.
 * Today comes from a replaceable provider or the local calendar.
 */
#include "game/newplayer/NewPlayerFeatures.h"

#include <fmt/format.h>

#include <ctime>

#include "engine/core/Log.h"
#include "engine/store/Store.h"

namespace {

using namespace std::chrono;

std::optional<year_month_day>& Cache() {
    static std::optional<year_month_day> cache;
    return cache;
}

std::function<year_month_day()>& TodayProvider() {
    static std::function<year_month_day()> provider;
    return provider;
}

year_month_day LocalToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the local conversion fails, the UTC day is used instead.
    if (!localtime_r(&now, &local)) return year_month_day{floor<days>(system_clock::now())};
    // std::tm counts years from 1900 and months from 0.
    return year_month_day{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                          day{unsigned(local.tm_mday)}};
}

// An empty view passes, so ParseDate fixes the lengths before calling this.
bool Digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Expects digits only; four at most arrive here, so the int cannot overflow.
int Number(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

}  // namespace

std::optional<year_month_day> NewPlayerFeatures::ParseDate(std::string_view text) {
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') return std::nullopt;
    std::string_view d = text.substr(0, 2), m = text.substr(3, 2), y = text.substr(6, 4);
    if (!Digits(d) || !Digits(m) || !Digits(y)) return std::nullopt;
    year_month_day date{year{Number(y)}, month{unsigned(Number(m))}, day{unsigned(Number(d))}};
    // ok() refuses days the calendar lacks, such as 31/02/2020; year 0 passes it and needs its own
    // check.
    if (!date.ok() || date.year() < year{1}) return std::nullopt;
    return date;
}

std::string NewPlayerFeatures::FormatDate(year_month_day date) {
    // Zero padding gives the ten characters ParseDate insists on, as in 05/03/2020.
    return fmt::format("{:02}/{:02}/{:04}", unsigned(date.day()), unsigned(date.month()), int(date.year()));
}

year_month_day NewPlayerFeatures::FirstLaunchDay() {
    auto& cache = Cache();
    if (cache) return *cache;
    eng::Store& store = eng::Store::Current();
    // A value of another kind is as unreadable as a malformed text; only an absent key is the default.
    std::optional<std::string> text = store.HasKey(FIRST_LAUNCH_KEY)
                                          ? store.GetString(FIRST_LAUNCH_KEY)
                                          : std::optional<std::string>(FormatDate(EARLIEST_DATE));
    std::optional<year_month_day> date = text ? ParseDate(*text) : std::nullopt;
    if (date) {
        cache = *date;
        eng::Log::Info("FIRST LAUNCH: {}", *text);
    } else {
        // The default is cached but not written back, so the warning is not repeated on each call
        // and the stored value stays as it was.
        cache = EARLIEST_DATE;
        eng::Log::Warning("FIRST LAUNCH: Unable to parse Date. Using default value.");
    }
    return *cache;
}

void NewPlayerFeatures::SetFirstLaunchDay(year_month_day date) {
    eng::Store::Current().SetString(FIRST_LAUNCH_KEY, FormatDate(date));
    // Updated along with the store, or FirstLaunchDay would go on returning an older cached day.
    Cache() = date;
}

void NewPlayerFeatures::Check() {
    // A missing flag reads as 0 and counts as not accepted.
    if (eng::Store::Current().GetInt(POLICY_ACCEPTED_KEY, 0) != 0) return;
    SetFirstLaunchDay(Today());
}

year_month_day NewPlayerFeatures::DateOf(FeatureDate date) {
    switch (date) {
        case FeatureDate::_Release_Day:
            return EARLIEST_DATE;
        case FeatureDate::_23_Jan_2019:
            return year{2019} / January / 23;
    }
    return EARLIEST_DATE;
}

bool NewPlayerFeatures::WasPlayerFirstLaunchLaterThan(FeatureDate date) {
    // The same day counts too: a first launch on 23 January 2019 gives true for that feature date.
    return sys_days{FirstLaunchDay()} >= sys_days{DateOf(date)};
}

year_month_day NewPlayerFeatures::Today() {
    auto& provider = TodayProvider();
    // An empty provider means the local clock, so setting an empty function restores it.
    return provider ? provider() : LocalToday();
}

void NewPlayerFeatures::SetTodayProvider(std::function<year_month_day()> provider) {
    TodayProvider() = std::move(provider);
}

void NewPlayerFeatures::ResetCache() {
    // The next FirstLaunchDay reads the store again, which is needed after the stored text changes
    // by another route than SetFirstLaunchDay.
    Cache().reset();
}
