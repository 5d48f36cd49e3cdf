// The first-launch day and the features gated by it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/newplayer/NewPlayerFeatures.h"

using namespace std::chrono;
using D = NewPlayerFeatures::FeatureDate;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// in-memory store. The cached day and the source of today's date are static and outlive that
// object, so they have to be reset around the test.
class NewPlayer : public ::testing::Test {
protected:
    void SetUp() override { Relaunch(); }
    void TearDown() override {
        NewPlayerFeatures::ResetCache();
        // A day pinned by one test would otherwise still be today for the next.
        NewPlayerFeatures::SetTodayProvider(nullptr);
    }
    // A new run of the game: same store, nothing cached.
    void Relaunch() { NewPlayerFeatures::ResetCache(); }
    // Plays one launch: forget the cached day, pin today, then let Check decide what to record.
    // The lambda holds its own copy of the day, so it stays valid after this call returns.
    void LaunchOn(year_month_day day) {
        Relaunch();
        NewPlayerFeatures::SetTodayProvider([day] { return day; });
        NewPlayerFeatures::Check();
    }
    // Must be declared before current_, which binds to *store_: members are built in this order
    // and destroyed in reverse.
    std::unique_ptr<eng::Store> store_ = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current_{*store_};
};

}  // namespace

TEST_F(NewPlayer, StoredDayTable) {
    struct Row {
        std::optional<std::string> stored;
        year_month_day expected;
        bool parsed;  // false: the "Unable to parse" line
    };
    const year_month_day earliest = NewPlayerFeatures::EARLIEST_DATE;
    // The last row is ten characters long, so its length alone does not give it away. The explicit
    // 10 keeps what follows the null, and the literal is split because \019 would be read as the
    // octal escape \01 and then a 9.
    const Row rows[] = {
        {std::nullopt, earliest, true},  // accepted the policy before the day was recorded
        {"23/01/2019", 2019y / January / 23, true},
        {"05/03/2019", 2019y / March / 5, true},
        {"29/02/2020", 2020y / February / 29, true},
        {"31/12/9999", 9999y / December / 31, true},
        {"01/01/0001", earliest, true},
        {"29/02/2019", earliest, false},  // not a real day
        {"31/04/2019", earliest, false},
        {"00/01/2019", earliest, false},
        {"01/13/2019", earliest, false},
        {"01/01/0000", earliest, false},  // before the earliest day there is
        {"2019-01-23", earliest, false},  // year first, dashes
        {"2019/01/23", earliest, false},
        {"5/3/2019", earliest, false},  // not ten characters
        {"05/03/19", earliest, false},
        {"05/03/2019 ", earliest, false},
        {" 05/03/2019", earliest, false},
        {"05/03/20190", earliest, false},
        {"+5/03/2019", earliest, false},
        {"05.03.2019", earliest, false},
        {"", earliest, false},
        {std::string("05/03/2\0"
                     "19",
                     10),
         earliest, false},
    };
    for (const Row& r : rows) {
        auto store = eng::Store::OpenMemory();
        eng::Store::ScopedCurrent current(*store);
        // The day is cached per run, so without this a row could get the answer of the row before.
        Relaunch();
        if (r.stored) store->SetString("First_Launch", *r.stored);
        eng::LogCapture log;
        EXPECT_EQ(NewPlayerFeatures::FirstLaunchDay(), r.expected) << r.stored.value_or("(absent)");
        // Good and bad rows can share the earliest day as their result, so the log tells them
        // apart: the line must appear for bad text and be missing for good text.
        EXPECT_EQ(log.Contains("FIRST LAUNCH: Unable to parse Date. Using default value."), !r.parsed)
            << r.stored.value_or("(absent)");
        if (r.parsed) {
            EXPECT_TRUE(log.Contains("FIRST LAUNCH: " + r.stored.value_or("01/01/0001")));
        }
    }
}

TEST_F(NewPlayer, AValueOfAnotherKindIsUnreadable) {
    // The digits look like 23 January 2019, but an integer under this key is not taken as a date.
    store_->SetInt("First_Launch", 20190123);
    eng::LogCapture log;
    EXPECT_EQ(NewPlayerFeatures::FirstLaunchDay(), NewPlayerFeatures::EARLIEST_DATE);
    EXPECT_TRUE(log.Contains("FIRST LAUNCH: Unable to parse Date. Using default value."));
}

TEST_F(NewPlayer, TheDayIsReadOncePerRun) {
    store_->SetString("First_Launch", "05/03/2019");
    EXPECT_EQ(NewPlayerFeatures::FirstLaunchDay(), 2019y / March / 5);
    store_->SetString("First_Launch", "06/03/2019");
    EXPECT_EQ(NewPlayerFeatures::FirstLaunchDay(), 2019y / March / 5);
    Relaunch();
    EXPECT_EQ(NewPlayerFeatures::FirstLaunchDay(), 2019y / March / 6);
}

