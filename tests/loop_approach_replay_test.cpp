// Jumps on the run down to the first loop, played headless from the stage's start: none of them
// ends in a fall long enough to kill (10.5 px a frame), and a jump up the shaft under the loop's
// left side is never pulled down onto the tip of its arc. Each case is a playtester's input
// script (a line holds the keys from its frame on).
//
// Layout facts (tools/stage_layout.py prints them): the loop's roof is at y 5488 from x 2432 to
// 2655 and the tunnel floor at 5760; a TopSolid shelf at 5616 runs on from the roof's far end;
// rock backs the loop's upper left quarter from the roof down to y 5647 over the shaft at x 2432.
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

constexpr int kFrames = 800;
constexpr double kSnap = 8;   // more than a frame's rise or fall this slow: the player was moved

struct Approach {
    const char* name;
    const char* script;
};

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
    for (std::size_t n = first + 1; n <= t.size(); ++n) {
        ASSERT_EQ(t.frame(n)["Death"], 0) << "frame " << n;
        // Rising slowly through the air, the player moves up by its speed: never down a stretch.
        const auto& was = t.frame(n - 1);
        if (was["Grounded"] == 0 && was["Ysp"] < 0) {
            EXPECT_LT(t.frame(n)["PosY"] - was["PosY"], kSnap) << "frame " << n;
        }
    }
}

// 440: lands on the loop's roof, runs off its far end; 455: a later jump into the gap before the
// bridge; the third runs into the tunnel, stops, rolls back and jumps up the shaft.
INSTANTIATE_TEST_SUITE_P(Jumps, LoopApproachReplay,
                         ::testing::Values(Approach{"OntoTheRoof", "1 Right\n440 Right A\n465 Right\n"},
                                           Approach{"IntoTheGapBeforeTheBridge", "1 Right\n455 Right A\n480 Right\n"},
                                           Approach{"UpTheShaft", "1 Right\n425\n592 A\n622\n"}),
                         [](const ::testing::TestParamInfo<Approach>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
