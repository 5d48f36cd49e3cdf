#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "game/foundation/PseudoRandom.h"

namespace {
using ::testing::ElementsAre;
using ::testing::FloatEq;

float Sum(const std::vector<float>& w) {
    return std::accumulate(w.begin(), w.end(), 0.0f);
}

// The first two picks of a fresh picker with a given seed.
std::pair<int, int> FirstTwo(uint64_t seed) {
    static const std::array<int, 3> three{10, 20, 30};
    eng::RandomStream stream(seed);
    PseudoRandom<std::array<int, 3>> picker(three, &stream);
    int a = picker.NextIndex();
    return {a, picker.NextIndex()};
}

TEST(PseudoRandom, WeightsMoveToTheOthers) {
    // Find a seed whose picks are 0 then 1, and follow the weights through them.
    uint64_t seed = 1;
    while (FirstTwo(seed) != std::pair{0, 1}) ++seed;

    const std::array<int, 3> three{10, 20, 30};
    eng::RandomStream stream(seed);
    PseudoRandom<std::array<int, 3>> picker(three, &stream);
    EXPECT_EQ(picker.Count(), 3);
    EXPECT_THAT(picker.Weights(), ElementsAre(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(picker.WeightSum(), 3.0f);
    EXPECT_EQ(picker.NextIndex(), 0);
    EXPECT_THAT(picker.Weights(), ElementsAre(0.0f, 1.5f, 1.5f));
    EXPECT_EQ(picker.NextIndex(), 1);
    EXPECT_THAT(picker.Weights(), ElementsAre(0.75f, 0.0f, 2.25f));
}

// The draw walks the running sums; a draw at the very top must not give back the element just
// picked, even when that element is the last one.
TEST(PseudoRandom, DrawSelectsByRunningSum) {
    const std::array<int, 3> three{10, 20, 30};
    PseudoRandom<std::array<int, 3>> picker(three);
    struct Row {
        float r;
        int index;
    };
    for (Row row : {Row{0.0f, 0}, Row{0.999f, 0}, Row{1.0f, 1}, Row{2.5f, 2}, Row{3.0f, 2}}) {
        EXPECT_EQ(picker.IndexFor(row.r), row.index) << "r = " << row.r;
    }
    // Pick the last element, then draw at the top of the range.
    while (picker.NextIndex() != 2) {
    }
    ASSERT_EQ(picker.Weights()[2], 0.0f);
    float top = Sum(picker.Weights());
    EXPECT_EQ(picker.IndexFor(top), 1) << "the last element with weight, not the one just picked";
    EXPECT_EQ(picker.IndexFor(top + 1.0f), 1);
}

TEST(PseudoRandom, NeverTwiceInARowAndEveryElementComesUp) {
    const std::array<std::string, 5> five{"a", "b", "c", "d", "e"};
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        eng::RandomStream stream(seed);
        PseudoRandom<std::array<std::string, 5>> picker(five, &stream);
        std::array<int, 5> seen{};
        int last = -1;
        for (int i = 0; i < 5000; ++i) {
            int k = picker.NextIndex();
            ASSERT_NE(k, last) << "pick " << i;
            ASSERT_GE(k, 0);
            ASSERT_LT(k, 5);
            ++seen[size_t(k)];
            last = k;
        }
        for (int n : seen) EXPECT_GT(n, 500);
        EXPECT_NEAR(Sum(picker.Weights()), 5.0f, 1e-3f);
        // NextElement is the element whose weight was just given away.
        const std::string& element = picker.NextElement();
        auto zero = std::find(picker.Weights().begin(), picker.Weights().end(), 0.0f);
        EXPECT_EQ(element, five[size_t(zero - picker.Weights().begin())]);
    }
}

TEST(PseudoRandom, TwoAlternateAndOneRepeats) {
    const std::vector<char> two{'x', 'y'};
    PseudoRandom<std::vector<char>> pair(two);
    char previous = pair.NextElement();
    for (int i = 0; i < 50; ++i) {
        char next = pair.NextElement();
        ASSERT_NE(next, previous);
        previous = next;
    }

    const int one[] = {42};
    PseudoRandom<int[1]> single(one);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(single.NextIndex(), 0);
        EXPECT_EQ(single.NextElement(), 42);
    }
    EXPECT_THAT(single.Weights(), ElementsAre(1.0f));
}

TEST(PseudoRandom, EmptyCollectionIsAnError) {
    const std::vector<int> empty;
    try {
        PseudoRandom<std::vector<int>> picker(empty);
        FAIL() << "no error raised";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "PseudoRandom cannot be used on the EMPTY collection.");
    }
    const std::vector<int> some{1, 2};
    PseudoRandom<std::vector<int>> picker(some);
    EXPECT_THROW(picker.SetCount(0), std::invalid_argument);
    EXPECT_THROW(picker.SetCount(-3), std::invalid_argument);
    EXPECT_EQ(picker.Count(), 2);
}

// A collection that changes size keeps the weights in step: new elements start at 1 and the
// draw covers the true total.
TEST(PseudoRandom, FollowsACollectionThatChangesSize) {
    std::vector<int> items{1, 2, 3};
    eng::RandomStream stream(5);
    PseudoRandom<std::vector<int>> picker(items, &stream);
    int first = picker.NextIndex();
    items.push_back(4);
    int second = picker.NextIndex();
    EXPECT_EQ(picker.Count(), 4);
    EXPECT_NE(second, first);
    EXPECT_NEAR(Sum(picker.Weights()), 4.0f, 1e-5f);
    EXPECT_THAT(picker.WeightSum(), FloatEq(4.0f));

    items.resize(1);
    EXPECT_EQ(picker.NextIndex(), 0);
    EXPECT_EQ(picker.Count(), 1);
    items.clear();
    EXPECT_THROW(picker.NextIndex(), std::invalid_argument);
}

}  // namespace
