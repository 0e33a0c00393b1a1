// Runner services that need no game data: tiles drawn into a surface, instance_exists with
// numbers that name nothing, and the seed randomise takes from a clock that has run for long.
#include <gtest/gtest.h>

#include <limits>

#include "runner/draw.h"
#include "tests/bare_world.h"
#include "runner/game_data.h"
#include "runner/platform.h"
#include "runner/runner.h"

namespace qm {
namespace {

class BareRunner : public ::testing::Test, public BareWorld {};

// The tile's own pixels, mirrored and flipped, cut at the target's edges on every side.
TEST_F(BareRunner, TilesAreMirroredFlippedAndCutAtTheEdges) {
    runner.surface_set_target(runner.surface_create(4, 3));

    // Two 2 x 2 tiles side by side: tile 0 is A B / C D, tile 1 is E F / G H.
    enum : int { A = 1, B, C, D, E, F, G, H };
    TilesetAsset ts;
    ts.tileWidth = ts.tileHeight = 2;
    ts.columns = ts.count = 2;
    ts.picture = Surface(4, 2);
    const int picture[2][4] = {{A, B, E, F}, {C, D, G, H}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) ts.picture.at(x, y) = make_pixel(picture[y][x]);

    draw_tile(ts, 0, false, false, 2, 0);  // whole
    draw_tile(ts, 1, true, false, 3, 1);   // F E / H G, its right column off the target
    draw_tile(ts, 1, true, true, -1, 2);   // H G / F E, its left column and lower row off

    const int expected[3][4] = {{0, 0, A, B}, {0, 0, C, F}, {G, 0, 0, H}};
    const Surface& s = runner.drawTarget();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.at(x, y), expected[y][x] ? make_pixel(expected[y][x]) : 0u) << "at " << x << "," << y;
}

// Before the fix these converted out of range, which -fsanitize=float-cast-overflow reports.
TEST_F(BareRunner, InstanceExistsIsFalseForNumbersThatNameNothing) {
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
                           -1e300, static_cast<double>(noone), 64.0})
        EXPECT_FALSE(runner.instance_exists(v)) << v;
}

// A machine up for 58 days: its clock's 5e9 milliseconds do not fit the seed's 32 bits (before the
// fix an out-of-range conversion, which -fsanitize=float-cast-overflow reports).
TEST(Randomise, SeedIsTheClocksMillisecondsModulo2To32) {
    struct LongUpPlatform final : Platform {
        bool headless() const override { return true; }
        bool poll(InputDevices&) override { return true; }
        void present(const Surface&) override {}
        void waitFrame(double) override {}
        void showMessage(const std::string&) override {}
        int displayWidth() const override { return 0; }
        int displayHeight() const override { return 0; }
        void setWindowPosition(double, double) override {}
        void setWindowSize(int, int) override {}
        void setFullscreen(bool) override {}
        void setCaption(const std::string&) override {}
        void setCursor(int) override {}
        const WindowState& window() const override { return state; }
        double clockSeconds() const override { return 5e6; }
        double currentDateTime() const override { return 0; }
        WindowState state;
    } platform;
    GameData data;
    ObjectTable objects;
    Runner runner(platform, data, objects);
    EXPECT_EQ(randomise(), 5e9 - 4294967296.0);
}

}  // namespace
}  // namespace qm
