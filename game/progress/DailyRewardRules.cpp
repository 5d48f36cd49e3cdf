/*
 * Decides whether a daily reward can be collected, from the stored day and the stored text of the
 * last collection. Evaluate settles the first and finished days without looking at the time; for
 * the days between it has the text parsed, as ISO 8601 first and then as a culture's local date
 * form, and compares the age in hours with the required gap. Nothing here reads or writes the
 * store: the caller passes the values in and has to save any replacement time that comes back in
 * Status.
 */
#include "game/progress/DailyRewardRules.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <vector>

#include "engine/core/Log.h"

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The local moment of a civil date and time, as the C library's time zone sees it.
std::optional<DailyRewardRules::TimePoint> FromLocal(int year, int month, int day, int hour, int minute,
                                                     int second) {
    // Checked as a date first, so mktime never normalises 31.02 into March.
    if (!eng::WallClock::FromCivil(year, month, day, hour, minute, second)) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Minus one lets mktime work out whether daylight saving time applied at that date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // mktime reports failure as -1, which is also the second before the 1970 epoch; that one
    // moment therefore counts as unreadable.
    if (t == std::time_t(-1)) return std::nullopt;
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::from_time_t(t));
}

// The digit count is kept beside the value because it tells a year from a day or month, and "07"
// from "7".
struct Number {
    int value = 0;
    size_t digits = 0;
};

// Reads a run of digits (at most 9) at `at`.
bool ReadNumber(std::string_view s, size_t& at, Number& out) {
    size_t begin = at;
    int v = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && at - begin < 9)
        v = v * 10 + (s[at++] - '0');
    // Fails on no digit at all, or on a tenth one. Nine digits reach at most 999999999, which
    // still fits an int.
    if (at == begin || (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))) return false;
    out = {v, at - begin};
    return true;
}

void SkipBlanks(std::string_view s, size_t& at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
}

}  // namespace

DailyRewardRules::DateOrder DailyRewardRules::DateOrderFor(std::string_view language,
                                                           std::string_view country) {
    std::string lang = Lower(language), land = Lower(country);
    // Language and country are expected as separate codes, in either case: "EN" with "US" is month
    // first, "en" with "gb" day first.
    if (lang == "en" && (land.empty() || land == "us")) return DateOrder::MonthFirst;
    return DateOrder::DayFirst;
}

int DailyRewardRules::ClampDay(int stored) {
    // A stored 0 becomes 1 and a 9 becomes 6. Only the returned value is corrected, not the stored
    // one.
    int day = std::clamp(stored, FIRST_DAY, FINISHED_DAY);
    if (day != stored)
        eng::Log::Warning("DAILY REWARD: stored \"{}\" {} is outside {}..{}; using {}", PREFS_DAY_KEY, stored,
                          FIRST_DAY, FINISHED_DAY, day);
    return day;
}

std::string DailyRewardRules::FormatStoredTime(TimePoint t) {
    return eng::WallClock::FormatIso8601(t);
}

std::optional<DailyRewardRules::TimePoint> DailyRewardRules::ParseStoredTime(std::string_view text,
                                                                             DateOrder order) {
    // ISO has to be tried first: the culture form rejects a trailing Z, and would take the same
    // digits without it as local time.
    if (auto iso = eng::WallClock::ParseIso8601(text)) return iso;
    return ParseCultureForm(text, order);
}

