// The stage's collision data set as the build makes it: three files of 256 records, and for every
// shape the heights, the widths and the angle describe one outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "tests/tile_tables.h"

namespace {

constexpr int kShapes = 255;
constexpr int kOutsideShape = 7;

using qm::testing::tiledata_bytes;

struct Record {
    int heights[16];
    int widths[16];
    int angleByte;
};

class OrvakDataSet : public ::testing::Test {
protected:
    void SetUp() override {
        angles = tiledata_bytes("anglemapOrvak.bin");
        heights = tiledata_bytes("heightmapOrvak.bin");
        widths = tiledata_bytes("widthmapOrvak.bin");
        ASSERT_EQ(angles.size(), 256u);
        ASSERT_EQ(heights.size(), 4096u);
        ASSERT_EQ(widths.size(), 4096u);
    }
    Record record(int shape) const {
        Record r{};
        for (int k = 0; k < 16; ++k) {
            r.heights[k] = heights[static_cast<std::size_t>(shape * 16 + k)];
            r.widths[k] = widths[static_cast<std::size_t>(shape * 16 + k)];
        }
        r.angleByte = angles[static_cast<std::size_t>(shape)];
        return r;
    }
    std::vector<std::uint8_t> angles, heights, widths;
};

TEST_F(OrvakDataSet, TheEmptyShapeIsAllZeros) {
    const Record r = record(0);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(r.heights[k], 0);
        EXPECT_EQ(r.widths[k], 0);
    }
}

TEST_F(OrvakDataSet, TheOutsideOfTheMapIsSolidRock) {
    // Cells outside the map read shape 7 mirrored and flipped: a full, flat block.
    const Record r = record(kOutsideShape);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(r.heights[k], 16);
        EXPECT_EQ(r.widths[k], 16);
    }
    EXPECT_EQ(r.angleByte, 0);
}

// The surface angle of an outline, from the boundary between solid and free pixels: a line fitted
// through the tops of the partial columns and the inner ends of the partial rows, turned so that
// the solid lies on its right-hand side on screen (below a flat floor walked left to right).
double outline_angle(const Record& r) {
    std::vector<std::array<double, 2>> points;
    double cx = 0, cy = 0;
    int solid = 0;
    for (int k = 0; k < 16; ++k) {
        if (r.heights[k] > 0 && r.heights[k] < 16) points.push_back({k + 0.5, 16.0 - r.heights[k]});
        for (int row = 16 - r.heights[k]; row < 16; ++row) {
            cx += k + 0.5;
            cy += row + 0.5;
            ++solid;
        }
    }
    for (int row = 0; row < 16; ++row) {
        const int w = r.widths[row];
        if (w == 0 || w == 16) continue;
        const bool right = r.heights[15] >= 16 - row;  // the row's solid part touches the right side
        points.push_back({right ? 16.0 - w : static_cast<double>(w), row + 0.5});
    }
    cx /= solid;
    cy /= solid;
    double mx = 0, my = 0;
    for (const auto& p : points) {
        mx += p[0];
        my += p[1];
    }
    mx /= static_cast<double>(points.size());
    my /= static_cast<double>(points.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const auto& p : points) {
        sxx += (p[0] - mx) * (p[0] - mx);
        syy += (p[1] - my) * (p[1] - my);
        sxy += (p[0] - mx) * (p[1] - my);
    }
    const double along = 0.5 * std::atan2(2 * sxy, sxx - syy);
    double dx = std::cos(along), dy = std::sin(along);
    // The solid side: the screen's clockwise normal of the direction, (-dy, dx).
    if ((cx - mx) * -dy + (cy - my) * dx < 0) {
        dx = -dx;
        dy = -dy;
    }
    double a = std::atan2(-dy, dx) * 180 / std::numbers::pi;
    if (a <= 0) a += 360;
    return a;
}

double angle_difference(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

TEST_F(OrvakDataSet, HeightsWidthsAndAngleDescribeOneOutline) {
    double worst = 0;
    int worstShape = 0;
    for (int shape = 1; shape <= kShapes; ++shape) {
        SCOPED_TRACE("shape " + std::to_string(shape));
        const Record r = record(shape);
        for (int k = 0; k < 16; ++k) ASSERT_LE(r.heights[k], 16);
        // Flat: one height throughout (a step, the full block), or columns either empty or full
        // (a wall: flat on top, upright at its side).
        const bool flat = std::all_of(r.heights, r.heights + 16, [&](int h) { return h == r.heights[0]; }) ||
                          std::all_of(r.heights, r.heights + 16, [](int h) { return h == 0 || h == 16; });
        int anySolid = 0;
        for (int row = 0; row < 16; ++row) {
            // Row `row` holds the columns that reach up to it; they must be as many as its width,
            // and side by side against one side of the tile so that a sideways sensor reads them.
            int count = 0, first = -1, last = -1;
            for (int k = 0; k < 16; ++k) {
                if (r.heights[k] >= 16 - row) {
                    ++count;
                    if (first < 0) first = k;
                    last = k;
                }
            }
            EXPECT_EQ(r.widths[row], count) << "row " << row;
            if (count > 0) {
                EXPECT_EQ(last - first + 1, count) << "row " << row << " is not one run";
                EXPECT_TRUE(first == 0 || last == 15) << "row " << row << " touches neither side";
            }
            // Rows fill from the bottom: a row is never wider than the one below it.
            if (row < 15) {
                EXPECT_LE(r.widths[row], r.widths[row + 1]) << "row " << row;
            }
            anySolid += count;
        }
        EXPECT_GT(anySolid, 0) << "a shape of the set is empty";
        if (flat) {
            EXPECT_EQ(r.angleByte, 0) << "a flat outline stores the flat byte";
            continue;
        }
        EXPECT_NE(r.angleByte, 0) << "a sloped outline stores its angle";
        const double stored = (256 - r.angleByte) * 360.0 / 256;
        // A floor's surface faces up: its angle lies within a quarter turn of flat.
        EXPECT_TRUE(stored <= 90 || stored >= 270) << stored;
        const double d = angle_difference(stored, outline_angle(r));
        if (d > worst) {
            worst = d;
            worstShape = shape;
        }
        // Pixel outlines are coarse where a curve only clips a tile's corner.
        EXPECT_LT(d, 15) << "stored " << stored << ", outline " << outline_angle(r);
    }
    RecordProperty("worst_angle_difference", std::to_string(worst) + " (shape " + std::to_string(worstShape) + ")");
}

}  // namespace
