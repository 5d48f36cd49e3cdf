/*
 * Checks small helpers: range and membership tests on comparable values, alpha replacement in a
 * colour, mixing of vector components and switching off console logging. The range and membership
 * tests rest on the value type's own comparison, so strings and NaN follow their usual rules. The
 * logging test changes process-wide state and puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/foundation/ColorExtensions.h"
#include "game/foundation/IComparableExtensions.h"
#include "game/foundation/LogUtility.h"
#include "game/foundation/VectorExtensions.h"

namespace {
using Mode = IComparableExtensions::CompareMode;

TEST(IComparableExtensions, InBetweenBorders) {
    struct Row {
        int x, a, b;
        Mode mode;
        bool expected;
    };
    // A border counts only if its flag is set: 10 in 1..10 passes with the right flag and fails
    // with the left alone. In 3..3 the value 3 sits on both borders at once, so the left flag
    // alone is not enough.
    const Row rows[] = {
        {10, 1, 10, Mode::IncludeBorders, true},
        {10, 1, 10, Mode::IncludeLeftBorder, false},
        {10, 1, 10, Mode::IncludeRightBorder, true},
        {1, 1, 10, Mode::IncludeRightBorder, false},
        {1, 1, 10, Mode::IncludeLeftBorder, true},
        {1, 1, 10, Mode::ExcludeBorders, false},
        {5, 1, 10, Mode::ExcludeBorders, true},
        {0, 1, 10, Mode::IncludeBorders, false},
        {11, 1, 10, Mode::IncludeBorders, false},
        {5, 10, 1, Mode::IncludeBorders, false},  // reversed range
        {3, 3, 3, Mode::IncludeBorders, true},
        {3, 3, 3, Mode::IncludeLeftBorder, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(IComparableExtensions::InBetween(r.x, r.a, r.b, r.mode), r.expected)
            << r.x << " in " << r.a << ".." << r.b << " mode " << int(r.mode);
    }
    // The two flags are separate bits, 16 and 1, so joining them gives 17, the value of
    // IncludeBorders.
    EXPECT_EQ(Mode::IncludeLeftBorder | Mode::IncludeRightBorder, Mode::IncludeBorders);
    EXPECT_EQ(int(Mode::IncludeLeftBorder), 16);
    EXPECT_EQ(int(Mode::IncludeRightBorder), 1);
}

TEST(IComparableExtensions, InBetweenUsesTheTypesOrdering) {
    EXPECT_TRUE(IComparableExtensions::InBetween(0.5f, 0, 1, Mode::ExcludeBorders));
    // Ordered comparisons with NaN are false, so it lies in no range even with both borders
    // included.
    EXPECT_FALSE(IComparableExtensions::InBetween(std::nanf(""), 0.0f, 1.0f, Mode::IncludeBorders));
    EXPECT_TRUE(
        IComparableExtensions::InBetween(std::string("banana"), "apple", "cherry", Mode::ExcludeBorders));
    EXPECT_FALSE(
        IComparableExtensions::InBetween(std::string("apple"), "apple", "cherry", Mode::ExcludeBorders));
}

TEST(IComparableExtensions, In) {
    EXPECT_TRUE(IComparableExtensions::In(3, 2, 3, 4));
    EXPECT_FALSE(IComparableExtensions::In(5, 2, 3, 4));
    EXPECT_FALSE(IComparableExtensions::In(5));
    EXPECT_TRUE(IComparableExtensions::In(2, 2));
    EXPECT_TRUE(IComparableExtensions::In(std::string("Drink"), "Mix", "Drink"));
    // NaN is not equal to itself, so it is not found even among its own kind.
    EXPECT_FALSE(IComparableExtensions::In(std::nanf(""), std::nanf("")));
}

TEST(ColorExtensions, WithAlphaKeepsTheColour) {
    EXPECT_EQ(ColorExtensions::WithAlpha(eng::Color::Red(), 0.0f), eng::Color(1, 0, 0, 0));
    EXPECT_EQ(ColorExtensions::WithAlpha(eng::Color(0.2f, 0.4f, 0.6f, 0.1f), 0.8f),
              eng::Color(0.2f, 0.4f, 0.6f, 0.8f));
}

// The letters name what is kept from the first argument, and the rest comes from the second: X of
// (1, 2) with 9 gives (1, 9).
TEST(VectorExtensions, KeepTheNamedComponents) {
    EXPECT_EQ(VectorExtensions::X({1, 2}, 9), eng::Vec2(1, 9));
    EXPECT_EQ(VectorExtensions::Y({1, 2}, 9), eng::Vec2(9, 2));
    EXPECT_EQ(VectorExtensions::Z({1, 2, 3}, {7, 8, 9}), eng::Vec3(7, 8, 3));
    EXPECT_EQ(VectorExtensions::XZ({1, 2, 3}, 9), eng::Vec3(1, 9, 3));
}

TEST(LogUtility, DisableRuntimeLogsSilencesOnlyTheConsole) {
    // The console switch is global, so its value is saved here and restored at the end for later
    // tests.
    bool before = eng::Log::ConsoleEnabled();
    eng::LogCapture capture;
    LogUtility::DisableRuntimeLogs();
    EXPECT_FALSE(eng::Log::ConsoleEnabled());
    eng::Log::Info("ADS: still produced");
    EXPECT_TRUE(capture.Contains("ADS: still produced"));
    eng::Log::SetConsoleEnabled(before);
}

}  // namespace