std::optional<DailyRewardRules::TimePoint> DailyRewardRules::ParseCultureForm(std::string_view s,
                                                                              DateOrder order) {
    size_t at = 0;
    SkipBlanks(s, at);
    Number date[3];
    char separator = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= s.size()) return std::nullopt;
            char c = s[at];
            if (c != '/' && c != '.' && c != '-') return std::nullopt;
            if (separator && c != separator) return std::nullopt;  // one separator throughout
            separator = c;
            ++at;
        }
        if (!ReadNumber(s, at, date[i])) return std::nullopt;
    }
    if (at < s.size() && s[at] == '.') ++at;  // "24.12.2026. 20:06"
    // A date with no time after it is refused.
    if (at >= s.size() || (s[at] != ' ' && s[at] != 'T')) return std::nullopt;
    SkipBlanks(s, ++at);
    // Seconds start as a valid zero, since the text may end after the minutes.
    Number h, mi, se{0, 2};
    if (!ReadNumber(s, at, h) || h.digits > 2 || at >= s.size() || s[at] != ':') return std::nullopt;
    ++at;
    if (!ReadNumber(s, at, mi) || mi.digits != 2) return std::nullopt;
    if (at < s.size() && s[at] == ':') {
        ++at;
        if (!ReadNumber(s, at, se) || se.digits != 2) return std::nullopt;
    }
    SkipBlanks(s, at);
    int hour = h.value;
    std::string rest = Lower(s.substr(at));
    // With the dots gone, "a.m." and "P.M." match the plain markers below.
    std::erase(rest, '.');
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    if (rest == "am" || rest == "pm") {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 8 PM gives 20.
        hour = hour % 12 + (rest == "pm" ? 12 : 0);
    } else if (!rest.empty()) {
        return std::nullopt;
    }

    auto year = [](const Number& n) {
        // Two digits mean this century, so "26" is 2026; any length other than two or four gives
        // -1 and is refused below.
        return n.digits == 4 ? n.value : (n.digits == 2 ? 2000 + n.value : -1);
    };
    // A four-digit first number fixes the order as year, month, day, and `order` plays no part.
    if (date[0].digits == 4) {
        if (date[1].digits > 2 || date[2].digits > 2) return std::nullopt;
        return FromLocal(date[0].value, date[1].value, date[2].value, hour, mi.value, se.value);
    }
    if (date[0].digits > 2 || date[1].digits > 2 || year(date[2]) < 0) return std::nullopt;
    const int y = year(date[2]);
    const int a = date[0].value, b = date[1].value;
    auto dayFirst = [&] { return FromLocal(y, b, a, hour, mi.value, se.value); };
    auto monthFirst = [&] { return FromLocal(y, a, b, hour, mi.value, se.value); };
    // The order only settles dates that work both ways: "03/04/2026" is 3 April day first and 4
    // March month first. "12/24/2026" has no month 24, so even day first falls through to 24
    // December.
    if (order == DateOrder::DayFirst) {
        if (auto t = dayFirst()) return t;
        return monthFirst();
    }
    if (auto t = monthFirst()) return t;
    return dayFirst();
}

DailyRewardRules::Status DailyRewardRules::Evaluate(int day, const std::optional<std::string>& storedTime,
                                                    TimePoint now, DateOrder order) {
    Status status;
    if (day <= FIRST_DAY) {
        status.waiting = true;
        return status;
    }
    // The default Status already says not waiting, with no hours.
    if (day >= FINISHED_DAY) return status;
    std::optional<TimePoint> last;
    if (storedTime) {
        last = ParseStoredTime(*storedTime, order);
        if (!last)
            eng::Log::Warning("DAILY REWARD: stored \"{}\" \"{}\" cannot be read; it counts as absent",
                              PREFS_TIME_KEY, *storedTime);
    }
    if (!last) {
        // As if the last reward came at the earliest time there is: long enough ago.
        status.waiting = true;
        return status;
    }
    double hours = std::chrono::duration<double, std::ratio<3600>>(now - *last).count();
    // A smaller lead is kept as it is: a time 5 hours ahead gives -5 hours, so the reward comes 25
    // hours from now. At 30 hours ahead the count restarts at 0.
    if (hours < -HOURS_BETWEEN_REWARDS) {
        eng::Log::Warning("DAILY REWARD: the last reward lies {:.2f} hours ahead; counting from now", -hours);
        status.replaceStoredTime = now;
        hours = 0;
    }
    status.hours = hours;
    eng::Log::Info("Hours from last reward: {:.2f}", hours);
    // Exactly 20 hours is enough.
    status.waiting = hours >= HOURS_BETWEEN_REWARDS;
    return status;
}
