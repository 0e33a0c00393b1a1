// The player round the stage's loop: Right held from the start of the stage, it runs down into the
// loop, up its right side, over its top upside down and down its left side, never leaving the
// ground, then down the wall face into the tunnel and on along the flat floor beyond.
//
// Layout facts (tools/stage_layout.py prints them): the loop's centre is (2528, 5536) with radius
// 96, so it spans x 2432 .. 2624 and y 5440 .. 5632 (the bridge row, y 5632, is its floor); the
// wall face under its left side is x 2432; the tunnel floor beyond it is y 5760, so a standing
// player on it has PosY 5760 - 19 - 1 = 5740 up to the next pixel; the 48 px wall to push stands
// at x 2976. Going round, the surface turns from the floor (360) through the right wall (90), the
// ceiling (180) and the left wall (270): a tile's angle is a multiple of 360 / 256 and the loop's
// curve tiles take the tangent at the middle of their part of the circle, so the angles met lie
// within one tile's turn (about 11 degrees at radius 96, 16 px a tile) of those quarters.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "framework/object_table.h"
#include "player/player.h"
#include "runner/files.h"
#include "runner/platform.h"
#include "runner/platform_headless.h"
#include "runner/runner.h"
#include "tests/game_run.h"
#include "tests/trace_table.h"

namespace qm {
namespace {

constexpr int kStageRoom = 2;
constexpr int kFrames = 17 + 700;  // the stage starts in frame 17; the loop is done within 600
constexpr double kLoopLeft = 2432, kLoopRight = 2624;
constexpr double kTunnelStandY = 5740;
constexpr double kNear = 11.25;  // one tile's turn of the curve: 16 px of a circle of radius 96, rounded up

// What one frame of the stage showed of the player.
struct Sample {
    double posX, posY, angle;
    bool grounded;
};

bool near(double angle, double quarter) { return std::fabs(angle - quarter) <= kNear; }

// Checks a run holding Right from the stage's start went round the loop: grounded frames near 90,
// then 180, then 270 while inside the loop's span, every frame from the first of them to the last
// grounded, and afterwards grounded on the flat tunnel floor right of the loop.
void expect_round_the_loop(const std::vector<Sample>& run) {
    const double quarters[] = {90, 180, 270};
    std::size_t reached = 0, firstQuarter = 0, lastQuarter = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const Sample& s = run[i];
        if (!s.grounded || s.posX < kLoopLeft - 20 || s.posX > kLoopRight + 20) continue;
        if (reached < 3 && near(s.angle, quarters[reached])) {
            if (reached == 0) firstQuarter = i;
            ++reached;
        }
        if (reached == 3 && near(s.angle, 270)) lastQuarter = i;
    }
    ASSERT_EQ(reached, 3u) << "the player reached only " << reached << " of the loop's quarters";
    for (std::size_t i = firstQuarter; i <= lastQuarter; ++i)
        ASSERT_TRUE(run[i].grounded) << "the player left the loop's surface " << i - firstQuarter
                                     << " frames after reaching its right side";

    std::size_t beyond = 0;
    for (std::size_t i = lastQuarter; i < run.size() && !beyond; ++i) {
        const Sample& s = run[i];
        if (s.grounded && s.posX > kLoopRight + 40 && std::fmod(s.angle, 360) == 0 &&
            std::floor(s.posY) == kTunnelStandY)
            beyond = i;
    }
    ASSERT_NE(beyond, 0u) << "the player never came out on the flat floor beyond the loop";
    for (std::size_t i = beyond; i < run.size(); ++i) {
        ASSERT_TRUE(run[i].grounded) << "frame " << i;
        ASSERT_EQ(std::floor(run[i].posY), kTunnelStandY) << "frame " << i;
    }
}

// The real game, headless, Right held from its first frame; the trace read back.
TEST(PlayerLoopRun, HoldingRightRunsRoundTheLoopAndOn) {
    testing::TempFolder folder{"quillmoor-loop-run"};
    const std::filesystem::path dir = folder.path();
    testing::write_file(dir / "input.txt", "1 Right\n");
    const testing::ProgramExit e = testing::run_game(
        dir, {"--frames", std::to_string(kFrames), "--input", (dir / "input.txt").string(), "--trace",
              (dir / "trace.csv").string()});
    ASSERT_TRUE(e.exited && e.status == 0) << e.err;
    const testing::TraceTable trace(dir / "trace.csv");
    const std::size_t first = trace.firstFrameIn(kStageRoom);
    ASSERT_NE(first, 0u);
    std::vector<Sample> run;
    for (std::size_t n = first; n <= trace.size(); ++n) {
        const auto& row = trace.frame(n);
        run.push_back({row["PosX"], row["PosY"], row["Angle"], row["Grounded"] == 1});
    }
    expect_round_the_loop(run);
}

// The same run in this process, at each setting of the floor-side choice (tile grip or the angle
// bands) and of the leave tolerance (the speed's or the fixed 14 px). Each way the player goes
// round, and its floor side turns once round with it: Floor, RightWall, Ceiling, LeftWall (down
// the loop's left side and the wall face under it) and Floor again in the tunnel.
struct Options {
    bool tileGrip, pennik;
};
std::string options_name(const Options& o) {
    return std::string(o.tileGrip ? "TileGrip" : "AngleBands") + (o.pennik ? "SpeedTolerance" : "FixedTolerance");
}
void PrintTo(const Options& o, std::ostream* os) { *os << options_name(o); }
class PlayerLoopOptions : public ::testing::TestWithParam<Options> {};

TEST_P(PlayerLoopOptions, RoundTheLoopAtEachSetting) {
    testing::TempFolder folder{"quillmoor-loop-options"};
    const Globals saved = global;
    std::unique_ptr<Platform> platform = make_headless_platform();
    ObjectTable objects = make_object_table();
    files_configure(QM_DATA_DIR, folder.path());
    GameData data = GameData::load(QM_DATA_DIR, objects.names());
    Runner runner(*platform, data, objects);
    install_creation_code(runner);
    runner.startGame();
    global.BetterPlayerTileGrip = GetParam().tileGrip;
    global.PennikFloorCollision = GetParam().pennik;
    headless_set_input(*platform, [](std::int64_t, InputDevices& d) { d.setKey(vk::right, true); });

    std::vector<Sample> run;
    std::vector<int> sides;
    while (runner.frame() < kFrames) {
        runner.runFrame();
        if (runner.room() != kStageRoom) continue;
        const Player& p = the<Player>();
        run.push_back({p.PosX.value(), p.PosY.value(), p.Angle.value(), p.Grounded});
        const int side = to_int(p.CollisionMode[0]);
        if (sides.empty() || sides.back() != side) sides.push_back(side);
    }
    expect_round_the_loop(run);
    EXPECT_EQ(sides, (std::vector<int>{Floor, RightWall, Ceiling, LeftWall, Floor}));
    global = saved;
}

INSTANTIATE_TEST_SUITE_P(PlayerLoopRun, PlayerLoopOptions,
                         ::testing::Values(Options{true, true}, Options{false, true}, Options{true, false},
                                           Options{false, false}),
                         [](const ::testing::TestParamInfo<Options>& info) { return options_name(info.param); });

}  // namespace
}  // namespace qm
