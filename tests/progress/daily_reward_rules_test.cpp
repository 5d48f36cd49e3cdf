// The daily rewards' clock: when a reward waits, and every form the last collection's time may
// have been stored in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "game/progress/DailyRewardRules.h"

namespace {

using Rules = DailyRewardRules;
using Order = Rules::DateOrder;
using std::chrono::hours;
using std::chrono::minutes;

// Runs a test body with the C library's local time zone set to a POSIX zone string.
class LocalZone {
public:
    // tzset makes the C library take up the new TZ value. The zone belongs to the whole process,
    // so the destructor has to put the old one back before another test reads local times.
    explicit LocalZone(const char* zone) {
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid after setenv changes the variable.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone() {
        // An absent variable and an empty one are different states: old_ stays nullopt when TZ was
        // not set, and then the variable is removed and not set to "".
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the old zone when it is destroyed, while the original object's test
    // body may still be running.
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<std::string> old_;
};

// The result of FromCivil is dereferenced unchecked, so pass real dates and times here; an
// impossible date belongs in a parse row.
Rules::TimePoint Utc(int y, int mo, int d, int h, int mi, int s) {
    return *eng::WallClock::FromCivil(y, mo, d, h, mi, s);
}

TEST(DailyRewardRules, WhenARewardWaits) {
    // Culture forms are read as local time. With the zone at UTC, "12/24/2026 1:00:00 AM" lies
    // exactly 19 hours before now.
    LocalZone zone("UTC0");
    const Rules::TimePoint now = Utc(2026, 12, 24, 20, 0, 0);
    const std::string iso19 = Rules::FormatStoredTime(now - hours(19));
    const std::string iso20 = Rules::FormatStoredTime(now - hours(20));
    struct Row {
        const char* what;
        int day;
        std::optional<std::string> stored;
        Order order;
        bool waiting;
        bool replaced;
    };
    // Twenty hours is inclusive: 19 is too early and 20 is enough. Day 1 waits without looking at
    // the stored time and day 6 does not wait at all. A time 5 hours ahead is kept, while one 30
    // hours ahead is replaced so that a clock once set far forward cannot hold the reward back for
    // long.
    const Row rows[] = {
        {"day 1 waits from the first launch", 1, std::nullopt, Order::DayFirst, true, false},
        {"day 1 waits whatever is stored", 1, iso19, Order::DayFirst, true, false},
        {"19 hours later", 2, iso19, Order::DayFirst, false, false},
        {"20 hours later", 2, iso20, Order::DayFirst, true, false},
        {"no time stored", 3, std::nullopt, Order::DayFirst, true, false},
        {"an unreadable time counts as absent", 3, "yesterday-ish", Order::DayFirst, true, false},
        {"an empty text counts as absent", 4, "", Order::DayFirst, true, false},
        {"5 hours ahead: wait on", 2, Rules::FormatStoredTime(now + hours(5)), Order::DayFirst, false, false},
        {"30 hours ahead: counted from now", 2, Rules::FormatStoredTime(now + hours(30)), Order::DayFirst,
         false, true},
        {"en-US form, 19 hours", 2, "12/24/2026 1:00:00 AM", Order::MonthFirst, false, false},
        {"en-US form, 20 hours", 2, "12/24/2026 12:00:00 AM", Order::MonthFirst, true, false},
        {"ru-RU form, 19 hours", 5, "24.12.2026 1:00:00", Order::DayFirst, false, false},
        {"ru-RU form, 21 hours", 5, "23.12.2026 23:00:00", Order::DayFirst, true, false},
        {"ja-JP form, 19 hours 30", 3, "2026/12/24 0:30:00", Order::DayFirst, false, false},
        {"day 6: all collected", 6, std::nullopt, Order::DayFirst, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        eng::LogCapture log;
        Rules::Status s = Rules::Evaluate(r.day, r.stored, now, r.order);
        EXPECT_EQ(s.waiting, r.waiting);
        EXPECT_EQ(s.replaceStoredTime.has_value(), r.replaced);
        if (r.replaced) {
            // The replacement is now itself, so the next reward is due 20 hours from this
            // evaluation.
            EXPECT_EQ(*s.replaceStoredTime, now);
        }
    }
    eng::LogCapture log;
    // The status is ignored here; this call is made for its log line, which gives the hours with
    // two decimals.
    Rules::Evaluate(2, iso19, now, Order::DayFirst);
    EXPECT_TRUE(log.Contains("Hours from last reward: 19.00"));
}

TEST(DailyRewardRules, StoredTimesInEveryForm) {
    LocalZone zone("UTC0");
    // Day 4 and month 3 are both possible months, so a text read in the wrong order gives 3 April
    // and not a failure, and the comparison with t catches it.
    const Rules::TimePoint t = Utc(2026, 3, 4, 20, 6, 44);
    struct Row {
        const char* text;
        Order order;
        std::optional<Rules::TimePoint> read;
    };
    // Forms that begin with the year are read year, month, day whichever order is given, and
    // fractions of a second are dropped. A zero offset is accepted and +03:00 is refused. On the
    // 12-hour clock 12 AM is hour 0, 12 PM is hour 12, and 13 PM is no time. Both date separators
    // must be the same.
    const Row rows[] = {
        {"2026-03-04T20:06:44Z", Order::DayFirst, t},
        {"2026-03-04T20:06:44.123Z", Order::MonthFirst, t},
        {"2026-03-04 20:06:44+00:00", Order::DayFirst, t},
        {"3/4/2026 8:06:44 PM", Order::MonthFirst, t},
        {"3/4/2026 8:06:44 pm", Order::MonthFirst, t},
        {"3/4/2026 8:06 PM", Order::MonthFirst, t - std::chrono::seconds(44)},
        {"04.03.2026 20:06:44", Order::DayFirst, t},
        {"04/03/2026 20:06:44", Order::DayFirst, t},
        {"04-03-2026 20:06:44", Order::DayFirst, t},
        {"2026/03/04 20:06:44", Order::DayFirst, t},
        {"2026-03-04 20:06:44", Order::MonthFirst, t},
        // The order the culture gives is no date: the other order is.
        {"24/12/2026 8:00:00 AM", Order::MonthFirst, Utc(2026, 12, 24, 8, 0, 0)},
        {"12.24.2026 08:00:00", Order::DayFirst, Utc(2026, 12, 24, 8, 0, 0)},
        {"12/12/2026 12:00:00 AM", Order::MonthFirst, Utc(2026, 12, 12, 0, 0, 0)},
        {"12/12/2026 12:00:00 PM", Order::MonthFirst, Utc(2026, 12, 12, 12, 0, 0)},
        // Nothing a date could be.
        {"31/31/2026 10:00:00", Order::DayFirst, std::nullopt},
        {"30.02.2026 10:00:00", Order::DayFirst, std::nullopt},
        {"04.03/2026 20:06:44", Order::DayFirst, std::nullopt},
        {"04.03.2026 25:06:44", Order::DayFirst, std::nullopt},
        {"3/4/2026 13:06:44 PM", Order::MonthFirst, std::nullopt},
        {"3/4/2026 8:06:44 XM", Order::MonthFirst, std::nullopt},
        {"2026-03-04T20:06:44+03:00", Order::DayFirst, std::nullopt},
        {"04.03.2026", Order::DayFirst, std::nullopt},
        {"", Order::DayFirst, std::nullopt},
        {"99999999999/1/2026 10:00", Order::DayFirst, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Rules::ParseStoredTime(r.text, r.order), r.read);
    }
    EXPECT_EQ(Rules::FormatStoredTime(t), "2026-03-04T20:06:44Z");
    // The round trip is exact because t falls on a whole second; the stored form has no fraction.
    EXPECT_EQ(Rules::ParseStoredTime(Rules::FormatStoredTime(t), Order::DayFirst), t);
}

TEST(DailyRewardRules, CultureFormsAreLocalTimeAndIsoIsNot) {
    // POSIX zone strings count hours west of Greenwich as positive, so the minus sign puts this
    // zone east. 20:00 local time is therefore 17:00 UTC, while the text ending in Z stays at
    // 20:00.
    LocalZone zone("MSK-3");  // three hours ahead of UTC, no summer time
    EXPECT_EQ(Rules::ParseStoredTime("24.12.2026 20:00:00", Order::DayFirst), Utc(2026, 12, 24, 17, 0, 0));
    EXPECT_EQ(Rules::ParseStoredTime("2026-12-24T20:00:00Z", Order::DayFirst), Utc(2026, 12, 24, 20, 0, 0));
}

TEST(DailyRewardRules, DayAndDateOrder) {
    eng::LogCapture log;
    // Days are forced into 1..6, where 6 means that everything is collected. A value of 0 or -7
    // starts the player at day 1, and 99 becomes 6.
    EXPECT_EQ(Rules::ClampDay(0), 1);
    EXPECT_EQ(Rules::ClampDay(-7), 1);
    EXPECT_EQ(Rules::ClampDay(4), 4);
    EXPECT_EQ(Rules::ClampDay(6), 6);
    EXPECT_EQ(Rules::ClampDay(99), 6);
    EXPECT_TRUE(log.Contains("outside 1..6"));
    EXPECT_EQ(Rules::DateOrderFor("en", "US"), Order::MonthFirst);
    // English without a region is taken as the American form, month first; en-GB shows that the
    // language alone does not decide.
    EXPECT_EQ(Rules::DateOrderFor("en", ""), Order::MonthFirst);
    EXPECT_EQ(Rules::DateOrderFor("en", "GB"), Order::DayFirst);
    EXPECT_EQ(Rules::DateOrderFor("ru", "RU"), Order::DayFirst);
}

}  // namespace
