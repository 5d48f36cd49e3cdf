/*
 * Checks the arithmetic that places the surface columns and picks a vertex along them, with no
 * engine or physics involved. LayoutColumns turns a width, a density and optional boundaries into
 * a count and a stretch from lo to hi; X gives a column's position, and VertexAlongRange maps a
 * fraction of that stretch to a simulated column.
 */
#include <gtest/gtest.h>

#include "game/liquid/SurfaceMath.h"

using namespace RippleSurfaceKit;

TEST(ColumnLayout, CountsAndPositions) {
    struct Row {
        float width;
        int subdivisions;
        bool custom;
        float first, second;
        int count;
        float lo, hi;
    };
    // The count is the stretch times the subdivisions, rounded with halves to even, plus 2, and 2
    // more for the fixed outer columns of a custom layout. For 9.0 and -0.5 the stretch is clamped
    // to -0.5 .. 1.6: 2.1 x 3 = 6.3, so 6 + 4 = 10.
    Row rows[] = {
        {3.2f, 3, false, 0, 0, 12, -1.6f, 1.6f},    // 9.6 rounds to 10
        {3.5f, 3, false, 0, 0, 12, -1.75f, 1.75f},  // 10.5 goes to the even 10, not 11
        {2.5f, 3, false, 0, 0, 10, -1.25f, 1.25f},  // 7.5 goes to 8
        {1.0f, 3, false, 0, 0, 5, -0.5f, 0.5f},
        {0.0f, 3, false, 0, 0, 2, 0, 0},  // a zero-width body is one quad
        {3.2f, 0, false, 0, 0, 2, -1.6f, 1.6f},
        {3.2f, 3, true, 0.5f, -0.5f, 7, -0.5f, 0.5f},
        {3.2f, 3, true, -0.5f, 0.5f, 7, -0.5f, 0.5f},   // either order
        {3.2f, 3, true, 9.0f, -0.5f, 10, -0.5f, 1.6f},  // clamped to the body
        {3.2f, 3, true, 0.2f, 0.2f, 4, 0.2f, 0.2f},     // no stretch at all
    };
    for (const Row& r : rows) {
        ColumnLayout l = LayoutColumns(r.width, r.subdivisions, r.custom, r.first, r.second);
        SCOPED_TRACE(testing::Message() << r.width << " x" << r.subdivisions << (r.custom ? " custom" : ""));
        EXPECT_EQ(l.count, r.count);
        EXPECT_FLOAT_EQ(l.lo, r.lo);
        EXPECT_FLOAT_EQ(l.hi, r.hi);
        EXPECT_FLOAT_EQ(l.X(0, r.width), -r.width / 2);
        EXPECT_FLOAT_EQ(l.X(l.count - 1, r.width), r.width / 2);
        // Neighbours may share an x, as with equal boundaries, but may never swap order.
        for (int k = 1; k + 1 < l.count; ++k) EXPECT_LE(l.X(k - 1, r.width), l.X(k, r.width));
    }
    ColumnLayout even = LayoutColumns(3.2f, 3, false, 0, 0);
    EXPECT_NEAR(even.X(1, 3.2f) - even.X(0, 3.2f), 3.2f / 11, 1e-6f);
    ColumnLayout custom = LayoutColumns(3.2f, 3, true, 0.5f, -0.5f);
    EXPECT_FLOAT_EQ(custom.X(1, 3.2f), -0.5f);
    EXPECT_FLOAT_EQ(custom.X(3, 3.2f), 0.0f);
    EXPECT_FLOAT_EQ(custom.X(5, 3.2f), 0.5f);
    EXPECT_EQ(custom.FirstSimulated(), 1);
    EXPECT_EQ(custom.LastSimulated(), 5);
}

TEST(ColumnLayout, VertexAlongRangeClamps) {
    ColumnLayout l = LayoutColumns(3.2f, 3, false, 0, 0);
    EXPECT_EQ(VertexAlongRange(l, 0), 0);
    EXPECT_EQ(VertexAlongRange(l, 1), 11);
    EXPECT_EQ(VertexAlongRange(l, 1.7f), 11);
    EXPECT_EQ(VertexAlongRange(l, -3), 0);
    EXPECT_EQ(VertexAlongRange(l, 0.5f), 6) << "5.5 goes to the even 6";
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the rounded
    // value is used as an index.
    EXPECT_EQ(VertexAlongRange(l, NAN), 0);
    ColumnLayout c = LayoutColumns(3.2f, 3, true, 0.2f, 0.2f);
    EXPECT_EQ(VertexAlongRange(c, 0), 1) << "two columns at one x";
    EXPECT_EQ(VertexAlongRange(c, 1), 2);
}