TEST_F(NewPlayer, FormatWritesTwoDigitsAndAFourDigitYear) {
    EXPECT_EQ(NewPlayerFeatures::FormatDate(2019y / March / 5), "05/03/2019");
    EXPECT_EQ(NewPlayerFeatures::FormatDate(NewPlayerFeatures::EARLIEST_DATE), "01/01/0001");
    EXPECT_EQ(NewPlayerFeatures::FormatDate(2024y / December / 31), "31/12/2024");
    // Year 1 is the hard case of the round trip: it needs three padding zeros, because the parser
    // accepts only ten characters.
    for (year_month_day d : {2019y / January / 23, 2000y / February / 29, year{1} / January / 1})
        EXPECT_EQ(NewPlayerFeatures::ParseDate(NewPlayerFeatures::FormatDate(d)), d);
}

TEST_F(NewPlayer, FreshInstallRecordsTheFirstLaunch) {
    LaunchOn(2019y / March / 5);
    EXPECT_EQ(store_->GetString("First_Launch"), "05/03/2019");
    EXPECT_TRUE(NewPlayerFeatures::WasPlayerFirstLaunchLaterThan(D::_23_Jan_2019));
    EXPECT_TRUE(NewPlayerFeatures::WasPlayerFirstLaunchLaterThan(D::_Release_Day));
}

TEST_F(NewPlayer, FeatureDatesCountTheirOwnDayAsLater) {
    const std::pair<year_month_day, bool> rows[] = {{2019y / January / 22, false},
                                                    {2019y / January / 23, true},
                                                    {2019y / January / 24, true},
                                                    {2018y / December / 31, false},
                                                    {2030y / June / 1, true}};
    for (auto [day, later] : rows) {
        // The policy is not accepted in this test, so each launch overwrites the day left by the
        // row before, even with an earlier one such as 31 December 2018. That lets all rows share
        // one store.
        LaunchOn(day);
        Relaunch();  // judged from the stored text, as a later run would
        EXPECT_EQ(NewPlayerFeatures::WasPlayerFirstLaunchLaterThan(D::_23_Jan_2019), later)
            << NewPlayerFeatures::FormatDate(day);
        EXPECT_TRUE(NewPlayerFeatures::WasPlayerFirstLaunchLaterThan(D::_Release_Day));
    }
}

TEST_F(NewPlayer, APlayerFromBeforeCountsAsEarliest) {
    // Accepted with no day recorded marks a player from before the feature. Check must not write
    // today's date, or an old player would pass for a new one.
    store_->SetInt("PrivacyPolicyAccepted", 1);
    LaunchOn(2019y / March / 5);
    EXPECT_FALSE(store_->HasKey("First_Launch"));
    EXPECT_EQ(NewPlayerFeatures::FirstLaunchDay(), NewPlayerFeatures::EARLIEST_DATE);
    EXPECT_FALSE(NewPlayerFeatures::WasPlayerFirstLaunchLaterThan(D::_23_Jan_2019));
    EXPECT_TRUE(NewPlayerFeatures::WasPlayerFirstLaunchLaterThan(D::_Release_Day));
}

TEST_F(NewPlayer, TheDayOfAcceptingThePolicyIsTheOneThatStays) {
    LaunchOn(2019y / March / 1);
    EXPECT_EQ(store_->GetString("First_Launch"), "01/03/2019");
    LaunchOn(2019y / March / 4);
    // Set after Check has already written 4 March. The launches on 9 March and 2 January find the
    // policy accepted and leave that day alone.
    store_->SetInt("PrivacyPolicyAccepted", 1);  // accepted during this launch
    LaunchOn(2019y / March / 9);
    LaunchOn(2020y / January / 2);
    EXPECT_EQ(store_->GetString("First_Launch"), "04/03/2019");
    EXPECT_EQ(NewPlayerFeatures::FirstLaunchDay(), 2019y / March / 4);
}

TEST_F(NewPlayer, TodayIsTheLocalDate) {
    NewPlayerFeatures::SetTodayProvider(nullptr);
    year_month_day today = NewPlayerFeatures::Today();
    // Checked first because the conversion to sys_days below is only meaningful for a real
    // calendar day.
    EXPECT_TRUE(today.ok());
    // Local and universal dates differ by at most a day.
    auto utc = sys_days{floor<days>(system_clock::now())};
    EXPECT_LE(std::abs((sys_days{today} - utc).count()), 1);
}
