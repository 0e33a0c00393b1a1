// Jumps on the run down to the first loop and round it, played headless from the stage's start:
// none of them ends in a fall long enough to kill (10.5 px a frame), and a jump up the shaft under
// the loop's left side is never pulled down onto the tip of its arc. Each case is a playtester's
// input script (a line holds the keys from its frame on).
//
// Layout facts (tools/stage_layout.py prints them): the loop's roof is at y 5424 from x 2416 to
// 2655, a TopSolid shelf inside it at 5552 from x 2464 to 2527 and the tunnel floor at 5760;
// TopSolid shelves at 5568 and 5616 run on from the roof's far end; rock backs the loop's upper
// left quarter from the roof down to y 5583 over the shaft at x 2432, and the way out curves down
// from the shaft's foot (5632) on a radius of 128 px.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/game_run.h"
#include "tests/save_folder.h"
#include "tests/trace_table.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::TraceTable;

constexpr int kFrames = 900;
constexpr double kSnap = 8;   // more than a frame's rise or fall this slow: the player was moved

// What the case is about, seen in one frame of it: the test checks that it happens.
using Sign = bool (*)(const TraceTable::Row&);

struct Approach {
    const char* name;
    const char* script;
    Sign sign;
};

// Standing on the roof (its top 5424, the standing player 20 px above it).
bool on_the_roof(const TraceTable::Row& r) { return r["Grounded"] == 1 && r["PosY"] < 5410; }
// Falling down the shaft between the wall face and the bridge faster than a fall may land.
bool falling_fast_down_the_shaft(const TraceTable::Row& r) {
    return r["Grounded"] == 0 && r["PosX"] >= 2432 && r["PosX"] < 2480 && r["Ysp"] >= 10.5;
}
// Running down the loop's left side at more than 8.5 px a frame.
bool fast_down_the_left_side(const TraceTable::Row& r) {
    return r["Grounded"] == 1 && r["Angle"] > 260 && r["Angle"] < 280 && r["Gsp"] >= 8.5;
}
// Standing on the shelf inside the loop (its top 5552: PosY 5552 - 19 - 1).
bool on_the_shelf(const TraceTable::Row& r) {
    return r["Grounded"] == 1 && r["PosY"] >= 5532 && r["PosY"] < 5533 && r["PosX"] >= 2455 && r["PosX"] < 2536;
}
// Rising through the air over the shaft, level with the tip of the loop's left arc (5520..5535).
bool rising_past_the_tip(const TraceTable::Row& r) {
    return r["Grounded"] == 0 && r["Ysp"] < 0 && r["PosX"] < 2500 && r["PosY"] <= 5536;
}

std::ostream& operator<<(std::ostream& out, const Approach& a) { return out << a.name; }

class LoopApproachReplay : public ::testing::TestWithParam<Approach> {};

TEST_P(LoopApproachReplay, NoKillingFallAndNoPullDownWhileRising) {
    const testing::TempFolder folder("quillmoor-loop-approach");
    const fs::path input = folder.path() / "input.txt";
    testing::write_file(input, GetParam().script);
    const fs::path file = folder.path() / "trace.csv";
    const testing::ProgramExit e = testing::run_game(
        folder.path(), {"--frames", std::to_string(kFrames), "--input", input.string(), "--trace", file.string()});
    ASSERT_TRUE(e.exited && e.status == 0) << e.err;
    const TraceTable t(file);
    const std::size_t first = t.firstFrameIn(2);
    ASSERT_GT(first, 0u);
    bool seen = false;
    for (std::size_t n = first + 1; n <= t.size(); ++n) {
        ASSERT_EQ(t.frame(n)["Death"], 0) << "frame " << n;
        seen = seen || GetParam().sign(t.frame(n));
        // Rising slowly through the air, the player moves up by its speed: never down a stretch.
        const auto& was = t.frame(n - 1);
        if (was["Grounded"] == 0 && was["Ysp"] < 0) {
            EXPECT_LT(t.frame(n)["PosY"] - was["PosY"], kSnap) << "frame " << n;
        }
    }
    EXPECT_TRUE(seen) << "the run never does what the case is about";
}

// 450: lands on the loop's roof and runs off its far end onto the shelves; 471: into the gap
// before the bridge, falling faster than 10.5 px a frame onto the steep top of the curve out; 394:
// lands on the run down and goes round the loop at nearly 9 px a frame, off the wall at the
// doorway and onto the curve; the last runs into the tunnel, turns back up the curve and jumps
// from it past the tip of the arc. 536 and 546: jumps in the loop's upper left quarter on the first
// round, 25 and 65 degrees past the top, leaving downward at 7.33 and 8.49 px a frame; their fall
// reaches the long fall's 10.5 px a frame after 15 and 10 frames, 15 * 7.33 + 0.21875 * 105 = 133
// and 10 * 8.49 + 0.21875 * 45 = 95 px down, short of the bridge 147 and 108 px under the ball's
// feet (5485 and 5524): they would die on it. The shelf, 67 and 28 px under them, catches them.
INSTANTIATE_TEST_SUITE_P(Jumps, LoopApproachReplay,
                         ::testing::Values(Approach{"OntoTheRoof", "1 Right\n450 Right A\n474 Right\n", on_the_roof},
                                           Approach{"IntoTheGapBeforeTheBridge", "1 Right\n471 Right A\n495 Right\n", falling_fast_down_the_shaft},
                                           Approach{"FastRoundOffTheWall", "1 Right\n394 Right A\n418 Right\n", fast_down_the_left_side},
                                           Approach{"BackUpTheCurveAndJump", "1 Right\n620 Left\n760 Left A\n790 Left\n", rising_past_the_tip},
                                           Approach{"JumpNearTheTopOfTheRound", "1 Right\n536 Right A\n551 Right\n", on_the_shelf},
                                           Approach{"JumpDownTheLeftSide", "1 Right\n546 Right A\n561 Right\n", on_the_shelf}),
                         [](const ::testing::TestParamInfo<Approach>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
