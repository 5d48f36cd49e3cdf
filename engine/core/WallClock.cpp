/*
 * Supplies the current UTC time in whole seconds and converts such times to and from ISO 8601
 * text. The real or fake source is picked on each Now() call from one process-wide state, whose
 * mutex every access takes. Parsing walks a cursor through the text with small helpers that report
 * failure as false, then hands the fields to FromCivil, which does the range checks; formatting
 * and parsing touch no shared state.
 */
#include "engine/core/WallClock.h"

#include <fmt/format.h>

#include <cctype>
#include <mutex>

namespace eng {
namespace {

struct Fake {
    std::mutex mutex;
    bool on = false;
    WallClock::TimePoint start{};
    std::chrono::steady_clock::time_point since{};
};

Fake& FakeState() {
    static Fake fake;
    return fake;
}

// Reads exactly `digits` decimal digits at `at`.
bool Digits(std::string_view s, size_t& at, size_t digits, int& out) {
    // The cursor and the output change only on success; "07" builds 0, then 0 * 10 + 7 = 7.
    if (at + digits > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < digits; ++i) {
        char c = s[at + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    at += digits;
    out = v;
    return true;
}

bool Expect(std::string_view s, size_t& at, char c) {
    if (at >= s.size() || s[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

WallClock::TimePoint WallClock::Now() {
    Fake& f = FakeState();
    {
        // One lock covers all three fields, so a concurrent SetFake cannot pair a new start with
        // an old since. Started at 10:00:00, the fake reads 10:00:02 after 2.7 seconds, as the
        // cast truncates.
        std::lock_guard lock(f.mutex);
        if (f.on)
            return f.start + std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - f.since);
    }
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

void WallClock::SetFake(TimePoint start) {
    Fake& f = FakeState();
    std::lock_guard lock(f.mutex);
    f.on = true;
    f.start = start;
    f.since = std::chrono::steady_clock::now();
}

void WallClock::Reset() {
    Fake& f = FakeState();
    std::lock_guard lock(f.mutex);
    f.on = false;
}

bool WallClock::IsFake() {
    Fake& f = FakeState();
    std::lock_guard lock(f.mutex);
    return f.on;
}

std::string WallClock::FormatIso8601(TimePoint t) {
    using namespace std::chrono;
    // Floor, unlike truncation, keeps the time of day non-negative before 1970: one second before
    // the epoch gives 1969-12-31 and 23:59:59.
    const sys_days day = floor<days>(t);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> time(t - day);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", int(ymd.year()), unsigned(ymd.month()),
                       unsigned(ymd.day()), time.hours().count(), time.minutes().count(),
                       time.seconds().count());
}

std::optional<WallClock::TimePoint> WallClock::FromCivil(int year, int month, int day, int hour, int minute,
                                                         int second) {
    using namespace std::chrono;
    if (year < 1 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return std::nullopt;
    const year_month_day ymd{std::chrono::year(year), std::chrono::month(unsigned(month)),
                             std::chrono::day(unsigned(day))};
    // ok() knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 yields nothing.
    if (month < 1 || month > 12 || day < 1 || !ymd.ok()) return std::nullopt;
    return sys_days(ymd) + hours(hour) + minutes(minute) + seconds(second);
}

std::optional<WallClock::TimePoint> WallClock::ParseIso8601(std::string_view s) {
    size_t at = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (!Digits(s, at, 4, y) || !Expect(s, at, '-') || !Digits(s, at, 2, mo) || !Expect(s, at, '-') ||
        !Digits(s, at, 2, d))
        return std::nullopt;
    if (at >= s.size() || (s[at] != 'T' && s[at] != 't' && s[at] != ' ')) return std::nullopt;
    ++at;
    if (!Digits(s, at, 2, h) || !Expect(s, at, ':') || !Digits(s, at, 2, mi) || !Expect(s, at, ':') ||
        !Digits(s, at, 2, se))
        return std::nullopt;
    if (at < s.size() && (s[at] == '.' || s[at] == ',')) {
        ++at;
        size_t begin = at;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
        if (at == begin) return std::nullopt;
    }
    // The whole remainder must be a UTC marker, so a missing zone, another offset or trailing text
    // fails.
    std::string_view zone = s.substr(at);
    if (zone != "Z" && zone != "z" && zone != "+00:00" && zone != "-00:00" && zone != "+0000")
        return std::nullopt;
    return FromCivil(y, mo, d, h, mi, se);
}

}  // namespace eng
